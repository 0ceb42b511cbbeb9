#pragma once
// Cuts zero-terminated UTF-16 Pascal text into tokens with one token of look-ahead. White space,
// comments and directives are skipped, conditional compilation is evaluated against the defined
// symbols, and lines and columns are counted for the parser's line numbers.
#include "platform/Exception.h"
#include "platform/StringList.h"
#include <QByteArray>
#include <QString>

class EDelphiScannerError : public Exception {
public:
  using Exception::Exception;
};

class TDelphiScanner {
public:
  TDelphiScanner();
  ~TDelphiScanner();
  TDelphiScanner(const TDelphiScanner &) = delete;
  TDelphiScanner &operator=(const TDelphiScanner &) = delete;

  // Scans s; afterwards Token is empty and NextToken the first token.
  void Init(const QString &s);
  // Scans the zero-terminated UTF-16 text held by aStream (not owned; it must live as long as
  // the scan). GlobalDefines (not owned) are copied into the defined symbols.
  void Init(const QByteArray *aStream, StringList *GlobalDefines);

  const QString &GetNextToken();
  const QString &NextTokenLower() const { return FNextLower; }
  void EatWhiteSpace();
  QChar GetChar();
  void LocalDefine(const QString &symbol);
  void LocalUndefine(const QString &symbol);
  bool IsDefined(const QString &symbol) const;
  bool SkipPair(const QString &open, const QString &close);
  // SkipPair advancing with advance(), for a caller that follows every token itself.
  template <class Advance> bool SkipPairWith(const QString &open, const QString &close, Advance advance);

  bool SkipToken(const QString &what);
  void SkipTo(const QString &ch);
  void SkipPairTo(const QString &open, const QString &close);
  void SkipPairStopAt(const QString &open, const QString &close, const QString &stopAt);
  bool empty() const { return CurrPos->unicode() == 0; }
  static bool IsIdentifier(const QString &s);
  // A character as a message shows it: itself, or "#" and its code where it does not print.
  static QString Printable(QChar c);
  QString GetTypeName();
  QString GetGeneric();

  // The scan state that Mark and Reset of the parser save and restore.
  struct TState {
    const QChar *CurrPos;
    int Line, Column, LastTokenLine, LastTokenColumn, TokenLine, TokenColumn, NextTokenLine, NextTokenColumn;
    qsizetype TokenStart, TokenEnd, NextTokenStart, NextTokenEnd;
    QString LastToken, Token, lToken, NextToken;
  };
  TState SaveState() const;
  void RestoreState(const TState &s);

  StringList *FGlobalDefines = nullptr;
  StringList FLocalDefines;
  const QByteArray *Stream = nullptr;
  QString Comment;
  int CommentLineS = 0;
  int CommentLineE = 0;
  int Line = 1;
  int Column = 1;
  int LastTokenLine = -1;
  int LastTokenColumn = 0;
  int TokenLine = 0;
  int TokenColumn = 0;
  int NextTokenLine = 0;
  int NextTokenColumn = 0;
  // Where the current and the look-ahead token begin and end, as offsets from StartPos; at the
  // end of the text both lie at its end.
  qsizetype TokenStart = 0, TokenEnd = 0, NextTokenStart = 0, NextTokenEnd = 0;
  const QChar *StartPos = nullptr;
  const QChar *CurrPos = nullptr;
  const QChar *EndPos = nullptr; // just after the text's terminating zero
  QString ScanStr;
  QString LastToken;
  QString Token;
  QString lToken;
  QString NextToken;
  QString TokenTyp;
  bool CompoundTokens = false;
  int GenericToken = 0;

private:
  void Start();
  void ReadToken();
  void StoreNextToken(const QChar *s, qsizetype n);
  void Consume();            // one character, counting a line feed
  void Skip(const QChar *q); // to q, over characters without line breaks
  // Passes characters up to the end of the text or the first one where stop holds, counting lines.
  template <class Stop> void PassUntil(Stop stop);
  // The same for a stop that can only hold at one of the characters Cs: the characters between
  // them are passed eight at a time.
  template <char16_t... Cs, class Stop> void PassUntilAny(Stop stop);
  void PassedTo(const QChar *p, int lines, const QChar *lineStart); // lines: line feeds passed
  void PassToken(const QChar *end); // in a token a lone carriage return starts a line too
  [[noreturn]] static void UnhandledCharacter(char16_t c);
  QStringView PassComment();
  bool SkipComment(); // one comment or directive at the scan position
  void SkipToBrace(); // a comment or directive's rest up to and including "}"
  QString DirectiveName();
  QString DirectiveArgument();
  void SkipBranch(bool stopAtElse);
  void PassLiteral();
  bool FLastWasLineComment = false;
  QString FNextLower; // NextToken in lower case, made when it is read
};

template <class Advance> bool TDelphiScanner::SkipPairWith(const QString &open, const QString &close, Advance advance) {
  if (lToken != close) {
    const bool isBegin = open == QLatin1String("begin");
    int depth = 0;
    for (;;) {
      advance();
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
  advance();
  return !Token.isEmpty();
}
