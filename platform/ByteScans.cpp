// The scans with vector instructions. Each works on whole blocks of sixteen bytes (eight UTF-16
// units) and leaves the rest to its plain twin, which is also all there is without SSE2. AVX2
// is not used: twice the width saved no more than the noise of the search's benchmark. One
// kernel has a form for AVX-512 beside its SSE2 one, taken where the processor has it:
// BreaksToLf, whose compress instruction takes the LFs of CR LFs out of a step in one go.
// Counts of matches are summed in per-lane counters (a compare gives -1 where it matches) and
// added up before any lane can overflow.
//
// How a new kernel is added: its contract in ByteScans.h, its plain twin in
// ByteScansReference.cpp, the vector form here, and a table of its cases in
// tests/platform/ByteScansTest.cpp, which runs it against the twin.
#include "platform/ByteScans.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace Scan {

namespace {

#ifdef __SSE2__
inline __m128i Load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }

// The sixteen byte counters added up.
inline qsizetype Sum8(__m128i sums) {
  const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
  return _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total));
}

// The eight 16-bit counters added up.
inline qsizetype Sum16(__m128i sums) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_add_epi32(_mm_unpacklo_epi16(sums, zero), _mm_unpackhi_epi16(sums, zero));
  const __m128i pairs = _mm_add_epi32(wide, _mm_shuffle_epi32(wide, 0x4E));
  return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0xB1)));
}

// The mask of a 16-bit compare, a bit a unit.
inline unsigned Mask16(__m128i m) { return unsigned(_mm_movemask_epi8(_mm_packs_epi16(m, _mm_setzero_si128()))); }
#endif

// A Kelvin sign or long s in UTF-8 begins at p[i].
bool FoldedAt(const char *p, qsizetype n, qsizetype i) {
  return (uchar(p[i]) == 0xE2 && i + 2 < n && uchar(p[i + 1]) == 0x84 && uchar(p[i + 2]) == 0xAA) ||
         (uchar(p[i]) == 0xC5 && i + 1 < n && uchar(p[i + 1]) == 0xBF);
}

inline uchar LowerAscii(uchar c) { return c | (unsigned(c - 'A') < 26u ? 0x20 : 0); }

// The m bytes at a and b are the same, for sizeof(T) <= m <= 2 * sizeof(T): a short needle, as
// most are, by its first and last bytes in two loads each, which saves a call of memcmp at
// each place where the rare bytes agree.
template <class T> bool SameEnds(const char *a, const char *b, qsizetype m) {
  T x, y, u, v;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  std::memcpy(&u, a + m - qsizetype(sizeof u), sizeof u);
  std::memcpy(&v, b + m - qsizetype(sizeof v), sizeof v);
  return x == y && u == v;
}

// The needle stands whole at p.
bool NeedleAt(const char *p, const TNeedleBytes &needle) {
  const qsizetype m = needle.Size;
  const char *t = needle.Text;
  if (!needle.Caseless) {
    if (m >= 8 && m <= 16)
      return SameEnds<quint64>(p, t, m);
    if (m >= 4 && m < 8)
      return SameEnds<quint32>(p, t, m);
    if (m >= 2 && m < 4)
      return SameEnds<quint16>(p, t, m);
    return std::memcmp(p, t, size_t(m)) == 0;
  }
  for (qsizetype k = 0; k < m; ++k)
    if (LowerAscii(uchar(p[k])) != uchar(t[k]))
      return false;
  return true;
}

