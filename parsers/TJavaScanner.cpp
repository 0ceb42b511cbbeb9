/*
 * Cuts Java source text into tokens and offers the parser the larger reading steps built on them.
 * Init sets the text; GetNextToken then passes blanks and comments, lets ReadToken find the
 * token's extent and leaves it in Token, with the one before in LastToken. The skipping and
 * type-reading methods mostly start from the current Token, and an empty Token means the end of
 * the text. While GenericToken is above zero, angle brackets come singly, so whoever raises it
 * must lower it again.
 */
#include "parsers/TJavaScanner.h"
#include "parsers/ParserTexts.h"
#include "platform/ByteScans.h"

// A null string is scanned through this single zero character, which reads as the end of the text.
const QChar TJavaScanner::kEmpty[1] = {QChar(0)};

// Sorts a character by its Unicode category: 3 for those that may start a Java name or continue
// it, 2 for digits and marks, which may only continue it, 0 for the rest.
int JavaNameChars::WideKind(char32_t c) {
  switch (QChar::category(c)) {
  case QChar::Letter_Uppercase:
  case QChar::Letter_Lowercase:
  case QChar::Letter_Titlecase:
  case QChar::Letter_Modifier:
  case QChar::Letter_Other:
  case QChar::Number_Letter:
  case QChar::Symbol_Currency:
  case QChar::Punctuation_Connector:
    return 3;
  case QChar::Number_DecimalDigit:
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
    return 2;
  default:
    return 0;
  }
}

namespace {
const QChar kBrackets[2] = {QLatin1Char('['), QLatin1Char(']')}; // "[ ]" reads as "[]"
} // namespace

namespace {
inline bool IsDelimiter(char16_t c) {
  switch (c) {
  case u'(':
  case u')':
  case u',':
  case u'.':
  case u':':
  case u';':
  case u'?':
  case u'@':
  case u'{':
  case u'}':
    return true;
  default:
    return false;
  }
}

inline bool IsOperator(char16_t c) {
  switch (c) {
  case u'%':
  case u'&':
  case u'*':
  case u'+':
  case u'-':
  case u'/':
  case u'<':
  case u'>':
  case u'^':
  case u'|':
    return true;
  default:
    return false;
  }
}

// The characters that end a token of no other kind. ReadToken's last loop has no other bound, so
// the zero must be among them, and as the line breaks are too, that loop can move the column
// alone.
inline bool IsStop(char16_t c) {
  switch (c) {
  case 0:
  case u'\t':
  case u'\n':
  case u'\f':
  case u'\r':
  case u' ':
  case u'"':
  case u'\'':
  case u'(':
  case u')':
  case u',':
  case u';':
  case u'=':
  case u'{':
  case u'}':
    return true;
  default:
    return false;
  }
}

template <class W> inline bool Is(const QString &s, const W &t) { return IsWord(s, t); }
} // namespace

// The scan points into ScanStr, which keeps the characters alive. With CompoundTokens off, "a.b"
// comes as three tokens; the stream's Init turns it on, and "a.b" comes as one.
void TJavaScanner::Init(const QString &s) {
  Comment(); // a comment of the old text is taken from it before it goes
  ScanStr = s;
  StartPos = CurrPos = FTokenPos = ScanStr.isNull() ? kEmpty : ScanStr.constData();
  EndPos = StartPos + ScanStr.size();
  CompoundTokens = false;
}

void TJavaScanner::Init(QByteArray aStream) {
  Comment();
  // The bytes are read as UTF-16 units in the machine's own order, so an odd last byte is half a
  // character and is dropped.
  Stream = std::move(aStream);
  // The text ends at the first zero character; one is put behind it in case the stream lacks it.
  if (Stream.size() % 2)
    Stream.chop(1);
  // A stream that ends in a zero character already is read as it is, not copied to add one.
  const qsizetype n = Stream.size();
  if (n < 2 || Stream.at(n - 1) != 0 || Stream.at(n - 2) != 0)
    Stream.append(2, '\0');
  // The pointers may be taken only now, since the append above can move the bytes. EndPos is the
  // last zero: three characters make 8 bytes with it, and 8 / 2 - 1 is 3.
  StartPos = CurrPos = FTokenPos = reinterpret_cast<const QChar *>(Stream.constData());
  EndPos = StartPos + Stream.size() / 2 - 1;
  CompoundTokens = true;
}

