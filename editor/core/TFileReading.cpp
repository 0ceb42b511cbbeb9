/*
 * Reads files into a buffer that the calling thread keeps from one file to the next. A caller
 * opens a file, reads a first block to the buffer's start, then hands the count of bytes in hand
 * to the piecewise loop or the whole-file one. Both may replace the buffer as it grows, which
 * leaves earlier pointers into it dangling.
 */
#include "editor/core/TFileReading.h"

#include "platform/Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderSearch {

char *TReadBuffer::Reserve(size_t n) {
  if (Size < n) {
    // The old block goes first, so the two never take memory together; its bytes are lost.
    Data = QByteArray();
    Size = std::max(n, Size * 2);
    Data = QByteArray(qsizetype(Size), Qt::Uninitialized);
  }
  return Data.data();
}

char *TReadBuffer::Grow(size_t n, size_t kept) {
  if (Size >= n)
    return Data.data();
  const size_t size = std::max(n, Size * 2);
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  std::memcpy(data.data(), Data.constData(), kept);
  Data = std::move(data);
  Size = size;
  return Data.data();
}

TThreadBuffers &ThreadBuffers() {
  thread_local TThreadBuffers buffers;
  return buffers;
}

void ReleaseThreadBuffers() { ThreadBuffers() = TThreadBuffers(); }

void ReserveText(QString &text, qsizetype n) {
  const qsizetype had = text.capacity();
  if (had >= n)
    return;
  text = QString();
  text.reserve(std::max({n, qsizetype(64 * 1024), 2 * had}));
}

TOpenFile::TOpenFile(QByteArrayView path) : fd_(::open(path.data(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {
  struct stat st;
  // A symbolic link as the path's last part already fails in open, through O_NOFOLLOW.
  ok_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SourceFile::MaxFileSize;
  size_ = ok_ ? qint64(st.st_size) : 0;
}

TOpenFile::~TOpenFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool TOpenFile::Read(char *data, qsizetype n, qsizetype &got) {
  got = 0;
  while (got < n && !atEnd_) {
    const ssize_t r = Descriptors::Read(fd_, data + got, size_t(n - got));
    if (r < 0) {
      ok_ = false;
      return false;
    }
    got += r;
    read_ += r;
    // Meeting the stated size exactly spares the read that would return 0; a read that passes it
    // goes on until 0.
    if (r == 0 || read_ == size_)
      atEnd_ = true;
    if (read_ > SourceFile::MaxFileSize) {
      ok_ = false;
      return false;
    }
  }
  return true;
}

bool ReadInPieces(TOpenFile &file, char *data, qsizetype have, TPieceTaker &lines) {
  TReadBuffer &buffer = ThreadBuffers().Read;
  for (;;) {
    qsizetype end = have;
    if (!file.AtEnd()) {
      if (const void *lf = memrchr(data, '\n', size_t(have))) {
        end = static_cast<const char *>(lf) - data + 1;
      } else {
        // no LF at all: the last CR with a byte after it
        const void *cr = have > 1 ? memrchr(data, '\r', size_t(have - 1)) : nullptr;
        // A CR that ends the block waits, as its LF may come next: "ab\rcd\r" gives "ab\r" and
        // keeps "cd\r".
        end = cr ? static_cast<const char *>(cr) - data + 1 : 0;
      }
    }
    if (end > 0) {
      lines.Piece(data, end, file.AtEnd() && end == have);
      std::memmove(data, data + end, size_t(have - end));
      have -= end;
    }
    if (file.AtEnd() && have == 0)
      return true;
    // Without room the next read would ask for 0 bytes and the loop would never end.
    if (size_t(have) == buffer.Size)
      data = buffer.Grow(buffer.Size * 2, size_t(have));
    qsizetype got = 0;
    if (!file.Read(data + have, qsizetype(buffer.Size) - have, got))
      return false;
    have += got;
  }
}

bool ReadRest(TOpenFile &file, qsizetype have, QByteArray &bytes) {
  TReadBuffer &buffer = ThreadBuffers().Read;
  char *data = buffer.Grow(size_t(file.Size()) + 1, size_t(have));
  for (;;) {
    qsizetype got = 0;
    if (!file.Read(data + have, qsizetype(buffer.Size) - have, got))
      return false;
    have += got;
    if (file.AtEnd())
      break;
    data = buffer.Grow(size_t(have) * 2, size_t(have)); // it grew
  }
  // Not a copy: the bytes hold only until this thread's buffer is next filled or replaced.
  bytes = QByteArray::fromRawData(data, have);
  return true;
}

} // namespace FolderSearch