template <bool Caseless>
qsizetype FindNeedleIn(const char *p, qsizetype n, qsizetype from, const TNeedleBytes &needle) {
  const qsizetype m = needle.Size;
  qsizetype i = from;
#ifdef __SSE2__
  // Sixty-four places at a time on the needle's two rare bytes; only where both agree is the
  // rest compared. Four blocks to a test: a stretch without the needle, which most are, costs
  // one branch for sixty-four places. Without case, ASCII letters are compared with their 0x20
  // bit set.
  const qsizetype r1 = needle.Rare1, r2 = needle.Rare2;
  const uchar b1 = uchar(needle.Text[r1]), b2 = uchar(needle.Text[r2]);
  const auto foldOf = [&](uchar c) { return char(Caseless && unsigned(c - 'a') < 26u ? 0x20 : 0); };
  const __m128i v1 = _mm_set1_epi8(char(b1)), v2 = _mm_set1_epi8(char(b2));
  const __m128i f1 = _mm_set1_epi8(foldOf(b1)), f2 = _mm_set1_epi8(foldOf(b2));
  const auto block = [&](qsizetype at) {
    __m128i a = Load(p + at + r1), b = Load(p + at + r2);
    if constexpr (Caseless) {
      a = _mm_or_si128(a, f1);
      b = _mm_or_si128(b, f2);
    }
    return _mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2));
  };
  const auto check = [&](qsizetype at, unsigned mask) {
    for (; mask; mask &= mask - 1) {
      const qsizetype place = at + __builtin_ctz(mask);
      if (NeedleAt(p + place, needle))
        return place;
    }
    return qsizetype(-1);
  };
  for (; i + m - 1 + 64 <= n; i += 64) {
    const __m128i x0 = block(i), x1 = block(i + 16), x2 = block(i + 32), x3 = block(i + 48);
    if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3))))
      continue;
    const __m128i xs[4] = {x0, x1, x2, x3};
    for (int k = 0; k < 4; ++k)
      if (const qsizetype at = check(i + 16 * k, unsigned(_mm_movemask_epi8(xs[k]))); at >= 0)
        return at;
  }
  for (; i + m - 1 + 16 <= n; i += 16)
    if (const qsizetype at = check(i, unsigned(_mm_movemask_epi8(block(i)))); at >= 0)
      return at;
#endif
  for (; i + m <= n; ++i)
    if (NeedleAt(p + i, needle))
      return i;
  return -1;
}

// The line breaks of bytes; Track: lineStart is asked for.
template <bool Track>
qsizetype CountByteBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  qsizetype count = 0, i = from;
#ifdef __SSE2__
  // Each byte with the one after it, so a block ends one before the text does.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  const qsizetype last = std::min(to, n - 1); // blocks end before this
  while (i + 16 <= last) {
    __m128i sums = zero;
    unsigned lastMask = 0;
    qsizetype lastBlock = -1;
    const qsizetype stop = std::min(last - 15, i + 255 * 16);
    for (; i < stop; i += 16) {
      const __m128i a = Load(p + i), b = Load(p + i + 1);
      const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(a, cr));
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(a, lf), loneCr);
      sums = _mm_sub_epi8(sums, breaks);
      if constexpr (Track)
        if (const unsigned mask = unsigned(_mm_movemask_epi8(breaks))) {
          lastMask = mask;
          lastBlock = i;
        }
    }
    count += Sum8(sums);
    if (Track && lastBlock >= 0)
      *lineStart = lastBlock + (31 - __builtin_clz(lastMask)) + 1;
  }
#endif
  return count + Reference::CountBreaks(p, n, i, to, Track ? lineStart : nullptr);
}

// The line breaks of UTF-16 units, eight at a time.
template <bool Track>
qsizetype CountUnitBreaks(const char16_t *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  qsizetype count = 0, i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi16('\n'), cr = _mm_set1_epi16('\r'), zero = _mm_setzero_si128();
  const qsizetype last = std::min(to, n - 1);
  while (i + 8 <= last) {
    __m128i sums = zero;
    unsigned lastMask = 0;
    qsizetype lastBlock = -1;
    for (const qsizetype stop = std::min(last - 7, i + 65535 * 8); i < stop; i += 8) {
      const __m128i a = Load(p + i), b = Load(p + i + 1);
      const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi16(b, lf), _mm_cmpeq_epi16(a, cr));
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(a, lf), loneCr);
      sums = _mm_sub_epi16(sums, breaks);
      if constexpr (Track)
        if (const unsigned mask = Mask16(breaks)) {
          lastMask = mask;
          lastBlock = i;
        }
    }
    count += Sum16(sums);
    if (Track && lastBlock >= 0)
      *lineStart = lastBlock + (31 - __builtin_clz(lastMask)) + 1;
  }
