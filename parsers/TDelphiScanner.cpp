/*
 * Turns Pascal source text into tokens, one token ahead of the caller. GetNextToken moves
 * NextToken into Token, passes white space, comments and conditional directives, then reads the
 * next token from CurrPos, so NextToken can be looked at without consuming it. The text ends at
 * its first zero unit; no pass goes beyond it, and an empty token therefore means the end of the
 * text. One of the Init overloads must run before scanning, and both finish in Start, which fills
 * NextToken but leaves Token empty until the caller's first GetNextToken. The Skip... and Get...
 * helpers at the end are built on that pair of tokens, while the lower passes share CurrPos, Line
 * and Column and must move them together.
 */
#include "parsers/TDelphiScanner.h"

#include "platform/ByteScans.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace {
// Character classes of the first 256 code points; everything above 255 is white space.
constexpr unsigned char White = 1, Letter = 2, Digit = 4, HexDigit = 8;

// Unit 0 keeps class 0, so the class loops stop at the end of the text by themselves. Other units
// without a class, such as "!", are left to the switch in ReadToken.
constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> t{};
  for (int c = 1; c <= 32; ++c)
    t[c] = White;
  for (int c = 'A'; c <= 'Z'; ++c)
    t[c] = t[c + 32] = Letter;
  t['_'] = Letter;
  for (int c : {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC}) // the umlaut letters and sharp s
    t[c] = Letter;
  for (int c = '0'; c <= '9'; ++c)
    t[c] = Digit | HexDigit;
  // Has to follow the letter loop, because it assigns the whole class again: A to F and a to f
  // count both as letters and as hex digits.
  for (int c = 'A'; c <= 'F'; ++c)
    t[c] = t[c + 32] = Letter | HexDigit;
  return t;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// A unit above 255 ends a word and is then passed as white space. That also passes a byte order
// mark (U+FEFF) at the start of a text.
inline unsigned ClassOf(char16_t c) { return c < 256 ? kClasses[c] : White; }
inline bool IsWhite(char16_t c) { return ClassOf(c) & White; }
inline bool IsLetter(char16_t c) { return ClassOf(c) & Letter; }
inline bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char16_t c) { return ClassOf(c) & HexDigit; }
inline bool IsIdentPart(char16_t c) { return ClassOf(c) & (Letter | Digit); }
} // namespace

// Scanning an empty text gives the members defined values, so GetNextToken answers an empty token
// even before a real text is set.
TDelphiScanner::TDelphiScanner() { Init(QString()); }

TDelphiScanner::~TDelphiScanner() = default;

// LastTokenLine = -1 tells the GetNextToken call below that there is no earlier token. That one
// call reads the first token into NextToken.
void TDelphiScanner::Start() {
  CurrPos = StartPos;
  Line = 1;
  Column = 1;
  LastTokenLine = -1;
  LastTokenColumn = 0;
  TokenLine = TokenColumn = NextTokenLine = NextTokenColumn = 0;
  TokenStart = TokenEnd = NextTokenStart = NextTokenEnd = 0;
  LastToken.clear();
  Token.clear();
  lToken.clear();
  NextToken.clear();
  FNextLower.clear();
  GenericToken = 0;
  FLastWasLineComment = false;
  GetNextToken();
}

void TDelphiScanner::Init(const QString &s) {
  ScanStr = s;
  Stream = nullptr;
  StartPos = ScanStr.isNull() ? reinterpret_cast<const QChar *>(u"") : ScanStr.constData();
  // The 1 counts the terminating zero, so a search over the range up to EndPos finds it.
  EndPos = StartPos + ScanStr.size() + 1;
  CompoundTokens = false;
  FLocalDefines.Clear();
  Start();
}

