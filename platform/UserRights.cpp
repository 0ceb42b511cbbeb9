#include "platform/UserRights.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace UserRights {

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes the whole text to the pipe (in a child: no allocation, no Qt).
void tell(int fd, const char *text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    text += n;
    left -= size_t(n);
  }
}

// Takes the account's rights for good; an error text (static) when that failed.
const char *takeRights(const Account &a) {
  // The groups first, then the group, then the user: afterwards nothing of root's is left.
  const int groups = a.name.isEmpty() ? ::setgroups(0, nullptr) : ::initgroups(a.name.constData(), a.gid);
  if (groups != 0 || ::setgid(a.gid) != 0 || ::setuid(a.uid) != 0) return std::strerror(errno ? errno : EPERM);
  if (::getuid() != a.uid || ::geteuid() != a.uid || ::getgid() != a.gid || ::getegid() != a.gid)
    return std::strerror(EPERM);
  if (a.uid != 0 && ::setuid(0) == 0) return std::strerror(EPERM); // root's rights must be gone
  return nullptr;
}

// Reads the child's report until it closes its end; gives what it said.
QByteArray readAll(int fd) {
  QByteArray message;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (message.size() < 4096) message.append(buffer, int(n));
  }
  return message;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// Runs body in a child process that has taken the account's rights; body reports failures
// through the pipe it is given. Gives the child's exit code (2 when the rights could not be
// taken) and, in message, what it reported. Raises when no child could be made.
int inChild(const Account &account, const std::function<int(int reportFd)> &body, QByteArray &message) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw Exception(systemText(errno));
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw Exception(systemText(err));
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (const char *notTaken = takeRights(account)) {
      tell(pipeFds[1], notTaken);
      ::_exit(2);
    }
    ::_exit(body(pipeFds[1]));
  }
  ::close(pipeFds[1]);
  message = readAll(pipeFds[0]);
  ::close(pipeFds[0]);
  return waitFor(pid);
}

} // namespace

std::optional<Account> InvokingUser() {
  if (::geteuid() != 0) return std::nullopt;
  for (const char *variable : {"PKEXEC_UID", "SUDO_UID"}) {
    bool ok = false;
    const uint uid = qEnvironmentVariable(variable).toUInt(&ok);
    if (!ok) continue;
    if (uid == 0) return std::nullopt;
    const passwd *pw = ::getpwuid(uid_t(uid));
    if (!pw) return std::nullopt; // no such user: no one to hand the work to
    return AccountOf(uid_t(uid), pw->pw_gid);
  }
  return std::nullopt;
}

Account AccountOf(uid_t uid, gid_t gidWithoutEntry) {
  Account a;
  a.uid = uid;
  a.gid = gidWithoutEntry;
  if (const passwd *pw = ::getpwuid(uid)) {
    a.gid = pw->pw_gid;
    a.name = pw->pw_name;
    a.home = pw->pw_dir;
    a.shell = pw->pw_shell;
  }
  return a;
}

bool RunAs(const Account &account, const std::function<bool()> &work) {
  QByteArray message;
  const int code = inChild(account, [&](int report) {
    try {
      return work() ? 0 : 1;
    } catch (const std::exception &e) {
      tell(report, e.what());
    } catch (...) {
    }
    return 2;
  }, message);
  if (code == 2) throw Exception(message.isEmpty() ? systemText(EPERM) : QString::fromUtf8(message));
  return code == 0;
}

QStringList EnvironmentFor(const Account &account, const QStringList &current) {
  static const char *const kDropped[] = {"HOME=", "USER=", "LOGNAME=", "SHELL=", "PKEXEC_UID=", "SUDO_UID=",
                                         "SUDO_GID=", "SUDO_USER=", "SUDO_COMMAND=", "XDG_CONFIG_HOME=",
                                         "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME=",
                                         "XDG_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=", "MAIL="};
  QStringList env;
  for (const QString &entry : current) {
    bool drop = false;
    for (const char *d : kDropped) drop = drop || entry.startsWith(QLatin1String(d));
    if (!drop) env << entry;
  }
  const QString name = QString::fromLocal8Bit(account.name);
  env << QStringLiteral("HOME=") + QString::fromLocal8Bit(account.home.isEmpty() ? QByteArray("/") : account.home)
      << QStringLiteral("USER=") + name << QStringLiteral("LOGNAME=") + name
      << QStringLiteral("SHELL=") + QString::fromLocal8Bit(account.shell.isEmpty() ? QByteArray("/bin/sh") : account.shell);
  // The user's session: the runtime folder and the session bus, when they are the user's.
  const QString runtime = QStringLiteral("/run/user/%1").arg(account.uid);
  struct stat st {};
  if (::lstat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == account.uid) {
    env << QStringLiteral("XDG_RUNTIME_DIR=") + runtime;
    if (::lstat(QFile::encodeName(runtime + QStringLiteral("/bus")).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
      env << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + runtime + QStringLiteral("/bus");
  }
  return env;
}

bool StartAs(const Account &account, const QString &program, const QStringList &arguments, const QString &folder,
             QString *why) {
  const auto failed = [why](const QString &text) {
    if (why) *why = text;
    return false;
  };
  // Everything the children need is made before they exist.
  std::vector<std::string> args{QFile::encodeName(program).toStdString()};
  for (const QString &a : arguments) args.push_back(QFile::encodeName(a).toStdString());
  std::vector<std::string> env;
  QStringList current;
  for (char **e = environ; e && *e; ++e) current << QString::fromLocal8Bit(*e);
  for (const QString &e : EnvironmentFor(account, current)) env.push_back(e.toLocal8Bit().toStdString());
  std::vector<char *> argv, envp;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = QFile::encodeName(folder.isEmpty() ? QFileInfo(program).absolutePath() : folder).toStdString();
  const std::string exe = args.front();

  QByteArray message;
  try {
    inChild(account, [&](int report) {
      ::setsid();
      // The program runs in a grandchild, so that it belongs to no one once this child ends; its
      // end of the pipe closes when the program starts.
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        if (::chdir(dir.c_str()) != 0) {
          tell(report, std::strerror(errno));
          ::_exit(127);
        }
        ::execve(exe.c_str(), argv.data(), envp.data());
        tell(report, std::strerror(errno));
        ::_exit(127);
      }
      if (grandchild < 0) tell(report, std::strerror(errno));
      return 0;
    }, message);
  } catch (const Exception &e) {
    return failed(e.Message);
  }
  if (!message.isEmpty()) return failed(QString::fromLocal8Bit(message));
  return true;
}

} // namespace UserRights