#endif
  return count + Reference::CountBreaks(p, n, i, to, Track ? lineStart : nullptr);
}

template <int N>
qsizetype FindAnyOrZeroOf(const char16_t *p, qsizetype from, qsizetype n, const char16_t *set, TLineFeeds *lineFeeds) {
  qsizetype i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi16('\n'), zero = _mm_setzero_si128();
  __m128i units[N];
  for (int k = 0; k < N; ++k)
    units[k] = _mm_set1_epi16(short(set[k]));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = Load(p + i);
    __m128i hit = _mm_cmpeq_epi16(v, zero);
    for (int k = 0; k < N; ++k)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, units[k]));
    const unsigned hits = Mask16(hit);
    unsigned lfs = lineFeeds ? Mask16(_mm_cmpeq_epi16(v, lf)) : 0;
    if (hits)
      lfs &= (1u << __builtin_ctz(hits)) - 1; // the LFs before the first hit
    if (lfs) {
      lineFeeds->Count += __builtin_popcount(lfs);
      lineFeeds->After = i + (31 - __builtin_clz(lfs)) + 1;
    }
    if (hits)
      return i + __builtin_ctz(hits);
  }
#endif
  return Reference::FindAnyOrZero(p, i, n, set, N, lineFeeds);
}

} // namespace

bool IsAscii(const char *p, qsizetype n) {
  qsizetype i = 0;
#ifdef __SSE2__
  // Sixty-four bytes to a test: a text of ASCII, which most are, costs a branch for each.
  for (; i + 64 <= n; i += 64)
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Load(p + i), Load(p + i + 16)),
                                       _mm_or_si128(Load(p + i + 32), Load(p + i + 48)))))
      return false;
  for (; i + 16 <= n; i += 16)
    if (_mm_movemask_epi8(Load(p + i)))
      return false;
  // the rest as the last sixteen bytes, which saves the byte-at-a-time loop on short names
  if (i < n && n >= 16)
    return _mm_movemask_epi8(Load(p + n - 16)) == 0;
#endif
  return Reference::IsAscii(p + i, n - i);
}

qsizetype NextNonAscii(const char *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
#ifdef __SSE2__
  for (; i + 16 <= n; i += 16)
    if (const int mask = _mm_movemask_epi8(Load(p + i)))
      return i + __builtin_ctz(unsigned(mask));
#endif
  return Reference::NextNonAscii(p, i, n);
}

qsizetype PrevNonAscii(const char *p, qsizetype end) {
  qsizetype i = end;
#ifdef __SSE2__
  for (; i >= 16; i -= 16)
    if (const int mask = _mm_movemask_epi8(Load(p + i - 16)))
      return i - 16 + (31 - __builtin_clz(unsigned(mask)));
#endif
  return Reference::PrevNonAscii(p, i);
}

TCensus Census(const char *p, qsizetype from, qsizetype to) {
  TCensus c;
  qsizetype i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n'), crs = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  __m128i bits = zero, crBits = zero;
  while (i + 16 <= to) {
    __m128i sums = zero;
    for (const qsizetype stop = std::min(to - 15, i + 255 * 16); i < stop; i += 16) {
      const __m128i a = Load(p + i);
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(a, lf));
      crBits = _mm_or_si128(crBits, _mm_cmpeq_epi8(a, crs));
      bits = _mm_or_si128(bits, a);
    }
    c.Lf += Sum8(sums);
  }
  c.High = c.High || _mm_movemask_epi8(bits) != 0;
  c.Cr = c.Cr || _mm_movemask_epi8(crBits) != 0;
#endif
  const TCensus rest = Reference::Census(p, i, to);
  return {c.Lf + rest.Lf, c.Cr || rest.Cr, c.High || rest.High};
}

qsizetype FindBreak(const char *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i a = Load(p + i);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, cr)))))
      return i + __builtin_ctz(mask);
  }
#endif
  return Reference::FindBreak(p, i, n);
}

