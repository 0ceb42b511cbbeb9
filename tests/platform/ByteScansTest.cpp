// Every scan against its plain twin: on random texts of every length up to 70 at every
// alignment, on each byte value at each place, and on texts long enough that the counters of a
// vector scan must be added up before they overflow.
#include "platform/ByteScans.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLength = 70, kAlignments = 32;

std::string Describe(const char *what, qsizetype got, qsizetype want) {
  return std::string(what) + ": got " + std::to_string(got) + ", want " + std::to_string(want);
}

std::string DescribeCensus(const Scan::TCensus &got, const Scan::TCensus &want) {
  if (got == want)
    return {};
  return "census: got lf " + std::to_string(got.Lf) + " cr " + std::to_string(got.Cr) + " high " +
         std::to_string(got.High) + ", want lf " + std::to_string(want.Lf) + " cr " + std::to_string(want.Cr) +
         " high " + std::to_string(want.High);
}

// The places a stretch may begin and end at within a text of n.
std::vector<qsizetype> Cuts(qsizetype n) {
  std::vector<qsizetype> cuts{0, n};
  for (qsizetype c : {qsizetype(1), n / 3, n - 1, n - 17})
    if (c > 0 && c < n)
      cuts.push_back(c);
  return cuts;
}

template <class Ch> std::string CheckCensus(const Ch *p, qsizetype n) {
  for (qsizetype from : Cuts(n))
    for (qsizetype to : Cuts(n))
      if (from <= to)
        if (std::string d = DescribeCensus(Scan::Census(p, from, to), Scan::Reference::Census(p, from, to)); !d.empty())
          return d;
  return std::string();
}

template <class Ch> std::string CheckCountBreaks(const Ch *p, qsizetype n) {
  for (qsizetype from : Cuts(n))
    for (qsizetype to : Cuts(n))
      if (from <= to) {
        qsizetype start = -7, wantStart = -7; // left as it is without a break
        const qsizetype got = Scan::CountBreaks(p, n, from, to, &start);
        const qsizetype want = Scan::Reference::CountBreaks(p, n, from, to, &wantStart);
        if (got != want || Scan::CountBreaks(p, n, from, to) != want)
          return Describe("breaks", got, want);
        if (start != wantStart)
          return Describe("line start", start, wantStart);
      }
  return std::string();
}

// It writes in place: each form on a copy, which ends with the text as the original does.
template <qsizetype (*Kernel)(char *, qsizetype, Scan::TBreakCounts &)>
std::string CheckBreaksToLf(const char *p, qsizetype n) {
  std::vector<char> got(p, p + n), want(p, p + n);
  Scan::TBreakCounts gotCounts{1, 2, 3, false}, wantCounts{1, 2, 3, false}; // it adds to what is there
  const qsizetype kept = Kernel(got.data(), n, gotCounts);
  const qsizetype wantKept = Scan::Reference::BreaksToLf(want.data(), n, wantCounts);
  if (kept != wantKept)
    return Describe("kept", kept, wantKept);
  if (gotCounts.CrLf != wantCounts.CrLf)
    return Describe("CR LFs", gotCounts.CrLf, wantCounts.CrLf);
  if (gotCounts.Lf != wantCounts.Lf)
    return Describe("LFs", gotCounts.Lf, wantCounts.Lf);
  if (gotCounts.Cr != wantCounts.Cr)
    return Describe("CRs", gotCounts.Cr, wantCounts.Cr);
  if (gotCounts.High != wantCounts.High)
    return Describe("high", gotCounts.High, wantCounts.High);
  return std::equal(got.begin(), got.begin() + kept, want.begin()) ? std::string() : std::string("bytes");
}

// A check of one kernel on p[0, n): empty when it agrees with its twin, else what differs.
using TByteCheck = std::function<std::string(const char *p, qsizetype n)>;
using TUnitCheck = std::function<std::string(const char16_t *p, qsizetype n)>;

