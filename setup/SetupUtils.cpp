#include "setup/SetupUtils.h"

#include "platform/Exception.h"
#include "platform/Launcher.h"
#include "util/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vsetup {

int ExecuteFile(const QString &fileName, const QStringList &params, const QString &defaultDir,
                int showCmd) {
  Q_UNUSED(showCmd) // the desktop decides how a window opens
  const QFileInfo info(fileName);
  if (!info.exists()) return 2;
  bool ok;
  if (info.isExecutable() && !info.isDir())
    ok = Launcher().StartDetached(info.absoluteFilePath(), params, defaultDir);
  else
    ok = Launcher().OpenDocument(info.absoluteFilePath());
  return ok ? 42 : 5;
}

bool IsAdmin() { return ::geteuid() == 0; }

QString GetDefaultLanguageFile(const QString &language) {
  const QString folder = SetupFolder() + QStringLiteral("languages/");
  const QString lang = language.left(2).toLower();
  if (lang == QLatin1String("de")) return folder;
  if (lang == QLatin1String("es")) {
    // The program's own Spanish file is named after the language in English.
    if (!QFileInfo::exists(folder + QStringLiteral("espanol.ini")) &&
        QFileInfo::exists(folder + QStringLiteral("spanish.ini")))
      return folder + QStringLiteral("spanish.ini");
    return folder + QStringLiteral("espanol.ini");
  }
  if (lang == QLatin1String("nl")) return folder + QStringLiteral("dutch.ini");
  return folder + QStringLiteral("english.ini");
}

QString GetDefaultLanguageFile() {
  return GetDefaultLanguageFile(QLocale::languageToCode(QLocale::system().language()));
}

QString QuoteIfSpaces(const QString &text) {
  if (!text.contains(QLatin1Char(' ')) || text.startsWith(QLatin1Char('"'))) return text;
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"'))) return text;
  return text.mid(1, text.size() - 2);
}

QString DecodeQuot(const QString &text) {
  return ReplaceAll(text, QStringLiteral("&quot;"), QStringLiteral("\""));
}

static const passwd *InvokingUser() {
  bool ok = false;
  const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
  if (!ok || ::geteuid() != 0) return nullptr;
  return ::getpwuid(uid);
}

QString GetSpecialFolder(int csidl) {
  const QString home = QDir::homePath();
  switch (csidl) {
  case CSIDL_COMMON_STARTMENU:
    // Menu entries for every user only where setup may write them: the first shared data
    // folder of the desktop (/usr/local/share unless XDG_DATA_DIRS names another).
    if (!IsAdmin() || InvokingUser())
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
  case CSIDL_COMMON_DESKTOPDIRECTORY: return QString(); // no shared desktop here
  case CSIDL_DESKTOPDIRECTORY: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  case CSIDL_APPDATA: return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  case CSIDL_PROGRAM_FILES:
    return IsAdmin() && !InvokingUser() ? QStringLiteral("/opt") : home + QStringLiteral("/.local/opt");
  default: return QString();
  }
}

QString SetupFolder() {
  return IncludeTrailingDelimiter(QCoreApplication::applicationDirPath());
}

QString GetUsername() {
  if (const passwd *pw = InvokingUser()) return QString::fromLocal8Bit(pw->pw_name).left(100);
  if (const passwd *pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name).left(100);
  return qEnvironmentVariable("USER").left(100);
}

void FollowInvokingUser() {
  const passwd *pw = InvokingUser();
  if (!pw) return;
  const QByteArray home(pw->pw_dir);
  qputenv("HOME", home);
  qputenv("USER", QByteArray(pw->pw_name));
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CACHE_HOME");
}

bool AsInvokingUser(const std::function<bool()> &work) {
  const passwd *pw = InvokingUser();
  if (!pw) return work();
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  const QByteArray name(pw->pw_name);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw Exception(QString::fromLocal8Bit(std::strerror(errno)));
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw Exception(QString::fromLocal8Bit(std::strerror(err)));
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    const auto tell = [&](const char *text) {
      for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::write(pipeFds[1], text, left);
        if (n <= 0) break;
        text += n;
        left -= size_t(n);
      }
    };
    int code = 2;
    // The groups first, then the group, then the user: afterwards nothing of root's is left.
    if (::initgroups(name.constData(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
        ::getuid() != uid || ::geteuid() != uid || ::getegid() != gid) {
      tell(std::strerror(errno ? errno : EPERM));
    } else {
      try {
        code = work() ? 0 : 1;
      } catch (const std::exception &e) {
        tell(e.what());
      } catch (...) {
      }
    }
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  QByteArray message;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (message.size() < 4096) message.append(buffer, n);
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
  if (code == 2)
    throw Exception(message.isEmpty() ? QString::fromLocal8Bit(std::strerror(EPERM)) : QString::fromUtf8(message));
  return code == 0;
}

bool AsOwnerOf(const QString &path, const std::function<bool()> &work) {
  const passwd *pw = InvokingUser();
  if (!pw) return work();
  const QString home = QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
  const QString own = QDir::cleanPath(QDir::homePath());
  const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  for (const QString &h : {home, own})
    if (p == h || p.startsWith(h + QLatin1Char('/'))) return AsInvokingUser(work);
  return work();
}

qsizetype LastDelimiter(const QString &path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString ExtractFilePath(const QString &path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileName(const QString &path) { return path.mid(LastDelimiter(path) + 1); }

QString IncludeTrailingDelimiter(const QString &path) {
  if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
  return path + QLatin1Char('/');
}

} // namespace vsetup
