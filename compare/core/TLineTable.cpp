#include "compare/core/TLineTable.h"

#include "platform/ByteScans.h"
#include "util/SourceFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <limits>
#include <stdexcept>

namespace {

template <class Ch> bool isBreak(Ch c) { return c == Ch('\r') || c == Ch('\n'); }

// The next line from pos: its start and length; pos moves past its break. A text ending in a
// line break has no empty last line.
template <class Ch> bool nextLine(const Ch *p, qsizetype end, qsizetype &pos, qsizetype &start, qsizetype &len) {
  if (pos >= end)
    return false;
  start = pos;
  qsizetype i = Scan::FindBreak(p, pos, end);
  len = i - start;
  if (i < end) {
    if (p[i] == Ch('\r') && i + 1 < end && p[i + 1] == Ch('\n'))
      ++i;
    ++i;
  }
  pos = i;
  return true;
}

// The last line of [lo, end): its start and length; end moves to its start.
template <class Ch> bool lastLine(const Ch *p, qsizetype lo, qsizetype &end, qsizetype &start, qsizetype &len) {
  if (end <= lo)
    return false;
  qsizetype e = end;
  if (p[e - 1] == Ch('\n'))
    e -= (e - 2 >= lo && p[e - 2] == Ch('\r')) ? 2 : 1;
  else if (p[e - 1] == Ch('\r'))
    --e;
  qsizetype s = e;
  while (s > lo && !isBreak(p[s - 1]))
    --s;
  start = s;
  len = e - s;
  end = s;
  return true;
}

template <class Ch> bool same(const Ch *a, qsizetype la, const Ch *b, qsizetype lb) {
  return la == lb && std::memcmp(a, b, size_t(la) * sizeof(Ch)) == 0;
}

quint64 load64(const unsigned char *p) {
  quint64 w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

quint64 load32(const unsigned char *p) {
  quint32 w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Both halves of the full product: every bit of each factor reaches the result.
quint64 fold(quint64 a, quint64 b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return quint64(r) ^ quint64(r >> 64);
}

// A line's hash, sixteen bytes a step; the last step reads the line's last sixteen bytes (or
// its last eight and four of a short line) again rather than byte by byte.
template <class Ch> quint32 hashOf(const Ch *s, qsizetype n) {
  constexpr quint64 k0 = 0xA0761D6478BD642Full, k1 = 0xE7037ED1A0B428DBull, k2 = 0x8EBC6AF09C88C6E3ull;
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  const size_t bytes = size_t(n) * sizeof(Ch);
  quint64 seed = k0 ^ bytes, a = 0, b = 0;
  if (bytes <= 16) {
    if (bytes >= 8) {
      a = load64(p);
      b = load64(p + bytes - 8);
    } else if (bytes >= 4) {
      a = load32(p);
      b = load32(p + bytes - 4);
    } else if (bytes > 0) {
      a = quint64(p[0]) << 16 | quint64(p[bytes >> 1]) << 8 | p[bytes - 1];
    }
  } else {
    size_t i = 0;
    for (; bytes - i > 16; i += 16)
      seed = fold(load64(p + i) ^ k1, load64(p + i + 8) ^ seed);
    a = load64(p + bytes - 16);
    b = load64(p + bytes - 8);
  }
  const quint64 h = fold(a ^ k1, b ^ seed ^ k2);
  return quint32(h ^ (h >> 32));
}

// Distinct lines by their text: an open-addressing table that grows with the distinct lines.
// A distinct line costs eight bytes (where its first occurrence starts, its hash) and its part
// of the slots; its length is found again in the text when a hash matches. A slot holds the
// hash beside the id, so a probe that meets another line reads nothing else.
template <class Ch> class IdTable {
public:
  // expected: about how many distinct lines will come, so that the slots seldom grow.
  IdTable(const Ch *t1, qsizetype n1, const Ch *t2, qsizetype n2, size_t expected) : texts_{t1, t2}, sizes_{n1, n2} {
    if (n1 > MaxStart || n2 > MaxStart)
      throw std::length_error("text too long");
    size_t size = 1024;
    while (size * 7 < expected * 10)
      size *= 2;
    slots_.assign(size, Slot{-1, 0});
  }
  // Where the first line of this id starts, when it is one of the first text's lines, else -1.
  qsizetype firstStartIn1(qint32 id) {
    const quint32 at = line(id).at;
    return at >> 31 ? -1 : qsizetype(at);
  }
  qint32 idOf(int side, qsizetype start, qsizetype len) {
    return idOf(side, start, len, hashOf(texts_[side] + start, len));
  }
  // The same with the line's hash given.
  qint32 idOf(int side, qsizetype start, qsizetype len, quint32 h) {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = slotOf(h, mask);; slot = (slot + 1) & mask) {
      const Slot s = slots_[slot];
      if (s.id < 0)
        break;
      if (s.hash == h && sameAs(line(s.id), texts_[side] + start, len))
        return s.id;
    }
    if (count_ >= std::numeric_limits<qint32>::max())
      throw std::length_error("too many lines");
    const qint32 id = count_++;
    if ((size_t(id) >> ChunkBits) >= chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<Line[]>(size_t(1) << ChunkBits)); // filled as used
    line(id) = {quint32(side) << 31 | quint32(start), h};
    // At most seven slots in ten taken.
    if (size_t(count_) * 10 > slots_.size() * 7)
      grow();
    else
      place(id);
    return id;
  }

  // Asks for the first slot of a line's hash ahead of its look-up.
  void prefetch(quint32 h) const { __builtin_prefetch(&slots_[slotOf(h, slots_.size() - 1)]); }

private:
  static size_t slotOf(quint32 h, size_t mask) { return (h ^ (h >> 15)) & mask; }
  static constexpr qsizetype MaxStart = (qsizetype(1) << 31) - 1;
  static constexpr int ChunkBits = 16;
  struct Line {
    quint32 at; // the side in the top bit, the start below it
    quint32 hash;
  };
  struct Slot {
    qint32 id;
    quint32 hash;
  };
  Line &line(qint32 id) { return chunks_[size_t(id) >> ChunkBits][size_t(id) & ((size_t(1) << ChunkBits) - 1)]; }
  bool sameAs(const Line &l, const Ch *s, qsizetype len) const {
    const int side = int(l.at >> 31);
    const qsizetype start = qsizetype(l.at & 0x7FFFFFFFu);
    const Ch *t = texts_[side] + start;
    const qsizetype room = sizes_[side] - start;
    // The same characters, and the line ends there.
    return len <= room && std::memcmp(t, s, size_t(len) * sizeof(Ch)) == 0 && (len == room || isBreak(t[len]));
  }
  void place(qint32 id) {
    const size_t mask = slots_.size() - 1;
    const quint32 h = line(id).hash;
    size_t slot = slotOf(h, mask);
    while (slots_[slot].id >= 0)
      slot = (slot + 1) & mask;
    slots_[slot] = {id, h};
  }
  void grow() {
    const size_t size = slots_.size() * 2;
    slots_ = {};
    slots_.assign(size, Slot{-1, 0});
    for (qint32 i = 0; i < count_; ++i)
      place(i);
  }
  const Ch *texts_[2];
  qsizetype sizes_[2];
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<Line[]>> chunks_;
  qint32 count_ = 0;
};

// How many of the first n characters a and b share.
template <class Ch> qsizetype commonPrefix(const Ch *a, const Ch *b, qsizetype n) {
  // Large blocks by memcmp, which is fast, then smaller ones within the block that differs,
  // then character by character.
  qsizetype i = 0;
  for (const qsizetype block : {qsizetype(4096), qsizetype(64)})
    while (i + block <= n && std::memcmp(a + i, b + i, size_t(block) * sizeof(Ch)) == 0)
      i += block;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

// How many of the last n characters before aEnd and bEnd they share.
template <class Ch> qsizetype commonSuffix(const Ch *aEnd, const Ch *bEnd, qsizetype n) {
  qsizetype i = 0;
  for (const qsizetype block : {qsizetype(4096), qsizetype(64)})
    while (i + block <= n && std::memcmp(aEnd - i - block, bEnd - i - block, size_t(block) * sizeof(Ch)) == 0)
      i += block;
  while (i < n && aEnd[-i - 1] == bEnd[-i - 1])
    ++i;
  return i;
}

// The line breaks in p[from, to): LF, CR LF and a lone CR, each once. A CR at to - 1 counts
// as lone.
template <class Ch> qsizetype breaksIn(const Ch *p, qsizetype from, qsizetype to) {
  return Scan::CountBreaks(p, to, from, to);
}

template <class Ch> TTrimmedLineIds trimmed(const Ch *p1, qsizetype n1, const Ch *p2, qsizetype n2) {
  TTrimmedLineIds r;
  qsizetype pos1 = 0, pos2 = 0, s1 = 0, l1 = 0, s2 = 0, l2 = 0;
  // The bytes both texts begin with hold equal lines up to their last LF: those are skipped
  // at once. (A CR there is followed by the same character in both.)
  {
    const qsizetype common = commonPrefix(p1, p2, std::min(n1, n2));
    qsizetype lf = common;
    while (lf > 0 && p1[lf - 1] != Ch('\n'))
      --lf;
    r.Head = int(breaksIn(p1, 0, lf));
    pos1 = pos2 = lf;
  }
  // The equal head, line by line.
  for (;;) {
    qsizetype a = pos1, b = pos2;
    if (!nextLine(p1, n1, a, s1, l1) || !nextLine(p2, n2, b, s2, l2) || !same(p1 + s1, l1, p2 + s2, l2))
      break;
    pos1 = a;
    pos2 = b;
    ++r.Head;
  }
  // The equal tail, from the ends, no further back than the head. The characters both end
  // with hold equal lines after their first break: those are skipped at once.
  qsizetype end1 = n1, end2 = n2;
  {
    const qsizetype common = commonSuffix(p1 + n1, p2 + n2, std::min(n1 - pos1, n2 - pos2));
    qsizetype start = n1 - common;
    while (start < n1 && !isBreak(p1[start]))
      ++start;
    if (start < n1) {
      start += p1[start] == Ch('\r') && start + 1 < n1 && p1[start + 1] == Ch('\n') ? 2 : 1;
      const qsizetype breaks = breaksIn(p1, start, n1);
      r.Tail = int(breaks + (start < n1 && !isBreak(p1[n1 - 1]) ? 1 : 0));
      end1 = start;
      end2 = n2 - (n1 - start);
    }
  }
  for (;;) {
    qsizetype a = end1, b = end2;
    if (!lastLine(p1, pos1, a, s1, l1) || !lastLine(p2, pos2, b, s2, l2) || !same(p1 + s1, l1, p2 + s2, l2))
      break;
    end1 = a;
    end2 = b;
    ++r.Tail;
  }
  // What lies between: up to the start of the tail's first line, so its break belongs here.
  // The first text's lines go into the table; [from, end) ends after a break or at the text's
  // end, where a CR is lone.
  auto lines = [](const Ch *p, qsizetype n, qsizetype from, qsizetype end) {
    return size_t(Scan::CountBreaks(p, n, from, end) + (end > from && !isBreak(p[end - 1]) ? 1 : 0));
  };
  const size_t count1 = lines(p1, n1, pos1, end1);
  IdTable<Ch> table(p1, n1, p2, n2, count1 + count1 / 8);
  r.Ids1.reserve(count1);
  r.Ids2.reserve(count1); // room never written to costs nothing
  // By blocks of lines: the block's hashes first, each asking for its slot, then the look-ups,
  // whose slots are then mostly at hand (a table of many lines is far larger than the caches).
  {
    struct TPending {
      qsizetype start, len;
      quint32 hash;
    };
    constexpr int Block = 32;
    TPending block[Block];
    for (qsizetype pos = pos1;;) {
      int k = 0;
      for (; k < Block && nextLine(p1, end1, pos, block[k].start, block[k].len); ++k) {
        block[k].hash = hashOf(p1 + block[k].start, block[k].len);
        table.prefetch(block[k].hash);
      }
      for (int i = 0; i < k; ++i)
        r.Ids1.push_back(table.idOf(0, block[i].start, block[i].len, block[i].hash));
      if (k < Block)
        break;
    }
  }
  // The second text's lines mostly follow the first's in order: a cursor walks the first text
  // beside them, and a line equal to the one at the cursor takes that line's id without a hash
  // or a look in the table. Any other line is looked up; when it is a line of the first text
  // further on, the cursor moves on to it (never back, so its walk costs one pass at most).
  qsizetype at1 = pos1; // where the cursor's line starts
  size_t k1 = 0;        // the cursor's line among the first text's lines
  const auto pastLine = [&](qsizetype i) {
    if (i < end1)
      i += p1[i] == Ch('\r') && i + 1 < end1 && p1[i + 1] == Ch('\n') ? 2 : 1;
    return i;
  };
  for (qsizetype pos = pos2; nextLine(p2, end2, pos, s2, l2);) {
    if (k1 < count1 && at1 + l2 <= end1 && std::memcmp(p1 + at1, p2 + s2, size_t(l2) * sizeof(Ch)) == 0 &&
        (at1 + l2 == end1 || isBreak(p1[at1 + l2]))) {
      r.Ids2.push_back(r.Ids1[k1++]);
      at1 = pastLine(at1 + l2);
      continue;
    }
    const qint32 id = table.idOf(1, s2, l2);
    r.Ids2.push_back(id);
    const qsizetype first = table.firstStartIn1(id);
    if (first >= at1) {
      k1 += size_t(Scan::CountBreaks(p1, n1, at1, first)) + 1;
      at1 = pastLine(first + l2);
    }
  }
  r.Lines1 = r.Head + int(r.Ids1.size()) + r.Tail;
  r.Lines2 = r.Head + int(r.Ids2.size()) + r.Tail;
  return r;
}

} // namespace

TTrimmedLineIds TrimmedLineIds(QByteArrayView text1, QByteArrayView text2) {
  return trimmed(text1.data(), text1.size(), text2.data(), text2.size());
}

TTrimmedLineIds TrimmedLineIds(QStringView text1, QStringView text2) {
  return trimmed(text1.utf16(), text1.size(), text2.utf16(), text2.size());
}

namespace {

enum class ByteKind { Ascii, Utf8, Ansi, Other };

// How the editor's loading reads the bytes, where the bytes can stand for the text: a valid
// UTF-8 file (after its byte-order mark), and any other file without a UTF-16 mark (ANSI, one
// character per byte).
ByteKind KindOf(const QByteArray &bytes, qsizetype &skip) {
  skip = 0;
  const auto starts = [&](const char *mark, qsizetype n) {
    return bytes.size() >= n && std::memcmp(bytes.constData(), mark, size_t(n)) == 0;
  };
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2))
    return ByteKind::Other;
  if (starts("\xEF\xBB\xBF", 3) && QByteArrayView(bytes).sliced(3).isValidUtf8()) {
    skip = 3;
    return ByteKind::Utf8;
  }
  if (SourceFile::IsAscii(bytes))
    return ByteKind::Ascii;
  return !starts("\xEF\xBB\xBF", 3) && QByteArrayView(bytes).isValidUtf8() ? ByteKind::Utf8 : ByteKind::Ansi;
}

} // namespace

TTrimmedLineIds FileLineIds(const QString &path1, const QString &path2) {
  const QByteArray bytes1 = SourceFile::ReadFileBytes(path1);
  const QByteArray bytes2 = SourceFile::ReadFileBytes(path2);
  qsizetype skip1 = 0, skip2 = 0;
  const ByteKind k1 = KindOf(bytes1, skip1), k2 = KindOf(bytes2, skip2);
  const bool bytewise =
      k1 != ByteKind::Other && k2 != ByteKind::Other && (k1 == k2 || k1 == ByteKind::Ascii || k2 == ByteKind::Ascii);
  if (bytewise)
    return TrimmedLineIds(QByteArrayView(bytes1).sliced(skip1), QByteArrayView(bytes2).sliced(skip2));
  const QString text1 = SourceFile::DecodeText(bytes1);
  const QString text2 = SourceFile::DecodeText(bytes2);
  return TrimmedLineIds(QStringView(text1), QStringView(text2));
}
