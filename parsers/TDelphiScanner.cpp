#include "parsers/TDelphiScanner.h"

namespace {
inline bool IsWhite(char16_t c) { return (c >= 1 && c <= 32) || c > 255; }
inline bool IsUmlaut(char16_t c) {
  return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
}
inline bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsUmlaut(c); }
inline bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline bool IsIdentStart(char16_t c) { return c == '@' || IsLetter(c); }
inline bool IsIdentPart(char16_t c) { return IsLetter(c) || IsDigit(c); }
} // namespace

TDelphiScanner::TDelphiScanner() { Init(QString()); }

TDelphiScanner::~TDelphiScanner() = default;

void TDelphiScanner::Start() {
  CurrPos = StartPos;
  Line = 1;
  Column = 1;
  LastTokenLine = -1;
  LastTokenColumn = 0;
  TokenLine = TokenColumn = NextTokenLine = NextTokenColumn = 0;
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
  CompoundTokens = false;
  FLocalDefines.Clear();
  Start();
}

void TDelphiScanner::Init(const QByteArray *aStream, StringList *GlobalDefines) {
  Stream = aStream;
  FGlobalDefines = GlobalDefines;
  FLocalDefines.Clear();
  if (GlobalDefines)
    for (int i = 0; i < GlobalDefines->Count(); ++i)
      FLocalDefines.Add(GlobalDefines->Strings(i));
  const qsizetype n = aStream ? aStream->size() : 0;
  const char *d = aStream ? aStream->constData() : nullptr;
  if (n >= 2 && n % 2 == 0 && d[n - 1] == 0 && d[n - 2] == 0) {
    ScanStr.clear();
    StartPos = reinterpret_cast<const QChar *>(d); // read in place
  } else {
    // Not terminated as promised: scan a terminated copy instead of reading past the end.
    ScanStr = n >= 2 ? QString(reinterpret_cast<const QChar *>(d), n / 2) : QString();
    StartPos = ScanStr.isNull() ? reinterpret_cast<const QChar *>(u"") : ScanStr.constData();
  }
  CompoundTokens = true;
  Start();
}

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

inline void TDelphiScanner::ConsumeInToken() {
  const char16_t c = CurrPos->unicode();
  if (c == 0)
    return;
  ++CurrPos;
  ++Column;
  if (c == '\n' || (c == '\r' && CurrPos->unicode() != '\n')) {
    ++Line;
    Column = 1;
  }
}

// Passes characters of one line that satisfy pred; they hold no line break.
template <class Pred> inline void TDelphiScanner::PassWhile(Pred pred) {
  const QChar *q = CurrPos;
  while (pred(q->unicode()))
    ++q;
  Column += int(q - CurrPos);
  CurrPos = q;
}

QChar TDelphiScanner::GetChar() {
  const QChar c = *CurrPos;
  Consume();
  return c;
}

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

const QString &TDelphiScanner::GetNextToken() {
  // Rotate the three token strings, so that their buffers are reused instead of reallocated.
  LastToken.swap(Token);
  Token.swap(NextToken);
  lToken.swap(FNextLower);
  if (!TokenTyp.isEmpty())
    TokenTyp.clear();
  EatWhiteSpace();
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
  NextTokenColumn = Column;
  ReadToken();
  return Token;
}

