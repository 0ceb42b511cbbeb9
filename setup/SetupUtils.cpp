#include "setup/SetupUtils.h"

#include "platform/Launcher.h"
#include "platform/SafeFiles.h"
#include "platform/UserRights.h"
#include "setup/HelperClient.h"
#include "setup/core/HelperProtocol.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QStandardPaths>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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
  // Whatever else a variable names (cursor themes, locale and converter files, compose tables,
  // the toolkit's themes and styles, a session bus) would be read from the caller's places with
  // root's rights: only what reaches the display and names the language passes.
  const auto language = [](const QByteArray &value) { return !value.contains('/'); };
  QList<QPair<QByteArray, QByteArray>> kept;
  for (char **e = environ; e && *e; ++e) {
    const QByteArray entry(*e);
    const qsizetype eq = entry.indexOf('=');
    if (eq <= 0)
      continue;
    const QByteArray name = entry.left(eq), value = entry.mid(eq + 1);
    const bool display = name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XAUTHORITY";
    const bool words = (name == "LANG" || name == "LANGUAGE" || name.startsWith("LC_")) && language(value);
    // A test's sandbox stands in for the machine's places only where root alone can change it,
    // as for the helper.
    const bool sandbox = (name == "VELMORA_REGISTRY_DIR" || name == "VELMORA_USER_REGISTRY_DIR" ||
                          name == "VELMORA_POLKIT_DIR" || name == "VELMORA_STAGING_DIR") &&
                         SafeFiles::OnlyChangeableBy(QFile::decodeName(value), 0);
    if (display || words || sandbox)
      kept.append({name, value});
  }
  // HOME, PATH and the runtime folder are root's own: given ones only where root alone changes
  // them.
  const QByteArray home = qgetenv("HOME"), path = qgetenv("PATH"), runtime = qgetenv("XDG_RUNTIME_DIR");
  ::clearenv();
  for (const auto &[name, value] : kept)
    ::setenv(name.constData(), value.constData(), 1);
  if (home.startsWith('/') && SafeFiles::OnlyChangeableBy(QFile::decodeName(home), 0)) {
    ::setenv("HOME", home.constData(), 1);
  } else {
    const passwd *pw = ::getpwuid(0);
    ::setenv("HOME", pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/root", 1);
  }
  QByteArrayList folders;
  for (const QByteArray &folder : path.split(':'))
    if (folder.startsWith('/') && SafeFiles::OnlyChangeableBy(QFile::decodeName(folder), 0))
      folders << folder;
  ::setenv("PATH",
           folders.isEmpty() ? "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
                             : folders.join(':').constData(),
           1);
  const QByteArray rootsRuntime = runtime.startsWith('/') && SafeFiles::OnlyChangeableBy(QFile::decodeName(runtime), 0)
                                      ? runtime
                                      : QByteArray("/run/user/0");
  if (SafeFiles::OnlyChangeableBy(QFile::decodeName(rootsRuntime), 0))
    ::setenv("XDG_RUNTIME_DIR", rootsRuntime.constData(), 1);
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