const std::vector<std::pair<const char *, TByteCheck>> &ByteKernels() {
  static const std::vector<std::pair<const char *, TByteCheck>> kernels = {
      {"IsAscii",
       [](const char *p, qsizetype n) {
         return Scan::IsAscii(p, n) == Scan::Reference::IsAscii(p, n) ? std::string() : std::string("differs");
       }},
      {"NextNonAscii",
       [](const char *p, qsizetype n) {
         for (qsizetype from : Cuts(n))
           if (const qsizetype got = Scan::NextNonAscii(p, from, n), want = Scan::Reference::NextNonAscii(p, from, n);
               got != want)
             return Describe("next", got, want);
         return std::string();
       }},
      {"PrevNonAscii",
       [](const char *p, qsizetype n) {
         for (qsizetype end : Cuts(n))
           if (const qsizetype got = Scan::PrevNonAscii(p, end), want = Scan::Reference::PrevNonAscii(p, end);
               got != want)
             return Describe("prev", got, want);
         return std::string();
       }},
      {"Census", CheckCensus<char>},
      {"CensusToCr",
       [](const char *p, qsizetype n) {
         Scan::TCensus got{3, false, false}, want{3, false, false}; // it adds to what is there
         const qsizetype at = Scan::CensusToCr(p, n, got), wantAt = Scan::Reference::CensusToCr(p, n, want);
         if (at != wantAt)
           return Describe("first cr", at, wantAt);
         return DescribeCensus(got, want);
       }},
      {"BreaksToLf", CheckBreaksToLf<Scan::BreaksToLf>},
      {"BreaksToLf, narrow", CheckBreaksToLf<Scan::Narrow::BreaksToLf>},
      {"CountBreaks", CheckCountBreaks<char>},
      {"FindBreak8",
       [](const char *p, qsizetype n) {
         for (qsizetype from : Cuts(n))
           if (const qsizetype got = Scan::FindBreak(p, from, n), want = Scan::Reference::FindBreak(p, from, n);
               got != want)
             return Describe("break", got, want);
         return std::string();
       }},
      {"FindKelvinOrLongS",
       [](const char *p, qsizetype n) {
         for (qsizetype from : Cuts(n))
           if (const qsizetype got = Scan::FindKelvinOrLongS(p, from, n),
               want = Scan::Reference::FindKelvinOrLongS(p, from, n);
               got != want)
             return Describe("folded", got, want);
         return std::string();
       }},
      {"Widen",
       [](const char *p, qsizetype n) {
         std::vector<char16_t> got(size_t(n) + 1, 0xAAAA), want(size_t(n) + 1, 0xAAAA);
         if (Scan::Widen(p, n, got.data()) != Scan::Reference::Widen(p, n, want.data()))
           return std::string("c1 flag");
         return got == want ? std::string() : std::string("units");
       }},
      {"WidenLfToCrLf",
       [](const char *p, qsizetype n) {
         std::vector<char16_t> got(size_t(2 * n + Scan::kWidenSlack), 0), want(got.size(), 0);
         const qsizetype k = Scan::WidenLfToCrLf(p, n, got.data()),
                         wantK = Scan::Reference::WidenLfToCrLf(p, n, want.data());
         if (k != wantK)
           return Describe("units written", k, wantK);
         return std::equal(got.begin(), got.begin() + k, want.begin()) ? std::string() : std::string("units");
       }},
  };
  return kernels;
}