qsizetype CensusToCr(const char *p, qsizetype n, TCensus &census) {
  qsizetype i = 0;
#ifdef __SSE2__
  const __m128i lfs = _mm_set1_epi8('\n'), crs = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  __m128i sums = zero, bits = zero;
  int blocks = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = Load(p + i);
    if (const unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) {
      // The block's bytes before its first CR, from the masks: a CR LF file meets a CR in every
      // line.
      const unsigned before = (1u << __builtin_ctz(cr)) - 1;
      census.Lf += Sum8(sums);
      for (unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs))) & before; lf; lf &= lf - 1)
        ++census.Lf;
      census.High = census.High || _mm_movemask_epi8(bits) != 0 || (unsigned(_mm_movemask_epi8(v)) & before) != 0;
      return i + __builtin_ctz(cr);
    }
    sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(v, lfs));
    bits = _mm_or_si128(bits, v);
    if (++blocks == 255) {
      census.Lf += Sum8(sums);
      sums = zero;
      blocks = 0;
    }
  }
  census.Lf += Sum8(sums);
  census.High = census.High || _mm_movemask_epi8(bits) != 0;
#endif
  return i + Reference::CensusToCr(p + i, n - i, census);
}

#ifdef __SSE2__
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VEL_WIDE_BREAKS 1
// Where the processor has them, sixty-four bytes a step with AVX-512's compress: the CRs made
// LFs and the LFs after CRs taken out in one instruction, so that a CR LF text costs no more
// than a scan of it. p[i - 1] is a byte of the text as read, and the runs before i have moved up
// by 64 or more: a store never reaches a byte not yet read. Stops where less than a step is
// left; the breaks it passed are added up in the counts (every LF after a CR is a CR LF's).
__attribute__((target("avx512bw,avx512vbmi2,popcnt"))) void
WideBreaksToLf(char *p, qsizetype n, qsizetype &i, qsizetype &out, TBreakCounts &counts, qsizetype &lfs) {
  const __m512i lf = _mm512_set1_epi8('\n'), cr = _mm512_set1_epi8('\r');
  __m512i bits = _mm512_setzero_si512();
  qsizetype pairs = 0, crs = 0, allLf = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(p + i);
    const __mmask64 crAt = _mm512_cmpeq_epi8_mask(v, cr), lfAt = _mm512_cmpeq_epi8_mask(v, lf);
    const __mmask64 pairLf = lfAt & (crAt << 1 | __mmask64(p[i - 1] == '\r'));
    bits = _mm512_or_si512(bits, v);
    _mm512_storeu_si512(p + out, _mm512_maskz_compress_epi8(~pairLf, _mm512_mask_mov_epi8(v, crAt, lf)));
    const qsizetype taken = qsizetype(_mm_popcnt_u64(pairLf));
    out += 64 - taken;
    pairs += taken;
    crs += qsizetype(_mm_popcnt_u64(crAt));
    allLf += qsizetype(_mm_popcnt_u64(lfAt));
  }
  // a CR LF across the last step's end: its CR is in, its LF is passed here
  if (i < n && p[i - 1] == '\r' && p[i] == '\n') {
    ++i;
    ++allLf;
    ++pairs;
  }
  counts.CrLf += pairs;
  counts.Cr += crs - pairs;
  lfs += allLf - pairs;
  counts.High = counts.High || _mm512_movepi8_mask(bits) != 0;
}

bool HasWideBreaks() {
  // read now: a first call may come before the run-time library has read them
  static const bool has =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2"));
  return has;
}
#endif

qsizetype BreaksToLfOf(char *p, qsizetype n, TBreakCounts &counts, bool wide) {
  // Up to the first CR nothing moves; after it the runs between CRs move up over the LFs that
  // the CR LFs gave up, a run to the next CR at a time.
  TCensus census;
  qsizetype i = CensusToCr(p, n, census), out = i;
  while (i < n) {
    // the CR at p[i]
    p[out++] = '\n';
    if (i + 1 < n && p[i + 1] == '\n') {
      i += 2;
      ++counts.CrLf;
    } else {
      ++i;
      ++counts.Cr;
    }
    const qsizetype end = i + CensusToCr(p + i, n - i, census);
    if (out != i)
      std::memmove(p + out, p + i, size_t(end - i));
    out += end - i;
    i = end;
#ifdef VEL_WIDE_BREAKS
    if (wide && i - out >= 64 && i + 64 <= n) {
      WideBreaksToLf(p, n, i, out, counts, census.Lf);
      const qsizetype to = i + CensusToCr(p + i, n - i, census); // the rest, up to its first CR
      std::memmove(p + out, p + i, size_t(to - i));
      out += to - i;
      i = to;
    }
#else
    (void)wide;
#endif
  }
  counts.Lf += census.Lf;
  counts.High = counts.High || census.High;
  return out;
}

} // namespace
#endif

qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts) {
#if defined(VEL_WIDE_BREAKS)
  return BreaksToLfOf(p, n, counts, HasWideBreaks());
#elif defined(__SSE2__)
  return BreaksToLfOf(p, n, counts, false);
#else
  return Reference::BreaksToLf(p, n, counts);
#endif
}

namespace Narrow {
qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts) {
#ifdef __SSE2__
  return BreaksToLfOf(p, n, counts, false);
#else
  return Reference::BreaksToLf(p, n, counts);
#endif
}
} // namespace Narrow

qsizetype CountBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  return lineStart ? CountByteBreaks<true>(p, n, from, to, lineStart) : CountByteBreaks<false>(p, n, from, to, nullptr);
}

qsizetype FindNeedle(const char *p, qsizetype n, qsizetype from, const TNeedleBytes &needle) {
  if (needle.Size == 0)
    return from <= n ? from : -1;
  return needle.Caseless ? FindNeedleIn<true>(p, n, from, needle) : FindNeedleIn<false>(p, n, from, needle);
}

qsizetype FindKelvinOrLongS(const char *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
#ifdef __SSE2__
  // On their lead bytes, sixteen at a time, where sixty-four bytes hold any byte beyond ASCII.
  const __m128i e2 = _mm_set1_epi8(char(0xE2)), c5 = _mm_set1_epi8(char(0xC5));
  const auto block = [&](qsizetype k) {
    const __m128i a = Load(p + k);
    for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, e2), _mm_cmpeq_epi8(a, c5)))); mask;
         mask &= mask - 1)
      if (const qsizetype at = k + __builtin_ctz(mask); FoldedAt(p, n, at))
        return at;
    return qsizetype(-1);
  };
  for (; i + 64 <= n; i += 64) {
    if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Load(p + i), Load(p + i + 16)),
                                        _mm_or_si128(Load(p + i + 32), Load(p + i + 48)))))
      continue;
    for (int k = 0; k < 4; ++k)
      if (const qsizetype found = block(i + 16 * k); found >= 0)
        return found;
  }
  for (; i + 16 <= n; i += 16)
    if (const qsizetype found = block(i); found >= 0)
      return found;
#endif
  return Reference::FindKelvinOrLongS(p, i, n);
}

bool Widen(const char *p, qsizetype n, char16_t *dst) {
  bool c1 = false;
  qsizetype i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), a0 = _mm_set1_epi8(char(0xA0));
  __m128i seen = zero;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = Load(p + i);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(a, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8), _mm_unpackhi_epi8(a, zero));
    // taken as signed, the bytes 0x80 to 0x9F are those below 0xA0 (-96)
    seen = _mm_or_si128(seen, _mm_cmplt_epi8(a, a0));
  }
  c1 = _mm_movemask_epi8(seen) != 0;
#endif
  return Reference::Widen(p + i, n - i, dst + i) || c1;
}

qsizetype WidenLfToCrLf(const char *p, qsizetype n, char16_t *dst) {
  qsizetype k = 0, i = 0;
#ifdef __SSE2__
  // Sixteen bytes widened and stored at a time; where an LF is among them, the store after it
  // is written again from there on, behind the CR LF.
  const __m128i lfs = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    const __m128i b = Load(p + i);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k + 8), _mm_unpackhi_epi8(b, zero));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lfs)));
    if (!mask) {
      k += 16;
      i += 16;
      continue;
    }
    const int first = __builtin_ctz(mask);
    k += first;
    dst[k++] = u'\r';
    dst[k++] = u'\n';
    i += first + 1;
  }
