/*
 * Both sources hold a range against their size before they touch the buffer, and the file source
 * then loops in ReadAt until the range is full. A file read that fails midway can leave the buffer
 * partly filled.
 */
#include "zip/core/ZipSource.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipCore {

FileSource::FileSource(int fd) : fd_(fd) {
  // If fstat fails, size_ stays 0 and only an empty read at 0 succeeds.
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0)
    size_ = st.st_size;
}

bool FileSource::Read(int64_t pos, char *buffer, int64_t size) const {
  return pos >= 0 && size >= 0 && pos <= size_ && size <= size_ - pos && ReadAt(fd_, pos, buffer, size);
}

bool ReadAt(int fd, int64_t pos, char *buffer, int64_t size) {
  for (int64_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(pos + done));
    if (n < 0 && errno == EINTR)
      continue;
    // 0 is end of file, as when the file shrank after its size was taken.
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}

bool MemorySource::Read(int64_t pos, char *buffer, int64_t size) const {
  const char *p = InMemory(pos, size);
  if (!p)
    return false;
  if (size > 0)
    std::memcpy(buffer, p, size_t(size));
  return true;
}

const char *MemorySource::InMemory(int64_t pos, int64_t size) const {
  if (pos < 0 || size < 0 || pos > size_ || size > size_ - pos)
    return nullptr;
  return data_ + pos;
}

} // namespace ZipCore
