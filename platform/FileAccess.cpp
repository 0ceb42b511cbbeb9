#include "platform/FileAccess.h"

#include "platform/Exception.h"
#include "platform/MessageTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformFiles {

namespace {

using MessageTexts::Format;
using MessageTexts::Text;

bool hasWriteAccess(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(native.constData(), W_OK) == 0;
}

} // namespace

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
    case QFileDevice::PermissionsError: reason = Text("LNGNoAccessRights"); break;
    case QFileDevice::ReadError: reason = Text("LNGReadError"); break;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: // what Qt reports for "no space left"
    case QFileDevice::ResizeError: reason = Text("LNGWriteErrorDiskFull"); break;
    case QFileDevice::OpenError: reason = Text("LNGFileDoesNotOpen"); break;
    default: reason = Text("LNGUnknownError"); break;
    }
  const QString system = file.errorString();
  return system.isEmpty() || file.error() == QFileDevice::NoError ? reason : reason + QStringLiteral(" (") + system + u')';
}

namespace {
// A large buffer about to be filled: where the system allows, its pages come two megabytes at
// a time, which spares a fault for each page of four kilobytes.
void adviseHugePages(char *data, qsizetype size) {
#ifdef MADV_HUGEPAGE
  constexpr quintptr huge = quintptr(2) << 20;
  if (size < qsizetype(2 * huge))
    return;
  const quintptr begin = (quintptr(data) + huge - 1) & ~(huge - 1);
  const quintptr end = (quintptr(data) + quintptr(size)) & ~(huge - 1);
  if (end > begin)
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}
} // namespace

QByteArray ReadBounded(const QString &path, qint64 limit) {
  QFileInfo info(path);
  if (!info.exists()) throw EFileError(Format("LNGFileDoesNotExist", {path}));
  if (!info.isFile()) throw EFileError(Format("LNGNotAFile", {path}));
  if (info.size() > limit)
    throw EFileError(Format("LNGFileTooLargeBytes", {path, QString::number(info.size())}));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFileError(Format("LNGFileCannotBeOpened", {path, FileErrorReason(path, f)}));
  // The size may change between the test and the read: read into a buffer that grows when the
  // file did, up to one byte past the limit.
  QByteArray data(qMin(info.size(), limit) + 1, Qt::Uninitialized);
  adviseHugePages(data.data(), data.size());
  qint64 got = 0;
  while (got <= limit) {
    const qint64 n = f.read(data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += n;
    if (got == data.size() && got <= limit) data.resize(qMin(limit + 1, 2 * data.size()));
  }
  data.resize(got);
  if (data.size() > limit)
    throw EFileError(Format("LNGFileTooLarge", {path}));
  if (f.error() != QFileDevice::NoError)
    throw EFileError(Format("LNGFileCannotBeRead", {path, FileErrorReason(path, f)}));
  return data;
}

bool IsWritableTarget(const QString &path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  if (info.exists()) return (info.isFile() || info.isDir()) && hasWriteAccess(path);
  QString dir = info.absolutePath();
  while (!QFileInfo::exists(dir)) {
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir) return false;
    dir = parent;
  }
  return QFileInfo(dir).isDir() && hasWriteAccess(dir);
}

// The sibling: a QSaveFile that remembers whether a write fell short and how far the file reaches.
class TFileWriter::Sibling : public QSaveFile {
public:
  using QSaveFile::QSaveFile;
  bool shortWrite = false;
  qint64 end = 0;

protected:
  qint64 writeData(const char *data, qint64 len) override {
    const qint64 at = pos();
    const qint64 n = QSaveFile::writeData(data, len);
    if (n != len) shortWrite = true;
    if (n > 0) end = qMax(end, at + n);
    return n;
  }
};

TFileWriter::TFileWriter(const QString &path) : path_(path) {}

TFileWriter::~TFileWriter() { Cancel(); }

bool TFileWriter::fail(const QString &reason) {
  reason_ = reason;
  Cancel();
  return false;
}

void TFileWriter::Cancel() {
  if (file_ && file_->isOpen()) file_->cancelWriting();
  file_.reset();
}

