// setup started by root for a user: the helper serves the window process it started, and root's
// rights end with that process. Nothing of the helper's reaches a program setup starts, no other
// process of the user's can take the socket, and a request on a copy of it, from anyone but that
// process or after it has ended, gets no answer and changes nothing.
#include "tests/setup/ForUser.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

class Broker : public ForUser {
protected:
  TestReleaseKey key;
  QString helper, target, probe, probing;

  void SetUp() override {
    ForUser::SetUp();
    if (IsSkipped())
      return;
    helper = bin + "setup-helper";
    // A medium whose program tells what it found when it started.
    probing = root + "/probing/";
    CopyProgram(VEL_PROBE_EXE, probing + "Velmora");
    CopyProgram(VEL_SETUP_EXE, probing + "setup");
    CopyProgram(VEL_HELPER_EXE, probing + "setup-helper");
    probe = probing + "Velmora";
    MachineString("\\Software\\Velmora\\Program", "UpdatePublicKey", key.Public());
    // Root's installation for everyone.
    QDir().mkpath(root + "/opt");
    target = root + "/opt/Velmora/";
    const Run r = Start(helper, {"install", "--medium", media, "--target", target}, Environment(false));
    ASSERT_EQ(r.code, 0) << r.all().toStdString();
  }
  void TearDown() override {
    if (!home.isEmpty())
      QFile::remove(home + "/linger");
  }

  // The probe's lines for a program name, once one is there.
  QStringList Probed(const QString &name) const {
    const QString record = home + "/probe-" + name;
    for (int i = 0; i < 300 && !Read(record).endsWith('\n'); ++i)
      QThread::msleep(20);
    return QString::fromUtf8(Read(record)).split('\n', Qt::SkipEmptyParts);
  }
  // A program that found only its standard descriptors and none of the helper's variables.
  void ExpectClean(const QString &name, uid_t uid) const {
    const QStringList lines = Probed(name);
    ASSERT_EQ(lines.size(), 1) << name.toStdString() << lines.join("\n").toStdString();
    EXPECT_EQ(lines[0].section(' ', 1), QString::number(uid) + " fds 0 1 2 broker no") << name.toStdString();
  }

  // A request as the windows write one: the argument count, then each argument's length and bytes.
  static QByteArray Request(const QStringList &args) {
    QByteArray bytes;
    const auto number = [&](quint32 n) { bytes.append(reinterpret_cast<const char *>(&n), sizeof n); };
    number(quint32(args.size()));
    for (const QString &a : args) {
      number(quint32(a.toUtf8().size()));
      bytes += a.toUtf8();
    }
    return bytes;
  }
  // Writes the request on fd and waits for the first bytes of an answer: how many came (0 none,
  // -1 the socket's other end is gone). No allocation: it also runs in a forked child.
  static int Ask(int fd, const QByteArray &request, int ms) {
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) < 0)
      return -1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
      return 0;
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? int(n) : n == 0 ? -1 : 0;
  }
  // The same from a process that took the user's rights, as any program of the user's could.
  int AskAsUser(int fd, const QByteArray &request, int ms) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(kUser) != 0)
        ::_exit(100);
      const int n = Ask(fd, request, ms);
      ::_exit(n > 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }
  // Whether a process of the user's can take a descriptor of the window process, or look inside it.
  bool UserTakes(pid_t window, int fd) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(kUser) != 0)
        ::_exit(100);
      const int pidfd = int(::syscall(SYS_pidfd_open, window, 0));
      if (pidfd >= 0 && ::syscall(SYS_pidfd_getfd, pidfd, fd, 0) >= 0)
        ::_exit(1);
      // nor look at its descriptors, memory or environment
      char path[64];
      for (const char *what : {"fd", "mem", "environ"}) {
        std::snprintf(path, sizeof path, "/proc/%d/%s", int(window), what);
        if (::open(path, O_RDONLY | O_CLOEXEC) >= 0)
          ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  // The sockets the process holds, by their numbers in it.
  static QList<int> Sockets(pid_t pid) {
    QList<int> found;
    for (const QString &fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System))
      if (QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/").arg(pid) + fd).contains("socket:"))
        found << fd.toInt();
    return found;
  }
};

} // namespace