const std::vector<std::pair<const char *, TUnitCheck>> &UnitKernels() {
  static const std::vector<std::pair<const char *, TUnitCheck>> kernels = {
      {"Census16", CheckCensus<char16_t>},
      {"CountBreaks16", CheckCountBreaks<char16_t>},
      {"FindBreak",
       [](const char16_t *p, qsizetype n) {
         for (qsizetype from : Cuts(n))
           if (const qsizetype got = Scan::FindBreak(p, from, n), want = Scan::Reference::FindBreak(p, from, n);
               got != want)
             return Describe("break", got, want);
         return std::string();
       }},
      {"LastBreak",
       [](const char16_t *p, qsizetype n) {
         for (qsizetype from : Cuts(n))
           for (qsizetype to : Cuts(n))
             if (from <= to)
               if (const qsizetype got = Scan::LastBreak(p, from, to), want = Scan::Reference::LastBreak(p, from, to);
                   got != want)
                 return Describe("last break", got, want);
         return std::string();
       }},
      {"FindAnyOrZero",
       [](const char16_t *p, qsizetype n) {
         static const std::u16string sets[] = {u"*", u"\n\r", u"}", u"'\"{(/", u"\xD800\x0A0D\x0D0A", u"abcdef"};
         for (const std::u16string &set : sets)
           for (qsizetype from : Cuts(n)) {
             Scan::TLineFeeds got{2, 0}, want{2, 0}; // it adds to what is there
             const qsizetype at = Scan::FindAnyOrZero(p, from, n, set.data(), int(set.size()), &got);
             const qsizetype wantAt = Scan::Reference::FindAnyOrZero(p, from, n, set.data(), int(set.size()), &want);
             if (at != wantAt || Scan::FindAnyOrZero(p, from, n, set.data(), int(set.size())) != wantAt)
               return Describe("first of the set", at, wantAt);
             if (!(got == want))
               return Describe("line feeds after", got.After, want.After);
           }
         return std::string();
       }},
  };
  return kernels;
}

// Texts whose bytes come from one of these, each byte alike likely.
const std::vector<std::string> &ByteAlphabets() {
  static const std::vector<std::string> alphabets = [] {
    std::string all;
    for (int b = 0; b < 256; ++b)
      all += char(b);
    return std::vector<std::string>{all, std::string("\n\r\ra", 4),
                                    std::string("ab\nkK\r\x80\x9F\xA0\xFF\xE2\x84\xAA\xC5\xBF\x00", 16),
                                    "\n\n\n\n\n\n\n\r"};
  }();
  return alphabets;
}

const std::u16string &UnitAlphabet() {
  static const std::u16string units = {u'\n', u'\r',  0,      u'*',   u'}',   u'a',   u'{',   0x7F, 0x80, 0xFF,
                                       0x100, 0x0A0D, 0x0D0A, 0xFF80, 0x7F80, 0x0A00, 0xD800, u'/', u'(', u'\''};
  return units;
}

template <class Ch, class TCheck>
void RunAll(const std::vector<std::pair<const char *, TCheck>> &kernels,
            const std::function<Ch(std::mt19937 &)> &unit) {
  std::mt19937 random(67);
  for (const auto &[name, check] : kernels) {
    std::string failure;
    for (int length = 0; length <= kMaxLength && failure.empty(); ++length)
      for (int align = 0; align < kAlignments && failure.empty(); ++align)
        for (int round = 0; round < 6 && failure.empty(); ++round) {
          std::vector<Ch> room(size_t(align + length)); // ends with the text: a sanitizer catches a read past it
          Ch *p = room.data() + align;
          for (int i = 0; i < length; ++i)
            p[i] = unit(random);
          if (std::string d = check(p, length); !d.empty())
            failure = "length " + std::to_string(length) + ", alignment " + std::to_string(align) + ": " + d;
        }
    EXPECT_TRUE(failure.empty()) << name << ", " << failure;
  }
}

TEST(ByteScans, EveryByteKernelAgreesWithItsTwinOnRandomTexts) {
  for (const std::string &alphabet : ByteAlphabets()) {
    SCOPED_TRACE(alphabet.size());
    RunAll<char>(ByteKernels(), [&](std::mt19937 &r) { return alphabet[r() % alphabet.size()]; });
  }
}

TEST(ByteScans, EveryUnitKernelAgreesWithItsTwinOnRandomTexts) {
  RunAll<char16_t>(UnitKernels(), [](std::mt19937 &r) { return UnitAlphabet()[r() % UnitAlphabet().size()]; });
  // and units of every value, which a compare of bytes instead of units would mistake
  RunAll<char16_t>(UnitKernels(), [](std::mt19937 &r) { return char16_t(r()); });
}

