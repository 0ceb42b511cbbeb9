/*
 * Reads files up to a size limit and replaces files in one step, with reasons for failures that
 * can be shown to the user. A TFileWriter runs Open, Write and Commit: the bytes go to a sibling
 * file, and the target changes only when Commit puts the sibling in its place. SaveAtomic and
 * CopyAtomic are built on it. One process-wide switch, SetLinkSafeWrites, chooses between Qt's
 * QSaveFile, which writes through links, and a sibling made through the folder's handle, which
 * replaces them. Reads obey the same switch.
 */
#include "platform/FileAccess.h"

#include "platform/Exception.h"
#include "platform/LargePages.h"
#include "platform/MessageTexts.h"
#include "platform/SafeFiles.h"
#include "platform/UserNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformFiles {

using MessageTexts::Format;
using MessageTexts::Text;

namespace {

// Read anew by each operation. A writer keeps the way it was opened with, because its Sibling
// holds either save or direct.
bool linkSafe = false;

// The mode bits are tested first because access() grants root writing even to a file without any
// write bit, and such a file is to count as write-protected. Links are followed, so the answer is
// about their target.
bool hasWriteAccess(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0)
    return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return false;
  return ::access(native.constData(), W_OK) == 0;
}

} // namespace

// Goes from the outside in: the folder, then the name in it, then the device's own error, since a
// missing folder says more than "does not open". The system's text is added in brackets only when
// the device reports an error. The file must still exist when this is called.
QString FileErrorReason(const QString &path, const QFileDevice &file) {
  const QFileInfo info(path);
  const QFileInfo folder(info.absolutePath());
  QString reason;
  if (!folder.exists())
    reason = Format("LNGFolderDoesNotExist", {folder.filePath()});
  else if (!folder.isDir())
    reason = Format("LNGIsNoFolder", {folder.filePath()});
  else if (info.isDir())
    reason = Text("LNGFolderInTheWay");
  else if (!info.exists() && !hasWriteAccess(folder.filePath()))
    reason = Format("LNGNoWriteRightsInFolder", {folder.filePath()});
  else
    switch (file.error()) {
    case QFileDevice::PermissionsError:
      reason = Text("LNGNoAccessRights");
      break;
    case QFileDevice::ReadError:
      reason = Text("LNGReadError");
      break;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: // what Qt reports for "no space left"
    case QFileDevice::ResizeError:
      reason = Text("LNGWriteErrorDiskFull");
      break;
    case QFileDevice::OpenError:
      reason = Text("LNGFileDoesNotOpen");
      break;
    default:
      reason = Text("LNGUnknownError");
      break;
    }
  const QString system = file.errorString();
  return system.isEmpty() || file.error() == QFileDevice::NoError ? reason
                                                                  : reason + QStringLiteral(" (") + system + u')';
}

