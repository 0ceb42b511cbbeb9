/*
 * Turns an entry's raw name bytes into UTF-8 text, and a name into the path parts below a target
 * folder. NameText settles the encoding, from the bytes first and the entry's flag second.
 * TargetParts refuses names that are absolute, start with a drive or climb with "..", and splits
 * the others; JoinParts puts leading parts together again. The UTF-8 checks rest on one helper
 * that measures a single sequence.
 */
#include "zip/core/ZipNames.h"

namespace ZipCore {

namespace {

bool continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at i, 0 for none.
size_t sequenceAt(std::string_view s, size_t i) {
  // i must lie inside s; the callers test that first.
  const uint8_t c = uint8_t(s[i]);
  if (c < 0x80)
    return 1;
  const size_t rest = s.size() - i;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF)
    return rest >= 2 && continuation(uint8_t(s[i + 1])) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (rest < 3)
      return 0;
    const uint8_t d = uint8_t(s[i + 1]);
    // The second byte shuts out overlong forms after 0xE0 and UTF-16 surrogates after 0xED: ED A0
    // 80, which would be U+D800, gives 0.
    const bool second = c == 0xE0 ? d >= 0xA0 && d <= 0xBF : c == 0xED ? d >= 0x80 && d <= 0x9F : continuation(d);
    return second && continuation(uint8_t(s[i + 2])) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (rest < 4)
      return 0;
    const uint8_t d = uint8_t(s[i + 1]);
    // Here 0xF0 has the overlong forms, and 0xF4 could pass U+10FFFF, the last code point.
    const bool second = c == 0xF0 ? d >= 0x90 && d <= 0xBF : c == 0xF4 ? d >= 0x80 && d <= 0x8F : continuation(d);
    return second && continuation(uint8_t(s[i + 2])) && continuation(uint8_t(s[i + 3])) ? 4 : 0;
  }
  return 0;
}

// Writes three bytes at most, so c must stay below 0x10000, as the table's values and U+FFFD do.
void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Code page 437 above 0x7F.
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

} // namespace

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = sequenceAt(bytes, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

std::string NameText(std::string_view bytes, uint16_t flag) {
  // Valid UTF-8 wins even without the flag bit, so plain ASCII names end here too.
  if (IsUtf8(bytes))
    return std::string(bytes);
  std::string out;
  // No input byte grows to more than three bytes.
  out.reserve(bytes.size() * 3);
  if (flag & 0x800) {
    for (size_t i = 0; i < bytes.size();) {
      const size_t n = sequenceAt(bytes, i);
      if (n == 0) {
        // Only one byte is skipped, so a good character right after a bad byte survives.
        appendUtf8(out, 0xFFFD);
        ++i;
      } else {
        out.append(bytes.substr(i, n));
        i += n;
      }
    }
    return out;
  }
  for (const char b : bytes) {
    const auto c = uint8_t(b);
    // 0x81 takes kCp437[1], U+00FC, and is written as C3 BC.
    appendUtf8(out, c < 0x80 ? char32_t(c) : char32_t(kCp437[c - 0x80]));
  }
  return out;
}

// Use parts only when None comes back: "a/../b" is refused, not resolved, and leaves "a" in it.
Refusal TargetParts(std::string_view s, std::vector<std::string> &parts) {
  parts.clear();
  // As a C string the name would end at the NUL, and another path would be used than the one
  // checked here.
  if (s.find('\0') != std::string_view::npos)
    return Refusal::NameHasNul;
  const auto slash = [](char c) { return c == '/' || c == '\\'; };
  if (!s.empty() && slash(s[0]))
    return Refusal::NameAbsolute;
  // A drive letter, or any other character of one UTF-16 unit, then ":".
  const size_t first = s.empty() ? 0 : uint8_t(s[0]) < 0x80 ? 1 : (uint8_t(s[0]) & 0xF0) == 0xF0 ? 0 : sequenceAt(s, 0);
  // "C:x" has first 1, "é:x" has 2. A four-byte sequence takes two UTF-16 units and gives 0, as
  // does a malformed one, which skips this test.
  if (first > 0 && first < s.size() && s[first] == ':')
    return Refusal::NameDrive;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && !slash(s[j]))
      ++j;
    const std::string_view part = s.substr(i, j - i);
    if (part == "..")
      return Refusal::NameLeaves;
    // "a//./b/" gives "a" and "b".
    if (!part.empty() && part != ".")
      parts.emplace_back(part);
    i = j + 1;
  }
  return parts.empty() ? Refusal::NameEmpty : Refusal::None;
}

// A count beyond the parts joins them all; 0 gives an empty string.
std::string JoinParts(const std::vector<std::string> &parts, size_t count) {
  std::string s;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    if (i)
      s += '/';
    s += parts[i];
  }
  return s;
}

} // namespace ZipCore
