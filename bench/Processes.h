#pragma once
// Whole programs run and timed as a user starts them: a fresh process each time, started by a
// small launcher process (bench_launch) rather than by the benchmark itself, its output thrown
// away (or kept, to check it), on the processors the benchmark is pinned to.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct TRun {
  double Seconds = 0; // wall time from the start to the end of the process
  double Cpu = 0;     // user and system time
  long PeakKilobytes = 0;
  long Faults = 0; // page faults that needed no reading
  bool Ok = false; // it ended by itself (any exit status)
  int Status = -1;
};

// bench_launch beside this benchmark: the small process that starts each program as a shell
// would and measures it (the benchmark's own large process would lend the program its memory
// until the program runs, and count it in the program's peak).
inline std::string LauncherPath() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, size_t(n)) : std::string();
  path = path.substr(0, path.rfind('/') + 1) + "bench_launch";
  if (::access(path.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench: %s is missing\n", path.c_str());
    std::exit(2);
  }
  return path;
}

// A program started through the launcher: its process id, and its measures once it ended.
class TLaunched {
public:
  // environment: NAME=value entries added to this process's environment for the program.
  TLaunched(const QString &program, const QStringList &arguments, const QString &folder = {},
            const QStringList &environment = {}, bool keepOutput = false)
      : keep_(keepOutput) {
    static const std::string launcher = LauncherPath();
    std::vector<QByteArray> args{QByteArray(launcher.c_str())};
    if (!folder.isEmpty())
      args.insert(args.end(), {QByteArray("-C"), QFile::encodeName(folder)});
    args.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
      args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
      const QByteArray entry(*e);
      const QByteArray name = entry.left(entry.indexOf('=') + 1);
      bool replaced = false;
      for (const QString &o : environment)
        replaced = replaced || o.toUtf8().startsWith(name);
      if (!replaced)
        env.push_back(entry);
    }
    for (const QString &o : environment)
      env.push_back(o.toUtf8());
    std::vector<char *> envp;
    for (QByteArray &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
      return;
    // Spawned, not forked: a fork would leave this process's own memory copy-on-write, and its
    // next timed work would pay a fault for every page it writes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    clock_gettime(CLOCK_MONOTONIC, &start_);
    pid_t spawned = -1;
    if (posix_spawn(&spawned, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
      launcher_ = spawned;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    // The first line: the program's process id.
    const QByteArray line = ReadLine();
    if (line.startsWith("pid "))
      pid_ = line.mid(4).trimmed().toInt();
  }
  ~TLaunched() { Finish(true); }
  TLaunched(const TLaunched &) = delete;
  TLaunched &operator=(const TLaunched &) = delete;

  pid_t Pid() const { return pid_; }
  // Seconds since the launcher was started.
  double Elapsed() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start_.tv_sec) + double(now.tv_nsec - start_.tv_nsec) / 1e9;
  }
  // Waits for the program's end (ending it first when asked); its standard output was read
  // meanwhile, kept or thrown away.
  TRun Finish(bool end = false) {
    if (launcher_ <= 0)
      return run_;
    if (end)
      ::kill(launcher_, SIGTERM);
    static char sink[1 << 16];
    for (;;) {
      const ssize_t got = ::read(out_, sink, sizeof sink);
      if (got == 0 || (got < 0 && errno != EINTR))
        break;
      if (got > 0 && keep_)
        output_.append(sink, got);
    }
    const QList<QByteArray> f = ReadLine().split(' ');
    int status = 0;
    ::waitpid(launcher_, &status, 0);
    ::close(out_);
    ::close(err_);
    launcher_ = -1;
    if (f.size() == 6 && f[0] == "run") {
      run_.Seconds = f[1].toDouble();
      run_.Cpu = f[2].toDouble();
      run_.PeakKilobytes = f[3].toLong();
      run_.Faults = f[4].toLong();
      run_.Status = f[5].trimmed().toInt();
      run_.Ok = run_.Status >= 0;
    }
    return run_;
  }
  const QByteArray &Output() const { return output_; }

private:
  QByteArray ReadLine() {
    QByteArray line;
    char c;
    while (::read(err_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  pid_t launcher_ = -1, pid_ = -1;
  int out_ = -1, err_ = -1;
  bool keep_;
  timespec start_{};
  QByteArray output_;
  TRun run_;
};

// Runs the program to its end in folder (empty: the current one), its standard output read and
// thrown away through a pipe. Not /dev/null: GNU grep notices that and stops at the first hit.
inline TRun RunProcess(const QString &program, const QStringList &arguments, const QString &folder = {}) {
  TLaunched launched(program, arguments, folder);
  return launched.Finish();
}

// The program's standard output.
inline QByteArray OutputOf(const QString &program, const QStringList &arguments, const QString &folder = {}) {
  TLaunched launched(program, arguments, folder, {}, true);
  launched.Finish();
  return launched.Output();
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
