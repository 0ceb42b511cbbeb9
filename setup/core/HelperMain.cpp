#include "setup/core/HelperMain.h"

#include "platform/Descriptors.h"
#include "platform/FileAccess.h"
#include "platform/SafeFiles.h"
#include "platform/UserRights.h"
#include "setup/core/HelperBroker.h"
#include "setup/core/HelperJob.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/HelperVerbs.h"
#include "setup/core/SetupPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace helper {

namespace {

// The program whose windows the helper serves: setup beside the helper, a file of the helper's
// owner that no one else may change.
bool IsWindowsProgram(const QString &given) {
  const QString path = CheckedPath(given);
  const QString own = OwnFolder();
  if (path.isEmpty() || own.isEmpty() || vsetup::ExtractFilePath(path) != own)
    return false;
  struct stat program {
  }, self{};
  if (SafeFiles::KindOf(path, &program) != SafeFiles::Kind::File || ::stat("/proc/self/exe", &self) != 0)
    return false;
  return program.st_uid == self.st_uid && !(program.st_mode & (S_IWGRP | S_IWOTH | S_ISUID | S_ISGID));
}

} // namespace

int Main(int argc, char **argv) {
  // What the helper inherited goes to none of the programs it starts, the windows least of all.
  Descriptors::CloseOnExecFrom(3);
  // What the helper takes from its environment is read first: who asked for root's rights, and
  // the machine's places where a test's sandbox stands in for them, which count only when no one
  // but this user (or root) can change them.
  const std::optional<UserRights::Account> invoker = UserRights::InvokingUser();
  const QString registryDir = qEnvironmentVariable("VELMORA_REGISTRY_DIR");
  const QString policyDir = qEnvironmentVariable("VELMORA_POLKIT_DIR");
  const QString stagingDir = qEnvironmentVariable("VELMORA_STAGING_DIR");
  QList<QByteArray> original;
  for (char **e = environ; e && *e; ++e)
    original << QByteArray(*e);

  ::clearenv();
  ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  const passwd *pw = ::getpwuid(::geteuid());
  ::setenv("HOME", pw && pw->pw_dir ? pw->pw_dir : "/", 1);
  if (invoker)
    ::setenv("PKEXEC_UID", QByteArray::number(invoker->uid).constData(), 1);
  if (!registryDir.isEmpty() && SafeFiles::OnlyChangeableBy(registryDir, ::geteuid()))
    ::setenv("VELMORA_REGISTRY_DIR", QFile::encodeName(registryDir).constData(), 1);
  if (!policyDir.isEmpty() && SafeFiles::OnlyChangeableBy(policyDir, ::geteuid())) {
    ::setenv("VELMORA_POLKIT_DIR", QFile::encodeName(policyDir).constData(), 1);
    SetPolicyFolder(policyDir);
  }
  // The staging folder is shared as /var/tmp is (each job makes a folder of its own in it): the
  // way to it counts.
  if (!stagingDir.isEmpty() && SafeFiles::KindOf(stagingDir) == SafeFiles::Kind::Folder &&
      SafeFiles::OnlyChangeableBy(QFileInfo(stagingDir).path(), ::geteuid())) {
    ::setenv("VELMORA_STAGING_DIR", QFile::encodeName(stagingDir).constData(), 1);
    SetStagingParent(stagingDir);
  }
  ::umask(022);
  if (::chdir("/") != 0)
    return kRefused;
  // No link a user could have made is followed, and with root's rights nothing is changed in
  // another user's folder.
  PlatformFiles::SetLinkSafeWrites(true);

  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromUtf8(argv[i]);
  if (args.value(0) == QLatin1String(kServeSetup)) {
    if (::geteuid() != 0 || !invoker || args.size() < 2 || !IsWindowsProgram(args[1]))
      return kRefused;
    return ServeSetup(CheckedPath(args[1]), args.mid(2), *invoker, original);
  }
  return RunVerb(args, invoker);
}

} // namespace helper