bool TFileWriter::Open(QFileDevice::Permissions newFilePermissions, bool overReadOnly) {
  Cancel();
  reason_.clear();
  if (path_.isEmpty()) return fail(Text("LNGNoFileName"));
  const QFileInfo info(path_);
  if (!overReadOnly && info.exists() && info.isFile() && !hasWriteAccess(path_))
    return fail(Text("LNGFileIsWriteProtected"));
  file_ = std::make_unique<Sibling>(path_);
  const QFileInfo folder(info.absolutePath());
  // The sibling that replaces the file is made in the folder, so an existing file is no help.
  if (!info.isDir() && folder.isDir() && !hasWriteAccess(folder.filePath()))
    return fail(Format("LNGNoWriteRightsInFolder", {folder.filePath()}));
  if (info.isDir() || !folder.isDir() || !file_->open(QIODevice::WriteOnly))
    return fail(FileErrorReason(path_, *file_));
  if (info.exists())
    file_->setPermissions(info.permissions());
  else if (newFilePermissions)
    file_->setPermissions(newFilePermissions);
  return true;
}

QIODevice *TFileWriter::Device() const { return file_.get(); }

void TFileWriter::SetPermissions(QFileDevice::Permissions permissions) {
  if (file_) file_->setPermissions(permissions);
}

bool TFileWriter::Write(const QByteArray &bytes) {
  if (!file_) return false;
  if (file_->write(bytes) != bytes.size()) return fail(FileErrorReason(path_, *file_));
  return true;
}

bool TFileWriter::Commit(const std::function<void()> &beforeReplace) {
  if (!file_) return false;
  if (file_->shortWrite || file_->error() != QFileDevice::NoError || !file_->flush())
    return fail(FileErrorReason(path_, *file_));
  if (::fsync(file_->handle()) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    return fail(Text(err == ENOSPC || err == EDQUOT ? "LNGWriteErrorDiskFull" : "LNGWriteError") +
                QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + u')');
  }
  struct stat st {};
  if (::fstat(file_->handle(), &st) != 0 || st.st_size != file_->end)
    return fail(Format("LNGBytesWritten", {QString::number(qint64(st.st_size)), QString::number(file_->end)}));
  if (beforeReplace) beforeReplace();
  if (!file_->commit()) {
    const QString reason = FileErrorReason(path_, *file_);
    file_.reset();
    return fail(reason);
  }
  file_.reset();
  return true;
}

void SaveAtomic(const QString &path, const QByteArray &bytes,
                QFileDevice::Permissions newFilePermissions) {
  if (path.isEmpty()) throw EFileError(Text("LNGNoFileName") + u'.');
  if (QFileInfo(path).exists() && !hasWriteAccess(path))
    throw EFileError(Format("LNGFileWriteProtected", {path}));
  TFileWriter f(path);
  if (!f.Open(newFilePermissions))
    throw EFileError(Format("LNGFileCannotBeCreated", {path, f.Reason()}));
  if (!f.Write(bytes) || !f.Commit())
    throw EFileError(Format("LNGFileCannotBeWritten", {path, f.Reason()}));
}

bool CopyAtomic(const QString &from, const QString &to, QString *reason) {
  const auto failed = [&](const QString &why) {
    if (reason) *reason = why;
    return false;
  };
  QFile in(from);
  if (!QFileInfo(from).isFile() || !in.open(QIODevice::ReadOnly))
    return failed(Format("LNGFileCannotBeRead", {from, FileErrorReason(from, in)}));
  // A link at the target is replaced, never written through: setup copies as root into folders
  // that the user may own, and the link's file is not the installation's.
  if (QFile link(to); QFileInfo(to).isSymLink() && !link.remove())
    return failed(Format("LNGFileCannotBeCreated", {to, FileErrorReason(to, link)}));
  TFileWriter out(to);
  if (!out.Open({}, true))
    return failed(Format("LNGFileCannotBeCreated", {to, out.Reason()}));
  out.SetPermissions(in.permissions() | QFileDevice::WriteOwner);
  QByteArray block;
  while (!(block = in.read(1 << 20)).isEmpty())
    if (!out.Write(block))
      return failed(Format("LNGFileCannotBeWritten", {to, out.Reason()}));
  if (in.error() != QFileDevice::NoError)
    return failed(Format("LNGFileCannotBeRead", {from, FileErrorReason(from, in)}));
  if (!out.Commit())
    return failed(Format("LNGFileCannotBeWritten", {to, out.Reason()}));
  return true;
}

} // namespace PlatformFiles