QChar TJavaScanner::GetChar() {
  const QChar c = *CurrPos;
  Advance();
  return c;
}

// Moves forward to a position and counts the line breaks passed. If 10 units are passed and the
// last line begins at offset 7, the column becomes 10 - 7 + 1 = 4; without a break the 10 are
// added to the old column.
void TJavaScanner::MoveTo(const QChar *to) {
  // A CR before to is a break unless an LF follows it: the text goes on to EndPos, its zero.
  const char16_t *p = reinterpret_cast<const char16_t *>(CurrPos);
  qsizetype lineStart = -1;
  const qsizetype breaks = Scan::CountBreaks(p, EndPos - CurrPos + 1, 0, to - CurrPos, &lineStart);
  Column = lineStart >= 0 ? int(to - CurrPos - lineStart) + 1 : Column + int(to - CurrPos);
  Line += int(breaks);
  CurrPos = to;
}

const QChar *TJavaScanner::BlockCommentEnd(const QChar *p) const {
  for (;;) {
    // Up to the next "*" or zero, within the text.
    p += Scan::FindAnyOrZero(reinterpret_cast<const char16_t *>(p), 0, EndPos - p, u"*", 1);
    const char16_t c = p->unicode();
    if (c == 0 || (c == u'*' && p[1].unicode() == u'/'))
      return p;
    ++p;
  }
}

void TJavaScanner::EatWhiteSpace() {
  // Only a block comment sets this line, so -1 after the call means that none was passed.
  CommentLineS = -1;
  bool lineRun = false;
  for (;;) {
    bool skipped = false;
    const QChar *p = CurrPos;
    if (IsWhiteAt(p)) {
      // Mostly a few blanks or one line break: counted on the way.
      const QChar *lineStart = nullptr;
      // A CR directly before an LF is not counted, so CR LF makes one break, counted at the LF.
      for (; IsWhiteAt(p); ++p)
        if (const char16_t c = p->unicode(); c == u'\n' || (c == u'\r' && p[1].unicode() != u'\n')) {
          ++Line;
          lineStart = p + 1;
        }
      Column = lineStart ? int(p - lineStart) + 1 : Column + int(p - CurrPos);
      CurrPos = p;
      skipped = true;
    }
    if (CurrPos[0] == u'/' && CurrPos[1] == u'*') {
      CommentLineS = Line;
      const QChar *from = CurrPos;
      const QChar *end = BlockCommentEnd(from + 2);
      // An unclosed comment ends at the zero, and two steps more would leave the text.
      MoveTo(*end == u'*' ? end + 2 : end);
      // The comment is noted by its place and length and not copied here, so the text has to stay
      // alive until the comment is taken.
      FCommentFrom = from;
      FCommentLen = CurrPos - from;
      CommentLineE = Line;
      lineRun = false;
      skipped = true;
    } else if (CurrPos[0] == u'/' && CurrPos[1] == u'/') {
      p = CurrPos + 2;
      while (p->unicode() != 0 && *p != u'\n' && *p != u'\r')
        ++p;
      while (*p == u'\n' || *p == u'\r')
        ++p;
      MoveTo(p);
      if (lineRun) {
        Comment();
        FComment += QStringLiteral("\r\n");
      } else {
        ClearComment();
      }
      lineRun = true;
      skipped = true;
    }
    if (!skipped)
      return;
  }
}

// Trades the buffer for a spare whose characters nobody else holds any longer, so that its memory
// can be written again. If there is none, the buffer is parked in a free slot or in place of an
// older spare, and the caller gets a null string.
void TJavaScanner::Unshare(QString &buffer) {
  int put = -1;
  for (int i = 0; i < kSpares; ++i) {
    QString &spare = FSpare[i];
    if (spare.isNull()) {
      if (put < 0)
        put = i;
    } else if (spare.isDetached()) {
      buffer.swap(spare);
      return;
    }
  }
  if (put < 0) // every spare is still shared: the oldest is let go
    put = FNextSpare++ % kSpares;
  FSpare[put].swap(buffer);
  buffer = QString();
}

