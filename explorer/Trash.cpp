#include "explorer/Trash.h"

#include "platform/Descriptors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {
namespace {

// The user's data folder (~/.local/share), made when it is missing; empty when there is none.
QString DataFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty() && !QFileInfo::exists(data) && QDir().mkpath(data))
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return data;
}

bool MakeFolder(const QByteArray &path) { return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST; }

} // namespace

// Moves a file or folder into the user's trash. Qt finds no trash where the data folder
// (~/.local/share) is missing and then moves the item into "files" of the working folder: the
// folder is made first, and an item that still lands outside a trash is put back.
bool Move(const QString &path) {
  DataFolder();
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash))
    return false;
  const QFileInfo moved(inTrash);
  const QDir files = moved.absoluteDir();
  QDir trash = files;
  const bool up = trash.cdUp();
  if (up && moved.isAbsolute() && files.dirName() == QLatin1String("files") &&
      (trash.dirName() == QLatin1String("Trash") || trash.dirName().startsWith(QLatin1String(".Trash"))))
    return true;
  if (QFile::rename(moved.absoluteFilePath(), path) && up) {
    QFile::remove(trash.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
    trash.rmdir(QStringLiteral("info"));
    trash.rmdir(QStringLiteral("files"));
  }
  return false;
}

// The trash of the data folder as the desktop's file managers keep it: the item under "files",
// beside it under "info" a record of where it stood (its bytes escaped as in a URL) and when it
// went. The record is made first, exclusively, so that two moves never take one name.
bool MoveNative(const QByteArray &path) {
  const QString data = DataFolder();
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray name = path.mid(slash + 1);
  if (data.isEmpty() || name.isEmpty() || name == "." || name == "..")
    return false;
  const QByteArray trash = QFile::encodeName(data) + "/Trash", files = trash + "/files", info = trash + "/info";
  if (!MakeFolder(trash) || !MakeFolder(files) || !MakeFolder(info))
    return false;
  const QByteArray absolute = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
  const QByteArray record = "[Trash Info]\nPath=" + absolute.toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
                            "\n";
  for (int n = 1; n < 10000; ++n) {
    const QByteArray taken = n == 1 ? name : name + '.' + QByteArray::number(n);
    const QByteArray infoPath = info + '/' + taken + ".trashinfo", target = files + '/' + taken;
    const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    struct stat st;
    const bool free = ::lstat(target.constData(), &st) != 0 && errno == ENOENT;
    const bool written = free && Descriptors::WriteAll(fd, record.constData(), size_t(record.size()));
    ::close(fd);
    if (written && ::rename(path.constData(), target.constData()) == 0)
      return true;
    ::unlink(infoPath.constData());
    if (!free)
      continue;
    return false;
  }
  return false;
}

} // namespace Trash
