#pragma once
// Cuts zero-terminated UTF-16 Java text into tokens, counting lines and columns, keeping the last
// block comment as documentation and reading type names with their generic arguments. It also
// offers a few quick scans over a whole text (does it declare an interface, what does its first
// class extend, what is its package).
#include "platform/Exception.h"
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstring>

// Compares a token with a word of ASCII letters, inline: the length first, then each character.
inline bool IsWord(const QString &s, const char *word) {
  const QChar *p = s.constData();
  const qsizetype n = s.size();
  qsizetype i = 0;
  for (; word[i]; ++i)
    if (i == n || p[i].unicode() != char16_t(static_cast<unsigned char>(word[i])))
      return false;
  return i == n;
}

template <std::size_t N> inline bool IsWord(const QString &s, const char (&word)[N]) {
  if (s.size() != qsizetype(N - 1))
    return false;
  const QChar *p = s.constData();
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (p[i].unicode() != char16_t(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

namespace JavaNameChars {
// A name is what Java takes for one: it begins with a letter, a currency sign such as "$" or a
// connector such as "_", and goes on with those, digits and combining marks. The first 256
// characters are looked up in a table; the others ask their Unicode category.
constexpr bool Starts(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || (c >= 0xA2 && c <= 0xA5) ||
         c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}
constexpr bool GoesOn(char16_t c) { return Starts(c) || (c >= u'0' && c <= u'9'); }
struct TTable {
  unsigned char Kind[256] = {}; // 1: may begin a name, 2: may go on in one
  constexpr TTable() {
    for (int c = 0; c < 256; ++c)
      Kind[c] = (Starts(char16_t(c)) ? 1 : 0) | (GoesOn(char16_t(c)) ? 2 : 0);
  }
};
inline constexpr TTable kTable{};
// The same for a character beyond the table: 1 and 2 as above, 0 for none.
int WideKind(char32_t c);
// The kind of the character at p and its length in UTF-16 units (a surrogate pair is one
// character); p points into a text that ends with a zero.
inline int KindAt(const QChar *p, int &units) {
  const char16_t c = p->unicode();
  units = 1;
  if (c < 256)
    return kTable.Kind[c];
  if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(p[1].unicode())) {
    units = 2;
    return WideKind(QChar::surrogateToUcs4(c, p[1].unicode()));
  }
  return WideKind(c);
}
} // namespace JavaNameChars

// A Java text that nests deeper than the reader follows; the parse ends with it. Line: where the
// bound was met.
class EJavaParserError : public Exception {
public:
  EJavaParserError(const QString &message, int line) : Exception(message), Line(line) {}
  int Line;
};

class TJavaScanner {
public:
  // Type arguments and dotted parts of one type, nested (List<List<...>>): far beyond any source
  // a person wrote, and within what the reader's stack holds.
  static constexpr int kMaxTypeDepth = 200;

  TJavaScanner() = default;
  TJavaScanner(const TJavaScanner &) = delete;
  TJavaScanner &operator=(const TJavaScanner &) = delete;

  // String mode: scans s (kept in ScanStr), single names without joining dots. Lines and columns
  // go on from where they were.
  void Init(const QString &s);
  // Stream mode: takes over a UTF-16 text with a terminating zero character, as the code
  // providers deliver it; dotted names are single tokens.
  void Init(QByteArray aStream);

  QChar GetChar();
  void EatWhiteSpace();
  const QString &GetNextToken();
  // The next token, read without moving on: valid until the next look-ahead.
  const QString &LookAheadToken();
  bool empty() const { return CurrPos->unicode() == 0; }

  bool SkipToken(const QString &what);
  void SkipTo(QChar ch);
  void SkipPair(const QString &open, const QString &close);
  void SkipPairTo(const QString &open, const QString &close);
  void SkipPairStopAt(const QString &open, const QString &close, const QString &stopAt);
  void SkipCondition();
  void ParseAnnotations();
  void ParseModifiers();

  QString GetTypeName();
  QString GetTypeArgument();
  QString GetGeneric(const QString &s);
  QString GetGeneric();

  static bool IsIdentifier(const QString &s);
  // Whether a name begins or goes on at p, and with how many UTF-16 units.
  static bool IsIdentStartAt(const QChar *p, int &units) { return JavaNameChars::KindAt(p, units) & 1; }
  static bool IsIdentPartAt(const QChar *p, int &units) { return JavaNameChars::KindAt(p, units) & 2; }
  // Blanks and control characters, and what else beyond Latin-1 can stand in no name.
  static bool IsWhiteAt(const QChar *p) {
    const char16_t c = p->unicode();
    if (c < 256)
      return c >= 1 && c <= 0x20;
    int units;
    return JavaNameChars::KindAt(p, units) == 0;
  }

  bool IsInterface(const QString &s);
  QString getExtends();
  QString getPackage(const QString &s);

  // Offset of the current token's first character and of the scan position in the text.
  qsizetype TokenOffset() const { return FTokenPos - StartPos; }
  qsizetype CurrOffset() const { return CurrPos - StartPos; }

  QByteArray Stream;
  QString ScanStr;
  const QChar *StartPos = kEmpty;
  const QChar *CurrPos = kEmpty;
  const QChar *EndPos = kEmpty; // where the text's characters end (a zero may come earlier)
  int Line = 1;
  int Column = 1;
  QString Token;
  QString LastToken;
  int TokenLine = 0;
  int TokenColumn = 0;
  int LastTokenLine = -1;
  int LastTokenColumn = -1;
  // The documentation text of the most recent comment. A block comment is taken from the text
  // only when asked for: most are never read (those inside method bodies).
  const QString &Comment() const {
    if (FCommentFrom) {
      FComment = QString(FCommentFrom, FCommentLen);
      FCommentFrom = nullptr;
    }
    return FComment;
  }
  void ClearComment() {
    FCommentFrom = nullptr;
    FComment.clear();
  }
  int CommentLineS = -1;
  int CommentLineE = -1;
  bool CompoundTokens = false;
  int GenericToken = 0;
  int FTypeDepth = 0; // levels of GetTypeName being read

private:
  static const QChar kEmpty[1];
  // Moves past one character; line breaks are counted here too, so GetChar and the loops agree.
  void Advance() {
    const char16_t c = CurrPos->unicode();
    if (c == 0)
      return;
    ++CurrPos;
    if (c == u'\n' || (c == u'\r' && CurrPos->unicode() != u'\n')) {
      ++Line;
      Column = 1;
    } else {
      ++Column;
    }
  }
  // Moves on to a later position of the text, counting the line breaks on the way as Advance does.
  void MoveTo(const QChar *to);
  // The "*/" that ends a block comment whose text goes on at from, or the zero that ends the text.
  const QChar *BlockCommentEnd(const QChar *from) const;
  // Reads the token at the scan position; its text is its length from the returned start (the
  // start lies outside the text for a token written otherwise than it reads).
  const QChar *ReadToken(qsizetype &length);
  // Moves past the string, character or text-block literal that begins at the scan position.
  void PassLiteral();
  void SkipFrontMatter(); // package and import clauses, annotations and modifiers
  // Puts a token's text into one of the token buffers, in place unless another string shares it.
  void Assign(QString &to, const QChar *from, qsizetype length) {
    if (!to.isDetached())
      Unshare(to);
    // What QString::resize and setUnicode do when the text fits, inline: a token is read for
    // every few characters.
    QString::DataPointer &d = to.data_ptr();
    if (!d.needsDetach() && length <= to.capacity() - d.freeSpaceAtBegin()) {
      std::memcpy(d.data(), from, std::size_t(length) * sizeof(QChar));
      d.size = length;
      d.data()[length] = u'\0';
    } else {
      to.setUnicode(from, length);
    }
  }
  // Puts a shared token buffer aside and gives one back that nobody shares any more: most copies
  // the parser takes of a token are short-lived, and a new buffer for each costs an allocation.
  void Unshare(QString &buffer);
  static constexpr int kSpares = 8;
  QString FSpare[kSpares];
  int FNextSpare = 0;
  const QChar *FTokenPos = kEmpty;
  QString FLookAhead;
  mutable QString FComment;
  mutable const QChar *FCommentFrom = nullptr; // a block comment not yet taken from the text
  qsizetype FCommentLen = 0;
};