// The stream holds UTF-16 units and should end with a zero unit. It is then read where it lies, so
// the byte array must stay alive and unchanged while this scanner is in use.
void TDelphiScanner::Init(const QByteArray *aStream, StringList *GlobalDefines) {
  Stream = aStream;
  FGlobalDefines = GlobalDefines;
  FLocalDefines.Clear();
  // Copied, so that {$define} and {$undef} in the text change the scanner's own list and not the
  // caller's.
  if (GlobalDefines)
    for (int i = 0; i < GlobalDefines->Count(); ++i)
      FLocalDefines.Add(GlobalDefines->Strings(i));
  const qsizetype n = aStream ? aStream->size() : 0;
  const char *d = aStream ? aStream->constData() : nullptr;
  // Both last bytes must be zero and the size even, or the final unit would not be a zero. Six
  // bytes holding "ab" and a zero unit pass the test and give EndPos = StartPos + 3.
  if (n >= 2 && n % 2 == 0 && d[n - 1] == 0 && d[n - 2] == 0) {
    ScanStr.clear();
    StartPos = reinterpret_cast<const QChar *>(d); // read in place
    EndPos = StartPos + n / 2;
  } else {
    // Not terminated as promised: scan a terminated copy instead of reading past the end.
    ScanStr = n >= 2 ? QString(reinterpret_cast<const QChar *>(d), n / 2) : QString();
    StartPos = ScanStr.isNull() ? reinterpret_cast<const QChar *>(u"") : ScanStr.constData();
    EndPos = StartPos + ScanStr.size() + 1;
  }
  CompoundTokens = true;
  Start();
}

// Stays put on the zero, so callers may consume a closing delimiter without first checking that
// the text did not end before it.
inline void TDelphiScanner::Consume() {
  const char16_t c = CurrPos->unicode();
  if (c == 0)
    return;
  ++CurrPos;
  ++Column;
  if (c == '\n') {
    ++Line;
    Column = 1;
  }
}

// Only for a stretch without line breaks, since Line is not touched.
inline void TDelphiScanner::Skip(const QChar *q) {
  Column += int(q - CurrPos);
  CurrPos = q;
}

// The loops below keep the position in a local pointer and count lines once at the end, because
// going through Consume for every character made comments cost more than tokens.
inline void TDelphiScanner::PassedTo(const QChar *p, int lines, const QChar *lineStart) {
  if (lines) {
    Line += lines;
    Column = int(p - lineStart) + 1;
  } else {
    Column += int(p - CurrPos);
  }
  CurrPos = p;
}

// Stops on the first unit that stop accepts, without passing it, or on the zero. It tests the zero
// first, so stop may look at p[1]: there is at least the zero behind a unit that is not zero.
template <class Stop> inline void TDelphiScanner::PassUntil(Stop stop) {
  const QChar *p = CurrPos;
  const QChar *lineStart = nullptr;
  int lines = 0;
  for (char16_t c = p->unicode(); c != 0 && !stop(p); c = (++p)->unicode())
    if (c == '\n') {
      ++lines;
      lineStart = p + 1;
    }
  PassedTo(p, lines, lineStart);
}

// Cs must name every unit on which stop can answer true, because stop is not asked about the
// others. A listed unit may still be refused: "(" stops SkipBranch only when "*" follows.
template <char16_t... Cs, class Stop> inline void TDelphiScanner::PassUntilAny(Stop stop) {
  // From one unit that may stop the pass (or the text's zero) to the next, the LFs between
  // them counted on the way.
  static_assert(sizeof...(Cs) >= 1 && sizeof...(Cs) <= 6, "FindAnyOrZero looks for 1 to 6 units");
  static constexpr char16_t kStops[] = {Cs...};
  const char16_t *p = reinterpret_cast<const char16_t *>(CurrPos);
  const qsizetype n = EndPos - CurrPos;
  Scan::TLineFeeds lfs;
  const auto passedTo = [&](qsizetype i) {
    PassedTo(CurrPos + i, int(lfs.Count), lfs.Count ? CurrPos + lfs.After : nullptr);
  };
  for (qsizetype i = 0; (i = Scan::FindAnyOrZero(p, i, n, kStops, int(sizeof...(Cs)), &lfs)) < n; ++i) {
    if (p[i] == 0 || stop(CurrPos + i)) {
      passedTo(i);
      return;
    }
    // A refused LF is itself a search hit rather than one of the LFs between hits, so it is
    // counted here.
    if (p[i] == u'\n') {
      ++lfs.Count;
      lfs.After = i + 1;
    }
  }
  passedTo(n);
  PassUntil(stop);
}

// Also counts a CR without an LF as a line break, which Consume does not. The CR of a CR LF pair
// is left to its LF, even if the token ends between them, as an unclosed literal does: the white
// space pass then counts that LF, and the line is counted once.
void TDelphiScanner::PassToken(const QChar *end) {
  for (; CurrPos < end; ++CurrPos) {
    const char16_t c = CurrPos->unicode();
    ++Column;
    if (c == '\n' || (c == '\r' && CurrPos[1] != u'\n')) {
      ++Line;
      Column = 1;
    }
  }
}

