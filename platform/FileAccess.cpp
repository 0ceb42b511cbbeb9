#include "platform/FileAccess.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace PlatformFiles {

namespace {

bool hasWriteAccess(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(native.constData(), W_OK) == 0;
}

} // namespace

QByteArray ReadBounded(const QString &path, qint64 limit) {
  QFileInfo info(path);
  if (!info.exists()) throw EFileError(QStringLiteral("Cannot open file \"%1\".").arg(path));
  if (!info.isFile()) throw EFileError(QStringLiteral("\"%1\" is no file.").arg(path));
  if (info.size() > limit)
    throw EFileError(QStringLiteral("File \"%1\" is too large (%2 bytes).").arg(path).arg(info.size()));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
  // The size may change between the test and the read: read into a buffer that grows when the
  // file did, up to one byte past the limit.
  QByteArray data(qMin(info.size(), limit) + 1, Qt::Uninitialized);
  qint64 got = 0;
  while (got <= limit) {
    const qint64 n = f.read(data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += n;
    if (got == data.size() && got <= limit) data.resize(qMin(limit + 1, 2 * data.size()));
  }
  data.resize(got);
  if (data.size() > limit)
    throw EFileError(QStringLiteral("File \"%1\" is too large.").arg(path));
  if (f.error() != QFileDevice::NoError)
    throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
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

void SaveAtomic(const QString &path, const QByteArray &bytes,
                QFileDevice::Permissions newFilePermissions) {
  if (path.isEmpty()) throw EFileError(QStringLiteral("No file name given."));
  QFileInfo info(path);
  if (info.exists() && !hasWriteAccess(path))
    throw EFileError(QStringLiteral("File \"%1\" is write-protected.").arg(path));
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw EFileError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, f.errorString()));
  if (info.exists())
    f.setPermissions(info.permissions());
  else if (newFilePermissions)
    f.setPermissions(newFilePermissions);
  if (f.write(bytes) != bytes.size() || !f.commit())
    throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

} // namespace PlatformFiles
