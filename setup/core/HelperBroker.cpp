#include "setup/core/HelperBroker.h"

#include "platform/Descriptors.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/HelperVerbs.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace helper {

namespace {

constexpr quint32 kMostArguments = 64;
constexpr quint32 kLongestArgument = 512 * 1024;
constexpr qsizetype kLongestRequest = 4 + qsizetype(kMostArguments) * (4 + kLongestArgument);

// The window process the helper serves, and whether it has ended (looked at without reaping it,
// so that its number stays its own while the helper runs).
struct Window {
  pid_t pid = -1;
  int pidfd = -1;
  bool Ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
  }
};

// Writes the answer to the window; once the window has ended nothing more is written (whoever
// else holds a copy of the socket gets nothing of it), and the helper is never held up by a
// reader that does not read.
class Answer {
public:
  Answer(int socket, const Window &window) : socket_(socket), window_(window) {}
  void Frame(char kind, const QByteArray &bytes) {
    const quint32 size = quint32(bytes.size());
    QByteArray frame(1, kind);
    frame.append(reinterpret_cast<const char *>(&size), sizeof size).append(bytes);
    for (qsizetype at = 0; !gone_ && at < frame.size();) {
      const ssize_t n = ::send(socket_, frame.constData() + at, size_t(frame.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at += n;
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !waitWritable())
        gone_ = true;
    }
  }

private:
  bool waitWritable() {
    for (;;) {
      pollfd fds[2] = {{socket_, POLLOUT, 0}, {window_.pidfd, POLLIN, 0}};
      const int n = ::poll(fds, window_.pidfd >= 0 ? 2 : 1, 200);
      if (n < 0 && errno != EINTR)
        return false;
      if (window_.Ended() || (n > 0 && fds[1].revents))
        return false;
      if (n > 0 && fds[0].revents & POLLOUT)
        return true;
      if (n > 0 && fds[0].revents & (POLLERR | POLLHUP))
        return false;
    }
  }
  int socket_;
  const Window &window_;
  bool gone_ = false;
};

// What the window process wrote on the socket. The kernel names the sender of every message
// (SO_PASSCRED); bytes from anyone else, whoever holds a copy of the socket, are dropped, as is
// anything that comes with descriptors. The kernel never joins the bytes of two senders in one
// read, so the window's requests stay whole.
class Requests {
public:
  Requests(int socket, pid_t window, uid_t user) : socket_(socket), window_(window), user_(user) {}

  // Reads what is waiting; false at the end of the socket or on a read error.
  bool Receive() {
    char data[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
    iovec io{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(socket_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0)
      return false;
    bool fromWindow = !(msg.msg_flags & MSG_CTRUNC);
    bool named = false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != SOL_SOCKET)
        continue;
      if (c->cmsg_type == SCM_RIGHTS) {
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
          int fd = -1;
          std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
          ::close(fd);
        }
        fromWindow = false;
      } else if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
        ucred who{};
        std::memcpy(&who, CMSG_DATA(c), sizeof who);
        named = who.pid == window_ && who.uid == user_;
      }
    }
    if (fromWindow && named)
      pending_.append(data, n);
    return true;
  }

  // The next whole request: 1 with its arguments, 0 while it is not whole yet, -1 when it is
  // malformed.
  int Next(QStringList &arguments) {
    qsizetype at = 0;
    const auto take = [&](quint32 &value) {
      if (pending_.size() - at < qsizetype(sizeof value))
        return false;
      std::memcpy(&value, pending_.constData() + at, sizeof value);
      at += sizeof value;
      return true;
    };
    quint32 count = 0;
    if (!take(count))
      return 0;
    if (count == 0 || count > kMostArguments)
      return -1;
    QStringList args;
    for (quint32 i = 0; i < count; ++i) {
      quint32 size = 0;
      if (!take(size))
        return 0;
      if (size > kLongestArgument)
        return -1;
      if (pending_.size() - at < qsizetype(size))
        return pending_.size() > kLongestRequest ? -1 : 0;
      args << QString::fromUtf8(pending_.constData() + at, qsizetype(size));
      at += size;
    }
    pending_.remove(0, at);
    arguments = args;
    return 1;
  }

private:
  int socket_;
  pid_t window_;
  uid_t user_;
  QByteArray pending_;
};

int waitFor(pid_t pid) {
  const int status = Descriptors::WaitStatus(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Runs one verb in a helper process of its own, in this process's (cleared) environment, and
// passes its output on.
int runVerb(Answer &answer, const QStringList &arguments) {
  const QString verb = arguments.value(0);
  if (ValueNames(verb).isEmpty()) {
    answer.Frame(kOutputFrame, "E " + QByteArray("unknown verb\n"));
    return kRefused;
  }
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return kRefused;
  std::vector<std::string> args{"/proc/self/exe"};
  for (const QString &a : arguments)
    args.push_back(a.toStdString());
  std::vector<char *> argv = Descriptors::ExecList(args);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return kRefused;
  }
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execve("/proc/self/exe", argv.data(), environ);
    ::_exit(127);
  }
  ::close(out[1]);
  // The verb runs to its end even when the window ends meanwhile: a job cut off halfway would
  // leave a half-changed installation.
  char buffer[16384];
  for (;;) {
    const ssize_t n = Descriptors::Read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    answer.Frame(kOutputFrame, QByteArray(buffer, n));
  }
  ::close(out[0]);
  return waitFor(pid);
}