TEST(ByteScans, EachByteValueAtEachPlace) {
  // A plain text with one byte of each value at each place, and once that byte everywhere.
  for (const auto &[name, check] : ByteKernels()) {
    std::string failure;
    for (int value = 0; value < 256 && failure.empty(); ++value)
      for (int align = 0; align < kAlignments && failure.empty(); align += 3) {
        std::vector<char> room(size_t(align + kMaxLength));
        char *p = room.data() + align;
        std::memset(p, value, kMaxLength);
        if (std::string d = check(p, kMaxLength); !d.empty())
          failure = "all " + std::to_string(value) + ": " + d;
        for (int at = 0; at < kMaxLength && failure.empty(); ++at) {
          std::memset(p, 'x', kMaxLength);
          p[at] = char(value);
          if (std::string d = check(p, kMaxLength); !d.empty())
            failure = "byte " + std::to_string(value) + " at " + std::to_string(at) + ", alignment " +
                      std::to_string(align) + ": " + d;
        }
      }
    EXPECT_TRUE(failure.empty()) << name << ", " << failure;
  }
}

TEST(ByteScans, CountsOfLongTextsOverflowNoCounter) {
  // Breaks everywhere, longer than any run of blocks that lane counters of 8 or 16 bits hold.
  for (const char *fill : {"\n", "\r", "\r\n", "\n\x80"}) {
    std::string bytes;
    while (bytes.size() < 140000)
      bytes += fill;
    const std::u16string units(bytes.begin(), bytes.end());
    std::u16string more;
    while (more.size() < 1100000)
      more += units;
    for (const auto &[name, check] : ByteKernels())
      EXPECT_EQ(check(bytes.data(), qsizetype(bytes.size())), "") << name;
    for (const auto &[name, check] : UnitKernels())
      EXPECT_EQ(check(more.data(), qsizetype(more.size())), "") << name;
  }
}

TEST(ByteScans, EveryByteKernelAgreesWithItsTwinOnTextsOfLines) {
  // Lines of a text file, each ended by an LF, a CR LF or a CR as mixed files have them, so that
  // a break falls at every place of a block, after runs of lines of one kind and of the other.
  const std::string letters("abc {}\t\xE4\xC3\xA4", 10);
  std::mt19937 random(1310);
  for (int round = 0; round < 300; ++round) {
    const unsigned mix = random() % 4; // LF only, CR LF only, or mixed
    std::string text;
    const size_t size = random() % 3000;
    while (text.size() < size) {
      for (unsigned k = random() % 41; k > 0; --k)
        text += letters[random() % letters.size()];
      const unsigned kind = mix < 3 ? mix : random() % 3;
      text += kind == 0 ? "\n" : kind == 1 ? "\r\n" : "\r";
    }
    if (random() % 2 && !text.empty())
      text.pop_back(); // no final break, or a CR LF cut to its CR
    const std::vector<char> room(text.begin(), text.end());
    for (const auto &[name, check] : ByteKernels())
      EXPECT_EQ(check(room.data(), qsizetype(room.size())), "") << name << ", round " << round;
  }
}

struct TNeedleCase {
  const char *Name;
  bool Caseless;
  int MinSize, MaxSize;
};

