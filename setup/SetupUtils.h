#pragma once
// The installer's own small routines. Some share a name with the main program's path routines
// but behave as the installer needs (no doubling of inner quotes, a blunt unquote), so they
// live in a namespace of their own.
#include <QString>
#include <QStringList>
#include <functional>

struct TSetupTexts;

namespace vsetup {

// Window states handed to ExecuteFile.
enum { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Starts the program (or opens the document) with its own arguments in the folder; answers a
// code above 32 on success, 2 when the file is missing and 5 when it could not be started.
// With root's rights for an invoking user it starts as that user, in the user's environment.
int ExecuteFile(const QString &fileName, const QStringList &params, const QString &defaultDir,
                int showCmd);
// True for the administrator (effective user id 0).
bool IsAdmin();
// Root's rights on behalf of an ordinary user (pkexec, sudo): that user's wishes are no orders.
bool ForAnotherUser();
// The language file for the user's language beside the running setup: none (the folder itself)
// for German, "espanol.ini" (or "spanish.ini" when that is what is there) for Spanish,
// "dutch.ini" for Dutch, else "english.ini".
QString GetDefaultLanguageFile(const QString &language);
QString GetDefaultLanguageFile(); // for the system locale's language
// The text in double quotes when it holds a blank and does not begin with a quote.
QString QuoteIfSpaces(const QString &text);
// Without the first and the last character when it begins with a double quote.
QString Unquote(const QString &text);
// Every "&quot;" turned into a double quote.
QString DecodeQuot(const QString &text);

// The shell folders the installer asks for, by their Windows numbers.
enum TSpecialFolder {
  CSIDL_STARTMENU = 11, CSIDL_DESKTOPDIRECTORY = 16, CSIDL_COMMON_STARTMENU = 22,
  CSIDL_COMMON_DESKTOPDIRECTORY = 25, CSIDL_APPDATA = 26, CSIDL_PROGRAM_FILES = 38
};
// The folder's path without creating it, no trailing "/"; empty when this system has none.
QString GetSpecialFolder(int csidl);

// The folder of the running setup, with trailing "/".
QString SetupFolder();
// The name of the user who runs setup; under pkexec the user who asked for it.
QString GetUsername();
// Under pkexec or sudo, work runs in a child process that takes the invoking user's uid, gid and
// groups before it opens anything, so the user's files are made with the user's own rights and a
// link of the user's leads nowhere the user could not write. Answers work's answer; a failure
// inside is raised here again with its message. Without an invoking user, work runs here.
bool AsInvokingUser(const std::function<bool()> &work);
// With root's rights, work on path runs with the rights of whoever owns the folder path lies in
// (or the nearest existing folder above it): another user's place is changed only by that user,
// root's own by root itself. Without root's rights work runs here.
bool AsOwnerOf(const QString &path, const std::function<bool()> &work);
// setup's file work, each step with the rights of whoever owns the place (AsOwnerOf) and through
// the link-safe walk: no link a user could have made is followed, a link at a target is replaced
// or removed itself. False with *why (the reason, in the program's words) on failure.
bool MakeFolders(const QString &folder, QString *why = nullptr);
bool CopyFile(const QString &from, const QString &to, QString *why = nullptr);
bool SaveFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);
bool DeleteFile(const QString &path, QString *why = nullptr);
bool RemoveFolderIfEmpty(const QString &folder);
bool RenameFile(const QString &from, const QString &to, QString *why = nullptr);
// Runs work (which says why it failed) on path with the rights of its owner, as above.
bool WorkOn(const QString &path, QString *why, const std::function<bool(QString &why)> &work);
// What stands at the path, looked at without following a user's link.
bool IsFolder(const QString &path);
bool IsFile(const QString &path);
bool Exists(const QString &path); // a link counts, wherever it points

// Why folder is no installation of the program to copy into or remove from (a real folder
// holding the program, with no link on the way in, nor, with subfolders, in place of one of its
// own folders); empty when it is one.
QString InstallationProblem(const QString &folder, const TSetupTexts &texts, bool subfolders = true);
// The old version as the update's backup names take it: a plain version text, else empty (no
// backup), so the caller's text never leads out of the languages folder.
QString SafeVersionText(const QString &version);

// Under pkexec or sudo, point HOME and the XDG folders at the invoking user's, so per-user files land there.
void FollowInvokingUser();

// Both separators count: arguments may come from Windows-era scripts.
qsizetype LastDelimiter(const QString &path);
QString ExtractFilePath(const QString &path);   // up to and including the last separator
QString ExtractFileName(const QString &path);
QString IncludeTrailingDelimiter(const QString &path);

} // namespace vsetup
