// The plain twins of the scans: one byte or unit at a time, written for reading, not speed.
#include "platform/ByteScans.h"

#include <type_traits>

namespace Scan::Reference {

namespace {

// A CR directly before an LF is not a break itself; the LF after it is, so "\r\n" counts once, at
// its second unit. The look-ahead needs n to be the end of the whole text, not of the range being
// scanned.
template <class Ch> bool IsBreakAt(const Ch *p, qsizetype n, qsizetype i) {
  return p[i] == Ch('\n') || (p[i] == Ch('\r') && !(i + 1 < n && p[i + 1] == Ch('\n')));
}

// With "a\r\nb\rc" and the full range, breaks are found at 2 and 4, so the count is 2 and
// *lineStart ends as 5. Without a break *lineStart keeps its old value. A range that ends between
// CR and LF leaves the pair to the range holding the LF, so adjacent ranges add up correctly.
template <class Ch>
qsizetype CountBreaksOf(const Ch *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  qsizetype count = 0;
  for (qsizetype i = from; i < to; ++i)
    if (IsBreakAt(p, n, i)) {
      ++count;
      if (lineStart)
        *lineStart = i + 1;
    }
  return count;
}

template <class Ch> TCensus CensusOf(const Ch *p, qsizetype from, qsizetype to) {
  TCensus c;
  for (qsizetype i = from; i < to; ++i) {
    // Where plain char is signed, a byte such as 0xE9 would be negative and never reach the 0x80
    // test.
    const auto u = static_cast<std::make_unsigned_t<Ch>>(p[i]);
    c.Lf += u == '\n';
    c.Cr = c.Cr || u == '\r';
    c.High = c.High || u >= 0x80;
  }
  return c;
}

uchar Lower(uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c + 0x20) : c; }

} // namespace

// Empty text counts as ASCII, since the search then returns 0, which equals n.
bool IsAscii(const char *p, qsizetype n) { return NextNonAscii(p, 0, n) == n; }

qsizetype NextNonAscii(const char *p, qsizetype from, qsizetype n) {
  for (qsizetype i = from; i < n; ++i)
    if (uchar(p[i]) >= 0x80)
      return i;
  return n;
}

qsizetype PrevNonAscii(const char *p, qsizetype end) {
  for (qsizetype i = end - 1; i >= 0; --i)
    if (uchar(p[i]) >= 0x80)
      return i;
  return -1;
}

TCensus Census(const char *p, qsizetype from, qsizetype to) { return CensusOf(p, from, to); }
TCensus Census(const char16_t *p, qsizetype from, qsizetype to) { return CensusOf(p, from, to); }

// Adds to what the census already holds and leaves its Cr alone; the caller learns of a CR from a
// result below n.
qsizetype CensusToCr(const char *p, qsizetype n, TCensus &census) {
  qsizetype i = 0;
  while (i < n && p[i] != '\r')
    ++i;
  const TCensus before = CensusOf(p, 0, i);
  census.Lf += before.Lf;
  census.High = census.High || before.High;
  return i;
}

// Rewrites in place: out never passes i, so no unread byte is overwritten. "a\r\nb\rc" becomes
// "a\nb\nc" with result 5, one CrLf and one Cr; bytes past the result are leftovers.
qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts) {
  qsizetype out = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    counts.High = counts.High || uchar(c) >= 0x80;
    if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
      ++counts.CrLf;
      // Steps over the LF so it is neither counted again nor written; c still holds the CR, which
      // is stored as a single LF below.
      ++i;
    } else if (c == '\r') {
      ++counts.Cr;
    } else if (c == '\n') {
      ++counts.Lf;
    }
    p[out++] = c == '\r' ? '\n' : c;
  }
  return out;
}

qsizetype CountBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  return CountBreaksOf(p, n, from, to, lineStart);
}
qsizetype CountBreaks(const char16_t *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart) {
  return CountBreaksOf(p, n, from, to, lineStart);
}

// Only the text is folded, so a caseless needle must already be in lower case, and only A to Z are
// folded. An empty needle matches at from, as long as from is not past n.
qsizetype FindNeedle(const char *p, qsizetype n, qsizetype from, const TNeedleBytes &needle) {
  const qsizetype m = needle.Size;
  for (qsizetype i = from; i + m <= n; ++i) {
    qsizetype k = 0;
    while (k < m && (needle.Caseless ? Lower(uchar(p[i + k])) : uchar(p[i + k])) == uchar(needle.Text[k]))
      ++k;
    if (k == m)
      return i;
  }
  return -1;
}

// Looks for the UTF-8 forms of U+212A and U+017F, which case folding maps to the ASCII letters k
// and s. A sequence cut off by n does not match.
qsizetype FindKelvinOrLongS(const char *p, qsizetype from, qsizetype n) {
  for (qsizetype i = from; i < n; ++i) {
    const uchar b = uchar(p[i]);
    if (b == 0xE2 && i + 2 < n && uchar(p[i + 1]) == 0x84 && uchar(p[i + 2]) == 0xAA)
      return i;
    if (b == 0xC5 && i + 1 < n && uchar(p[i + 1]) == 0xBF)
      return i;
  }
  return -1;
}

// Each byte becomes the unit of the same value, as in Latin-1. The result tells whether a byte
// fell in 0x80 to 0x9F, the C1 control range there.
bool Widen(const char *p, qsizetype n, char16_t *dst) {
  bool c1 = false;
  for (qsizetype i = 0; i < n; ++i) {
    dst[i] = uchar(p[i]);
    c1 = c1 || (uchar(p[i]) >= 0x80 && uchar(p[i]) <= 0x9F);
  }
  return c1;
}

// dst needs room for 2 * n units, the case where each byte is an LF; "a\nb" gives 4 units.
qsizetype WidenLfToCrLf(const char *p, qsizetype n, char16_t *dst) {
  qsizetype k = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == '\n')
      dst[k++] = u'\r';
    dst[k++] = uchar(p[i]);
  }
  return k;
}

qsizetype FindBreak(const char *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
  while (i < n && p[i] != '\n' && p[i] != '\r')
    ++i;
  return i;
}

qsizetype FindBreak(const char16_t *p, qsizetype from, qsizetype n) {
  qsizetype i = from;
  while (i < n && p[i] != u'\n' && p[i] != u'\r')
    ++i;
  return i;
}

qsizetype LastBreak(const char16_t *p, qsizetype from, qsizetype to) {
  for (qsizetype i = to - 1; i >= from; --i)
    if (p[i] == u'\n' || p[i] == u'\r')
      return i;
  return -1;
}

// The order of tests matters: a zero stops the scan even if the set lacks it, and a line feed in
// the set stops it before being counted. Only line feeds passed over reach lineFeeds, whose Count
// is added to, not reset.
qsizetype FindAnyOrZero(const char16_t *p, qsizetype from, qsizetype n, const char16_t *set, int setSize,
                        TLineFeeds *lineFeeds) {
  for (qsizetype i = from; i < n; ++i) {
    if (p[i] == 0)
      return i;
    for (int k = 0; k < setSize; ++k)
      if (p[i] == set[k])
        return i;
    if (p[i] == u'\n' && lineFeeds) {
      ++lineFeeds->Count;
      lineFeeds->After = i + 1;
    }
  }
  return n;
}

} // namespace Scan::Reference
