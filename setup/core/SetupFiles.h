#pragma once
// setup's file work. With administrator rights it follows no link a user could have made and
// changes nothing in another user's folder (PlatformFiles::SetLinkSafeWrites); where a job works
// in the folder of the user who asked for root's rights, each step runs in a child process with
// that user's rights (SetJobAccount), so nothing reaches further than the user could reach alone.
#include "platform/UserRights.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/stat.h>

struct TSetupTexts;

namespace vsetup {

// True for the administrator (effective user id 0).
bool IsAdmin();

// Whose rights the file work of the running job takes: none (this process's own), or, with
// root's rights, the invoking user's for the user's own installation.
void SetJobAccount(const std::optional<UserRights::Account> &account);
const std::optional<UserRights::Account> &JobAccount();

// Runs work with the job's rights; false with *why (the reason, in the program's words) when it
// failed. work reports its own reason.
bool WorkOn(const QString &path, QString *why, const std::function<bool(QString &why)> &work);
bool MakeFolders(const QString &folder, QString *why = nullptr);
bool CopyFile(const QString &from, const QString &to, QString *why = nullptr);
bool SaveFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);
bool DeleteFile(const QString &path, QString *why = nullptr);
bool RemoveFolderIfEmpty(const QString &folder);
bool RemoveTree(const QString &folder, QString *why = nullptr);
bool RenameFile(const QString &from, const QString &to, QString *why = nullptr);
// What stands at the path, looked at without following a user's link.
bool IsFolder(const QString &path);
bool IsFile(const QString &path);
bool Exists(const QString &path);         // a link counts, wherever it points
QStringList Files(const QString &folder); // the plain files in it, sorted
uid_t OwnerOf(const QString &path);       // uid_t(-1) when nothing stands there

// Why folder is no installation of the program to copy into or remove from (a real folder
// holding the program, with no link on the way in, nor, with subfolders, in place of one of its
// own folders); empty when it is one.
QString InstallationProblem(const QString &folder, const TSetupTexts &texts, bool subfolders = true);
// An installation that setup made: an installation whose log "install.txt" lies in it. A medium
// to install from holds none.
bool IsInstalled(const QString &folder, const TSetupTexts &texts);

// The folders an installation holds besides the program's own files.
inline const char *const kInstallationFolders[] = {"languages", "templates", "styles", "img"};

} // namespace vsetup