#endif
  return k + Reference::WidenLfToCrLf(p + i, n - i, dst + k);
}

TCensus Census(const char16_t *p, qsizetype from, qsizetype to) {
  TCensus c;
  qsizetype i = from;
#ifdef __SSE2__
  // Thirty-two at a time, in 16-bit counters: four blocks share a counter update.
  const __m128i lf = _mm_set1_epi16('\n'), cr = _mm_set1_epi16('\r'), zero = _mm_setzero_si128();
  const __m128i high = _mm_set1_epi16(short(0xFF80));
  __m128i seenCr = zero, bits = zero;
  while (i + 32 <= to) {
    __m128i sums = zero;
    for (const qsizetype stop = std::min(to - 31, i + 16383 * 32); i < stop; i += 32) {
      const __m128i a = Load(p + i), b = Load(p + i + 8), d = Load(p + i + 16), e = Load(p + i + 24);
      sums = _mm_sub_epi16(sums, _mm_add_epi16(_mm_add_epi16(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf)),
                                               _mm_add_epi16(_mm_cmpeq_epi16(d, lf), _mm_cmpeq_epi16(e, lf))));
      seenCr = _mm_or_si128(seenCr, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr)),
                                                 _mm_or_si128(_mm_cmpeq_epi16(d, cr), _mm_cmpeq_epi16(e, cr))));
      bits = _mm_or_si128(bits, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)));
    }
    c.Lf += Sum16(sums);
  }
  __m128i sums = zero;
  for (; i + 8 <= to; i += 8) {
    const __m128i a = Load(p + i);
    sums = _mm_sub_epi16(sums, _mm_cmpeq_epi16(a, lf));
    seenCr = _mm_or_si128(seenCr, _mm_cmpeq_epi16(a, cr));
    bits = _mm_or_si128(bits, a);
  }
  c.Lf += Sum16(sums);
  c.Cr = _mm_movemask_epi8(seenCr) != 0;
  c.High = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(bits, high), zero)) != 0xFFFF;
#endif
  const TCensus rest = Reference::Census(p, i, to);
  return {c.Lf + rest.Lf, c.Cr || rest.Cr, c.High || rest.High};
}

qsizetype CountBreaks(const char16_t *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  return lineStart ? CountUnitBreaks<true>(p, n, from, to, lineStart) : CountUnitBreaks<false>(p, n, from, to, nullptr);
}

qsizetype FindBreak(const char16_t *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi16('\n'), cr = _mm_set1_epi16('\r');
  for (; i + 8 <= n; i += 8) {
    const __m128i a = Load(p + i);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(a, cr)))))
      return i + __builtin_ctz(mask) / 2;
  }
#endif
  return Reference::FindBreak(p, i, n);
}

qsizetype LastBreak(const char16_t *p, qsizetype from, qsizetype to) {
  qsizetype i = to;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi16('\n'), cr = _mm_set1_epi16('\r');
  for (; i - 8 >= from; i -= 8) {
    const __m128i a = Load(p + i - 8);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(a, cr)))))
      return i - 8 + (31 - __builtin_clz(mask)) / 2;
  }
#endif
  return Reference::LastBreak(p, from, i);
}

qsizetype FindAnyOrZero(const char16_t *p, qsizetype from, qsizetype n, const char16_t *set, int setSize,
                        TLineFeeds *lineFeeds) {
  Q_ASSERT(setSize >= 1 && setSize <= 6);
  switch (setSize) {
  case 1:
    return FindAnyOrZeroOf<1>(p, from, n, set, lineFeeds);
  case 2:
    return FindAnyOrZeroOf<2>(p, from, n, set, lineFeeds);
  case 3:
    return FindAnyOrZeroOf<3>(p, from, n, set, lineFeeds);
  case 4:
    return FindAnyOrZeroOf<4>(p, from, n, set, lineFeeds);
  case 5:
    return FindAnyOrZeroOf<5>(p, from, n, set, lineFeeds);
  default:
    return FindAnyOrZeroOf<6>(p, from, n, set, lineFeeds);
  }
}

} // namespace Scan