const QString &TJavaScanner::GetNextToken() {
  LastToken.swap(Token); // the old buffer of LastToken is reused for the new token
  EatWhiteSpace();
  // Before the first token there is no earlier position to hand on, so the first token's own
  // position is taken for both.
  if (LastTokenLine == -1 && TokenLine == 0) {
    LastTokenLine = Line;
    LastTokenColumn = Column;
  } else {
    LastTokenLine = TokenLine;
    LastTokenColumn = TokenColumn;
  }
  TokenLine = Line;
  TokenColumn = Column;
  FTokenPos = CurrPos;
  qsizetype length = 0;
  const QChar *text = ReadToken(length);
  Assign(Token, text, length);
  return Token;
}

// Finds the token at CurrPos and moves past it, giving its start and length in the text without
// copying. The one exception is "[]", which comes from a constant because the source may have
// blanks between the brackets. The length is 0 only at the end of the text.
const QChar *TJavaScanner::ReadToken(qsizetype &length) {
  const QChar *from = CurrPos;
  const char16_t c = CurrPos->unicode();
  length = 0;
  if (c == 0)
    return from;
  int units = 1;
  if (c == u'"' || c == u'\'') {
    PassLiteral();
  } else if (IsIdentStartAt(CurrPos, units)) {
    // No line break can be part of a name: the column alone moves.
    const QChar *p = CurrPos + units;
    for (;;) {
      if (IsIdentPartAt(p, units))
        p += units;
      else if (CompoundTokens && *p == u'.' && p[1] != u'.')
        ++p;
      else
        break;
    }
    Column += int(p - CurrPos);
    CurrPos = p;
    // An index directly behind a name belongs to its token, so "a[i[0]]" and "a[0][1]" are one
    // token each. If the bracket is never closed, the token ends before the next "}" or ";" or at
    // the end of the text.
    while (*CurrPos == u'[') {
      int depth = 0;
      do {
        const char16_t b = CurrPos->unicode();
        if (b == 0 || b == u'}' || b == u';')
          break;
        if (b == u'"' || b == u'\'') { // a bracket or brace in a literal is none of the index's
          PassLiteral();
          continue;
        }
        if (b == u'[')
          ++depth;
        else if (b == u']')
          --depth;
        Advance();
      } while (depth > 0);
      if (depth > 0)
        break;
    }
  } else if (IsDelimiter(c)) {
    Advance();
    if (c == u':' && *CurrPos == u':') // only "::" joins: "):" ends a case label or a condition's part
      Advance();
    else if (c == u'.' && CurrPos[0] == u'.' && CurrPos[1] == u'.') {
      Advance();
      Advance();
    }
  } else if (c == u'=') {
    while (*CurrPos == u'=')
      Advance();
  } else if (c == u'[') {
    Advance();
    const QChar *save = CurrPos;
    const int line = Line, column = Column;
    while (IsWhiteAt(CurrPos))
      Advance();
    if (*CurrPos == u']') {
      Advance();
      length = 2;
      return kBrackets;
    }
    // No "]" followed, so the token is "[" alone. The blanks are given back with line and column,
    // or the next call would count them twice.
    CurrPos = save;
    Line = line;
    Column = column;
  } else if (IsOperator(c)) {
    Advance();
    // In type arguments each angle bracket is a token of its own, so the ">>" of "Map<K, List<V>>"
    // can close two levels. Elsewhere the loop below joins them, and ">>>=" is one token.
    if (GenericToken > 0 && (c == u'<' || c == u'>')) {
      length = CurrPos - from;
      return from;
    }
    if (GenericToken == 0)
      while (*CurrPos == u'<' || *CurrPos == u'>')
        Advance();
    if (*CurrPos == u'+' || *CurrPos == u'-' || *CurrPos == u'=')
      Advance();
  } else if (c >= u'0' && c <= u'9') {
    const QChar *p = CurrPos + 1;
    while ((*p >= u'0' && *p <= u'9') || *p == u'.' || *p == u'E' || *p == u'e')
      ++p;
    Column += int(p - CurrPos);
    CurrPos = p;
  } else {
    // The stops include the line breaks and the zero.
    const QChar *p = CurrPos + 1;
    while (!IsStop(p->unicode()))
      ++p;
    Column += int(p - CurrPos);
    CurrPos = p;
  }
  length = CurrPos - from;
  return from;
}

