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

QString FileErrorReason(const QString &path, const QFileDevice &file) {
  const QFileInfo info(path);
  const QFileInfo folder(info.absolutePath());
  QString reason;
  if (!folder.exists())
    reason = QStringLiteral("Der Ordner %1 existiert nicht").arg(folder.filePath());
  else if (!folder.isDir())
    reason = QStringLiteral("%1 ist kein Ordner").arg(folder.filePath());
  else if (info.isDir())
    reason = QStringLiteral("An dieser Stelle steht ein Ordner");
  else if (!info.exists() && !hasWriteAccess(folder.filePath()))
    reason = QStringLiteral("Keine Schreibrechte im Ordner %1").arg(folder.filePath());
  else
    switch (file.error()) {
    case QFileDevice::PermissionsError: reason = QStringLiteral("Keine Zugriffsrechte"); break;
    case QFileDevice::ReadError: reason = QStringLiteral("Lesefehler"); break;
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError: reason = QStringLiteral("Schreibfehler, vielleicht ist der Datenträger voll"); break;
    case QFileDevice::OpenError: reason = QStringLiteral("Die Datei lässt sich nicht öffnen"); break;
    default: reason = QStringLiteral("Unbekannter Fehler"); break;
    }
  const QString system = file.errorString();
  return system.isEmpty() || file.error() == QFileDevice::NoError ? reason : reason + QStringLiteral(" (") + system + u')';
}

QByteArray ReadBounded(const QString &path, qint64 limit) {
  QFileInfo info(path);
  if (!info.exists()) throw EFileError(QStringLiteral("Die Datei \"%1\" existiert nicht.").arg(path));
  if (!info.isFile()) throw EFileError(QStringLiteral("\"%1\" ist keine Datei.").arg(path));
  if (info.size() > limit)
    throw EFileError(QStringLiteral("Die Datei \"%1\" ist zu groß (%2 Bytes).").arg(path).arg(info.size()));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, FileErrorReason(path, f)));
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
    throw EFileError(QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(path));
  if (f.error() != QFileDevice::NoError)
    throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, FileErrorReason(path, f)));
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
  if (path.isEmpty()) throw EFileError(QStringLiteral("Kein Dateiname angegeben."));
  QFileInfo info(path);
  if (info.exists() && !hasWriteAccess(path))
    throw EFileError(QStringLiteral("Die Datei \"%1\" ist schreibgeschützt.").arg(path));
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(path, FileErrorReason(path, f)));
  if (info.exists())
    f.setPermissions(info.permissions());
  else if (newFilePermissions)
    f.setPermissions(newFilePermissions);
  if (f.write(bytes) != bytes.size() || !f.commit())
    throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, FileErrorReason(path, f)));
}

} // namespace PlatformFiles
