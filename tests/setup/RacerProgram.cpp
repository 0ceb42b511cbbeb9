// A process of the user's that tries to reach setup's windows from the moment they exist:
//
//   setup_racer <file naming the helper's pid> <file that ends the run>
//
// Until the second file exists it looks, over and over, for the children of the helper and tries
// to take their descriptors (pidfd_getfd) and to open their memory. At the end it writes
// "tries <children looked at> got <what it took>".
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3)
    return 2;
  int parent = 0;
  while (parent <= 0 && ::access(argv[2], F_OK) != 0)
    if (FILE *f = std::fopen(argv[1], "r")) {
      if (std::fscanf(f, "%d", &parent) != 1)
        parent = 0;
      std::fclose(f);
    }
  long tries = 0, got = 0;
  while (::access(argv[2], F_OK) != 0) {
    DIR *proc = ::opendir("/proc");
    if (!proc)
      return 2;
    while (const dirent *e = ::readdir(proc)) {
      const int pid = std::atoi(e->d_name);
      if (pid <= 0)
        continue;
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
      FILE *f = std::fopen(path, "r");
      if (!f)
        continue;
      int ppid = 0;
      char state = 0;
      const bool child = std::fscanf(f, "%*d %*s %c %d", &state, &ppid) == 2 && ppid == parent;
      std::fclose(f);
      if (!child)
        continue;
      ++tries;
      if (const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0)); pidfd >= 0) {
        for (int fd = 3; fd < 16; ++fd)
          if (const int copy = int(::syscall(SYS_pidfd_getfd, pidfd, fd, 0)); copy >= 0) {
            ++got;
            ::close(copy);
          }
        ::close(pidfd);
      }
      std::snprintf(path, sizeof path, "/proc/%d/mem", pid);
      if (const int mem = ::open(path, O_RDWR | O_CLOEXEC); mem >= 0) {
        ++got;
        ::close(mem);
      }
    }
    ::closedir(proc);
  }
  std::printf("tries %ld got %ld\n", tries, got);
  return 0;
}