// Passes a string, character literal or text block, with CurrPos on the opening quote. It goes
// through Advance because a text block spans lines; an unclosed literal runs to the end of the
// text.
void TJavaScanner::PassLiteral() {
  const char16_t c = CurrPos->unicode();
  if (c == u'"' && CurrPos[1] == u'"' && CurrPos[2] == u'"') {
    // A text block runs to the next unescaped three quotes.
    Advance();
    Advance();
    Advance();
    while (!empty() && !(CurrPos[0] == u'"' && CurrPos[1] == u'"' && CurrPos[2] == u'"')) {
      if (*CurrPos == u'\\')
        Advance();
      Advance();
    }
    Advance();
    Advance();
    Advance();
    return;
  }
  Advance();
  while (!empty() && *CurrPos != c) {
    // A backslash pair must be passed as one: otherwise the second backslash of "a\\" would seem
    // to escape the closing quote. Other escapes cannot hide the end and need no care.
    if (*CurrPos == u'\\' && (CurrPos[1] == u'"' || CurrPos[1] == u'\\' || CurrPos[1] == u'\''))
      Advance();
    Advance();
  }
  Advance();
}

// The scan state is restored whole, so that a look-ahead changes nothing the parser sees.
const QString &TJavaScanner::LookAheadToken() {
  // Token, LastToken and their positions need no saving, since ReadToken is called directly and
  // the result goes to FLookAhead. The comment does, as EatWhiteSpace may replace it. The next
  // look-ahead overwrites the returned text.
  const QChar *pos = CurrPos;
  const int line = Line, column = Column, cs = CommentLineS, ce = CommentLineE;
  const QString comment = FComment;
  const QChar *commentFrom = FCommentFrom;
  const qsizetype commentLen = FCommentLen;
  EatWhiteSpace();
  qsizetype length = 0;
  const QChar *text = ReadToken(length);
  Assign(FLookAhead, text, length);
  CurrPos = pos;
  Line = line;
  Column = column;
  CommentLineS = cs;
  CommentLineE = ce;
  FComment = comment;
  FCommentFrom = commentFrom;
  FCommentLen = commentLen;
  return FLookAhead;
}

// It moves on in either case: after false, Token is the one that stood in place of the wanted
// token.
bool TJavaScanner::SkipToken(const QString &what) {
  GetNextToken();
  if (Token == what) {
    GetNextToken();
    return true;
  }
  return false;
}

// Stops with Token on ch, or empty at the end of the text. Pairs of braces and parentheses are
// passed whole, so a ";" inside a block does not stop it.
void TJavaScanner::SkipTo(QChar ch) {
  while (!Token.isEmpty() && !(Token.size() == 1 && Token[0] == ch)) {
    if (Is(Token, "{"))
      SkipPairTo(QStringLiteral("{"), QStringLiteral("}"));
    else if (Is(Token, "("))
      SkipPairTo(QStringLiteral("("), QStringLiteral(")"));
    GetNextToken();
  }
}

// Expects Token to be the opening one, which the count of 1 stands for, and ends on its partner,
// not behind it. For "<" the generic mode is needed: a joined ">>" would equal neither open nor
// close.
void TJavaScanner::SkipPairTo(const QString &open, const QString &close) {
  const bool generic = Is(open, "<");
  if (generic)
    ++GenericToken;
  int count = 1;
  while (count > 0) {
    GetNextToken();
    if (Token.isEmpty())
      break;
    if (Token == open)
      ++count;
    else if (Token == close)
      --count;
  }
  if (generic)
    --GenericToken;
}

