// Starts one program as a shell would and reports on it: the benchmarks start every program they
// time through this small process, not from their own large one, whose memory a child forked
// from it would count as its own until it runs the program (and whose fork costs more).
//   bench_launch [-C folder] program [arguments...]
// The program keeps this process's standard input and output; its standard error goes to
// /dev/null. On its own standard error this process writes "pid N" when the program has started
// and "run SECONDS CPU PEAK_KB FAULTS STATUS" when it has ended (STATUS -1: killed by a signal).
// SIGTERM and SIGINT are passed on to the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t child = -1;

void PassOn(int signal) {
  if (child > 0)
    ::kill(child, signal);
}

} // namespace

int main(int argc, char **argv) {
  int first = 1;
  const char *folder = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "-C") == 0) {
    folder = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: bench_launch [-C folder] program [arguments...]\n");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = PassOn;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  child = ::fork();
  if (child < 0)
    return 126;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0)
      ::dup2(null, 2);
    if (folder && ::chdir(folder) != 0)
      ::_exit(126);
    ::execvp(argv[first], argv + first);
    ::_exit(127);
  }
  std::fprintf(stderr, "pid %d\n", int(child));
  std::fflush(stderr);
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::fprintf(stderr, "run %.6f %.6f %ld %ld %d\n", seconds, cpu, usage.ru_maxrss, usage.ru_minflt,
               WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