// Returns the whole content or throws EFileError. Both ways of opening end with f owning the
// descriptor and size holding what fstat gave.
QByteArray ReadBounded(const QString &path, qint64 limit) {
  QFile f;
  qint64 size = 0;
  if (LinkSafeWrites()) {
    QString why;
    const int fd = SafeFiles::OpenForReading(path, &why);
    if (fd < 0)
      throw EFileError(why);
    struct stat st {};
    ::fstat(fd, &st);
    size = st.st_size;
    // AutoCloseHandle makes f close the descriptor, but only once the open has worked; on a
    // failure it is closed by hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw EFileError(Format("LNGFileCannotBeOpened", {path, Text("LNGFileDoesNotOpen")}));
    }
  } else {
    // Opened without waiting, so that a FIFO or a device never blocks the open; what the
    // descriptor names is then tested, not what the path named a moment before.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR) // a link to nothing, too
        throw EFileError(Format("LNGFileDoesNotExist", {path}));
      const QString reason = Text(err == EACCES ? "LNGNoAccessRights" : "LNGFileDoesNotOpen") + QStringLiteral(" (") +
                             QString::fromLocal8Bit(std::strerror(err)) + u')';
      throw EFileError(Format("LNGFileCannotBeOpened", {path, reason}));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw EFileError(Format("LNGNotAFile", {path}));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = st.st_size;
    if (size > limit) {
      ::close(fd);
      throw EFileError(Format("LNGFileTooLargeBytes", {path, QString::number(size)}));
    }
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw EFileError(Format("LNGFileCannotBeOpened", {path, Text("LNGFileDoesNotOpen")}));
    }
  }
  // The link-safe way arrives here with its size still untested.
  if (size > limit)
    throw EFileError(Format("LNGFileTooLargeBytes", {path, QString::number(size)}));
  if (!f.isOpen() && !f.open(QIODevice::ReadOnly))
    throw EFileError(Format("LNGFileCannotBeOpened", {path, FileErrorReason(path, f)}));
  // The size may change between the test and the read: read into a buffer that grows when the
  // file did, up to one byte past the limit. A large file is read into large pages: the bytes
  // are read once, and a fault for every four kilobytes of fresh room costs more than the copy.
  QByteArray data = LargePages::Buffer(qMin(size, limit) + 1);
  // With a limit of 100 and a file of 10 bytes the room asked for is 11: one read brings 10, the
  // next brings 0 and ends the loop. If the file grows meanwhile, the room doubles from 11 to 22,
  // 44 and 88 and then stops at 101.
  qint64 got = 0;
  while (got <= limit) {
    const qint64 n = f.read(data.data() + got, data.size() - got);
    // Both the end and an error stop the loop; the test of f.error() below tells them apart.
    if (n <= 0)
      break;
    got += n;
    if (got == data.size() && got <= limit)
      data.resize(qMin(limit + 1, 2 * data.size()));
  }
  data.resize(got);
  // Holding limit + 1 bytes proves that the file outgrew the limit after its size was taken.
  if (data.size() > limit)
    throw EFileError(Format("LNGFileTooLarge", {path}));
  if (f.error() != QFileDevice::NoError)
    throw EFileError(Format("LNGFileCannotBeRead", {path, FileErrorReason(path, f)}));
  return data;
}

namespace {
void noticeRefusal(const QString &why) { UserNotices::Notice("LNGSettingFileNotRead", {why}); }
} // namespace

// Turns the exception into a notice for the user and false. An empty file gives true with empty
// bytes, so callers must go by the result and not by the bytes.
bool ReadSettingFile(const QString &path, QByteArray &bytes, qint64 limit) {
  try {
    bytes = ReadBounded(path, limit);
    return true;
  } catch (const Exception &e) {
    bytes.clear();
    noticeRefusal(e.Message);
    return false;
  }
}

// Makes the tests of ReadBounded by path, without opening the file. A true is no promise for a
// later read: rights are not tested, and the file may change in between.
bool CheckSettingFile(const QString &path, qint64 limit) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  QString why;
  if (::stat(native.constData(), &st) != 0)
    why = errno == ENOENT || errno == ENOTDIR ? Format("LNGFileDoesNotExist", {path})
                                              : Format("LNGFileCannotBeOpened", {path, Text("LNGFileDoesNotOpen")});
  else if (!S_ISREG(st.st_mode))
    why = Format("LNGNotAFile", {path});
  else if (st.st_size > limit)
    why = Format("LNGFileTooLargeBytes", {path, QString::number(qint64(st.st_size))});
  else
    return true;
  noticeRefusal(why);
  return false;
}

// Tells beforehand whether a path could be written, creating nothing. Anything existing that is
// neither a file nor a folder is refused.
bool IsWritableTarget(const QString &path) {
  if (path.isEmpty())
    return false;
  QFileInfo info(path);
  if (info.exists())
    return (info.isFile() || info.isDir()) && hasWriteAccess(path);
  QString dir = info.absolutePath();
  // Climbs to the nearest folder that exists: for /a/b/c/x.txt with only /a present it tries
  // /a/b/c, /a/b and then tests /a. At the root a folder is its own parent, which ends the climb.
  while (!QFileInfo::exists(dir)) {
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir)
      return false;
    dir = parent;
  }
  return QFileInfo(dir).isDir() && hasWriteAccess(dir);
}

