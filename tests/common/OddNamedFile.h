#pragma once
// A file whose name is bytes that are no UTF-8, made for a test and removed by its bytes at the
// end: Qt removes a temporary folder by names it cannot make of such bytes, and leaves it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

struct OddNamedFile {
  QByteArray path;
  bool made = false;
  OddNamedFile(const QString &folder, const QByteArray &name, const QByteArray &content = QByteArray())
      : path(QFile::encodeName(folder) + '/' + name) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
      return;
    made = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
  }
  ~OddNamedFile() { ::unlink(path.constData()); }
  OddNamedFile(const OddNamedFile &) = delete;
  OddNamedFile &operator=(const OddNamedFile &) = delete;
};