void TDelphiScanner::ReadToken() {
  const QChar *s = CurrPos;
  const char16_t c = s->unicode();
  if (c == 0) {
    NextToken.clear();
    FNextLower.clear();
    return;
  }
  auto at = [this](int k) { return CurrPos[k].unicode(); };
  if (c == '\'' || c == '"') {
    ConsumeInToken();
    for (;;) {
      const char16_t ch = at(0);
      if (ch == 0)
        break;
      if (ch == c) {
        ConsumeInToken();
        if (at(0) == c) {
          ConsumeInToken();
          continue;
        }
        break;
      }
      ConsumeInToken();
      if (ch == '\n' || ch == '\r')
        break;
    }
  } else if (c == '#') {
    ConsumeInToken();
    while (IsDigit(at(0)))
      ConsumeInToken();
  } else if (c == '$') {
    ConsumeInToken();
    while (IsHexDigit(at(0)))
      ConsumeInToken();
  } else if (c == '+' || c == '-' || IsDigit(c)) {
    ConsumeInToken();
    PassWhile(IsDigit);
    if (IsDigit(CurrPos[-1].unicode()) && at(0) == '.') {
      ConsumeInToken();
      while (IsDigit(at(0)))
        ConsumeInToken();
    }
    if (IsDigit(CurrPos[-1].unicode()) && (at(0) == 'E' || at(0) == 'e')) {
      ConsumeInToken();
      if (at(0) == '+' || at(0) == '-')
        ConsumeInToken();
      while (IsDigit(at(0)))
        ConsumeInToken();
    }
  } else if (c == ':') {
    ConsumeInToken();
    if (at(0) == '=')
      ConsumeInToken();
  } else if (c == '<') {
    ConsumeInToken();
    if (at(0) == '=' || at(0) == '>')
      ConsumeInToken();
  } else if (c == '>') {
    ConsumeInToken();
    if (at(0) == '=')
      ConsumeInToken();
  } else if (c == '.') {
    ConsumeInToken();
    if (at(0) == '.')
      ConsumeInToken();
  } else if (c == '(' || c == ')' || c == '*' || c == ',' || c == '/' || c == ';' || c == '=' ||
             c == '[' || c == ']' || c == '^') {
    ConsumeInToken();
  } else if (IsIdentStart(c)) {
    ConsumeInToken();
    PassWhile(IsIdentPart);
    while (at(0) == '[') {
      ConsumeInToken();
      int depth = 1;
      while (depth > 0) {
        const char16_t ch = at(0);
        if (ch == 0 || ch == ';')
          break;
        if (ch == '[')
          ++depth;
        else if (ch == ']')
          --depth;
        ConsumeInToken();
      }
      if (depth > 0)
        break;
    }
  } else if (c == '%' && (at(1) == '0' || at(1) == '1')) { // a binary number: %0101
    ConsumeInToken();
    while (at(0) == '0' || at(0) == '1')
      ConsumeInToken();
  } else if (c == '%' && IsLetter(at(1))) { // a register in an asm block: %eax
    ConsumeInToken();
    PassWhile(IsIdentPart);
  } else if (c == '&' && at(1) >= '0' && at(1) <= '7') { // an octal number: &0644
    ConsumeInToken();
    while (at(0) >= '0' && at(0) <= '7')
      ConsumeInToken();
  } else if (c == '&' && IsLetter(at(1))) { // a word used as a name: &Type, kept with its "&"
    ConsumeInToken();
    PassWhile(IsIdentPart);
  } else {
    throw EDelphiScannerError(QStringLiteral("Delphi-Scanner: Unhandled parser state character:") + QChar(c));
  }
  StoreNextToken(s, CurrPos - s);
}

namespace {
// Gives s n characters of its own, reusing its buffer when it has one.
inline QChar *Fit(QString &s, qsizetype n) {
  if (s.size() != n || !s.isDetached())
    s.resize(n);
  return s.data();
}
inline QChar Lower(char16_t c) {
  return c < 128 ? QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c) : QChar(c).toLower();
}
} // namespace

// The token and its lower-case form are written in one pass, into buffers that rotate.
void TDelphiScanner::StoreNextToken(const QChar *s, qsizetype n) {
  QChar *dst = Fit(NextToken, n);
  QChar *low = Fit(FNextLower, n);
  for (qsizetype i = 0; i < n; ++i) {
    dst[i] = s[i];
    low[i] = Lower(s[i].unicode());
  }
}

void TDelphiScanner::SkipToBrace() {
  while (CurrPos->unicode() != 0 && CurrPos->unicode() != '}')
    Consume();
  Consume();
}

QString TDelphiScanner::DirectiveName() {
  const QChar *s = CurrPos;
  for (char16_t c = CurrPos->unicode(); c != 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '}';
       c = CurrPos->unicode())
    Consume();
  return QString(s, CurrPos - s).toLower();
}

QString TDelphiScanner::DirectiveArgument() {
  QString arg;
  for (char16_t c = CurrPos->unicode(); c != 0 && c != '}'; c = CurrPos->unicode()) {
    if (c >= 32)
      arg += QChar(c);
    Consume();
  }
  Consume();
  return arg.trimmed().toLower();
}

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

// Passes a plain comment of any of the three kinds at the scan position, without keeping its text.
void TDelphiScanner::PassCommentAt() {
  const char16_t c = CurrPos->unicode();
  if (c == '{') {
    SkipToBrace();
  } else if (c == '(') {
    Consume();
    Consume();
    while (CurrPos->unicode() != 0 && !(CurrPos[0] == u'*' && CurrPos[1] == u')'))
      Consume();
    Consume();
    Consume();
  } else {
    while (CurrPos->unicode() != 0 && CurrPos->unicode() != '\n' && CurrPos->unicode() != '\r')
      Consume();
  }
}