TEST(ByteScans, FindNeedleFindsTheFirstPlaceTheNeedleStandsWhole) {
  // Needles cut from the text (so that they stand in it) or made up, looked for by any two of
  // their places, in texts of every length and alignment; caseless in a text of mixed case.
  const TNeedleCase cases[] = {{"case", false, 0, 20}, {"caseless", true, 0, 20}, {"long", false, 30, 40}};
  const std::string alphabet("aAbBkK \n\r\x80", 10);
  std::mt19937 random(1252);
  for (const TNeedleCase &c : cases) {
    std::string failure;
    for (int length = 0; length <= kMaxLength + 60 && failure.empty(); ++length)
      for (int align = 0; align < kAlignments && failure.empty(); ++align)
        for (int round = 0; round < 4 && failure.empty(); ++round) {
          std::vector<char> room(size_t(align + length));
          char *p = room.data() + align;
          for (int i = 0; i < length; ++i)
            p[i] = alphabet[random() % alphabet.size()];
          const int size = c.MinSize + int(random() % unsigned(c.MaxSize - c.MinSize + 1));
          std::string needle;
          if (round % 2 == 0 && size <= length) {
            needle.assign(p + random() % unsigned(length - size + 1), size_t(size));
          } else {
            for (int i = 0; i < size; ++i)
              needle += alphabet[random() % alphabet.size()];
          }
          if (c.Caseless)
            for (char &ch : needle)
              ch = char(std::tolower(uchar(ch)));
          Scan::TNeedleBytes bytes{needle.data(), qsizetype(needle.size()), 0, 0, c.Caseless};
          if (size > 0) {
            bytes.Rare1 = qsizetype(random() % unsigned(size));
            bytes.Rare2 = qsizetype(random() % unsigned(size));
          }
          for (qsizetype from : Cuts(length))
            if (const qsizetype got = Scan::FindNeedle(p, length, from, bytes),
                want = Scan::Reference::FindNeedle(p, length, from, bytes);
                got != want)
              failure = "needle \"" + needle + "\" in length " + std::to_string(length) + " from " +
                        std::to_string(from) + ": " + Describe("place", got, want);
        }
    EXPECT_TRUE(failure.empty()) << c.Name << ", " << failure;
  }
}

TEST(ByteScans, TheTwinsKeepTheirContracts) {
  // What the callers rely on, in the twins' own terms.
  const char text[] = "a\r\nb\rc\n\xC5\xBF\xE2\x84\xAA";
  const qsizetype n = qsizetype(sizeof text) - 1;
  qsizetype start = -1;
  EXPECT_EQ(Scan::Reference::CountBreaks(text, n, 0, n, &start), 3); // CR LF once, the lone CR, the LF
  EXPECT_EQ(start, 7);
  EXPECT_EQ(Scan::Reference::CountBreaks(text, n, 0, 2), 0);  // the CR of a CR LF is no break of its own
  EXPECT_EQ(Scan::Reference::CountBreaks("a\r", 2, 0, 2), 1); // a CR at the end is lone
  EXPECT_EQ(Scan::Reference::FindKelvinOrLongS(text, 0, n), 7);
  EXPECT_EQ(Scan::Reference::FindKelvinOrLongS(text, 8, n), 9);
  EXPECT_EQ(Scan::Reference::FindKelvinOrLongS(text, 0, n - 1), 7);
  EXPECT_EQ(Scan::Reference::FindKelvinOrLongS(text, 8, n - 1), -1); // cut off
  const Scan::TNeedleBytes needle{"bc", 2, 0, 1, true};
  EXPECT_EQ(Scan::Reference::FindNeedle("aBcbc", 5, 0, needle), 1);
  EXPECT_EQ(Scan::Reference::FindNeedle("aBcbc", 5, 2, needle), 3);
  const Scan::TNeedleBytes empty{"", 0, 0, 0, false};
  EXPECT_EQ(Scan::FindNeedle("ab", 2, 2, empty), 2);
  EXPECT_EQ(Scan::FindNeedle("ab", 2, 3, empty), -1);
  char16_t wide[4];
  EXPECT_TRUE(Scan::Reference::Widen("a\x80\xA0", 3, wide));
  EXPECT_EQ(wide[1], 0x80);
  EXPECT_FALSE(Scan::Reference::Widen("a\xA0\xFF", 3, wide));
  Scan::TLineFeeds lfs;
  const char16_t units[] = u"a\nb\n}c";
  EXPECT_EQ(Scan::Reference::FindAnyOrZero(units, 0, 6, u"}", 1, &lfs), 4);
  EXPECT_EQ(lfs.Count, 2);
  EXPECT_EQ(lfs.After, 4);
}

} // namespace
