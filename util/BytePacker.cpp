#include "util/BytePacker.h"
#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>

// The packed bytes are a row of steps. A step begins with a byte whose high four bits count the
// literal bytes that follow and whose low four bits give the length of the repeat after them,
// less four; the value 15 in either half continues in further bytes of 255 and one below 255,
// which are added. The literals follow, then the repeat's distance back (two bytes, low first) and
// its further length bytes. The last step has literals only.
namespace {
constexpr std::size_t MinMatch = 4;
constexpr std::size_t Window = 65535;
constexpr int HashBits = 14;

std::uint32_t Read4(const unsigned char *p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint32_t HashOf(std::uint32_t v) { return (v * 2654435761u) >> (32 - HashBits); }

void PutLength(std::vector<unsigned char> &out, std::size_t rest) {
  for (; rest >= 255; rest -= 255)
    out.push_back(255);
  out.push_back(static_cast<unsigned char>(rest));
}

void PutStep(std::vector<unsigned char> &out, const unsigned char *literals, std::size_t literalCount,
             std::size_t distance, std::size_t matchLength) {
  const std::size_t m = matchLength ? matchLength - MinMatch : 0;
  out.push_back(static_cast<unsigned char>((literalCount < 15 ? literalCount : 15) << 4 | (m < 15 ? m : 15)));
  if (literalCount >= 15)
    PutLength(out, literalCount - 15);
  out.insert(out.end(), literals, literals + literalCount);
  if (!matchLength)
    return;
  out.push_back(static_cast<unsigned char>(distance));
  out.push_back(static_cast<unsigned char>(distance >> 8));
  if (m >= 15)
    PutLength(out, m - 15);
}

// The positions last seen for each hash, kept between calls: an entry below the call's base is
// from an earlier call and counts as empty, so no call clears the table.
struct TSeen {
  std::uint32_t At[1 << HashBits] = {};
  std::uint32_t Base = 1;
};

std::size_t ReadLength(const unsigned char *&p, const unsigned char *end, std::size_t n) {
  if (n != 15)
    return n;
  while (p < end) {
    const unsigned char b = *p++;
    n += b;
    if (b != 255)
      break;
  }
  return n;
}
} // namespace

std::vector<unsigned char> PackBytes(const unsigned char *from, std::size_t size) {
  std::vector<unsigned char> out;
  if (size < 16 || size > 0x7fffffffu)
    return out;
  thread_local TSeen seen;
  if (seen.Base > 0xffffffffu - size - 1) {
    std::memset(seen.At, 0, sizeof seen.At);
    seen.Base = 1;
  }
  const std::uint32_t base = seen.Base;
  seen.Base += std::uint32_t(size);
  out.reserve(size / 2);
  const std::size_t last = size - MinMatch; // the last place a repeat may begin
  std::size_t anchor = 0, i = 0;
  while (i <= last) {
    const std::uint32_t v = Read4(from + i);
    std::uint32_t &slot = seen.At[HashOf(v)];
    const std::uint32_t before = slot;
    slot = base + std::uint32_t(i);
    if (before >= base && i - (before - base) <= Window && Read4(from + (before - base)) == v) {
      const std::size_t at = before - base;
      std::size_t n = MinMatch;
      // Eight bytes a step while they agree, then the byte where they part.
      bool parted = false;
      while (std::endian::native == std::endian::little && !parted && i + n + 8 <= size) {
        std::uint64_t x, y;
        std::memcpy(&x, from + at + n, 8);
        std::memcpy(&y, from + i + n, 8);
        if (x == y) {
          n += 8;
        } else {
          n += std::size_t(__builtin_ctzll(x ^ y)) / 8; // the first byte in memory that differs
          parted = true;
        }
      }
      while (!parted && i + n < size && from[at + n] == from[i + n])
        ++n;
      PutStep(out, from + anchor, i - anchor, i - at, n);
      i += n;
      anchor = i;
      // The places inside the repeat are not looked up, only remembered at its end.
      if (i <= last)
        seen.At[HashOf(Read4(from + i - 2))] = base + std::uint32_t(i - 2);
      if (out.size() >= size)
        return {};
      continue;
    }
    // Far from the last repeat the steps grow, so that bytes without repeats pass quickly.
    i += 1 + ((i - anchor) >> 6);
  }
  PutStep(out, from + anchor, size - anchor, 0, 0);
  if (out.size() >= size - size / 8)
    return {};
  out.shrink_to_fit();
  return out;
}

void UnpackBytes(const unsigned char *packed, std::size_t packedSize, unsigned char *to, std::size_t size) {
  const unsigned char *p = packed, *end = packed + packedSize;
  std::size_t o = 0;
  while (p < end && o < size) {
    const unsigned char head = *p++;
    std::size_t literals = ReadLength(p, end, head >> 4);
    if (literals > size - o || literals > std::size_t(end - p))
      literals = std::min<std::size_t>(size - o, std::size_t(end - p));
    std::memcpy(to + o, p, literals);
    p += literals;
    o += literals;
    if (end - p < 2 || o >= size)
      break;
    const std::size_t distance = std::size_t(p[0]) | std::size_t(p[1]) << 8;
    p += 2;
    std::size_t n = ReadLength(p, end, head & 15) + MinMatch;
    if (distance == 0 || distance > o)
      break;
    if (n > size - o)
      n = size - o;
    // Byte by byte: a repeat may reach into its own copy (a run).
    const unsigned char *src = to + o - distance;
    for (std::size_t k = 0; k < n; ++k)
      to[o + k] = src[k];
    o += n;
  }
  if (o < size)
    std::memset(to + o, 0, size - o);
}