namespace {

// Qt names the owner twice, as Owner and as User; either flag sets the one owner bit of the mode.
// permissionsOf sets both on the way back.
mode_t modeOf(QFileDevice::Permissions p) {
  mode_t m = 0;
  if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
    m |= S_IRUSR;
  if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
    m |= S_IWUSR;
  if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
    m |= S_IXUSR;
  if (p & QFileDevice::ReadGroup)
    m |= S_IRGRP;
  if (p & QFileDevice::WriteGroup)
    m |= S_IWGRP;
  if (p & QFileDevice::ExeGroup)
    m |= S_IXGRP;
  if (p & QFileDevice::ReadOther)
    m |= S_IROTH;
  if (p & QFileDevice::WriteOther)
    m |= S_IWOTH;
  if (p & QFileDevice::ExeOther)
    m |= S_IXOTH;
  return m;
}

QFileDevice::Permissions permissionsOf(mode_t m) {
  QFileDevice::Permissions p;
  if (m & S_IRUSR)
    p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
  if (m & S_IWUSR)
    p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  if (m & S_IXUSR)
    p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
  if (m & S_IRGRP)
    p |= QFileDevice::ReadGroup;
  if (m & S_IWGRP)
    p |= QFileDevice::WriteGroup;
  if (m & S_IXGRP)
    p |= QFileDevice::ExeGroup;
  if (m & S_IROTH)
    p |= QFileDevice::ReadOther;
  if (m & S_IWOTH)
    p |= QFileDevice::WriteOther;
  if (m & S_IXOTH)
    p |= QFileDevice::ExeOther;
  return p;
}

// The umask can be read only by setting another, so 022 is set for a moment and the old one put
// back at once.
mode_t processUmask() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// A file that remembers whether a write fell short and how far the file reaches.
template <class Base> class Tracked : public Base {
public:
  using Base::Base;
  // Remembered because callers may write straight to Device() without looking at the results;
  // Commit asks for it.
  bool shortWrite = false;
  qint64 end = 0;

protected:
  qint64 writeData(const char *data, qint64 len) override {
    const qint64 at = this->pos();
    const qint64 n = Base::writeData(data, len);
    if (n != len)
      shortWrite = true;
    // The furthest position reached, not the sum of the writes: after 100 bytes, a seek to 0 and
    // 10 more, end stays 100. Commit compares it with the file's real size.
    if (n > 0)
      end = qMax(end, at + n);
    return n;
  }
};
} // namespace

// Both switches move together, so that the folder checks in SafeFiles match the way files are
// opened here.
void SetLinkSafeWrites(bool on) {
  linkSafe = on;
  SafeFiles::SetRefuseOthersFolders(on);
}

bool LinkSafeWrites() { return linkSafe; }

// The sibling: a QSaveFile beside the target (links at the target are written through, as the
// program's documents expect), or, link-safe, a new file made through the folder's handle.
class TFileWriter::Sibling {
public:
  // Exactly one of save and direct is set once the writer is open, and the methods below choose by
  // it. The folder and names serve direct alone.
  std::unique_ptr<Tracked<QSaveFile>> save;
  std::unique_ptr<Tracked<QFile>> direct;
  SafeFiles::Folder folder;
  // A non-empty tempName means that a file of that name is still to be removed.
  QByteArray tempName, finalName;
  // Kept until Commit applies it; until then the sibling has mode 0600.
  mode_t mode = 0;