void TJavaScanner::SkipPair(const QString &open, const QString &close) {
  SkipPairTo(open, close);
  GetNextToken();
}

// Gives up at any token contained in stopAt and leaves Token there; only a closed pair is stepped
// over. The current Token is tested before the first step, so the opening one must not be part of
// stopAt.
void TJavaScanner::SkipPairStopAt(const QString &open, const QString &close, const QString &stopAt) {
  const bool generic = Is(open, "<");
  if (generic)
    ++GenericToken;
  int count = 1;
  while (count > 0 && !Token.isEmpty() && !stopAt.contains(Token)) {
    GetNextToken();
    if (Token == open)
      ++count;
    else if (Token == close)
      --count;
  }
  if (count == 0)
    GetNextToken();
  if (generic)
    --GenericToken;
}

// Steps behind the matching ")". A brace or the end of the text stops it early with Token left
// there, so an unbalanced condition does not swallow the block after it.
void TJavaScanner::SkipCondition() {
  if (!Is(Token, "("))
    return;
  int count = 0;
  do {
    if (Is(Token, "("))
      ++count;
    else if (Is(Token, ")"))
      --count;
    if (count == 0) {
      GetNextToken();
      return;
    }
    GetNextToken();
  } while (!Token.isEmpty() && !Is(Token, "{") && !Is(Token, "}"));
}

void TJavaScanner::ParseAnnotations() {
  while (Is(Token, "@")) {
    GetNextToken(); // the name
    GetNextToken();
    if (Is(Token, "("))
      SkipPair(QStringLiteral("("), QStringLiteral(")"));
  }
}

void TJavaScanner::ParseModifiers() {
  static const char *const words[] = {"public", "protected",    "private",   "static",   "abstract", "final",
                                      "native", "synchronized", "transient", "volatile", "strictfp"};
  for (;;) {
    // Type parameters end the modifiers: in "public static <T> T get()" Token is left on the
    // return type T.
    if (Is(Token, "<")) {
      SkipPair(QStringLiteral("<"), QStringLiteral(">"));
      return;
    }
    bool modifier = false;
    for (const char *w : words)
      if (Is(Token, w)) {
        modifier = true;
        break;
      }
    if (!modifier)
      return;
    GetNextToken();
  }
}