void TDelphiScanner::SkipBranch(bool stopAtElse) {
  int depth = 0;
  for (;;) {
    const char16_t c = CurrPos->unicode();
    if (c == 0)
      return;
    if (c == '\'' || c == '"') {
      PassLiteral();
    } else if (c == '{' && CurrPos[1] == u'$') {
      Consume();
      Consume();
      const QString name = DirectiveName();
      if (name == QLatin1String("if") || name == QLatin1String("ifdef") ||
          name == QLatin1String("ifndef") || name == QLatin1String("ifopt")) {
        ++depth;
      } else if (name == QLatin1String("endif") || name == QLatin1String("ifend")) {
        if (depth == 0) {
          SkipToBrace();
          return;
        }
        --depth;
      } else if (stopAtElse && depth == 0 && name == QLatin1String("elseif")) {
        DirectiveArgument();
        return;
      } else if (stopAtElse && depth == 0 && name == QLatin1String("else")) {
        SkipToBrace();
        return;
      }
      SkipToBrace();
    } else if (c == '{' || (c == '(' && CurrPos[1] == u'*') || (c == '/' && CurrPos[1] == u'/')) {
      PassCommentAt();
    } else {
      Consume();
    }
  }
}

bool TDelphiScanner::SkipComment() {
  const QChar *p = CurrPos;
  const char16_t c = p->unicode();
  if (c == '{' && p[1] == u'$') {
    Consume();
    Consume();
    const QString name = DirectiveName();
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
  if (c == '{') {
    Consume();
    const QChar *s = CurrPos;
    while (CurrPos->unicode() != 0 && CurrPos->unicode() != '}')
      Consume();
    Comment = QString(s, CurrPos - s);
    Consume();
    FLastWasLineComment = false;
    return true;
  }
  if (c == '(' && p[1] == u'*') {
    Consume();
    Consume();
    const QChar *s = CurrPos;
    while (CurrPos->unicode() != 0 && !(CurrPos[0] == u'*' && CurrPos[1] == u')'))
      Consume();
    Comment = QString(s, CurrPos - s);
    Consume();
    Consume();
    FLastWasLineComment = false;
    return true;
  }
  return false;
}

void TDelphiScanner::EatWhiteSpace() {
  FLastWasLineComment = false;
  for (;;) {
    const QChar *passStart = CurrPos;
    const bool crlfAtStart = CurrPos[0] == u'\r' && CurrPos[1] == u'\n';
    for (char16_t c = CurrPos->unicode(); IsWhite(c); c = (++CurrPos)->unicode()) {
      if (c == '\n') {
        ++Line;
        Column = 1;
      } else {
        ++Column;
      }
    }
    if (CurrPos[0] == u'/' && CurrPos[1] == u'/') {
      Consume();
      Consume();
      const QChar *s = CurrPos;
      PassWhile([](char16_t c) { return c != 0 && c != '\n' && c != '\r'; });
      const QString text(s, CurrPos - s);
      if (FLastWasLineComment && !crlfAtStart)
        Comment += QStringLiteral("\r\n") + text;
      else
        Comment = text;
      FLastWasLineComment = true;
    } else if (!SkipComment()) {
      FLastWasLineComment = false;
    }
    if (CurrPos == passStart)
      return;
  }
}

bool TDelphiScanner::SkipPair(const QString &open, const QString &close) {
  if (lToken != close) {
    const bool isBegin = open == QLatin1String("begin");
    int depth = 0;
    for (;;) {
      GetNextToken();
      if (Token.isEmpty())
        break;
      if (lToken == open || (isBegin && (lToken == QLatin1String("try") || lToken == QLatin1String("case") ||
                                          lToken == QLatin1String("asm")))) {
        ++depth;
      } else if (lToken == close) {
        if (depth == 0)
          break;
        --depth;
      }
    }
  }
  GetNextToken();
  return !Token.isEmpty();
}

bool TDelphiScanner::SkipToken(const QString &what) {
  GetNextToken();
  if (Token == what) {
    GetNextToken();
    return true;
  }
  return false;
}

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

TDelphiScanner::TState TDelphiScanner::SaveState() const {
  return {CurrPos, Line, Column, LastTokenLine, LastTokenColumn, TokenLine, TokenColumn,
          NextTokenLine, NextTokenColumn, LastToken, Token, lToken, NextToken};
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
  LastToken = s.LastToken;
  Token = s.Token;
  lToken = s.lToken;
  NextToken = s.NextToken;
  FNextLower = NextToken.toLower();
}