  QFileDevice &device() { return save ? static_cast<QFileDevice &>(*save) : *direct; }
  bool shortWrite() const { return save ? save->shortWrite : direct->shortWrite; }
  qint64 end() const { return save ? save->end : direct->end; }
  // Removes an uncommitted sibling through the folder's handle, so it finds the right one even if
  // the folder was renamed. A QSaveFile clears up after itself.
  ~Sibling() {
    if (direct) {
      direct->close();
      if (!tempName.isEmpty())
        ::unlinkat(folder.fd(), tempName.constData(), 0);
    }
  }
};

TFileWriter::TFileWriter(const QString &path) : path_(path) {}

TFileWriter::~TFileWriter() { Cancel(); }

// Ends the attempt: the sibling is dropped, and Write and Commit then answer false until the next
// Open. Callers build the reason from the device as the argument, which is done before Cancel
// destroys it.
bool TFileWriter::fail(const QString &reason) {
  reason_ = reason;
  Cancel();
  return false;
}

// Leaves the target untouched, and may be called when nothing is open.
void TFileWriter::Cancel() {
  if (file_ && file_->save && file_->save->isOpen())
    file_->save->cancelWriting();
  file_.reset();
}

// Opens the folder once and does the rest relative to that handle, so a path changed in the
// meantime cannot lead the write elsewhere. file_ is set at the very end; until then an early
// return destroys the local sibling and with it whatever was made.
bool TFileWriter::openLinkSafe(QFileDevice::Permissions newFilePermissions, bool overReadOnly) {
  QString folder, why;
  QByteArray name;
  if (!SafeFiles::SplitPath(path_, folder, name))
    return fail(Text("LNGFolderInTheWay"));
  auto sibling = std::make_unique<Sibling>();
  sibling->folder = SafeFiles::OpenFolder(folder, false, &why);
  if (!sibling->folder.valid())
    return fail(why);
  const int dir = sibling->folder.fd();
  if (!SafeFiles::MayChangeIn(dir, &why))
    return fail(why);
  struct stat folderStat {};
  // As in hasWriteAccess, a folder without any write bit is refused even to root. AT_EACCESS asks
  // for the effective user, which is the one that creates files.
  if (::fstat(dir, &folderStat) != 0 || (folderStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      ::faccessat(dir, ".", W_OK, AT_EACCESS) != 0)
    return fail(Format("LNGNoWriteRightsInFolder", {folder}));
  struct stat st {};
  // Without given permissions a new file gets the usual mode: 0666 with a umask of 022 makes 0644.
  sibling->mode = newFilePermissions ? modeOf(newFilePermissions) : (0666 & ~processUmask());
  // Looks at the link itself and not at its target, as the rename will replace the link.
  if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode))
      return fail(Text("LNGFolderInTheWay"));
    if (S_ISREG(st.st_mode)) {
      if (!overReadOnly && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return fail(Text("LNGFileIsWriteProtected"));
      sibling->mode = st.st_mode & 0777; // a link standing there is replaced, its target's mode is none of ours
    }
  }
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The name is cut to 200 bytes so that the two points and eight random characters stay below
    // the usual limit of 255 bytes: at most 210.
    QByteArray temp = "." + name.left(200) + ".";
    // sizeof counts the closing null, so 63 - 1 gives 62 and the drawn index runs from 0 to 61.
    for (int i = 0; i < 8; ++i)
      temp += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)];
    // O_EXCL makes the call fail if the name exists in any form, a link included. Only that case
    // is worth another name; other errors end the tries.
    fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
      sibling->tempName = temp;
    else if (errno != EEXIST)
      break;
  }
  if (fd < 0) {
    const int err = errno;
    return fail(Text(err == ENOSPC || err == EDQUOT ? "LNGWriteErrorDiskFull" : "LNGFileDoesNotOpen") +
                QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + u')');
  }
  sibling->finalName = name;
  sibling->direct = std::make_unique<Tracked<QFile>>();
  if (!sibling->direct->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(Text("LNGFileDoesNotOpen"));
  }
  file_ = std::move(sibling);
  return true;
}

