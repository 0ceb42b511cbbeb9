// A program that setup starts, standing in for the installed program, the helper, a browser or
// the desktop's database tools: it appends one line to "$HOME/probe-<its name>",
//
//   <pid> <uid> fds <its open descriptors> broker <yes|no>
//
// and then stays while "$HOME/linger" exists (a minute at most), a long-lived child of setup's.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <algorithm>

int main(int, char **argv) {
  const char *home = std::getenv("HOME");
  if (!home)
    return 1;
  std::string name = argv[0];
  name.erase(0, name.rfind('/') + 1);
  std::vector<int> fds;
  if (DIR *d = ::opendir("/proc/self/fd")) {
    while (const dirent *e = ::readdir(d))
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(d))
        fds.push_back(std::atoi(e->d_name));
    ::closedir(d);
  }
  std::sort(fds.begin(), fds.end());
  char line[4096];
  int at = std::snprintf(line, sizeof line, "%d %u fds", int(::getpid()), unsigned(::getuid()));
  for (const int fd : fds)
    at += std::snprintf(line + at, sizeof line - size_t(at), " %d", fd);
  at += std::snprintf(line + at, sizeof line - size_t(at), " broker %s\n",
                      std::getenv("VELMORA_SETUP_BROKER") ? "yes" : "no");
  const std::string record = std::string(home) + "/probe-" + name;
  const int out = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0)
    return 1;
  if (::write(out, line, size_t(at)) != ssize_t(at))
    return 1;
  ::close(out);
  const std::string linger = std::string(home) + "/linger";
  for (int i = 0; i < 1200 && ::access(linger.c_str(), F_OK) == 0; ++i)
    ::usleep(50000);
  return 0;
}
