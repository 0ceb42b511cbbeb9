#pragma once
// What the Pascal parser's sources share: a token compared with a keyword, and the words that end
// a declaration part.
#include <QString>
#include <cstddef>

namespace DelphiParserWords {

// The word's length is known here, so most comparisons end at the sizes.
template <std::size_t N> inline bool Is(const QString &s, const char (&word)[N]) {
  return s.size() == qsizetype(N - 1) && s == QLatin1StringView(word, qsizetype(N - 1));
}
inline bool Is(const QString &s, QLatin1StringView word) { return s.size() == word.size() && s == word; }

// Words that end a declaration part, never directives even when a ";" follows them.
inline bool IsSectionWord(const QString &s) {
  return Is(s, "end") || Is(s, "begin") || Is(s, "asm") || Is(s, "implementation") || Is(s, "initialization") ||
         Is(s, "finalization");
}

} // namespace DelphiParserWords
