#pragma once
// A real, small file system for tests of full disks: a tmpfs mounted on a private temporary
// folder (root only; where mounting is refused the test skips with the reason). Fill() takes the
// rest of its space, so that the next byte anybody writes fails with "no space left".
#include <QDir>
#include <QFile>
#include <QString>
#include "common/TestDir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

class TSmallDisk {
public:
  // templatePath names the temporary folder the disk is mounted on (QTemporaryDir's form), mode
  // the mode of its root.
  explicit TSmallDisk(int kilobytes = 256, const QString &templatePath = QString(), const char *mode = "0777")
      : dir_(templatePath.isEmpty() ? QDir::tempPath() + QStringLiteral("/small-disk-XXXXXX") : templatePath) {
    if (!dir_.isValid()) {
      why_ = QStringLiteral("no temporary folder");
      return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=" + mode;
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0)
      why_ = QStringLiteral("mounting a tmpfs is refused here: ") + QString::fromLocal8Bit(std::strerror(errno));
    else
      mounted_ = true;
  }
  ~TSmallDisk() {
    if (mounted_)
      ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk &) = delete;
  TSmallDisk &operator=(const TSmallDisk &) = delete;

  bool Mounted() const { return mounted_; }
  const QString &Why() const { return why_; }
  QString Path(const QString &name) const { return dir_.filePath(name); }
  // Every file of the disk's root, the filler left out.
  QStringList Files() const {
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
  }

  // Takes all the space that is left.
  void Fill() {
    const int fd =
        ::open(QFile::encodeName(Path(QStringLiteral(".filler"))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    // A part of a page may still be free.
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
  }
  // Gives the space back.
  void Free() { QFile::remove(Path(QStringLiteral(".filler"))); }

private:
  TTestDir dir_;
  QString why_;
  bool mounted_ = false;
};

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                                                  \
  if (!(disk).Mounted())                                                                                               \
  GTEST_SKIP() << (disk).Why().toStdString()