// The environment of the windows: the one setup was started in, less the elevation's variables,
// with the user's home, name and shell, and the broker's socket.
std::vector<std::string> WindowEnvironment(const QList<QByteArray> &environment, const UserRights::Account &invoker,
                                           int socket, std::string &home) {
  std::vector<std::string> env;
  for (const QByteArray &e : environment) {
    bool drop = false;
    for (const char *name : {"PKEXEC_UID=", "SUDO_UID=", "SUDO_GID=", "SUDO_USER=", "SUDO_COMMAND=", "HOME=", "USER=",
                             "LOGNAME=", "SHELL=", "VELMORA_SETUP_BROKER="})
      drop = drop || e.startsWith(name);
    if (!drop)
      env.push_back(e.toStdString());
  }
  // The home the windows were started with stays when it is the user's own folder (pkexec gives
  // root's); otherwise the user's home from the password file.
  home = invoker.home.isEmpty() ? std::string("/") : invoker.home.toStdString();
  for (const QByteArray &e : environment) {
    if (!e.startsWith("HOME="))
      continue;
    const QByteArray given = e.mid(5);
    struct stat st {};
    if (given.startsWith('/') && ::lstat(given.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == invoker.uid)
      home = given.toStdString();
  }
  env.push_back("HOME=" + home);
  env.push_back("USER=" + invoker.name.toStdString());
  env.push_back("LOGNAME=" + invoker.name.toStdString());
  env.push_back("SHELL=" + (invoker.shell.isEmpty() ? std::string("/bin/sh") : invoker.shell.toStdString()));
  env.push_back(std::string(kBrokerVariable) + "=" + std::to_string(socket));
  return env;
}

} // namespace

int ServeSetup(const QString &program, const QStringList &arguments, const UserRights::Account &invoker,
               const QList<QByteArray> &environment) {
  // The windows may end before an answer is written: that ends the serving, not the helper.
  std::signal(SIGPIPE, SIG_IGN);
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return 127;
  // The kernel names the sender of everything written to the helper's end from the start.
  const int on = 1;
  if (::setsockopt(sv[0], SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    ::close(sv[0]);
    ::close(sv[1]);
    return 127;
  }
  // Everything the child needs is made before it exists.
  std::vector<std::string> args{QFile::encodeName(program).toStdString()};
  for (const QString &a : arguments)
    args.push_back(QFile::encodeName(a).toStdString());
  std::string home;
  std::vector<std::string> env = WindowEnvironment(environment, invoker, sv[1], home);
  std::vector<char *> argv = Descriptors::ExecList(args), envp = Descriptors::ExecList(env);

  Window window;
  window.pid = ::fork();
  if (window.pid < 0)
    return 127;
  if (window.pid == 0) {
    ::close(sv[0]);
    ::fcntl(sv[1], F_SETFD, 0); // the windows take their end at start and keep it to themselves
    // Non-dumpable from the start: while the windows' program loads, no process of the user's
    // can take its descriptors or its memory.
    if (UserRights::TakeRightsNonDumpable(invoker))
      ::_exit(127);
    // The windows end with the helper that serves them (set after the rights changed, which
    // clears it).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
      ::_exit(127);
    if (::chdir(home.c_str()) != 0 && ::chdir("/") != 0)
      ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(sv[1]);
  window.pidfd = int(::syscall(SYS_pidfd_open, window.pid, 0)); // close-on-exec; -1 on an old kernel

  // Root's rights last as long as the window process: the helper serves it until it has ended,
  // whoever else still holds a copy of its socket, and then closes its end.
  Requests requests(sv[0], window.pid, invoker.uid);
  Answer answer(sv[0], window);
  bool serving = true;
  while (serving && !window.Ended()) {
    pollfd fds[2] = {{sv[0], POLLIN, 0}, {window.pidfd, POLLIN, 0}};
    const int n = ::poll(fds, window.pidfd >= 0 ? 2 : 1, 200);
    if (n < 0 && errno != EINTR)
      break;
    if (n <= 0 || window.Ended())
      continue;
    if (!fds[0].revents)
      continue;
    serving = requests.Receive();
    QStringList request;
    for (int got; serving && (got = requests.Next(request)) != 0;) {
      if (got < 0 || window.Ended()) {
        serving = false;
        break;
      }
      const qint32 code = runVerb(answer, request);
      answer.Frame(kExitFrame, QByteArray(reinterpret_cast<const char *>(&code), sizeof code));
    }
  }
  ::close(sv[0]);
  const int code = waitFor(window.pid);
  if (window.pidfd >= 0)
    ::close(window.pidfd);
  return code;
}

int RequestThroughBroker(int socket, const QStringList &arguments,
                         const std::function<void(const QByteArray &)> &output, const std::function<void()> &idle) {
  const quint32 count = quint32(arguments.size());
  if (!Descriptors::WriteAll(socket, &count, sizeof count))
    return -1;
  for (const QString &a : arguments) {
    const QByteArray bytes = a.toUtf8();
    const quint32 size = quint32(bytes.size());
    if (!Descriptors::WriteAll(socket, &size, sizeof size) || !Descriptors::WriteAll(socket, bytes.constData(), size))
      return -1;
  }
  for (;;) {
    // The windows stay alive while the helper works.
    for (pollfd p{socket, POLLIN, 0}; idle && ::poll(&p, 1, 50) == 0; p.revents = 0)
      idle();
    char kind = 0;
    quint32 size = 0;
    if (!Descriptors::ReadExactly(socket, &kind, 1) || !Descriptors::ReadExactly(socket, &size, sizeof size) ||
        size > (16u << 20))
      return -1;
    QByteArray bytes(qsizetype(size), '\0');
    if (size && !Descriptors::ReadExactly(socket, bytes.data(), size))
      return -1;
    if (kind == kExitFrame && size == sizeof(qint32))
      return *reinterpret_cast<const qint32 *>(bytes.constData());
    if (kind == kOutputFrame)
      output(bytes);
  }
}

} // namespace helper
