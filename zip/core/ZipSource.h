#pragma once
// Where an archive's bytes come from: a file read by position (nothing of it stays in memory
// but what a caller keeps), or bytes already in memory.
#include <cstddef>
#include <cstdint>

namespace ZipCore {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() const = 0;
  // size bytes from pos into buffer; false when they are not all there.
  virtual bool Read(int64_t pos, char *buffer, int64_t size) const = 0;
  // The bytes there when they lie in memory, else null (a caller then reads them).
  virtual const char *InMemory(int64_t pos, int64_t size) const {
    (void)pos;
    (void)size;
    return nullptr;
  }
};

// size bytes of the file at pos, read on after a signal; false when they are not all there.
bool ReadAt(int fd, int64_t pos, char *buffer, int64_t size);

// A file by its descriptor, which stays the caller's.
class FileSource : public ByteSource {
public:
  explicit FileSource(int fd);
  int64_t Size() const override { return size_; }
  bool Read(int64_t pos, char *buffer, int64_t size) const override;

private:
  int fd_;
  int64_t size_ = 0;
};

class MemorySource : public ByteSource {
public:
  MemorySource(const char *data, int64_t size) : data_(data), size_(size) {}
  int64_t Size() const override { return size_; }
  bool Read(int64_t pos, char *buffer, int64_t size) const override;
  const char *InMemory(int64_t pos, int64_t size) const override;

private:
  const char *data_;
  int64_t size_;
};

} // namespace ZipCore
