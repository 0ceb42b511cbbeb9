#include "setup/core/HelperBroker.h"

#include "platform/Descriptors.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/HelperVerbs.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace helper {

namespace {

constexpr quint32 kMostArguments = 64;
constexpr quint32 kLongestArgument = 512 * 1024;

bool writeFrame(int fd, char kind, const QByteArray &bytes) {
  const quint32 size = quint32(bytes.size());
  return Descriptors::WriteAll(fd, &kind, 1) && Descriptors::WriteAll(fd, &size, sizeof size) &&
         Descriptors::WriteAll(fd, bytes.constData(), size);
}

// One request: false at the end of the socket or on a malformed request.
bool readRequest(int fd, QStringList &arguments) {
  quint32 count = 0;
  if (!Descriptors::ReadExactly(fd, &count, sizeof count) || count == 0 || count > kMostArguments)
    return false;
  arguments.clear();
  for (quint32 i = 0; i < count; ++i) {
    quint32 size = 0;
    if (!Descriptors::ReadExactly(fd, &size, sizeof size) || size > kLongestArgument)
      return false;
    QByteArray bytes(qsizetype(size), '\0');
    if (size && !Descriptors::ReadExactly(fd, bytes.data(), size))
      return false;
    arguments << QString::fromUtf8(bytes);
  }
  return true;
}

int waitFor(pid_t pid) {
  const int status = Descriptors::WaitStatus(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Runs one verb in a helper process of its own, in this process's (cleared) environment, and
// passes its output on.
int runVerb(int socket, const QStringList &arguments) {
  const QString verb = arguments.value(0);
  if (ValueNames(verb).isEmpty()) {
    writeFrame(socket, kOutputFrame, "E " + QByteArray("unknown verb\n"));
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
  char buffer[16384];
  for (;;) {
    const ssize_t n = Descriptors::Read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    writeFrame(socket, kOutputFrame, QByteArray(buffer, n));
  }
  ::close(out[0]);
  return waitFor(pid);
}

} // namespace

int ServeSetup(const QString &program, const QStringList &arguments, const UserRights::Account &invoker,
               const QList<QByteArray> &environment) {
  // The windows may end before an answer is written: that ends the serving, not the helper.
  std::signal(SIGPIPE, SIG_IGN);
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return 127;
  // Everything the child needs is made before it exists.
  std::vector<std::string> args{QFile::encodeName(program).toStdString()};
  for (const QString &a : arguments)
    args.push_back(QFile::encodeName(a).toStdString());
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
  std::string home = invoker.home.isEmpty() ? std::string("/") : invoker.home.toStdString();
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
  env.push_back(std::string(kBrokerVariable) + "=" + std::to_string(sv[1]));
  std::vector<char *> argv = Descriptors::ExecList(args), envp = Descriptors::ExecList(env);

  const pid_t pid = ::fork();
  if (pid < 0)
    return 127;
  if (pid == 0) {
    ::close(sv[0]);
    ::fcntl(sv[1], F_SETFD, 0); // the windows keep their end
    if (UserRights::TakeRights(invoker))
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
  QStringList request;
  while (readRequest(sv[0], request)) {
    const int code = runVerb(sv[0], request);
    const qint32 c = code;
    if (!writeFrame(sv[0], kExitFrame, QByteArray(reinterpret_cast<const char *>(&c), sizeof c)))
      break;
  }
  ::close(sv[0]);
  return waitFor(pid);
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
