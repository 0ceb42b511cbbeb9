#pragma once
// A temporary folder that never hands out a path it could not make. A QTemporaryDir that failed
// (a full disk, say) has an empty path, and "" + "/root" is root's home: a test's replace or
// delete would then run there. This one ends the test at once instead.
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

class TTestDir : public QTemporaryDir {
public:
  TTestDir() { Check(); }
  explicit TTestDir(const QString &templatePath) : QTemporaryDir(templatePath) { Check(); }

  QString path() const {
    Check();
    return QTemporaryDir::path();
  }
  QString filePath(const QString &fileName) const {
    Check();
    return QTemporaryDir::filePath(fileName);
  }

private:
  void Check() const {
    if (!isValid()) {
      std::fprintf(stderr, "no temporary folder could be made: %s\n", qPrintable(errorString()));
      std::abort();
    }
  }
};