QChar TDelphiScanner::GetChar() {
  const QChar c = *CurrPos;
  Consume();
  return c;
}

// Symbols are compared without regard to case here and in IsDefined, so {$define Debug} satisfies
// {$ifdef DEBUG}.
void TDelphiScanner::LocalDefine(const QString &symbol) { FLocalDefines.Add(symbol); }

void TDelphiScanner::LocalUndefine(const QString &symbol) {
  for (int i = 0; i < FLocalDefines.Count(); ++i)
    if (FLocalDefines.at(i).compare(symbol, Qt::CaseInsensitive) == 0) {
      FLocalDefines.Delete(i);
      return;
    }
}

bool TDelphiScanner::IsDefined(const QString &symbol) const {
  for (int i = 0; i < FLocalDefines.Count(); ++i)
    if (FLocalDefines.at(i).compare(symbol, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The returned reference is to Token itself and shows the next token after another call. Comments
// and directives in front of NextToken have already been handled by then, so Comment can belong to
// text that lies after Token.
const QString &TDelphiScanner::GetNextToken() {
  // Rotate the three token strings, so that their buffers are reused instead of reallocated.
  LastToken.swap(Token);
  Token.swap(NextToken);
  lToken.swap(FNextLower);
  if (!TokenTyp.isEmpty())
    TokenTyp.clear();
  EatWhiteSpace();
  // Only the call from Start gets here with -1; it uses the place of the first token, as there is
  // no earlier one.
  if (LastTokenLine == -1) {
    LastTokenLine = Line;
    LastTokenColumn = Column;
  } else {
    LastTokenLine = TokenLine;
    LastTokenColumn = TokenColumn;
  }
  TokenLine = NextTokenLine;
  TokenColumn = NextTokenColumn;
  NextTokenLine = Line;
  // Line and Column were just written one by one: read as one wide word, they would wait for
  // those writes to reach the cache, on every token.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  NextTokenColumn = Column;
  // Must precede ReadToken, which overwrites the Next... offsets. TokenStart and TokenEnd count
  // units from StartPos, the end being exclusive.
  TokenStart = NextTokenStart;
  TokenEnd = NextTokenEnd;
  ReadToken();
  return Token;
}

// Works on the local pointer p and moves CurrPos only once the token is complete. If a character
// is refused by an exception, CurrPos still stands on the start of that token.
void TDelphiScanner::ReadToken() {
  const QChar *s = CurrPos;
  const char16_t c = s->unicode();
  NextTokenStart = s - StartPos;
  // CurrPos does not move, so each further call answers an empty token again.
  if (c == 0) {
    NextTokenEnd = NextTokenStart;
    NextToken.clear();
    FNextLower.clear();
    return;
  }
  const QChar *p = s + 1; // the first character always belongs to the token
  auto at = [&p](int k) { return p[k].unicode(); };
  auto passWhile = [&p](auto pred) {
    while (pred(p->unicode()))
      ++p;
  };
  bool mayBreakLine = false; // only literals and bracketed names can hold a line break
  if (IsLetter(c) || c == '@') {
    passWhile(IsIdentPart);
    // Brackets that directly follow a word belong to its token: "a[b[1]][2]" is one token, whereas
    // "a [1]" starts a new one at the bracket. An unclosed bracket ends before the next ";" or the
    // zero, which keeps the rest of the text readable.
    while (at(0) == '[') {
      mayBreakLine = true;
      ++p;
      int depth = 1;
      while (depth > 0) {
        const char16_t ch = at(0);
        if (ch == 0 || ch == ';')
          break;
        if (ch == '[')
          ++depth;
        else if (ch == ']')
          --depth;
        ++p;
      }
      if (depth > 0)
        break;
    }
  } else {
    switch (c) {
    case '\'':
    case '"':
      mayBreakLine = true;
      // 'it''s' is one token, with its quotes and the doubled one kept as written. An unclosed
      // literal ends with the first CR or LF, which becomes part of the token, so the damage stays
      // within one line.
      for (char16_t ch = at(0); ch != 0; ch = at(0)) {
        ++p;
        if (ch == c) {
          if (at(0) != c)
            break;
          ++p; // a doubled quote
        } else if (ch == '\n' || ch == '\r') {
          break;
        }
      }
      break;
    case '#':
      passWhile(IsDigit);
      break;
    case '$':
      passWhile(IsHexDigit);
      break;
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      // A sign joins the digits that follow it, so "-5" is one token. "1.5E-3" passes as 1, the
      // point, 5, E, the minus and 3. The tests on p[-1] keep a lone "+" or "-" from taking a
      // point or an exponent.
      passWhile(IsDigit);
      if (IsDigit(p[-1].unicode()) && at(0) == '.') {
        ++p;
        passWhile(IsDigit);
      }
      if (IsDigit(p[-1].unicode()) && (at(0) == 'E' || at(0) == 'e')) {
        ++p;
        if (at(0) == '+' || at(0) == '-')
          ++p;
        passWhile(IsDigit);
      }
      break;
    case ':':
    case '>':
      if (at(0) == '=')
        ++p;
      break;
    case '<':
      if (at(0) == '=' || at(0) == '>')
        ++p;
      break;
    case '.':
      if (at(0) == '.')
        ++p;
      break;
    case '(':
    case ')':
    case '*':
    case ',':
    case '/':
    case ';':
    case '=':
    case '[':
    case ']':
    case '^':
      break;
    case '%':
      if (at(0) == '0' || at(0) == '1') // a binary number: %0101
        passWhile([](char16_t ch) { return ch == '0' || ch == '1'; });
      else if (IsLetter(at(0))) // a register in an asm block: %eax
        passWhile(IsIdentPart);
      else
        UnhandledCharacter(c);
      break;
    case '&':
      if (at(0) >= '0' && at(0) <= '7') // an octal number: &0644
        passWhile([](char16_t ch) { return ch >= '0' && ch <= '7'; });
      else if (IsLetter(at(0)) || (at(0) == '&' && IsLetter(at(1)))) {
        // A word used as a name, kept with its "&": &Type, and the &&op_Equality of an operator
        // written by its method name.
        if (at(0) == '&')
          ++p;
        passWhile(IsIdentPart);
      } else {
        UnhandledCharacter(c);
      }
      break;
    default:
      UnhandledCharacter(c);
    }
  }
  if (mayBreakLine)
    PassToken(p);
  else
    Skip(p);
  NextTokenEnd = p - StartPos;
  StoreNextToken(s, p - s);
}

// Always throws, so the switch in ReadToken does not continue after it.
void TDelphiScanner::UnhandledCharacter(char16_t c) {
  throw EDelphiScannerError(QStringLiteral("Delphi-Scanner: Unhandled parser state character:") + Printable(QChar(c)));
}

QString TDelphiScanner::Printable(QChar c) {
  // A control character (a binary file) shows by its code, as Pascal writes one: #129.
  if (c.isPrint())
    return QString(c);
  return QLatin1Char('#') + QString::number(c.unicode());
}

namespace {
// Gives s n characters of its own, reusing its buffer when it has one. The size is set here when
// the buffer is large enough, as QString::resize would, because resize is a call into Qt and this
// runs twice for every token.
inline QChar *Fit(QString &s, qsizetype n) {
  if (s.data_ptr().needsDetach() || n > s.data_ptr().size + s.data_ptr().freeSpaceAtEnd()) {
    // A buffer of its own, with room for longer tokens later; what it held is not kept.
    s = QString(std::max<qsizetype>(n, 32), Qt::Uninitialized);
  }
  QString::DataPointer &d = s.data_ptr();
  d.size = n;
  d.data()[n] = 0;
  return reinterpret_cast<QChar *>(d.data());
}
inline void Assign(QString &s, const QChar *p, qsizetype n) {
  QChar *dst = Fit(s, n);
  if (n > 0)
    std::memcpy(dst, p, size_t(n) * sizeof(QChar));
}
} // namespace

// The token and its lower-case form are written in one pass, into buffers that rotate.
void TDelphiScanner::StoreNextToken(const QChar *s, qsizetype n) {
  QChar *dst = Fit(NextToken, n);
  char16_t *low = reinterpret_cast<char16_t *>(Fit(FNextLower, n));
  char16_t bits = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    dst[i] = s[i];
    // The unsigned difference is below 26 only for A to Z: "T" (0x54) becomes 0x74, "t", while "["
    // gives exactly 26 and stays as it is.
    low[i] = char16_t(c | (unsigned(c - 'A') < 26u ? 0x20 : 0));
    // The OR of all units reaches 128 exactly when at least one unit does, so one test after the
    // loop is enough.
    bits |= c;
  }
  if (bits >= 128) // not plain ASCII: lower case as Qt does
    for (qsizetype i = 0; i < n; ++i)
      low[i] = s[i].toLower().unicode();
}

// Ends behind the "}", or on the zero when none follows.
void TDelphiScanner::SkipToBrace() {
  PassUntilAny<u'}'>([](const QChar *p) { return p->unicode() == '}'; });
  Consume();
}

// Expects CurrPos just behind "{$" and leaves it on the unit that ended the name. For {$IFDEF Foo}
// the answer is "ifdef" and the blank comes next; for {$ENDIF} the "}" is still to be passed.
QString TDelphiScanner::DirectiveName() {
  const QChar *s = CurrPos;
  PassUntil([](const QChar *p) {
    const char16_t c = p->unicode();
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '}';
  });
  return QString(s, CurrPos - s).toLower();
}

// Takes the rest of the directive and passes its "}". Tabs and line breaks are dropped, not turned
// into blanks, then the ends are trimmed: " Foo " gives "foo".
QString TDelphiScanner::DirectiveArgument() {
  const QChar *s = CurrPos;
  PassUntil([](const QChar *p) { return p->unicode() == '}'; });
  QString arg;
  arg.reserve(CurrPos - s);
  for (const QChar *p = s; p < CurrPos; ++p)
    if (p->unicode() >= 32)
      arg += *p;
  Consume();
  return arg.trimmed().toLower();
}

// Follows the rules for literals in ReadToken but stores nothing. SkipBranch needs it so that a
// quoted '{$endif}' does not end the branch.
void TDelphiScanner::PassLiteral() {
  const char16_t q = CurrPos->unicode();
  Consume();
  for (char16_t c = CurrPos->unicode(); c != 0; c = CurrPos->unicode()) {
    Consume();
    if (c == q) {
      if (CurrPos->unicode() != q)
        return;
      Consume();
    } else if (c == '\n' || c == '\r') {
      return;
    }
  }
}

// Passes a comment of any of the three kinds at the scan position, its delimiters included, and
// answers its text.
QStringView TDelphiScanner::PassComment() {
  const char16_t open = CurrPos->unicode();
  const qsizetype delimiter = open == '{' ? 1 : 2;
  // Both characters of "(*" are passed before the search, so the "*" in "(*)" does not also close
  // the comment.
  Skip(CurrPos + delimiter);
  const QChar *s = CurrPos;
  if (open == '{')
    PassUntilAny<u'}'>([](const QChar *p) { return p->unicode() == '}'; });
  else if (open == '(')
    PassUntilAny<u'*'>([](const QChar *p) { return p[0] == u'*' && p[1] == u')'; });
  else
    PassUntilAny<u'\n', u'\r'>([](const QChar *p) { return p->unicode() == '\n' || p->unicode() == '\r'; });
  const QStringView text(s, CurrPos - s);
  if (open != '/' && CurrPos->unicode() != 0)
    Skip(CurrPos + delimiter); // the closing "}" or "*)"
  return text;
}

// Passes text up to the end of its branch without making tokens, so characters ReadToken would
// refuse do no harm there. depth counts the conditionals opened inside; an else or endif belongs
// to the skipped branch only at depth 0. With stopAtElse the scan resumes behind that else,
// otherwise only behind the endif.
void TDelphiScanner::SkipBranch(bool stopAtElse) {
  int depth = 0;
  for (;;) {
    PassUntilAny<u'\'', u'"', u'{', u'(', u'/'>([](const QChar *p) {
      const char16_t c = p->unicode();
      return c == '\'' || c == '"' || c == '{' || (c == '(' && p[1] == u'*') || (c == '/' && p[1] == u'/');
    });
    const char16_t c = CurrPos->unicode();
    if (c == 0)
      return;
    if (c == '\'' || c == '"') {
      PassLiteral();
    } else if (c == '{' && CurrPos[1] == u'$') {
      Skip(CurrPos + 2);
      const QString name = DirectiveName();
      if (name == QLatin1String("if") || name == QLatin1String("ifdef") || name == QLatin1String("ifndef") ||
          name == QLatin1String("ifopt")) {
        ++depth;
      } else if (name == QLatin1String("endif") || name == QLatin1String("ifend")) {
        if (depth == 0) {
          SkipToBrace();
          return;
        }
        --depth;
      } else if (stopAtElse && depth == 0 && name == QLatin1String("elseif")) {
        // The condition is passed without being evaluated, so the branch behind {$elseif} is read
        // as if it held.
        DirectiveArgument();
        return;
      } else if (stopAtElse && depth == 0 && name == QLatin1String("else")) {
        SkipToBrace();
        return;
      }
      SkipToBrace();
    } else {
      PassComment();
    }
  }
}

// Answers whether it passed something. With A undefined, {$ifdef A} x {$else} y {$endif} skips x
// and stops behind the else, y is read, and the endif is passed like an unknown directive. With A
// defined, x is read and the else then skips y and the endif.
bool TDelphiScanner::SkipComment() {
  const QChar *p = CurrPos;
  const char16_t c = p->unicode();
  if (c == '{' && p[1] == u'$') {
    Skip(p + 2);
    const QString name = DirectiveName();
    // The condition of {$if} is not evaluated: its first branch is always read.
    if (name == QLatin1String("if") || name == QLatin1String("include")) {
      DirectiveArgument();
    } else if (name == QLatin1String("ifdef")) {
      if (!IsDefined(DirectiveArgument()))
        SkipBranch(true);
    } else if (name == QLatin1String("ifndef")) {
      if (IsDefined(DirectiveArgument()))
        SkipBranch(true);
    } else if (name == QLatin1String("define")) {
      LocalDefine(DirectiveArgument());
    } else if (name == QLatin1String("undef")) {
      LocalUndefine(DirectiveArgument());
    } else if (name == QLatin1String("else") || name == QLatin1String("elseif")) {
      SkipToBrace();
      SkipBranch(false);
    } else {
      SkipToBrace();
    }
    FLastWasLineComment = false;
    return true;
  }
  if (c == '{' || (c == '(' && p[1] == u'*')) {
    const QStringView text = PassComment();
    Assign(Comment, text.data(), text.size());
    FLastWasLineComment = false;
    return true;
  }
  return false;
}

// Comment keeps its old text when no comment is passed; directives do not change it either.
void TDelphiScanner::EatWhiteSpace() {
  FLastWasLineComment = false;
  for (;;) {
    // Read before the pass below moves off the line break that ended the previous "//" comment.
    // After CR LF a further "//" comment replaces the text; otherwise it is appended.
    const bool crlfAtStart = CurrPos[0] == u'\r' && CurrPos[1] == u'\n';
    PassUntil([](const QChar *p) { return !IsWhite(p->unicode()); });
    if (CurrPos[0] == u'/' && CurrPos[1] == u'/') {
      const QStringView text = PassComment();
      if (FLastWasLineComment && !crlfAtStart)
        Comment.append(QLatin1String("\r\n")).append(text);
      else
        Assign(Comment, text.data(), text.size());
      FLastWasLineComment = true;
    } else if (!SkipComment()) {
      // Nothing more to skip: another pass would consume nothing.
      FLastWasLineComment = false;
      return;
    }
  }
}

bool TDelphiScanner::SkipPair(const QString &open, const QString &close) {
  return SkipPairWith(open, close, [this] { GetNextToken(); });
}

// Advances before comparing, so it tests the token after the current one. On a mismatch that token
// stays current; the step is not undone.
bool TDelphiScanner::SkipToken(const QString &what) {
  GetNextToken();
  if (Token == what) {
    GetNextToken();
    return true;
  }
  return false;
}

// The current token is not tested. Parentheses are passed as a whole, so SkipTo(";") on "(a; b);"
// stops at the last ";". It is tested before the pairs, so "(" itself can be the goal.
void TDelphiScanner::SkipTo(const QString &ch) {
  while (!Token.isEmpty() || !NextToken.isEmpty()) {
    GetNextToken();
    if (Token == ch || Token.isEmpty())
      return;
    if (Token == QLatin1String("{"))
      SkipPairTo(QStringLiteral("{"), QStringLiteral("}"));
    else if (Token == QLatin1String("("))
      SkipPairTo(QStringLiteral("("), QStringLiteral(")"));
  }
}

// Expects the opening token to be current or passed already, which is why count starts at 1, and
// ends with the closing token as Token. Behind the first "(" of "(a(b)c)" count goes 1, 2, 1, 0.
void TDelphiScanner::SkipPairTo(const QString &open, const QString &close) {
  int count = 1;
  while (count > 0) {
    GetNextToken();
    if (Token.isEmpty())
      return;
    if (Token == open)
      ++count;
    else if (Token == close)
      --count;
  }
}

// stopAt is searched for the token as a substring, so several stop tokens can be written in one
// string. A stop token stays current, but after the closing token the scan moves one further,
// unlike in SkipPairTo.
void TDelphiScanner::SkipPairStopAt(const QString &open, const QString &close, const QString &stopAt) {
  int count = 1;
  while (count > 0) {
    GetNextToken();
    if (Token.isEmpty())
      return;
    if (stopAt.contains(Token))
      return;
    if (Token == open)
      ++count;
    else if (Token == close)
      --count;
  }
  GetNextToken();
}

// Accepts "$" in first place, but not the "@" or "&" with which ReadToken lets a word begin. An
// empty string is no identifier.
bool TDelphiScanner::IsIdentifier(const QString &s) {
  if (s.isEmpty())
    return false;
  const char16_t first = s[0].unicode();
  if (!(first == '$' || IsLetter(first)))
    return false;
  for (qsizetype i = 1; i < s.size(); ++i)
    if (!IsIdentPart(s[i].unicode()))
      return false;
  return true;
}

// Expects "<" in Token and ends on the token behind the matching ">". White space is lost: "<K,
// TList<T>>" gives "<K,TList<T>>", with depth going 1, 2, 1, 0. ">>" needs no special case, since
// the scanner reads it as two tokens.
QString TDelphiScanner::GetGeneric() {
  QString s;
  int depth = 0;
  ++GenericToken;
  while (!Token.isEmpty()) {
    s += Token;
    if (Token == QLatin1String("<"))
      ++depth;
    else if (Token == QLatin1String(">"))
      --depth;
    GetNextToken();
    if (depth <= 0)
      break;
  }
  --GenericToken;
  return s;
}

// Starts at the current token and leaves Token on the first one that is not part of the name. For
// System.TList<T>[] it joins the dotted parts, then the generic part, then the bracket pair.
QString TDelphiScanner::GetTypeName() {
  QString s = Token;
  GetNextToken();
  while (Token == QLatin1String(".") && !NextToken.isEmpty()) {
    s += Token;
    GetNextToken();
    s += Token;
    GetNextToken();
  }
  if (Token == QLatin1String("<"))
    s += GetGeneric();
  // Three dots arrive as the tokens ".." and ".", and are put together again here.
  if (Token == QLatin1String("..") && NextToken == QLatin1String(".")) {
    s += QStringLiteral("...");
    GetNextToken();
    GetNextToken();
  }
  while (Token == QLatin1String("[") && NextToken == QLatin1String("]")) {
    s += QStringLiteral("[]");
    GetNextToken();
    GetNextToken();
  }
  return s;
}

// For looking ahead and coming back. The defines and Comment are not included, so a directive
// passed in between keeps its effect. CurrPos is a pointer into the text, so a state must not be
// restored after another Init.
TDelphiScanner::TState TDelphiScanner::SaveState() const {
  return {CurrPos,      Line,          Column,          LastTokenLine, LastTokenColumn, TokenLine,
          TokenColumn,  NextTokenLine, NextTokenColumn, TokenStart,    TokenEnd,        NextTokenStart,
          NextTokenEnd, LastToken,     Token,           lToken,        NextToken};
}

void TDelphiScanner::RestoreState(const TState &s) {
  CurrPos = s.CurrPos;
  Line = s.Line;
  Column = s.Column;
  LastTokenLine = s.LastTokenLine;
  LastTokenColumn = s.LastTokenColumn;
  TokenLine = s.TokenLine;
  TokenColumn = s.TokenColumn;
  NextTokenLine = s.NextTokenLine;
  NextTokenColumn = s.NextTokenColumn;
  TokenStart = s.TokenStart;
  TokenEnd = s.TokenEnd;
  NextTokenStart = s.NextTokenStart;
  NextTokenEnd = s.NextTokenEnd;
  LastToken = s.LastToken;
  Token = s.Token;
  lToken = s.lToken;
  NextToken = s.NextToken;
  // Not held in the state, so it is rebuilt here; the next GetNextToken swaps it into lToken.
  FNextLower = NextToken.toLower();
}
