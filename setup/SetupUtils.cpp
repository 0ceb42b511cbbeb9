#include "setup/SetupUtils.h"

#include "platform/Launcher.h"
#include "platform/SafeFiles.h"
#include "platform/UserRights.h"
#include "setup/HelperClient.h"
#include "setup/core/HelperProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vsetup {

int ExecuteFile(const QString &fileName, const QStringList &params, const QString &defaultDir, int showCmd) {
  Q_UNUSED(showCmd) // the desktop decides how a window opens
  const QFileInfo info(fileName);
  if (!info.exists())
    return 2;
  bool ok;
  if (info.isExecutable() && !info.isDir())
    ok = Launcher().StartDetached(info.absoluteFilePath(), params, defaultDir);
  else
    ok = Launcher().OpenDocument(info.absoluteFilePath());
  return ok ? 42 : 5;
}

QString GetDefaultLanguageFile(const QString &language) {
  return DefaultLanguageFileIn(SetupFolder() + QStringLiteral("languages/"), language);
}

QString GetDefaultLanguageFile() {
  return GetDefaultLanguageFile(QLocale::languageToCode(QLocale::system().language()));
}

QString GetSpecialFolder(int csidl) {
  const QString home = QDir::homePath();
  switch (csidl) {
  case CSIDL_COMMON_STARTMENU:
    // Menu entries for every user only in root's own run: the first shared data folder of the
    // desktop (/usr/local/share unless XDG_DATA_DIRS names another).
    if (!IsAdmin())
      return QString();
    {
      const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
      const QString first = dirs.section(QLatin1Char(':'), 0, 0);
      return (first.isEmpty() ? QStringLiteral("/usr/local/share") : first) + QStringLiteral("/applications");
    }
  case CSIDL_STARTMENU: {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/applications");
  }
  case CSIDL_COMMON_DESKTOPDIRECTORY:
    return QString(); // no shared desktop here
  case CSIDL_DESKTOPDIRECTORY:
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  case CSIDL_APPDATA:
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  case CSIDL_PROGRAM_FILES:
    // An ordinary user installs into a folder of the user's own, the administrator for everyone.
    return WithAdministratorRights() ? QStringLiteral("/opt") : home + QStringLiteral("/.local/opt");
  default:
    return QString();
  }
}

int HandOverToHelper(int argc, char *argv[]) {
  // The helper beside the program that runs (not the one a path or a link names).
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return 127;
  self[n] = '\0';
  std::string folder(self);
  folder.erase(folder.rfind('/') + 1);
  const std::string helperProgram = folder + helper::kProgramName;
  std::vector<char *> args{const_cast<char *>(helperProgram.c_str()), const_cast<char *>(helper::kServeSetup), self};
  for (int i = 1; i < argc; ++i)
    args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(helperProgram.c_str(), args.data());
  std::perror(helperProgram.c_str());
  return 127;
}

void KeepRootToItsOwnPlaces() {
  if (::geteuid() != 0 || UserRights::InvokingUser())
    return;
  // A folder only root can change, or a file of root's in one.
  const auto roots = [](const QString &path) {
    struct stat st {};
    switch (SafeFiles::KindOf(path, &st)) {
    case SafeFiles::Kind::Folder:
      return SafeFiles::OnlyChangeableBy(path, 0);
    case SafeFiles::Kind::File:
      return st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH)) &&
             SafeFiles::OnlyChangeableBy(QFileInfo(path).path(), 0);
    default:
      return false;
    }
  };
  if (!roots(qEnvironmentVariable("HOME"))) {
    const passwd *pw = ::getpwuid(0);
    ::setenv("HOME", pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/root", 1);
  }
  for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                           "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (qEnvironmentVariableIsSet(name) && !roots(qEnvironmentVariable(name)))
      ::unsetenv(name);
  // Lists of shared folders: kept only when every folder is root's, else the desktop's defaults.
  for (const char *name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
    if (qEnvironmentVariableIsSet(name)) {
      const QStringList folders = qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
      if (!std::all_of(folders.begin(), folders.end(), roots))
        ::unsetenv(name);
    }
  // Where the toolkit loads code and fonts from: root's windows take only the system's own.
  for (const char *name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_FONTDIR"})
    ::unsetenv(name);
}

bool WithAdministratorRights() { return IsAdmin() || HelperClient::Served(); }

QString SetupFolder() { return IncludeTrailingDelimiter(QCoreApplication::applicationDirPath()); }

QString GetUsername() {
  const UserRights::Account self = UserRights::AccountOf(::getuid(), ::getgid());
  if (!self.name.isEmpty())
    return QString::fromLocal8Bit(self.name).left(100);
  return qEnvironmentVariable("USER").left(100);
}

} // namespace vsetup
