#include "platform/UserRights.h"

#include "platform/Descriptors.h"
#include "platform/Exception.h"
#include "platform/MessageTexts.h"
#include "platform/SafeFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
void tell(int fd, const char *text) { Descriptors::WriteAll(fd, text, std::strlen(text)); }

} // namespace

const char *TakeRights(const Account &a) {
  // The groups first, then the group, then the user: afterwards nothing of root's is left.
  const int groups = a.name.isEmpty() ? ::setgroups(0, nullptr) : ::initgroups(a.name.constData(), a.gid);
  if (groups != 0 || ::setgid(a.gid) != 0 || ::setuid(a.uid) != 0)
    return std::strerror(errno ? errno : EPERM);
  if (::getuid() != a.uid || ::geteuid() != a.uid || ::getgid() != a.gid || ::getegid() != a.gid)
    return std::strerror(EPERM);
  if (a.uid != 0 && ::setuid(0) == 0)
    return std::strerror(EPERM); // root's rights must be gone
  return nullptr;
}

const char *TakeRightsNonDumpable(const Account &a) {
  const int groups = a.name.isEmpty() ? ::setgroups(0, nullptr) : ::initgroups(a.name.constData(), a.gid);
  if (groups != 0)
    return std::strerror(errno ? errno : EPERM);
  // The real group only until the program settles it: one of the user's own groups where there
  // is one, else a group that grants nothing (the real group opens no file).
  gid_t real = a.gid == 65534 ? 65533 : 65534;
  gid_t list[64];
  const int n = ::getgroups(64, list);
  for (int i = 0; i < n; ++i)
    if (list[i] != a.gid && list[i] != 0) {
      real = list[i];
      break;
    }
  if (::setresgid(real, a.gid, a.gid) != 0 || ::setresuid(a.uid, a.uid, a.uid) != 0)
    return std::strerror(errno ? errno : EPERM);
  uid_t ru, eu, su;
  gid_t rg, eg, sg;
  if (::getresuid(&ru, &eu, &su) != 0 || ::getresgid(&rg, &eg, &sg) != 0 || ru != a.uid || eu != a.uid || su != a.uid ||
      eg != a.gid || sg != a.gid || rg == 0)
    return std::strerror(EPERM);
  if (a.uid != 0 && ::setuid(0) == 0)
    return std::strerror(EPERM); // root's rights must be gone
  return nullptr;
}

bool SettleGroups() {
  const gid_t group = ::getegid();
  return ::setresgid(group, group, group) == 0 && ::getgid() == group;
}