// A stand-in for setup's windows, served by the real helper, starts a long-lived program and
// ends. The program holds nothing of the helper's, the helper ends with the window process,
// and requests written on copies of the socket, taken by root while the window lived, are
// answered neither before nor after.
TEST_F(Broker, RootsRightsEndWithTheWindowProcess) {
  UserFile(home + "/linger", "");
  const QByteArray uninstall = Request({"uninstall", "--target", target});
  const QByteArray installElsewhere = Request({"install", "--medium", media, "--target", root + "/opt/Other/"});
  const QStringList before = Tree(target);

  QProcess serving;
  serving.setProcessEnvironment(Environment());
  serving.start(helper, {"serve-setup", bin + "setup_driver", "start", probe});
  ASSERT_TRUE(serving.waitForStarted(10000));
  QString said;
  for (int i = 0; i < 300 && !said.contains(QRegularExpression("S -?\\d+\n")); ++i) {
    serving.waitForReadyRead(100);
    said += QString::fromUtf8(serving.readAllStandardError());
  }
  const QRegularExpressionMatch w = QRegularExpression("W (\\d+)\n").match(said);
  ASSERT_TRUE(w.hasMatch()) << said.toStdString();
  ASSERT_TRUE(said.contains("S 42\n")) << said.toStdString();
  const pid_t window = pid_t(w.captured(1).toInt());

  // The program it started: the user's, with its standard descriptors only, without the variable.
  ExpectClean("Velmora", kUser);
  const pid_t started = pid_t(Probed("Velmora").value(0).section(' ', 0, 0).toInt());
  ASSERT_GT(started, 0);

  // No other process of the user's can take the window's socket; root can, as a stand-in for
  // every other way a copy could leave it.
  const QList<int> sockets = Sockets(window);
  ASSERT_FALSE(sockets.isEmpty());
  QList<int> copies;
  const int pidfd = int(::syscall(SYS_pidfd_open, window, 0));
  ASSERT_GE(pidfd, 0);
  for (const int fd : sockets) {
    EXPECT_FALSE(UserTakes(window, fd)) << "descriptor " << fd;
    const int copy = int(::syscall(SYS_pidfd_getfd, pidfd, fd, 0));
    ASSERT_GE(copy, 0) << std::strerror(errno);
    copies << copy;
  }
  ::close(pidfd);

  // While the window lives, a request on a copy is answered to no one but the window process.
  for (const int fd : copies) {
    EXPECT_EQ(Ask(fd, uninstall, 1500), 0);
    EXPECT_EQ(AskAsUser(fd, installElsewhere, 1500), 0);
  }
  EXPECT_EQ(Tree(target), before);
  EXPECT_FALSE(QFileInfo::exists(root + "/opt/Other"));

  // The window ends, and the helper with it, while the copies are open and the program lives.
  serving.write("end\n");
  serving.closeWriteChannel();
  EXPECT_TRUE(serving.waitForFinished(20000)) << "the helper outlives the window";
  EXPECT_EQ(serving.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(serving.exitCode(), 0);
  EXPECT_EQ(::kill(started, 0), 0) << "the started program lives on";
  for (const int fd : copies) {
    EXPECT_LE(Ask(fd, uninstall, 1500), 0);
    EXPECT_LE(AskAsUser(fd, installElsewhere, 1500), 0);
    ::close(fd);
  }
  EXPECT_EQ(Tree(target), before);
  EXPECT_FALSE(QFileInfo::exists(root + "/opt/Other"));
  ExpectSecretsUntouched();
  if (serving.state() != QProcess::NotRunning) {
    serving.kill();
    serving.waitForFinished();
  }
}

// Every program setup starts, served by root's helper or run by the user, holds descriptors 0, 1
// and 2 only, and none of the helper's variables: the installed program after an installation,
// the helper, the updated program the updater restarts, and the desktop's database tools.
TEST_F(Broker, TheProgramsSetupStartsHoldOnlyTheirStandardDescriptors) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  // The desktop's tools, standing in on the PATH.
  const QString tools = root + "/tools/";
  CopyProgram(VEL_PROBE_EXE, tools + "update-mime-database");
  CopyProgram(VEL_PROBE_EXE, tools + "update-desktop-database");
  QProcessEnvironment served = Environment();
  served.insert("PATH", tools + ":/usr/bin:/bin");
  QProcessEnvironment user = Environment(false);
  user.insert("PATH", tools + ":/usr/bin:/bin");
  UserFolder(home + "/.local/opt");
  UserFolder(home + "/.local/share/applications");
  UserFolder(home + "/.config");
  // The helper itself standing in, beside a setup of its own.
  const QString probedBin = root + "/probedbin/";
  CopyProgram(VEL_DRIVER_EXE, probedBin + "setup_driver");
  CopyProgram(VEL_PROBE_EXE, probedBin + "setup-helper");

  const struct {
    const char *what;
    std::function<Run()> run;
    const char *program;
  } cases[] = {
      {"the installed program, served",
       [&] {
         return Start(bin + "setup_driver", {"install", probing, root + "/opt/Probed/", "--close"}, served);
       },
       "Velmora"},
      {"the installed program, the user's own",
       [&] {
         return Start(bin + "setup_driver", {"install", probing, home + "/.local/opt/Probed/", "--close"}, user, true);
       },
       "Velmora"},
      {"the helper",
       [&] {
         return Start(probedBin + "setup_driver", {"install", media, home + "/.local/opt/Other/"}, user, true);
       },
       "setup-helper"},
      {"the updated program the updater restarts, served",
       [&] {
         const QString release = home + "/.cache/velmora-update-Pr0b3d/";
         CopyProgram(VEL_PROBE_EXE, release + "Velmora");
         EXPECT_TRUE(PackUpdate(release, key));
         QDirIterator it(release, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         while (it.hasNext())
           Own(it.next());
         OwnUp(release);
         QProcessEnvironment headless = served;
         headless.remove("QT_QPA_PLATFORM");
         return Start(target + "setup", {"-Update", target, release, "1.01"}, headless);
       },
       "Velmora"},
      {"the desktop's database tools, served",
       [&] {
         return Start(target + "setup", {"-Update", target + "Velmora", "registry", ".uml -1 "}, served);
       },
       "update-mime-database"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString &name : QDir(home).entryList({"probe-*"}, QDir::Files))
      QFile::remove(home + "/" + name);
    const Run r = c.run();
    EXPECT_GE(r.code, 0) << r.all().toStdString();
    ExpectClean(QLatin1String(c.program), kUser);
  }
  ExpectSecretsUntouched();
}

// A process of the user's that looks for the windows from the moment the helper starts them finds
// nothing it can take, not even while their program loads: they are non-dumpable from their
// first instruction.
TEST_F(Broker, NoProcessOfTheUsersReachesTheWindowsWhileTheyStart) {
  const QString pidFile = home + "/helper-pid", stop = home + "/stop";
  CopyProgram(VEL_RACER_EXE, bin + "setup_racer");
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    QFile::remove(pidFile);
    QFile::remove(stop);
    QProcess racer;
    racer.start("/usr/bin/setpriv", {"--reuid=" + QString::number(kUser), "--regid=" + QString::number(group),
                                     "--clear-groups", "--", bin + "setup_racer", pidFile, stop});
    ASSERT_TRUE(racer.waitForStarted(10000));
    // The helper's number is known before it starts the windows.
    QProcess serving;
    serving.setProcessEnvironment(Environment());
    serving.start("/bin/sh", {"-c", "echo $$ > \"$0\"; exec \"$@\"", pidFile, helper, "serve-setup",
                              bin + "setup_driver", "start", probe});
    ASSERT_TRUE(serving.waitForStarted(10000));
    QString said;
    for (int i = 0; i < 300 && !said.contains("S 42\n"); ++i) {
      serving.waitForReadyRead(100);
      said += QString::fromUtf8(serving.readAllStandardError());
    }
    EXPECT_TRUE(said.contains("S 42\n")) << said.toStdString();
    QThread::msleep(200);
    Write(stop, "");
    ASSERT_TRUE(racer.waitForFinished(20000));
    const QString result = QString::fromUtf8(racer.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(result.startsWith("tries ") && !result.startsWith("tries 0 ")) << result.toStdString();
    EXPECT_TRUE(result.endsWith(" got 0")) << result.toStdString();
    serving.write("end\n");
    serving.closeWriteChannel();
    EXPECT_TRUE(serving.waitForFinished(20000));
    QFile::remove(home + "/probe-Velmora");
  }
}

// The windows end with the helper that serves them, however it ends.
TEST_F(Broker, TheWindowsEndWithTheHelper) {
  QProcess serving;
  serving.setProcessEnvironment(Environment());
  serving.start(helper, {"serve-setup", bin + "setup_driver", "start", probe});
  ASSERT_TRUE(serving.waitForStarted(10000));
  QString said;
  for (int i = 0; i < 300 && !said.contains("S 42\n"); ++i) {
    serving.waitForReadyRead(100);
    said += QString::fromUtf8(serving.readAllStandardError());
  }
  const QRegularExpressionMatch w = QRegularExpression("W (\\d+)\n").match(said);
  ASSERT_TRUE(w.hasMatch()) << said.toStdString();
  const QString stat = "/proc/" + w.captured(1) + "/stat";
  serving.kill();
  serving.waitForFinished();
  bool ended = false;
  for (int i = 0; i < 250 && !ended; ++i) {
    const QByteArray s = Read(stat);
    ended = s.isEmpty() || s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
    if (!ended)
      QThread::msleep(20);
  }
  EXPECT_TRUE(ended) << "the window outlives its helper";
}
