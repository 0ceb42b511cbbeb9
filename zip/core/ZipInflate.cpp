#include "zip/core/ZipInflate.h"
#include "zip/core/ZipIndex.h"
#include <algorithm>
#include <memory>
#include <zlib.h>

namespace ZipCore {

namespace {
constexpr int64_t kBlock = 64 * 1024;

// The two blocks every extraction of the thread streams through: freed and taken again for each
// entry, they would make malloc give the top of its heap back and ask for it again each time.
struct Blocks {
  std::unique_ptr<char[]> in{new char[size_t(kBlock)]}, out{new char[size_t(kBlock)]};
};
Blocks &blocks() {
  thread_local Blocks b;
  return b;
}
} // namespace

uint32_t UpdateCrc(uint32_t crc, const char *data, int64_t size) {
  // zlib's routine computes the same CRC with wider steps than one table lookup a byte.
  while (size > 0) {
    const uInt n = uInt(std::min<int64_t>(size, 1 << 30));
    crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef *>(data), n));
    data += n;
    size -= n;
  }
  return crc;
}

Fault Extract(const ByteSource &source, const EntryData &entry, const std::function<bool()> &overlaps, const Sink &sink,
              const Progress &progress, std::string *zlibReason) {
  if (zlibReason)
    zlibReason->clear();
  if (entry.Flag & 1)
    return Fault::Encrypted;
  if (entry.Method != 0 && entry.Method != 8)
    return Fault::UnknownMethod;
  LocalHeader local;
  if (!ReadLocalHeader(source, entry.LocalOffset, local, nullptr))
    return Fault::NoLocalHeader;
  const int64_t start = int64_t(entry.LocalOffset) + LocalHeader::kSize + local.NameLength + local.ExtraLength;
  const int64_t compressed = entry.Compressed;
  const int64_t size = entry.Uncompressed;
  if (start + compressed > source.Size())
    return Fault::BeyondEnd;
  if (overlaps && overlaps())
    return Fault::Overlap;
  uint32_t crc = 0;
  // The compressed data in pieces read into one buffer: an archive of any size streams through it.
  const std::unique_ptr<char[]> &in = blocks().in;
  int64_t taken = 0;
  const auto nextPiece = [&](int64_t &length) {
    length = std::min(kBlock, compressed - taken);
    if (!source.Read(start + taken, in.get(), length))
      return false;
    taken += length;
    return true;
  };
  if (entry.Method == 0) {
    if (compressed < size)
      return Fault::DataShort;
    for (int64_t left = size; left > 0;) {
      int64_t length;
      if (!nextPiece(length))
        return Fault::BeyondEnd;
      length = std::min(length, left);
      crc = UpdateCrc(crc, in.get(), length);
      if (sink)
        sink(in.get(), length);
      left -= length;
    }
  } else {
    // Raw inflate decodes the same data as the zlib-format inflate behind a made-up header, and
    // tells where the deflate data ends.
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
      return Fault::InflateStart;
    struct End {
      z_stream *z;
      ~End() { inflateEnd(z); }
    } end{&z};
    const std::unique_ptr<char[]> &out = blocks().out;
    int64_t produced = 0;
    for (;;) {
      if (z.avail_in == 0 && taken < compressed) {
        int64_t length;
        if (!nextPiece(length))
          return Fault::BeyondEnd;
        z.next_in = reinterpret_cast<Bytef *>(in.get());
        z.avail_in = uInt(length);
      }
      // Room for one byte more than the stated size, so that excess output shows.
      const int64_t room = std::min<int64_t>(kBlock, size - produced + 1);
      z.next_out = reinterpret_cast<Bytef *>(out.get());
      z.avail_out = uInt(room);
      const int ret = inflate(&z, Z_NO_FLUSH);
      const int64_t got = room - z.avail_out;
      if (got > 0) {
        produced += got;
        if (produced > size)
          return Fault::DataLong;
        crc = UpdateCrc(crc, out.get(), got);
        if (sink)
          sink(out.get(), got);
        if (progress)
          progress(produced, size);
      }
      if (ret == Z_STREAM_END)
        break;
      if (ret != Z_OK && ret != Z_BUF_ERROR) {
        if (zlibReason && z.msg)
          *zlibReason = z.msg;
        return Fault::DataError;
      }
      if (got == 0 && z.avail_in == 0 && taken >= compressed)
        break;
    }
    if (produced != size)
      return Fault::DataShort;
  }
  return crc == entry.Crc ? Fault::None : Fault::CrcError;
}

} // namespace ZipCore
