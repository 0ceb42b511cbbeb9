#pragma once
// File work that follows no link a user could have made. Every path is walked from "/" one part
// at a time through folder handles (openat with O_NOFOLLOW); a link on the way is followed only
// when root owns it (the system's own links), so what is read, made or removed lies where the
// path says and nowhere a user's link points. Removing a link removes the link itself.
//
// setup running with administrator rights does all its file work this way (see
// PlatformFiles::SetLinkSafeWrites, which also turns the one writer to this walk); the program
// uses PrivateFolderIn for its temporary folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

#include <sys/stat.h>
#include <sys/types.h>

namespace SafeFiles {

// An open folder handle (O_PATH); closes itself.
class Folder {
public:
  Folder() = default;
  explicit Folder(int fd) : fd_(fd) {}
  ~Folder();
  Folder(Folder &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder &operator=(Folder &&other) noexcept;
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Opens the folder. With create, missing parts are made with mode (less the umask). Invalid, with
// *why set, when a part is a link root does not own, is no folder, or cannot be opened or made.
Folder OpenFolder(const QString &path, bool create, QString *why = nullptr, mode_t mode = 0755);

// The folder part and the last name of the absolute, cleaned path; false when there is no name.
bool SplitPath(const QString &path, QString &folder, QByteArray &name);

enum class Kind { Missing, File, Folder, Link, Other, Unreachable };
// What stands at path, without following a link at its end; Unreachable when a part on the way
// is a user's link, no folder, or cannot be entered. st is filled for everything that exists.
Kind KindOf(const QString &path, struct stat *st = nullptr);

// What stands at path or, when it is missing, at its nearest existing folder (a link at the end
// counts as what stands there). False when nothing on the way can be looked at safely.
bool NearestExisting(const QString &path, struct stat &st);

// With root's rights, a folder that another user owns is that user's: root works there only
// with the user's rights. Set by setup; then every change below refuses such folders.
void SetRefuseOthersFolders(bool on);
bool RefusesOthersFolders();
// False with *why set when the folder may not be changed by this process (see above).
bool MayChangeIn(int folderFd, QString *why);

bool MakeFolders(const QString &path, QString *why = nullptr, mode_t mode = 0755);
// Removes a file or a link (never what a link points at); no folder. A missing one is no error.
bool RemoveFile(const QString &path, QString *why = nullptr);
// Removes the folder when it is empty; false (and nothing done) otherwise.
bool RemoveEmptyFolder(const QString &path);
// Removes the folder with everything in it; links inside are removed, never followed.
bool RemoveTree(const QString &path, QString *why = nullptr);
bool Rename(const QString &from, const QString &to, QString *why = nullptr);
// The names in the folder whose kind is one of kinds (File, Folder, Link, Other), sorted.
QStringList Entries(const QString &folder, std::initializer_list<Kind> kinds);
// A file opened for reading without following a link; -1 with *why set otherwise.
int OpenForReading(const QString &path, QString *why = nullptr);
// Makes a new folder of a unique name in parent; empty with *why on failure.
QString MakeUniqueFolder(const QString &parent, const QString &prefix, QString *why = nullptr, mode_t mode = 0700);

// A folder in which no other user can put or change anything, with trailing "/": folder itself
// when it is a real folder of this user's that no one else may write; else "velmora-<uid>" in it
// (made 0700, or taken when it is such a folder of the user's already) or, when someone else's
// stands there, a new "velmora-<uid>-XXXXXX". Empty when folder is one whose entries others may
// rename (someone else's, or writable by all without the sticky bit). A shared folder such as
// /tmp thus never holds the program's files under fixed names. While someone else squats the
// name, the user's own "velmora-<uid>-XXXXXX" made before is taken again, so no start adds one.
QString PrivateFolderIn(const QString &folder);

// True when path is a real folder that only its owner uid (or root) can change, and every folder
// on the way to it is root's or uid's and lets nobody else rename its entries (closed to the
// others, or sticky). A place named from outside (a test's sandbox) counts only then.
bool OnlyChangeableBy(const QString &path, uid_t uid);

// True when path (or, where it is missing, the nearest folder above it) and every folder on the
// way to it are real folders of root's that no one else may write. A sticky folder does not
// count: a name removed from it, by a clean-up say, may then be taken by anyone. A link of
// root's on the way is followed, and the folders it leads through count too. Only such a place
// holds what runs with root's rights.
bool OnlyRootCanChange(const QString &path);

// Unix mode bits of program files: only rwx for the owner and r-x for the others are kept.
inline mode_t ProgramMode(mode_t mode) { return mode & 0755; }

} // namespace SafeFiles
