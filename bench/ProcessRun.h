#pragma once
// A program run as a whole process, as a user starts it: its wall time, its processor time (user
// and system, of the process alone) and its peak memory, from wait4. Shared by the benchmarks that
// time our command-line tools against their peers.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct TProcessRun {
  bool Ok = false;        // ended normally with exit code 0
  double Wall = 0;        // seconds
  double Cpu = 0;         // user + system seconds
  long PeakKb = 0;        // the largest resident set
};

// Runs program with the arguments; its standard output goes to outputFile (or nowhere), its
// standard error nowhere unless keepStderr.
inline TProcessRun RunProcess(const QString &program, const QStringList &arguments,
                              const QString &outputFile = QString(), bool keepStderr = false) {
  std::vector<QByteArray> args{QFile::encodeName(program)};
  for (const QString &a : arguments)
    args.push_back(QFile::encodeName(a));
  std::vector<char *> argv;
  for (QByteArray &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const QByteArray out = outputFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(outputFile);
  TProcessRun r;
  QElapsedTimer t;
  t.start();
  const pid_t pid = ::fork();
  if (pid < 0)
    return r;
  if (pid == 0) {
    const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_WRONLY);
    if (fd >= 0)
      ::dup2(fd, 1);
    if (!keepStderr && null >= 0)
      ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  r.Wall = t.nsecsElapsed() / 1e9;
  r.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.PeakKb = usage.ru_maxrss;
  r.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

} // namespace bench