// Opening again discards an unfinished write first. With overReadOnly a write-protected target is
// accepted, because replacing it needs rights in the folder and not on the file.
bool TFileWriter::Open(QFileDevice::Permissions newFilePermissions, bool overReadOnly) {
  Cancel();
  reason_.clear();
  if (path_.isEmpty())
    return fail(Text("LNGNoFileName"));
  if (linkSafe)
    return openLinkSafe(newFilePermissions, overReadOnly);
  const QFileInfo info(path_);
  if (!overReadOnly && info.exists() && info.isFile() && !hasWriteAccess(path_))
    return fail(Text("LNGFileIsWriteProtected"));
  file_ = std::make_unique<Sibling>();
  file_->save = std::make_unique<Tracked<QSaveFile>>(path_);
  const QFileInfo folder(info.absolutePath());
  // The sibling that replaces the file is made in the folder, so an existing file is no help.
  if (!info.isDir() && folder.isDir() && !hasWriteAccess(folder.filePath()))
    return fail(Format("LNGNoWriteRightsInFolder", {folder.filePath()}));
  if (info.isDir() || !folder.isDir() || !file_->save->open(QIODevice::WriteOnly))
    return fail(FileErrorReason(path_, *file_->save));
  // The sibling becomes the file, so it has to take over the old file's permissions; those passed
  // in count for a new file only.
  if (info.exists())
    file_->save->setPermissions(info.permissions());
  else if (newFilePermissions)
    file_->save->setPermissions(newFilePermissions);
  return true;
}

// The pointer is good until Commit, Cancel, a failed Write or another Open destroys the sibling.
QIODevice *TFileWriter::Device() const { return file_ ? &file_->device() : nullptr; }

void TFileWriter::SetPermissions(QFileDevice::Permissions permissions) {
  if (!file_)
    return;
  if (file_->save)
    file_->save->setPermissions(permissions);
  else
    file_->mode = modeOf(permissions);
}

// A short write gives up the whole file, so a loop of writes can stop at the first false.
bool TFileWriter::Write(const QByteArray &bytes) {
  if (!file_)
    return false;
  if (file_->device().write(bytes) != bytes.size())
    return fail(FileErrorReason(path_, file_->device()));
  return true;
}

// The order matters: flush and fsync bring the bytes to the disk, the size is checked, and only
// then is the name switched. A crash before the switch leaves the old file in place. beforeReplace
// runs once the new content is complete, but the replacing itself may still fail after it.
bool TFileWriter::Commit(const std::function<void()> &beforeReplace) {
  if (!file_)
    return false;
  QFileDevice &device = file_->device();
  if (file_->shortWrite() || device.error() != QFileDevice::NoError || !device.flush())
    return fail(FileErrorReason(path_, device));
  // EINVAL and EROFS say that this kind of file cannot be synced, which is no loss of data.
  if (::fsync(device.handle()) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    return fail(Text(err == ENOSPC || err == EDQUOT ? "LNGWriteErrorDiskFull" : "LNGWriteError") +
                QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + u')');
  }
  struct stat st {};
  // Catches a file that came out shorter or longer than what was written, before it can replace a
  // good one.
  if (::fstat(device.handle(), &st) != 0 || st.st_size != file_->end())
    return fail(Format("LNGBytesWritten", {QString::number(qint64(st.st_size)), QString::number(file_->end())}));
  if (beforeReplace)
    beforeReplace();
  if (file_->direct) {
    // The new file takes the target's name; whatever stood there (a link, too) is replaced.
    ::fchmod(device.handle(), file_->mode);
    file_->direct->close();
    if (::renameat(file_->folder.fd(), file_->tempName.constData(), file_->folder.fd(), file_->finalName.constData()) !=
        0) {
      const int err = errno;
      return fail(Format("LNGFileCannotBeReplaced", {QString::fromLocal8Bit(std::strerror(err))}));
    }
    // The temporary name no longer exists after the rename; cleared, it keeps the destructor from
    // unlinking it.
    file_->tempName.clear();
    file_.reset();
    return true;
  }
  if (!file_->save->commit()) {
    // The reason is taken while the device still exists; the reset destroys it.
    const QString reason = FileErrorReason(path_, *file_->save);
    file_.reset();
    return fail(reason);
  }
  file_.reset();
  return true;
}

