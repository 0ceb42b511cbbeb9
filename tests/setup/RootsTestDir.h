#pragma once
// The temporary folder of setup's tests. An installation with root's rights lies only in folders
// no one but root can change, so when the tests run as root their folder stands below the build
// folder (or /run) instead of below the shared temporary folder, which everyone may write.
#include "common/TestDir.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

inline QString RootsTestDirTemplate() {
  if (::geteuid() == 0)
    for (const QString &base : {QStringLiteral(VEL_TEST_ROOT_BASE), QStringLiteral("/run")})
      if (QFileInfo(base).isDir() && SafeFiles::OnlyRootCanChange(base))
        return base + QStringLiteral("/velmora-test-XXXXXX");
  return QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX");
}

class RootsTestDir : public TTestDir {
public:
  RootsTestDir() : TTestDir(RootsTestDirTemplate()) {}
};
