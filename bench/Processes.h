#pragma once
// Whole programs run and timed as a user starts them: a fresh process each time, its output
// thrown away (or kept, to check it), on the processors the benchmark is pinned to.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct TRun {
  double Seconds = 0;    // wall time from the start to the end of the process
  double Cpu = 0;        // user and system time
  long PeakKilobytes = 0;
  long Faults = 0;       // page faults that needed no reading
  bool Ok = false;       // it ended by itself (any exit status)
  int Status = -1;
};

// Runs the program to its end in folder (empty: the current one), its standard output read and
// thrown away through a pipe. Not /dev/null: GNU grep notices that and stops at the first hit.
inline TRun RunProcess(const QString &program, const QStringList &arguments, const QString &folder = {}) {
  std::vector<QByteArray> args{QFile::encodeName(program)};
  for (const QString &a : arguments)
    args.push_back(QFile::encodeName(a));
  std::vector<char *> argv;
  for (QByteArray &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const QByteArray dir = QFile::encodeName(folder);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int out[2];
  if (::pipe(out) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::close(out[0]);
    ::close(out[1]);
    if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
      ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  static char sink[1 << 16];
  for (;;) {
    const ssize_t got = ::read(out[0], sink, sizeof sink);
    if (got == 0 || (got < 0 && errno != EINTR))
      break;
  }
  ::close(out[0]);
  TRun run;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  run.Seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
  run.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.PeakKilobytes = usage.ru_maxrss;
  run.Faults = usage.ru_minflt;
  run.Ok = WIFEXITED(status);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program's standard output.
inline QByteArray OutputOf(const QString &program, const QStringList &arguments, const QString &folder = {}) {
  QProcess p;
  if (!folder.isEmpty())
    p.setWorkingDirectory(folder);
  p.start(program, arguments);
  if (!p.waitForStarted(-1))
    return {};
  p.waitForFinished(-1);
  return p.readAllStandardOutput();
}

// Keeps this process and the programs it starts on the given processors (0-based, from the
// last one down when count is given), so that the runs compared share one place on a shared
// machine. Returns a description of the processors.
inline std::string PinToLast(int count) {
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0)
    return "not pinned";
  std::vector<int> cpus;
  for (int c = CPU_SETSIZE - 1; c >= 0 && int(cpus.size()) < count; --c)
    if (CPU_ISSET(c, &all))
      cpus.push_back(c);
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus)
    CPU_SET(c, &set);
  if (cpus.empty() || sched_setaffinity(0, sizeof set, &set) != 0)
    return "not pinned";
  std::sort(cpus.begin(), cpus.end());
  std::string text = "processors";
  for (int c : cpus) {
    text += ' ';
    text += std::to_string(c);
  }
  return text;
}

// The median run time of each program, run in turn (first, second, third, first, ...).
inline std::vector<double> AlternateRuns(const std::vector<std::pair<QString, QStringList>> &programs, int rounds,
                                         const QString &folder = {}, std::vector<double> *cpu = nullptr) {
  std::vector<std::vector<double>> times(programs.size()), cpus(programs.size());
  for (int r = 0; r < rounds; ++r)
    for (size_t k = 0; k < programs.size(); ++k) {
      const TRun run = RunProcess(programs[k].first, programs[k].second, folder);
      times[k].push_back(run.Seconds);
      cpus[k].push_back(run.Cpu);
    }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::vector<double> medians;
  for (size_t k = 0; k < programs.size(); ++k) {
    medians.push_back(median(times[k]));
    if (cpu)
      cpu->push_back(median(cpus[k]));
  }
  return medians;
}

} // namespace bench
