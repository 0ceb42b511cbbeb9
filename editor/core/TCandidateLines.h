#pragma once
// The walk of a text search over a whole text: the lines that may hold a match, as the
// pattern's NextCandidate finds them, with their numbers; the lines between are only counted.
#include "editor/core/TSearchPattern.h"
#include "platform/ByteScans.h"

#include <QStringView>

namespace TextSearch {

// The lines of a text with where each starts and how long its line break is.
struct LineSpan {
  qsizetype start, length, breakLength;
};

// The line breaks in d[from, to) of a text of n characters, to never between a CR and its LF:
// their number; lineStart becomes the position after the last of them, if any. crs: a CR was
// seen in the text; without one only LFs need counting.
inline qsizetype countBreaks(const char16_t *d, qsizetype n, qsizetype from, qsizetype to, qsizetype &lineStart,
                             bool &crs) {
  qsizetype count = 0;
  if (!crs) {
    const Scan::TCensus census = Scan::Census(d, from, to);
    crs = census.Cr;
    count = census.Lf;
  }
  if (crs)
    count = Scan::CountBreaks(d, n, from, to);
  if (count > 0)
    lineStart = Scan::LastBreak(d, from, to) + 1;
  return count;
}

// The first CR or LF in d[from, n), or n.
inline qsizetype findBreak(const char16_t *d, qsizetype n, qsizetype from) { return Scan::FindBreak(d, from, n); }

// The lines of text that hold a candidate of the pattern, in order, the first numbered
// firstLine: only these are searched, so a file without a candidate costs one pass of the
// matcher. Returns the number of the text's last line (after its last line break).
template <class F>
int ForEachCandidateLine(QStringView text, int firstLine, const TSearchPattern &pattern, bool validUtf16, F &&f) {
  const qsizetype n = text.size();
  const char16_t *d = text.utf16();
  qsizetype scan = 0; // start of line number `line`
  int line = firstLine;
  bool crs = false; // a CR was seen: lone CRs break lines too
  while (scan < n) {
    qsizetype c = pattern.NextCandidate(text, scan, validUtf16);
    if (c < 0) { // the rest only counted
      qsizetype unused = scan;
      line += int(countBreaks(d, n, scan, n, unused, crs));
      break;
    }
    if (c > n)
      c = n;
    if (c > 0 && c < n && d[c] == u'\n' && d[c - 1] == u'\r')
      --c;
    qsizetype ls = scan;
    line += int(countBreaks(d, n, scan, c, ls, crs));
    if (ls >= n)
      break;
    const qsizetype le = findBreak(d, n, c);
    const qsizetype br = le >= n ? 0 : (d[le] == u'\r' && le + 1 < n && d[le + 1] == u'\n') ? 2 : 1;
    f(line, LineSpan{ls, le - ls, br});
    if (br == 0)
      break;
    ++line;
    scan = le + br;
  }
  return line;
}

} // namespace TextSearch
