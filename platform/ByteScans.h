#pragma once
// The scans that run over every byte or character of a text: ASCII checks, line-break counts,
// the search for a needle of bytes, widening bytes to UTF-16. They are the inner loops of
// reading, decoding, comparing, parsing and searching files, so each is written with vector
// instructions (SSE2) here and nowhere else.
//
// Each kernel has a plain one-at-a-time twin in Scan::Reference with the same contract: it is
// what the kernel must give, on every input, and tests hold each kernel against it. A position
// is an index into the given text; p may be null where the length is 0.
#include <QtGlobal>

namespace Scan {

// What one pass over a stretch finds: its LFs, whether a CR stands there and whether a byte of
// 0x80 or above (a UTF-16 unit of 0x80 or above) does.
struct TCensus {
  qsizetype Lf = 0;
  bool Cr = false;
  bool High = false;
  bool operator==(const TCensus &o) const { return Lf == o.Lf && Cr == o.Cr && High == o.High; }
};

// LFs before a place: their number and the place after the last of them (-1: none).
struct TLineFeeds {
  qsizetype Count = 0;
  qsizetype After = -1;
  bool operator==(const TLineFeeds &o) const { return Count == o.Count && After == o.After; }
};

// The line breaks of a text by kind, and whether a byte of 0x80 or above stands in it.
struct TBreakCounts {
  qsizetype CrLf = 0, Lf = 0, Cr = 0; // an LF of a CR LF is not counted as an LF
  bool High = false;
  bool operator==(const TBreakCounts &o) const { return CrLf == o.CrLf && Lf == o.Lf && Cr == o.Cr && High == o.High; }
};

// A needle of bytes looked for by two of its places, mostly its rarest bytes, so that the rest
// is compared only where both agree. Caseless: the needle's letters are lower case and ASCII
// letters of the text match them in either case.
struct TNeedleBytes {
  const char *Text = nullptr;
  qsizetype Size = 0;
  qsizetype Rare1 = 0, Rare2 = 0; // within [0, Size), when Size > 0
  bool Caseless = false;
};

// --- bytes ---

// No byte of p[0, n) is 0x80 or above.
bool IsAscii(const char *p, qsizetype n);
// The first byte of 0x80 or above in p[from, n), or n.
qsizetype NextNonAscii(const char *p, qsizetype from, qsizetype n);
// The last byte of 0x80 or above in p[0, end), or -1.
qsizetype PrevNonAscii(const char *p, qsizetype end);
// The census of p[from, to).
TCensus Census(const char *p, qsizetype from, qsizetype to);
// Where the first CR of p[0, n) stands (n without one); the census of the bytes before it is
// added to census (LFs summed, the flags or-ed).
qsizetype CensusToCr(const char *p, qsizetype n, TCensus &census);
// Every CR LF and every lone CR of p[0, n) made one LF, in place: the bytes after each CR LF
// move up (a CR at n - 1 is lone). Returns the bytes kept; the breaks are added to counts (the
// flag or-ed).
qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts);
// The line breaks in p[from, to) of a text of n bytes (to <= n): each LF, and each CR that no
// LF follows in the text (a CR at n - 1 is lone). lineStart, unless null: set to the place
// after the last of them, left as it is without one.
qsizetype CountBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart = nullptr);
// The first place at or after from where the needle stands whole in p[0, n), or -1. An empty
// needle stands at from (while from <= n).
qsizetype FindNeedle(const char *p, qsizetype n, qsizetype from, const TNeedleBytes &needle);
// The first CR or LF in p[from, n), or n.
qsizetype FindBreak(const char *p, qsizetype from, qsizetype n);
// The first Kelvin sign or long s in UTF-8 (E2 84 AA, C5 BF) in p[from, n), or -1: the two
// characters beyond ASCII that fold to an ASCII letter.
qsizetype FindKelvinOrLongS(const char *p, qsizetype from, qsizetype n);
// p[0, n) into dst[0, n), a unit each byte (as Latin-1). True when a byte of 0x80 to 0x9F
// stands among them, which a code page may map to other characters.
bool Widen(const char *p, qsizetype n, char16_t *dst);
// p[0, n) into dst as Widen does, each LF written as CR LF; returns the units written. dst has
// room for n + the LFs + kWidenSlack units (a block may be stored past the end).
qsizetype WidenLfToCrLf(const char *p, qsizetype n, char16_t *dst);
constexpr qsizetype kWidenSlack = 16;

// --- UTF-16 units ---

// The census of p[from, to).
TCensus Census(const char16_t *p, qsizetype from, qsizetype to);
// As for bytes.
qsizetype CountBreaks(const char16_t *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart = nullptr);
// The first CR or LF in p[from, n), or n.
qsizetype FindBreak(const char16_t *p, qsizetype from, qsizetype n);
// The last CR or LF in p[from, to), or -1.
qsizetype LastBreak(const char16_t *p, qsizetype from, qsizetype to);
// The first unit in p[from, n) that is zero or one of set[0, setSize) (1 to 6 units), or n.
// lineFeeds, unless null: the LFs in p[from, result) added to it.
qsizetype FindAnyOrZero(const char16_t *p, qsizetype from, qsizetype n, const char16_t *set, int setSize,
                        TLineFeeds *lineFeeds = nullptr);

// The kernels that take wider vector instructions where the processor has them, without them:
// what they do on other processors, so that tests hold both forms against the twins.
namespace Narrow {
qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts);
} // namespace Narrow

namespace Reference {
bool IsAscii(const char *p, qsizetype n);
qsizetype NextNonAscii(const char *p, qsizetype from, qsizetype n);
qsizetype PrevNonAscii(const char *p, qsizetype end);
TCensus Census(const char *p, qsizetype from, qsizetype to);
qsizetype CensusToCr(const char *p, qsizetype n, TCensus &census);
qsizetype BreaksToLf(char *p, qsizetype n, TBreakCounts &counts);
qsizetype CountBreaks(const char *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart = nullptr);
qsizetype FindNeedle(const char *p, qsizetype n, qsizetype from, const TNeedleBytes &needle);
qsizetype FindBreak(const char *p, qsizetype from, qsizetype n);
qsizetype FindKelvinOrLongS(const char *p, qsizetype from, qsizetype n);
bool Widen(const char *p, qsizetype n, char16_t *dst);
qsizetype WidenLfToCrLf(const char *p, qsizetype n, char16_t *dst);
TCensus Census(const char16_t *p, qsizetype from, qsizetype to);
qsizetype CountBreaks(const char16_t *p, qsizetype n, qsizetype from, qsizetype to, qsizetype *lineStart = nullptr);
qsizetype FindBreak(const char16_t *p, qsizetype from, qsizetype n);
qsizetype LastBreak(const char16_t *p, qsizetype from, qsizetype to);
qsizetype FindAnyOrZero(const char16_t *p, qsizetype from, qsizetype n, const char16_t *set, int setSize,
                        TLineFeeds *lineFeeds = nullptr);
} // namespace Reference

} // namespace Scan