// Throws EFileError on any failure, and the writer's destructor then removes the unfinished
// sibling. In link-safe mode the test for write protection is left to Open.
void SaveAtomic(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions) {
  if (path.isEmpty())
    throw EFileError(Text("LNGNoFileName") + u'.');
  if (!linkSafe && QFileInfo(path).exists() && !hasWriteAccess(path))
    throw EFileError(Format("LNGFileWriteProtected", {path}));
  TFileWriter f(path);
  if (!f.Open(newFilePermissions))
    throw EFileError(Format("LNGFileCannotBeCreated", {path, f.Reason()}));
  if (!f.Write(bytes) || !f.Commit())
    throw EFileError(Format("LNGFileCannotBeWritten", {path, f.Reason()}));
}

// Answers false instead of throwing, with the reason stored if the caller gave a place for it.
bool CopyAtomic(const QString &from, const QString &to, QString *reason) {
  const auto failed = [&](const QString &why) {
    if (reason)
      *reason = why;
    return false;
  };
  QFile in;
  if (linkSafe) {
    // The source, too, is taken only where the path says.
    QString why;
    const int fd = SafeFiles::OpenForReading(from, &why);
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      if (fd >= 0)
        ::close(fd);
      // A missing source gets its own message as it stands, so the file name does not appear
      // twice.
      if (SafeFiles::KindOf(from) == SafeFiles::Kind::Missing)
        return failed(why); // it names the file
      return failed(Format("LNGFileCannotBeRead", {from, why}));
    }
  } else {
    in.setFileName(from);
    if (!QFileInfo::exists(from))
      return failed(Format("LNGFileDoesNotExist", {from}));
    if (!QFileInfo(from).isFile() || !in.open(QIODevice::ReadOnly))
      return failed(Format("LNGFileCannotBeRead", {from, FileErrorReason(from, in)}));
    // A link at the target is replaced, never written through: the link's file is not the copy's.
    if (QFile link(to); QFileInfo(to).isSymLink() && !link.remove())
      return failed(Format("LNGFileCannotBeCreated", {to, FileErrorReason(to, link)}));
  }
  // The mode comes from the open descriptor and so belongs to the very file being copied.
  struct stat source {};
  ::fstat(in.handle(), &source);
  TFileWriter out(to);
  // A write-protected target may be replaced here. No permissions are passed, since the source's
  // are set just below and override whatever Open chose.
  if (!out.Open({}, true))
    return failed(Format("LNGFileCannotBeCreated", {to, out.Reason()}));
  // A program file keeps its execute bits; set-uid, set-gid, sticky and others' write go.
  out.SetPermissions(permissionsOf(SafeFiles::ProgramMode(source.st_mode) | S_IWUSR));
  // Copies in blocks of 1 << 20 = 1048576 bytes, so a large file does not have to fit into memory.
  QByteArray block;
  while (!(block = in.read(1 << 20)).isEmpty())
    if (!out.Write(block))
      return failed(Format("LNGFileCannotBeWritten", {to, out.Reason()}));
  // An empty block means the end or a read error. Testing before Commit keeps a half-read source
  // from replacing the target.
  if (in.error() != QFileDevice::NoError)
    return failed(Format("LNGFileCannotBeRead", {from, FileErrorReason(from, in)}));
  if (!out.Commit())
    return failed(Format("LNGFileCannotBeWritten", {to, out.Reason()}));
  return true;
}

} // namespace PlatformFiles
