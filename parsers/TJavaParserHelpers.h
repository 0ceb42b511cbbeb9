#pragma once
// What the Java parser's sources share: a token compared with words, the array brackets a
// declarator's name hands to its type, and the bound on nested constructs.
#include "parsers/ParserTexts.h"
#include "parsers/TJavaParser.h"
#include "parsers/TJavaScanner.h"
#include <QString>
#include <cstddef>
#include <initializer_list>

namespace JavaParserHelpers {

// The words' lengths are known here, so most comparisons end at the sizes.
template <std::size_t N> inline bool Is(const QString &s, const char (&t)[N]) { return IsWord(s, t); }

template <std::size_t... N> inline bool IsOneOf(const QString &s, const char (&...words)[N]) {
  return (Is(s, words) || ...);
}

// A list made at run time: the first characters are compared before the words are measured.
inline bool IsOneOf(const QString &s, std::initializer_list<const char *> words) {
  if (s.isEmpty())
    return false;
  const char16_t first = s[0].unicode();
  for (const char *w : words)
    if (char16_t(uchar(w[0])) == first && IsWord(s, w))
      return true;
  return false;
}

// "[]" at the end of a declarator's name belongs to its type.
inline void MoveArrayBrackets(QString &name, QString &type) {
  while (name.endsWith(QLatin1String("[]"))) {
    name.chop(2);
    type += QStringLiteral("[]");
  }
}

// Bounds the recursion of nested constructs: a text that nests deeper ends the parse with a
// message, before the stack runs out.
constexpr int kMaxNesting = 200;
struct NestGuard {
  int &n;
  NestGuard(int &count, int line) : n(count) {
    if (n >= kMaxNesting)
      throw EJavaParserError(ParserTexts::Text("LNGJavaNestsTooDeep", {QString::number(kMaxNesting)}), line);
    ++n;
  }
  ~NestGuard() { --n; }
};

} // namespace JavaParserHelpers
