/*
 * Wraps POSIX descriptor and process calls so that an interrupting signal does not end a read,
 * write or wait early, and prepares argument lists and descriptors for exec.
 */
#include "platform/Descriptors.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Descriptors {

bool WriteAll(int fd, const void *data, size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR)
      continue;
    // A write of zero bytes counts as failure; retrying it could loop forever.
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

ssize_t Read(int fd, void *data, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

bool ReadExactly(int fd, void *data, size_t size) {
  char *p = static_cast<char *>(data);
  while (size > 0) {
    const ssize_t n = Read(fd, p, size);
    // End of input before size bytes is a failure too, though part of data may be filled.
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// The pointers lead into strings, which must outlive the list unchanged; the null ends it, as exec
// requires.
std::vector<char *> ExecList(std::vector<std::string> &strings) {
  std::vector<char *> list;
  list.reserve(strings.size() + 1);
  for (std::string &s : strings)
    list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void CloseOnExecFrom(int first) {
  if (::close_range(unsigned(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
    return;
  // A kernel without close_range's flag: each open descriptor one by one.
  DIR *fds = ::opendir("/proc/self/fd");
  if (!fds)
    return;
  // The listing's own descriptor is skipped, as closedir closes it.
  const int own = ::dirfd(fds);
  while (const dirent *e = ::readdir(fds)) {
    char *end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    // The number test drops "." and "..".
    if (end != e->d_name && *end == '\0' && fd >= first && fd != own)
      ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
  }
  ::closedir(fds);
}

} // namespace Descriptors
