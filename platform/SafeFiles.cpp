/*
 * Does file work by descending from "/" one folder at a time through open handles, so that later
 * steps act on the folder that was reached and not on a path looked up again. Most functions first
 * split the path into folder and last name, then walk to the folder through walkTo, and finally
 * use an "at" call on the last name there. Functions that change something ask MayChangeIn about
 * the folder holding the entry before they touch it; its answer depends on one process-wide
 * switch. PrivateFolderIn, OnlyChangeableBy and OnlyRootCanChange instead judge owners and mode
 * bits, to tell whether other users could interfere with a place.
 */
#include "platform/SafeFiles.h"

#include "platform/MessageTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace SafeFiles {

namespace {

// Process-wide switch that MayChangeIn reads; while it is false, no folder is refused because of
// its owner.
bool refuseOthers = false;

// Returns false in every case, so a caller can report and leave in one statement; why may be null
// when the caller wants no text.
bool fail(QString *why, const QString &text) {
  if (why)
    *why = text;
  return false;
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Cleaning works on the text alone: "/a/../b" becomes "/b" before a folder is opened. A ".." that
// walkTo meets can therefore only come from a link's target.
QString absoluteClean(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Empty parts and "." are dropped, so "/a//./b" gives "a", "b". A ".." is kept on purpose: in a
// link's target it has to be resolved by the kernel against the folder actually reached.
std::deque<QByteArray> partsOf(const QByteArray &path) {
  std::deque<QByteArray> parts;
  for (const QByteArray &p : path.split('/'))
    if (!p.isEmpty() && p != ".")
      parts.push_back(p);
  return parts;
}

// Reads the link's target; empty on failure.
QByteArray linkTarget(int dirFd, const QByteArray &name) {
  QByteArray buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(dirFd, name.constData(), buffer.data(), size_t(buffer.size()));
  // readlinkat adds no end mark and cuts silently, so a result that fills the whole buffer may be
  // incomplete and counts as a failure.
  if (n <= 0 || n >= buffer.size())
    return QByteArray();
  buffer.truncate(n);
  return buffer;
}

// Result of a walk: either a valid folder, or an invalid one with why for the user and err as an
// errno value. Callers use err to tell a missing folder (ENOENT) from one that cannot be reached.
struct Walk {
  Folder folder;
  QString why;
  int err = 0;
};

// Walks the parts from "/" through folder handles; root's own links are resolved on the way,
// any other link ends the walk.
Walk walkTo(const QString &path, bool create, mode_t mode) {
  Walk w;
  const QString abs = absoluteClean(path);
  if (!abs.startsWith(QLatin1Char('/'))) {
    w.why = MessageTexts::Format("LNGInvalidPath", {path});
    w.err = EINVAL;
    return w;
  }
  std::deque<QByteArray> parts = partsOf(QFile::encodeName(abs));
  Folder dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  int links = 0;
  QString walked;
  while (dir.valid() && !parts.empty()) {
    const QByteArray name = parts.front();
    parts.pop_front();
    // O_NOFOLLOW makes a link fail here instead of being entered; the failure branch below then
    // looks at what stands under the name.
    int next = ::openat(dir.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      // Asked only when a part is about to be made, and about its direct parent; folders that
      // already exist are passed through without this check.
      if (!MayChangeIn(dir.fd(), &w.why)) {
        w.err = EPERM;
        return w;
      }
      // EEXIST means another process made the name in the meantime. That is accepted, because the
      // reopening below still refuses a link or anything that is no folder.
      if (::mkdirat(dir.fd(), name.constData(), mode) != 0 && errno != EEXIST) {
        w.err = errno;
        w.why = MessageTexts::Format("LNGFolderCannotBeMade",
                                     {walked + QLatin1Char('/') + QFile::decodeName(name), systemText(w.err)});
        return w;
      }
      next = ::openat(dir.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      // Saved at once, since the fstatat below may overwrite errno.
      w.err = errno;
      struct stat st {};
      const QString here = walked + QLatin1Char('/') + QFile::decodeName(name);
      if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        const QByteArray target = linkTarget(dir.fd(), name);
        // The count of links followed ends a circle of links: the 41st link in one walk gives
        // ELOOP, even when root owns it.
        if (st.st_uid != 0 || target.isEmpty() || ++links > 40) {
          w.err = ELOOP;
          w.why = MessageTexts::Format("LNGIsSymbolicLink", {here});
          return w;
        }
        // root's own link: its target's parts come first
        std::deque<QByteArray> more = partsOf(target);
        // The target takes the link's place in front of the remaining parts. With "lib" linking to
        // "usr/lib", a rest of "x" becomes "usr", "lib", "x". A relative target goes on from the
        // folder that holds the link, which dir still is; an absolute one starts again from "/".
        parts.insert(parts.begin(), more.begin(), more.end());
        if (target.startsWith('/')) {
          dir = Folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
          walked.clear();
        }
        continue;
      }
      w.why = w.err == ENOTDIR  ? MessageTexts::Format("LNGIsNoFolder", {here})
              : w.err == ENOENT ? MessageTexts::Format("LNGFolderDoesNotExist", {here})
                                : QStringLiteral("%1: %2").arg(here, systemText(w.err));
      return w;
    }
    // The child was opened relative to the parent, so the parent's handle can be closed now, which
    // this assignment does.
    dir = Folder(next);
    walked += QLatin1Char('/') + QFile::decodeName(name);
  }
  // A failure of a part has already returned above, so this covers a "/" that could not be opened.
  if (!dir.valid() && w.why.isEmpty()) {
    w.err = errno;
    w.why = systemText(w.err);
  }
  w.folder = std::move(dir);
  return w;
}

// Expects st from a call that does not follow links; otherwise Kind::Link could not come out.
Kind kindOf(const struct stat &st) {
  if (S_ISREG(st.st_mode))
    return Kind::File;
  if (S_ISDIR(st.st_mode))
    return Kind::Folder;
  if (S_ISLNK(st.st_mode))
    return Kind::Link;
  return Kind::Other;
}

bool removeBelow(int dirFd, QString *why, int depth);

} // namespace

Folder::~Folder() {
  if (fd_ >= 0)
    ::close(fd_);
}

// Closes the handle held so far and takes over the other's, leaving -1 there, so each descriptor
// has one owner and is closed once. The self check keeps a move onto itself from closing the
// handle it should keep.
Folder &Folder::operator=(Folder &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void SetRefuseOthersFolders(bool on) { refuseOthers = on; }
bool RefusesOthersFolders() { return refuseOthers; }

bool MayChangeIn(int folderFd, QString *why) {
  // The owner matters only to a process with root's effective rights; for other users the kernel's
  // own permission checks decide.
  if (!refuseOthers || ::geteuid() != 0)
    return true;
  struct stat st {};
  // The handle is examined, not a path, so the answer holds for the very folder the caller goes on
  // to change.
  if (::fstat(folderFd, &st) != 0)
    return fail(why, systemText(errno));
  if (st.st_uid != 0)
    return fail(why, MessageTexts::Format("LNGFolderOfAnotherUser", {QString::number(st.st_uid)}));
  return true;
}

Folder OpenFolder(const QString &path, bool create, QString *why, mode_t mode) {
  Walk w = walkTo(path, create, mode);
  if (!w.folder.valid() && why)
    *why = w.why;
  // The move is required: folder is a member of w, so it is not moved by itself on return, and
  // Folder cannot be copied.
  return std::move(w.folder);
}

// "/usr/lib/x" gives "/usr/lib" and "x"; "/x" gives "/" and "x", where the text before the slash
// alone would be empty. "/" has no last name and gives false.
bool SplitPath(const QString &path, QString &folder, QByteArray &name) {
  const QString abs = absoluteClean(path);
  const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
  if (slash < 0 || slash == abs.size() - 1)
    return false;
  folder = slash == 0 ? QStringLiteral("/") : abs.left(slash);
  name = QFile::encodeName(abs.mid(slash + 1));
  return !name.isEmpty() && name != "." && name != "..";
}

Kind KindOf(const QString &path, struct stat *st) {
  QString folder;
  QByteArray name;
  struct stat own {};
  struct stat &s = st ? *st : own;
  // "/" cannot be split, so it is opened and examined directly.
  if (!SplitPath(path, folder, name)) {
    const Folder root = OpenFolder(path, false);
    if (!root.valid() || ::fstat(root.fd(), &s) != 0)
      return Kind::Unreachable;
    return Kind::Folder;
  }
  Walk w = walkTo(folder, false, 0);
  // A missing folder on the way means the path itself is missing; other failures, such as a user's
  // link, say nothing about what is there.
  if (!w.folder.valid())
    return w.err == ENOENT ? Kind::Missing : Kind::Unreachable;
  if (::fstatat(w.folder.fd(), name.constData(), &s, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Kind::Missing : Kind::Unreachable;
  return kindOf(s);
}

// Climbs one folder per round: for "/opt/a/b" with only "/opt" present it tries "/opt/a/b",
// "/opt/a" and then "/opt", whose data ends up in st. An unreachable part stops the climb at once,
// so that a parent is not reported in place of something that could not be examined.
bool NearestExisting(const QString &path, struct stat &st) {
  QString p = absoluteClean(path);
  for (;;) {
    const Kind k = KindOf(p, &st);
    if (k == Kind::Unreachable)
      return false;
    if (k != Kind::Missing)
      return true;
    if (p == QLatin1String("/"))
      return false;
    p = QFileInfo(p).path();
  }
}

bool MakeFolders(const QString &path, QString *why, mode_t mode) { return OpenFolder(path, true, why, mode).valid(); }

bool RemoveFile(const QString &path, QString *why) {
  QString folder;
  QByteArray name;
  if (!SplitPath(path, folder, name))
    return fail(why, MessageTexts::Format("LNGNotAFile", {path}));
  Walk w = walkTo(folder, false, 0);
  // When the folder is missing the file is too, which is the state the caller wants.
  if (!w.folder.valid())
    return w.err == ENOENT ? true : fail(why, w.why);
  struct stat st {};
  if (::fstatat(w.folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? true : fail(why, systemText(errno));
  if (S_ISDIR(st.st_mode))
    return fail(why, MessageTexts::Text("LNGFolderInTheWay"));
  if (!MayChangeIn(w.folder.fd(), why))
    return false;
  // ENOENT here means someone else removed the file after the check above, which also counts as
  // done.
  if (::unlinkat(w.folder.fd(), name.constData(), 0) != 0 && errno != ENOENT)
    return fail(why, systemText(errno));
  return true;
}

bool RemoveEmptyFolder(const QString &path) {
  QString folder;
  QByteArray name;
  if (!SplitPath(path, folder, name))
    return false;
  Folder parent = OpenFolder(folder, false);
  if (!parent.valid() || !MayChangeIn(parent.fd(), nullptr))
    return false;
  struct stat st {};
  if (::fstatat(parent.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
    return false;
  // AT_REMOVEDIR fails on a folder with entries, so the kernel decides about emptiness in the same
  // step as the removal and no listing is needed.
  return ::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR) == 0;
}

namespace {
// Empties the folder behind dirFd but leaves the folder itself to the caller, which holds the
// parent's handle needed to remove it. Each level is checked by MayChangeIn again, because a
// subfolder can have another owner than its parent.
bool removeBelow(int dirFd, QString *why, int depth) {
  // Every level keeps a handle open and uses stack, so the depth is bounded: the first call has
  // depth 0, and a folder at depth 65 is refused.
  if (depth > 64)
    return fail(why, MessageTexts::Text("LNGFoldersNestTooDeep"));
  if (!MayChangeIn(dirFd, why))
    return false;
  // An O_PATH handle cannot be read, so "." is opened through it for listing. fdopendir takes over
  // this second descriptor and closedir closes it; dirFd stays the caller's.
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0)
    return fail(why, systemText(errno));
  DIR *d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return fail(why, systemText(errno));
  }
  // The names are collected before anything is removed, so the listing is not disturbed by the
  // removals.
  QList<QByteArray> names;
  while (const dirent *e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (n != "." && n != "..")
      names << n;
  }
  ::closedir(d);
  // A failure is remembered but the loop goes on, so as much as possible is removed; after false
  // the folder may be partly emptied.
  bool ok = true;
  for (const QByteArray &n : names) {
    struct stat st {};
    if (::fstatat(dirFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    // The entry's own type decides: a link to a folder is not S_ISDIR here and is unlinked as a
    // link in the other branch.
    if (S_ISDIR(st.st_mode)) {
      Folder sub(::openat(dirFd, n.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.valid() || !removeBelow(sub.fd(), why, depth + 1) ||
          ::unlinkat(dirFd, n.constData(), AT_REMOVEDIR) != 0) {
        // A reason already set by a deeper level is kept, as it names the real cause; the removal
        // of this folder would only report that it is not empty.
        if (why && why->isEmpty())
          *why = systemText(errno);
        ok = false;
      }
    } else if (::unlinkat(dirFd, n.constData(), 0) != 0) {
      if (why)
        *why = systemText(errno);
      ok = false;
    }
  }
  return ok;
}
} // namespace

bool RemoveTree(const QString &path, QString *why) {
  QString folder;
  QByteArray name;
  if (!SplitPath(path, folder, name))
    return fail(why, MessageTexts::Format("LNGCannotBeRemoved", {path}));
  Folder parent = OpenFolder(folder, false, why);
  if (!parent.valid())
    return false;
  struct stat st {};
  // A last name that is already gone counts as removed.
  if (::fstatat(parent.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  if (!MayChangeIn(parent.fd(), why))
    return false;
  // A file or link is removed by itself; only a real folder needs the descent.
  if (!S_ISDIR(st.st_mode))
    return ::unlinkat(parent.fd(), name.constData(), 0) == 0 || fail(why, systemText(errno));
  Folder self(::openat(parent.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!self.valid())
    return fail(why, systemText(errno));
  if (!removeBelow(self.fd(), why, 0))
    return false;
  return ::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR) == 0 || fail(why, systemText(errno));
}

// Both folders are checked, since a rename takes an entry out of one and puts it into the other.
// renameat acts on a link itself and, as the system defines it, replaces an existing file at the
// target and cannot move between file systems.
bool Rename(const QString &from, const QString &to, QString *why) {
  QString folderA, folderB;
  QByteArray nameA, nameB;
  if (!SplitPath(from, folderA, nameA) || !SplitPath(to, folderB, nameB))
    return fail(why, MessageTexts::Format("LNGCannotBeRenamed", {from}));
  Folder a = OpenFolder(folderA, false, why);
  if (!a.valid() || !MayChangeIn(a.fd(), why))
    return false;
  Folder b = OpenFolder(folderB, false, why);
  if (!b.valid() || !MayChangeIn(b.fd(), why))
    return false;
  if (::renameat(a.fd(), nameA.constData(), b.fd(), nameB.constData()) != 0)
    return fail(why, systemText(errno));
  return true;
}

// A folder that cannot be opened gives an empty list, the same as one without matching entries.
// Entries that vanish between listing and examination are left out.
QStringList Entries(const QString &folder, std::initializer_list<Kind> kinds) {
  QStringList names;
  Folder dir = OpenFolder(folder, false);
  if (!dir.valid())
    return names;
  const int listFd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0)
    return names;
  DIR *d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return names;
  }
  while (const dirent *e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (n == "." || n == "..")
      continue;
    struct stat st {};
    if (::fstatat(dir.fd(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (std::find(kinds.begin(), kinds.end(), kindOf(st)) != kinds.end())
      names << QFile::decodeName(n);
  }
  ::closedir(d);
  names.sort();
  return names;
}

// On success the caller owns the descriptor and must close it.
int OpenForReading(const QString &path, QString *why) {
  QString folder;
  QByteArray name;
  if (!SplitPath(path, folder, name)) {
    fail(why, MessageTexts::Format("LNGNotAFile", {path}));
    return -1;
  }
  Walk w = walkTo(folder, false, 0);
  if (!w.folder.valid()) {
    fail(why, w.err == ENOENT ? MessageTexts::Format("LNGFileDoesNotExist", {path}) : w.why);
    return -1;
  }
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the type
  // check below could refuse it. The flag is taken off again once the descriptor is known to be a
  // regular file.
  const int fd = ::openat(w.folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Kept in a variable because building the message may change errno.
    const int err = errno;
    fail(why, err == ENOENT  ? MessageTexts::Format("LNGFileDoesNotExist", {path})
              : err == ELOOP ? MessageTexts::Format("LNGIsSymbolicLink", {path})
                             : QStringLiteral("\"%1\": %2").arg(path, systemText(err)));
    return -1;
  }
  struct stat st {};
  // The type is read from the open descriptor, so it belongs to the file that will be read, even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(why, MessageTexts::Format("LNGNotAFile", {path}));
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

QString MakeUniqueFolder(const QString &parent, const QString &prefix, QString *why, mode_t mode) {
  Folder dir = OpenFolder(parent, false, why);
  if (!dir.valid() || !MayChangeIn(dir.fd(), why))
    return QString();
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = QFile::encodeName(prefix);
    // sizeof counts the closing zero byte, so the bound is 62 and the index runs from 0 to 61,
    // within the letters and digits.
    for (int i = 0; i < 10; ++i)
      name += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)];
    // mkdirat applies the umask, so fchmodat then sets exactly the mode asked for. The creation
    // itself tests whether the name is free; a taken one leads to another attempt, up to 100.
    if (::mkdirat(dir.fd(), name.constData(), mode) == 0 && ::fchmodat(dir.fd(), name.constData(), mode, 0) == 0)
      return absoluteClean(parent) + QLatin1Char('/') + QFile::decodeName(name) + QLatin1Char('/');
    if (errno != EEXIST) {
      fail(why, systemText(errno));
      return QString();
    }
  }
  fail(why, systemText(EEXIST));
  return QString();
}

namespace {
// A real folder of this user's in which no one else may create, rename or remove anything.
bool isPrivate(const struct stat &st) {
  // Mode 0755 passes, as neither write bit for group or others is set; 0775 and 1777 do not.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
// A folder in which what this user makes stays this user's: owned by the user or by root, and
// either closed to the others or sticky (others may not rename or remove the user's entries).
bool keepsOwnEntries(const struct stat &st) {
  // A root-owned folder of mode 1777 passes through its sticky bit, one of mode 0777 does not.
  return S_ISDIR(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0) &&
         ((st.st_mode & S_ISVTX) || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}
} // namespace

// Tries in order: the folder itself, the fixed name in it, a suffixed folder from an earlier
// start, and a new suffixed one. An empty result means that none of these could be had.
QString PrivateFolderIn(const QString &folder) {
  const QString base = absoluteClean(folder);
  const QByteArray native = QFile::encodeName(base);
  struct stat link {
  }, st{};
  if (::lstat(native.constData(), &link) != 0) {
    QDir().mkpath(base);
    if (::lstat(native.constData(), &link) != 0)
      return QString();
  }
  // A link the folder's name is: only one of the user's own or of root's.
  if (S_ISLNK(link.st_mode) && link.st_uid != ::geteuid() && link.st_uid != 0)
    return QString();
  // stat follows the link accepted above, so from here on the checks concern the folder it leads
  // to.
  if (::stat(native.constData(), &st) != 0)
    return QString();
  if (isPrivate(st))
    return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
  if (!keepsOwnEntries(st))
    return QString();
  const QByteArray own = "velmora-" + QByteArray::number(::geteuid());
  const Folder parent(::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid())
    return QString();
  // EEXIST goes on as well: the folder may be the user's own from an earlier start, which the
  // owner check below decides.
  if (::mkdirat(parent.fd(), own.constData(), 0700) == 0 || errno == EEXIST) {
    // Opened with O_RDONLY because fchmod does not work on an O_PATH handle. O_NOFOLLOW keeps a
    // link placed under this name from being taken.
    const Folder sub(::openat(parent.fd(), own.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat s {};
    if (sub.valid() && ::fstat(sub.fd(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid()) {
      if ((s.st_mode & 077) != 0)
        ::fchmod(sub.fd(), 0700);
      return base + QLatin1Char('/') + QFile::decodeName(own) + QLatin1Char('/');
    }
  }
  // Someone else's folder or link stands under that name: the user's own folder of a new name
  // made at an earlier start, else a new one.
  {
    const Folder list(::openat(parent.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // closedir closes the descriptor it was given, so it gets a duplicate and list closes its own.
    DIR *d = list.valid() ? ::fdopendir(::dup(list.fd())) : nullptr;
    QList<QByteArray> taken;
    if (d) {
      const QByteArray prefix = own + '-';
      while (const dirent *e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        // Six characters after the prefix match what mkdtemp puts in place of XXXXXX below.
        if (n.startsWith(prefix) && n.size() == prefix.size() + 6)
          taken << n;
      }
      ::closedir(d);
    }
    // readdir gives no fixed order; sorting makes later starts choose the same folder while the
    // candidates stay the same.
    std::sort(taken.begin(), taken.end());
    for (const QByteArray &n : taken) {
      const Folder sub(::openat(parent.fd(), n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      struct stat s {};
      if (sub.valid() && ::fstat(sub.fd(), &s) == 0 && isPrivate(s))
        return base + QLatin1Char('/') + QFile::decodeName(n) + QLatin1Char('/');
    }
  }
  // mkdtemp writes the chosen name into this buffer and makes the folder with mode 0700, so templ
  // holds the real name afterwards.
  QByteArray templ = native + '/' + own + "-XXXXXX";
  if (::mkdtemp(templ.data()))
    return QFile::decodeName(templ) + QLatin1Char('/');
  return QString();
}

// Unlike walkTo, this follows no link at all, not even root's: a link on the way gives false.
bool OnlyChangeableBy(const QString &path, uid_t uid) {
  const QString abs = absoluteClean(path);
  if (!abs.startsWith(QLatin1Char('/')))
    return false;
  std::deque<QByteArray> parts = partsOf(QFile::encodeName(abs));
  Folder dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  // On the way the sticky bit is enough, since it protects the next folder's name; the last folder
  // must be closed to other writers, as they could still add entries. With mode 1777, "/tmp"
  // passes as a step towards "/tmp/x" but not as the path itself.
  const auto keeps = [uid](const struct stat &st, bool last) {
    if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != uid))
      return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return last ? !othersWrite : (!othersWrite || (st.st_mode & S_ISVTX));
  };
  struct stat st {};
  if (!dir.valid() || ::fstat(dir.fd(), &st) != 0 || !keeps(st, parts.empty()))
    return false;
  while (!parts.empty()) {
    const QByteArray name = parts.front();
    parts.pop_front();
    Folder next(::openat(dir.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid() || ::fstat(next.fd(), &st) != 0 || !keeps(st, parts.empty()))
      return false;
    dir = std::move(next);
  }
  return true;
}

// Checks "/" and then each folder before its entries are looked up, so a name is only read from a
// folder that has already passed.
bool OnlyRootCanChange(const QString &path) {
  const QString abs = absoluteClean(path);
  if (!abs.startsWith(QLatin1Char('/')))
    return false;
  // No exception for the sticky bit here, so a root-owned folder of mode 1777 fails even as a step
  // on the way.
  const auto roots = [](const struct stat &st) {
    return S_ISDIR(st.st_mode) && st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH));
  };
  const auto top = [] { return Folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };
  Folder dir = top();
  struct stat st {};
  if (!dir.valid() || ::fstat(dir.fd(), &st) != 0 || !roots(st))
    return false;
  std::deque<QByteArray> parts = partsOf(QFile::encodeName(abs));
  for (int links = 0; !parts.empty();) {
    const QByteArray name = parts.front();
    parts.pop_front();
    if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT; // what is missing root makes, in a place of its own
    if (S_ISLNK(st.st_mode)) {
      // root's link in root's folder: no one else can change where it leads, so its target's
      // folders count
      const QByteArray target = linkTarget(dir.fd(), name);
      if (st.st_uid != 0 || target.isEmpty() || ++links > 40)
        return false;
      // As in walkTo, the target's parts go in front of the rest, and each folder they name has to
      // pass the same test.
      const std::deque<QByteArray> more = partsOf(target);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.startsWith('/'))
        dir = top();
      continue;
    }
    Folder next(::openat(dir.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid() || ::fstat(next.fd(), &st) != 0 || !roots(st))
      return false;
    dir = std::move(next);
  }
  return true;
}

} // namespace SafeFiles