// Reads a type from Token on, writes it with uniform blanks and leaves Token on the first token
// behind it: "Map<K,List<V>>[]" becomes "Map<K, List<V>>[]".
QString TJavaScanner::GetTypeName() {
  // Each type argument and each dotted part is one level of this reading.
  struct Level {
    int &depth;
    explicit Level(int &d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(FTypeDepth);
  if (FTypeDepth > kMaxTypeDepth)
    throw EJavaParserError(ParserTexts::Text("LNGJavaNestsTooDeep", {QString::number(kMaxTypeDepth)}), TokenLine);
  // Raised before the next token is read, because that token may already be an angle bracket that
  // has to come singly.
  ++GenericToken;
  QString result = Token;
  GetNextToken();
  for (;;) {
    if (Is(Token, "<")) {
      result += QLatin1Char('<');
      GetNextToken();
      result += GetTypeArgument();
      while (Is(Token, ",")) {
        result += QStringLiteral(", ");
        GetNextToken();
        result += GetTypeArgument();
      }
    } else if (Is(Token, ".")) {
      result += QLatin1Char('.');
      GetNextToken();
      result += GetTypeName();
    } else if (Is(Token, ">")) {
      // The first call to meet a ">" takes it. In "Map<K, V>" that is the call for V, which
      // returns "V>", and the outer call then finds none left; the joined text is the same.
      result += QLatin1Char('>');
      GetNextToken();
      break;
    } else if (Is(Token, "...")) {
      result += Token;
      GetNextToken();
      break;
    } else {
      break;
    }
  }
  while (Is(Token, "[]")) {
    result += Token;
    GetNextToken();
  }
  // Class<?>... and int[]...: the argument list's ">" or the brackets end the loop above, and the
  // "..." of a variable parameter still belongs to the type.
  if (Is(Token, "...")) {
    result += Token;
    GetNextToken();
  }
  --GenericToken;
  return result;
}

QString TJavaScanner::GetTypeArgument() {
  if (!Is(Token, "?"))
    return GetTypeName();
  GetNextToken();
  if (Is(Token, "extends") || Is(Token, "super")) {
    const QString word = Token;
    GetNextToken();
    return QStringLiteral("? ") + word + QLatin1Char(' ') + GetTypeName();
  }
  return QStringLiteral("?");
}

// Collects the text from the opening "<" in Token to its partner and steps behind it. The generic
// mode is not raised here, so ">>" may come as one token; hence the brackets are counted by
// character, with literals left out because they can contain some.
QString TJavaScanner::GetGeneric(const QString &s) {
  QString result = s + Token;
  int count = 1;
  while (count > 0) {
    GetNextToken();
    if (Token.isEmpty())
      break;
    // No blank before "<" either, so a nested argument list reads as GetTypeName writes it.
    const bool glue = result.endsWith(QLatin1Char('<')) || result.endsWith(QLatin1Char('.')) ||
                      result.endsWith(QLatin1Char('[')) || Is(Token, ",") || Token.endsWith(QLatin1Char('>')) ||
                      Is(Token, "<");
    if (!glue)
      result += QLatin1Char(' ');
    result += Token;
    if (!Token.startsWith(QLatin1Char('"')) && !Token.startsWith(QLatin1Char('\'')))
      count += static_cast<int>(Token.count(QLatin1Char('<'))) - static_cast<int>(Token.count(QLatin1Char('>')));
  }
  GetNextToken();
  return result;
}

// Drops the outer brackets: "<K, V>" gives "K, V".
QString TJavaScanner::GetGeneric() {
  const QString s = GetGeneric(QString());
  return s.size() >= 2 ? s.mid(1, s.size() - 2) : QString();
}

// Tests the characters only, so a keyword such as "class" passes as well.
bool TJavaScanner::IsIdentifier(const QString &s) {
  int units = 0;
  const QChar *p = s.constData(), *const end = p + s.size();
  if (s.isEmpty() || !IsIdentStartAt(p, units))
    return false;
  for (p += units; p < end; p += units)
    if (!IsIdentPartAt(p, units))
      return false;
  return true;
}

// Must start at the beginning of the text, as it reads the first token itself. Token ends on the
// word behind the modifiers, which for a plain type declaration is "class", "interface" or the
// like.
void TJavaScanner::SkipFrontMatter() {
  GetNextToken();
  if (Is(Token, "package")) {
    SkipTo(QLatin1Char(';'));
    GetNextToken();
  }
  while (Is(Token, "import")) {
    SkipTo(QLatin1Char(';'));
    GetNextToken();
  }
  ParseAnnotations();
  ParseModifiers();
}

bool TJavaScanner::IsInterface(const QString &s) {
  ScanStr = s;
  StartPos = CurrPos = FTokenPos = ScanStr.isNull() ? kEmpty : ScanStr.constData();
  EndPos = StartPos + ScanStr.size();
  SkipFrontMatter();
  return Is(Token, "interface");
}

// Reads the text set beforehand, from its start. The result is empty if the first declaration is
// no class or names no superclass.
QString TJavaScanner::getExtends() {
  SkipFrontMatter();
  if (!Is(Token, "class"))
    return QString();
  GetNextToken(); // the name
  GetNextToken();
  // The type parameters go first, so that the "extends" of a bound, as in "<T extends X>", is not
  // taken for the superclass.
  if (Is(Token, "<"))
    SkipPair(QStringLiteral("<"), QStringLiteral(">"));
  if (!Is(Token, "extends"))
    return QString();
  return GetNextToken();
}

QString TJavaScanner::getPackage(const QString &s) {
  Init(s);
  GetNextToken();
  if (!Is(Token, "package"))
    return QString();
  QString result;
  // Init has turned compound tokens off, so "a.b" arrives as "a", "." and "b" and is joined again
  // here. The test for an empty token ends the loop if the ";" is missing.
  while (!GetNextToken().isEmpty() && !Is(Token, ";"))
    result += Token;
  return result;
}