namespace {

// Reads the child's report until it closes its end; gives what it said.
QByteArray readAll(int fd) {
  QByteArray message;
  char buffer[512];
  for (;;) {
    const ssize_t n = Descriptors::Read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    if (message.size() < 4096)
      message.append(buffer, int(n));
  }
  return message;
}

int waitFor(pid_t pid) {
  const int status = Descriptors::WaitStatus(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// Runs body in a child process that has taken the account's rights; body reports failures
// through the pipe it is given. Gives the child's exit code (2 when the rights could not be
// taken) and, in message, what it reported. Raises when no child could be made.
int inChild(const Account &account, const std::function<int(int reportFd)> &body, QByteArray &message) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    throw Exception(systemText(errno));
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
    if (const char *notTaken = TakeRights(account)) {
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
  if (::geteuid() != 0)
    return std::nullopt;
  for (const char *variable : {"PKEXEC_UID", "SUDO_UID"}) {
    bool ok = false;
    const uint uid = qEnvironmentVariable(variable).toUInt(&ok);
    if (!ok)
      continue;
    if (uid == 0)
      return std::nullopt;
    const passwd *pw = ::getpwuid(uid_t(uid));
    if (!pw)
      return std::nullopt; // no such user: no one to hand the work to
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
  const int code = inChild(
      account,
      [&](int report) {
        try {
          return work() ? 0 : 1;
        } catch (const std::exception &e) {
          tell(report, e.what());
        } catch (...) {
        }
        return 2;
      },
      message);
  if (code == 2)
    throw Exception(message.isEmpty() ? systemText(EPERM) : QString::fromUtf8(message));
  return code == 0;
}

namespace {

// A child with the account's rights that writes to data[1] and reports a failure's text on
// report[1]: both pipes are made, the parent's ends closed in the child and the child's in the
// parent. Answers 0 in the child, its pid in the parent, -1 with *why (every end closed).
pid_t forkWriter(const Account &account, int data[2], int report[2], QString *why) {
  if (::pipe2(data, O_CLOEXEC) != 0) {
    if (why)
      *why = systemText(errno);
    return -1;
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (why)
      *why = systemText(errno);
    ::close(data[0]);
    ::close(data[1]);
    return -1;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (why)
      *why = systemText(errno);
    for (int fd : {report[0], report[1], data[0], data[1]})
      ::close(fd);
    return -1;
  }
  if (pid == 0) {
    ::close(report[0]);
    ::close(data[0]);
    if (const char *notTaken = TakeRights(account)) {
      tell(report[1], notTaken);
      ::_exit(2);
    }
    return 0;
  }
  ::close(report[1]);
  ::close(data[1]);
  return pid;
}

} // namespace

bool CollectAs(const Account &account, const std::function<QByteArray()> &work, QByteArray &out, QString *why,
               qint64 limit) {
  // The answer travels through a pipe of its own, read while the child writes it; the failure's
  // text through the report pipe once the answer's end is closed.
  out.clear();
  int data[2], reportFds[2];
  const pid_t pid = forkWriter(account, data, reportFds, why);
  if (pid < 0)
    return false;
  if (pid == 0) {
    int exitCode = 0;
    try {
      const QByteArray bytes = work();
      Descriptors::WriteAll(data[1], bytes.constData(), size_t(bytes.size()));
    } catch (const std::exception &e) {
      ::close(data[1]);
      tell(reportFds[1], e.what());
      exitCode = 2;
    }
    ::_exit(exitCode);
  }
  char buffer[65536];
  bool tooMuch = false;
  for (;;) {
    const ssize_t n = Descriptors::Read(data[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    if (out.size() + n > limit) {
      tooMuch = true;
      break;
    }
    out.append(buffer, n);
  }
  ::close(data[0]);
  const QByteArray message = readAll(reportFds[0]);
  ::close(reportFds[0]);
  const int code = waitFor(pid);
  if (tooMuch) {
    if (why)
      *why = systemText(EFBIG);
    out.clear();
    return false;
  }
  if (code != 0) {
    if (why)
      *why = message.isEmpty() ? systemText(EPERM) : QString::fromUtf8(message);
    out.clear();
    return false;
  }
  return true;
}

bool CopyOutAs(const Account &account, const QString &path, int outFd, qint64 limit, mode_t *mode, QString *why) {
  const auto failed = [why](const QString &text) {
    if (why)
      *why = text;
    return false;
  };
  const QByteArray encoded = QFile::encodeName(path);
  int data[2], reportFds[2];
  const pid_t pid = forkWriter(account, data, reportFds, why);
  if (pid < 0)
    return false;
  if (pid == 0) {
    QString reason;
    const int fd = SafeFiles::OpenForReading(QFile::decodeName(encoded), &reason);
    if (fd < 0) {
      ::close(data[1]);
      tell(reportFds[1], reason.toUtf8().constData());
      ::_exit(1);
    }
    struct stat st {};
    ::fstat(fd, &st);
    // A file too large already is refused before a byte of it is read; one that grows while it
    // is read stops at the limit below.
    if (st.st_size > limit) {
      ::close(data[1]);
      tell(reportFds[1],
           MessageTexts::Format("LNGFileTooLargeBytes", {QFile::decodeName(encoded), QString::number(limit)})
               .toUtf8()
               .constData());
      ::_exit(1);
    }
    const quint32 bits = quint32(st.st_mode & 07777);
    if (!Descriptors::WriteAll(data[1], &bits, sizeof bits))
      ::_exit(1);
    // One byte more than the limit is enough to know that the file is too large.
    char buffer[65536];
    for (qint64 left = limit + 1; left > 0;) {
      const ssize_t n = Descriptors::Read(fd, buffer, size_t(std::min<qint64>(left, qint64(sizeof buffer))));
      if (n < 0) {
        const int err = errno;
        ::close(data[1]);
        tell(reportFds[1], std::strerror(err));
        ::_exit(1);
      }
      if (n == 0)
        break;
      if (!Descriptors::WriteAll(data[1], buffer, size_t(n)))
        ::_exit(1); // the reader stopped
      left -= n;
    }
    ::_exit(0);
  }
  bool ok = true;
  QString reason;
  quint32 bits = 0;
  qint64 got = 0;
  size_t header = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = Descriptors::Read(data[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    ssize_t at = 0;
    while (header < sizeof bits && at < n)
      reinterpret_cast<char *>(&bits)[header++] = buffer[at++];
    const qint64 bytes = n - at;
    if (bytes <= 0 || !ok)
      continue;
    if (got + bytes > limit) {
      // Nothing beyond the limit reaches the target; the child stops at its next write.
      const qint64 room = limit - got;
      if (room > 0 && !Descriptors::WriteAll(outFd, buffer + at, size_t(room)))
        reason = systemText(errno ? errno : EIO);
      if (reason.isEmpty())
        reason = MessageTexts::Format("LNGFileTooLargeBytes", {path, QString::number(limit)});
      ok = false;
      break;
    }
    if (!Descriptors::WriteAll(outFd, buffer + at, size_t(bytes))) {
      reason = systemText(errno ? errno : EIO);
      ok = false;
      break;
    }
    got += bytes;
  }
  ::close(data[0]);
  const QByteArray message = readAll(reportFds[0]);
  ::close(reportFds[0]);
  const int code = waitFor(pid);
  if (ok && code != 0) {
    ok = false;
    reason = message.isEmpty() ? systemText(EPERM) : QString::fromUtf8(message);
  }
  if (ok && header < sizeof bits) {
    ok = false;
    reason = systemText(EIO);
  }
  if (!ok)
    return failed(reason);
  if (mode)
    *mode = mode_t(bits);
  return true;
}

QStringList EnvironmentFor(const Account &account, const QStringList &current) {
  static const char *const kDropped[] = {
      "HOME=",          "USER=",           "LOGNAME=",        "SHELL=",           "PKEXEC_UID=",
      "SUDO_UID=",      "SUDO_GID=",       "SUDO_USER=",      "SUDO_COMMAND=",    "XDG_CONFIG_HOME=",
      "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=",
      "MAIL="};
  QStringList env;
  for (const QString &entry : current) {
    bool drop = false;
    for (const char *d : kDropped)
      drop = drop || entry.startsWith(QLatin1String(d));
    if (!drop)
      env << entry;
  }
  const QString name = QString::fromLocal8Bit(account.name);
  env << QStringLiteral("HOME=") + QString::fromLocal8Bit(account.home.isEmpty() ? QByteArray("/") : account.home)
      << QStringLiteral("USER=") + name << QStringLiteral("LOGNAME=") + name
      << QStringLiteral("SHELL=") +
             QString::fromLocal8Bit(account.shell.isEmpty() ? QByteArray("/bin/sh") : account.shell);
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
    if (why)
      *why = text;
    return false;
  };
  // Everything the children need is made before they exist.
  std::vector<std::string> args{QFile::encodeName(program).toStdString()};
  for (const QString &a : arguments)
    args.push_back(QFile::encodeName(a).toStdString());
  std::vector<std::string> env;
  QStringList current;
  for (char **e = environ; e && *e; ++e)
    current << QString::fromLocal8Bit(*e);
  for (const QString &e : EnvironmentFor(account, current))
    env.push_back(e.toLocal8Bit().toStdString());
  std::vector<char *> argv = Descriptors::ExecList(args), envp = Descriptors::ExecList(env);
  const std::string dir =
      QFile::encodeName(folder.isEmpty() ? QFileInfo(program).absolutePath() : folder).toStdString();
  const std::string exe = args.front();

  QByteArray message;
  try {
    inChild(
        account,
        [&](int report) {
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
          if (grandchild < 0)
            tell(report, std::strerror(errno));
          return 0;
        },
        message);
  } catch (const Exception &e) {
    return failed(e.Message);
  }
  if (!message.isEmpty())
    return failed(QString::fromLocal8Bit(message));
  return true;
}

} // namespace UserRights
