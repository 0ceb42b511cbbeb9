#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TPascalNames.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include <QRegularExpression>

namespace {
inline bool Is(const QString &s, const char *word) { return s == QLatin1String(word); }

bool IsRoutineWord(const QString &l) {
  return Is(l, "procedure") || Is(l, "function") || Is(l, "constructor") || Is(l, "destructor");
}

bool IsDeclarationWord(const QString &l) { return Is(l, "uses") || PascalNames::IsSectionWord(l); }

// Statements inside each other, blocks included; a deeper text is refused, so that no source
// runs the stack out. The compound elements among them are bounded by kMaxNesting.
constexpr int kMaxStatementDepth = 1000;

// One more compound element around what follows; refused past the depth a diagram holds.
struct TNestingStep {
  int &nesting;
  explicit TNestingStep(int &n) : nesting(n) {
    if (nesting >= kMaxNesting)
      throw EStructogramTooDeep(kMaxNesting);
    ++nesting;
  }
  ~TNestingStep() { --nesting; }
  TNestingStep(const TNestingStep &) = delete;
  TNestingStep &operator=(const TNestingStep &) = delete;
};
} // namespace

// The source between two offsets as lines: from the start of the first one when only blanks
// stand before it there, all lines without the indentation they share.
QString TGenerateStructogram::Block(qsizetype from, qsizetype to) const {
  const QString &src = Scanner->ScanStr;
  from = std::clamp<qsizetype>(from, 0, src.size());
  to = std::clamp<qsizetype>(to, from, src.size());
  qsizetype start = from;
  while (start > 0 && (src[start - 1] == QLatin1Char(' ') || src[start - 1] == QLatin1Char('\t')))
    --start;
  // Begun in the middle of a line, the first line shares no indentation with the others.
  bool midLine = start > 0 && src[start - 1] != QLatin1Char('\n') && src[start - 1] != QLatin1Char('\r');
  if (midLine)
    start = from;
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = src.mid(start, to - start).split(breaks);
  for (QString &l : lines)
    while (!l.isEmpty() && l.back().isSpace())
      l.chop(1);
  while (!lines.isEmpty() && lines.first().isEmpty()) {
    lines.removeFirst();
    midLine = false;
  }
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  qsizetype common = -1;
  for (qsizetype i = midLine ? 1 : 0; i < lines.size(); ++i) {
    const QString &l = lines[i];
    qsizetype n = 0;
    while (n < l.size() && (l[n] == QLatin1Char(' ') || l[n] == QLatin1Char('\t')))
      ++n;
    if (n < l.size() && (common < 0 || n < common))
      common = n;
  }
  for (qsizetype i = midLine ? 1 : 0; i < lines.size(); ++i)
    lines[i] = lines[i].mid(std::min(std::max<qsizetype>(common, 0), lines[i].size()));
  return lines.join(QStringLiteral("\r\n"));
}

QString TGenerateStructogram::Piece(qsizetype from, qsizetype to) const {
  const QString &src = Scanner->ScanStr;
  from = std::clamp<qsizetype>(from, 0, src.size());
  to = std::clamp<qsizetype>(to, from, src.size());
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  return src.mid(from, to - from).trimmed().replace(breaks, QStringLiteral("\r\n"));
}

void TGenerateStructogram::Append(TStrElement *e) {
  FStructogram->insert(FCurrent, e);
  FCurrent = e;
}

// The next statement (or, with many, statements up to a stop word) go into the list of head.
void TGenerateStructogram::IntoList(TStrListHead *head, bool many, const QStringList &stops) {
  TStrElement *saved = FCurrent;
  FCurrent = head->Label() ? static_cast<TStrElement *>(head->Label()) : head;
  if (!many) {
    GenerateStatement(true, true);
  } else {
    // a word that ends an enclosing statement ends the list too
    while (!NoToken() && !stops.contains(lToken()) && !AtStatementEnd())
      GenerateStatement();
  }
  if (!head->First())
    FStructogram->insert(FCurrent, new TStrStatement(FStructogram));
  FCurrent = saved;
}

QString TGenerateStructogram::ReadUntil(const QString &word) {
  const qsizetype from = Scanner->TokenEnd;
  int depth = 0;
  for (;;) {
    GetNextToken();
    if (NoToken())
      break;
    if (word == QLatin1String(")")) {
      if (Is(Token(), "(")) {
        ++depth;
        continue;
      }
      if (Is(Token(), ")") && depth > 0) {
        --depth;
        continue;
      }
    }
    if (lToken() == word)
      break;
  }
  const QString s = Piece(from, NoToken() ? Scanner->ScanStr.size() : Scanner->TokenStart);
  GetNextToken();
  return s;
}

QString TGenerateStructogram::ReadUntilEither(const QString &word1, const QString &word2) {
  const qsizetype from = Scanner->TokenEnd;
  int depth = 0;
  for (;;) {
    GetNextToken();
    if (NoToken())
      break;
    if (Is(Token(), "(")) {
      ++depth;
      continue;
    }
    if (Is(Token(), ")") && depth > 0) {
      --depth;
      continue;
    }
    if (depth == 0 && (lToken() == word1 || lToken() == word2))
      break;
  }
  const QString s = Piece(from, NoToken() ? Scanner->ScanStr.size() : Scanner->TokenStart);
  GetNextToken();
  return s;
}

QString TGenerateStructogram::ReadFromTokenUntil(const QString &word) {
  const qsizetype from = Scanner->TokenStart;
  while (!NoToken() && lToken() != word)
    GetNextToken();
  const QString s = Piece(from, NoToken() ? Scanner->ScanStr.size() : Scanner->TokenStart);
  GetNextToken();
  return s;
}

bool TGenerateStructogram::AtStatementEnd() const {
  const QString &l = lToken();
  return Is(l, "else") || Is(l, "until") || Is(l, "end") || Is(l, "except") || Is(l, "finally") || Is(l, "otherwise");
}

QString TGenerateStructogram::ReadStatementRest(bool fromToken) {
  const qsizetype from = fromToken ? Scanner->TokenStart : Scanner->TokenEnd;
  if (!fromToken)
    GetNextToken();
  int depth = 0;
  for (; !NoToken(); GetNextToken()) {
    if (Is(Token(), "(") || Is(Token(), "["))
      ++depth;
    else if ((Is(Token(), ")") || Is(Token(), "]")) && depth > 0)
      --depth;
    else if (depth == 0 && (Is(Token(), ";") || AtStatementEnd()))
      break;
  }
  return Piece(from, NoToken() ? Scanner->ScanStr.size() : Scanner->TokenStart);
}

namespace {
// After a failed generation: every nested list gets its placeholder, every selection a case.
void GivePlaceholders(TStrList *d, TStrElement *first) {
  for (TStrElement *e = first; e; e = e->next) {
    if (auto *sw = dynamic_cast<TStrSwitch *>(e); sw && sw->case_elems.isEmpty())
      sw->CutCases(1);
    for (TStrListHead *h : e->Lists()) {
      if (!h->First())
        d->insert(h->Label() ? static_cast<TStrElement *>(h->Label()) : h, new TStrStatement(d));
      GivePlaceholders(d, h->next);
    }
  }
}
} // namespace

void TGenerateStructogram::GenerateStructogram(const QString &s, TStrList *aStructogram) {
  TStrElement *const start = aStructogram->Last();
  const QString title = aStructogram->text;
  try {
    Generate(s, aStructogram);
    // The names a routine assigns that it does not declare are declared outside it.
    if (FWholeRoutine && aStructogram->Kind == kAlgorithm)
      aStructogram->OuterNames = TGeneratePascal().NewNames(*static_cast<TStrAlgorithm *>(aStructogram));
  } catch (const EStructogramTooDeep &) {
    // Refused as a whole: a part of the text would be a wrong algorithm.
    FreeAfter(start);
    aStructogram->text = title;
    throw;
  } catch (...) {
    GivePlaceholders(aStructogram, aStructogram->next);
    throw;
  }
}

void TGenerateStructogram::Generate(const QString &s, TStrList *aStructogram) {
  Scanner->Init(s);
  FStructogram = aStructogram;
  FCurrent = aStructogram->Last();
  FDepth = 0;
  FNesting = 0;
  FWholeRoutine = false;
  GetNextToken();
  if (Is(lToken(), "class") && IsRoutineWord(NextToken().toLower()))
    GetNextToken();
  if (IsRoutineWord(lToken())) {
    FWholeRoutine = true;
    GenerateMethod();
    return;
  }
  if (Is(lToken(), "program")) {
    FWholeRoutine = true;
    GenerateProgram();
    return;
  }
  // A program without its heading (Free Pascal takes one) begins with its declarations.
  if (IsDeclarationWord(lToken())) {
    FWholeRoutine = true;
    GenerateBlock(QString());
    return;
  }
  while (!NoToken()) {
    // An "end" or "." that no statement of the text opened ends nothing: it is passed over.
    if (AtStatementEnd() || Is(Token(), "."))
      GetNextToken();
    else
      GenerateStatement();
  }
}

void TGenerateStructogram::GenerateMethod() {
  GetNextToken(); // the name
  if (Is(NextToken(), ".")) {
    GetNextToken();
    GetNextToken();
  }
  // The heading keeps its parameters' kinds and types and the result type, so that the Pascal
  // made from the structogram declares them as they were.
  QString heading = Token();
  GetNextToken();
  if (Is(Token(), "(")) {
    QStringList groups;
    GetNextToken();
    while (!NoToken() && !Is(Scanner->LastToken, ")")) {
      QString group;
      if (Is(lToken(), "const") || Is(lToken(), "var") || Is(lToken(), "out") || Is(lToken(), "constref")) {
        group = lToken() + QLatin1Char(' ');
        GetNextToken();
      }
      group += Token();
      while (Is(NextToken(), ",")) {
        GetNextToken();
        GetNextToken();
        group += QStringLiteral(", ") + Token();
      }
      GetNextToken();
      if (Is(Token(), ":")) {
        group += QStringLiteral(": ") + ReadUntilEither(QStringLiteral(";"), QStringLiteral(")"));
      } else if (Is(Token(), ")")) {
        GetNextToken();
        groups << group;
        break;
      } else if (Is(Token(), ";")) {
        GetNextToken();
      }
      groups << group;
    }
    heading += QLatin1Char('(') + groups.join(QStringLiteral("; ")) + QLatin1Char(')');
  }
  if (Is(Token(), ":")) {
    const QString result = ReadUntil(QStringLiteral(";"));
    if (!result.isEmpty())
      heading += QStringLiteral(": ") + result;
  }
  // The title the window starts with ends in the blank after the algorithm word already.
  if (!FStructogram->text.endsWith(QLatin1Char(' ')))
    FStructogram->text += QLatin1Char(' ');
  FStructogram->text += heading;
  GenerateBlock(QString());
}

// A whole program is read as a routine: its name goes into the title, its main block becomes
// the diagram, and what stands before it (directives, uses, declarations, routines) is kept.
void TGenerateStructogram::GenerateProgram() {
  const QString leading = Block(0, Scanner->TokenStart);
  GetNextToken(); // the name
  const QString name = Token();
  GetNextToken();
  if (Is(Token(), "(")) // the standard files the heading may name
    ReadUntil(QStringLiteral(")"));
  if (!FStructogram->text.endsWith(QLatin1Char(' ')))
    FStructogram->text += QLatin1Char(' ');
  FStructogram->text += name;
  GenerateBlock(leading);
}

// A record, class, object or interface type begins here, after its "=" (or "packed"): its
// methods' headings are no routines of the block.
bool TGenerateStructogram::IsTypeBody() const {
  const QString &l = lToken();
  const QString last = Scanner->LastToken.toLower();
  if (!Is(last, "=") && !Is(last, "packed"))
    return false;
  if (Is(l, "record") || Is(l, "object"))
    return true;
  const QString next = NextToken().toLower();
  // "class of" names a class type, "class;" declares one ahead
  return (Is(l, "class") || Is(l, "interface")) && !Is(next, "of") && !Is(next, ";");
}

// A routine word that makes a type ("TCompare = function(a, b: Integer): Boolean", "f: procedure")
// begins no routine.
bool TGenerateStructogram::IsRoutineType() const {
  const QString &last = Scanner->LastToken;
  return Is(last, "=") || Is(last, ":");
}

// Passes a type body to its "end", nested records and classes included; a class that names its
// ancestor and ends there ("class(TBase);") has no body.
void TGenerateStructogram::SkipTypeBody() {
  const bool isClass = !Is(lToken(), "record") && !Is(lToken(), "object");
  GetNextToken();
  if (isClass && Is(Token(), "(")) {
    ReadUntil(QStringLiteral(")"));
    if (Is(Token(), ";"))
      return;
  }
  for (int depth = 1; !NoToken() && depth > 0; GetNextToken()) {
    if (IsTypeBody() || (Is(lToken(), "record") && Is(Scanner->LastToken, ":")))
      ++depth;
    else if (Is(lToken(), "end"))
      --depth;
  }
}

// Passes a local routine: its heading, its own local routines and its body.
void TGenerateStructogram::SkipRoutine() {
  if (++FDepth > kMaxStatementDepth) {
    --FDepth;
    GetNextToken();
    return;
  }
  GetNextToken();
  while (!NoToken() && !Is(lToken(), "begin") && !Is(lToken(), "asm")) {
    if (IsTypeBody())
      SkipTypeBody();
    else if (IsRoutineWord(lToken()) && !IsRoutineType())
      SkipRoutine();
    else if ((Is(lToken(), "forward") || Is(lToken(), "external")) && Is(Scanner->LastToken, ";"))
      break;
    else
      GetNextToken();
  }
  if (Is(lToken(), "begin") || Is(lToken(), "asm")) {
    const QString open = lToken(); // the scanner's own string changes while skipping
    SkipPair(open, QStringLiteral("end"));
  }
  --FDepth;
}

void TGenerateStructogram::GenerateBlock(const QString &leading) {
  // From behind the heading's ";", so that directives between it and the declarations stay.
  qsizetype from = Scanner->TokenStart;
  while (Is(Token(), ";")) {
    from = Scanner->TokenEnd;
    GetNextToken();
  }
  while (!NoToken() && !Is(lToken(), "begin")) {
    if (IsTypeBody()) {
      SkipTypeBody();
      continue;
    }
    if (Is(lToken(), "class") && IsRoutineWord(NextToken().toLower()))
      GetNextToken();
    if (IsRoutineWord(lToken()) && !IsRoutineType())
      SkipRoutine();
    else
      GetNextToken();
  }
  const QString declarations = NoToken() ? QString() : Block(from, Scanner->TokenStart);
  FStructogram->Declarations = leading.isEmpty() || declarations.isEmpty()
                                   ? leading + declarations
                                   : leading + QStringLiteral("\r\n") + declarations;
  if (!NoToken())
    GenerateBeginStatement();
}

void TGenerateStructogram::GenerateStatement(bool skipTrailingSemicolons, bool semicolonIsEmpty) {
  if (semicolonIsEmpty && Is(Token(), ";")) { // "do ;", "then ;" and "1: ;" have an empty statement
    GenerateEmptyStatement();
    if (skipTrailingSemicolons)
      while (Is(Token(), ";"))
        GetNextToken();
    return;
  }
  while (Is(Token(), ";"))
    GetNextToken();
  const QString l = lToken();
  if (FDepth >= kMaxStatementDepth)
    throw EStructogramTooDeep(kMaxStatementDepth);
  {
    ++FDepth;
    if (NoToken() || Is(l, "end") || AtStatementEnd())
      GenerateEmptyStatement();
    else if (Is(l, "begin"))
      GenerateBeginStatement();
    else if (Is(l, "try") || Is(l, "asm"))
      GenerateTryStatement();
    else if (Is(l, "case"))
      GenerateCaseStatement();
    else if (Is(l, "if"))
      GenerateIfStatement();
    else if (Is(l, "for"))
      GenerateForStatement();
    else if (Is(l, "repeat"))
      GenerateRepeatStatement();
    else if (Is(l, "while"))
      GenerateWhileStatement();
    else if (Is(l, "with"))
      GenerateWithStatement();
    else if (Is(l, "exit"))
      GenerateExitStatement();
    else {
      if (Is(l, "inherited")) {
        GetNextToken();
        if (NoToken() || Is(Token(), ";") || AtStatementEnd()) {
          auto *st = new TStrStatement(FStructogram);
          st->text = QStringLiteral("inherited");
          Append(st);
          --FDepth;
          if (skipTrailingSemicolons)
            while (Is(Token(), ";"))
              GetNextToken();
          return;
        }
      }
      const QString identifier = Token();
      GetNextToken();
      if (IsAssignment(Token()))
        GenerateAssignment(identifier);
      else if (Is(Token(), "(") || Is(Token(), ";") || NoToken() || AtStatementEnd())
        GenerateMethodCall(identifier);
      else
        GenerateDummyStatement(identifier);
    }
    --FDepth;
  }
  if (skipTrailingSemicolons)
    while (Is(Token(), ";"))
      GetNextToken();
}

// An empty block gives one empty statement.
void TGenerateStructogram::GenerateBeginStatement() {
  GetNextToken();
  do {
    if (AtStatementEnd() && !Is(lToken(), "end")) // a stray else or until inside the block
      GetNextToken();
    else
      GenerateStatement();
  } while (!NoToken() && !Is(lToken(), "end"));
  GetNextToken();
}

// A statement the structogram has no element for (a try block with its except or finally
// part, an asm block) stays one statement that holds its text as written, from its first word
// to its "end", so that the Pascal made from it is the statement again.
void TGenerateStructogram::GenerateTryStatement() {
  const qsizetype from = Scanner->TokenStart;
  int depth = 0;
  for (GetNextToken(); !NoToken(); GetNextToken()) {
    const QString &l = lToken();
    if (Is(l, "begin") || Is(l, "try") || Is(l, "case") || Is(l, "asm"))
      ++depth;
    else if (Is(l, "end") && depth-- == 0)
      break;
  }
  const qsizetype to = NoToken() ? Scanner->ScanStr.size() : Scanner->TokenEnd;
  auto *e = new TStrStatement(FStructogram);
  Append(e);
  e->text = Block(from, to);
  GetNextToken(); // end
}

void TGenerateStructogram::GenerateIfStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrIf(FStructogram, true);
  Append(e);
  e->text = ReadUntil(QStringLiteral("then"));
  {
    TStrElement *saved = FCurrent;
    FCurrent = e->then_elem;
    GenerateStatement(false, true);
    FCurrent = saved;
  }
  if (!e->then_elem->First())
    FStructogram->insert(e->then_elem, new TStrStatement(FStructogram));
  if (Is(lToken(), "else")) {
    GetNextToken();
    IntoList(e->else_elem);
  } else {
    FStructogram->insert(e->else_elem, new TStrStatement(FStructogram));
  }
  FCurrent = e;
}

void TGenerateStructogram::GenerateWhileStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrWhile(FStructogram, true);
  Append(e);
  e->text = StructogramSettings().While() + QLatin1Char(' ') + ReadUntil(QStringLiteral("do"));
  IntoList(e->do_elem);
  FCurrent = e;
}

void TGenerateStructogram::GenerateRepeatStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrRepeat(FStructogram, true);
  Append(e);
  GetNextToken();
  {
    TStrElement *saved = FCurrent;
    FCurrent = e->do_elem;
    while (!NoToken() && !Is(lToken(), "until")) {
      if (Is(lToken(), "end") || AtStatementEnd()) // ends nothing of this loop
        GetNextToken();
      else
        GenerateStatement();
    }
    FCurrent = saved;
  }
  if (!e->do_elem->First())
    FStructogram->insert(e->do_elem, new TStrStatement(FStructogram));
  if (Is(lToken(), "until"))
    e->text = StructogramSettings().Repeat() + QLatin1Char(' ') + ReadStatementRest(false);
  FCurrent = e;
}

void TGenerateStructogram::GenerateForStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrFor(FStructogram, true);
  Append(e);
  GetNextToken();
  const QString variable = Token().trimmed();
  GetNextToken();
  const QString sign = lToken();
  if (Is(sign, ":=")) {
    const QString start = ReadUntilEither(QStringLiteral("to"), QStringLiteral("downto"));
    const bool down = Is(Scanner->LastToken.toLower(), "downto");
    const QString end = ReadFromTokenUntil(QStringLiteral("do"));
    QString t = StructogramSettings().For();
    if (down && !t.contains(QLatin1String("[s]"))) {
      // Counting down is kept in the text: the words between start and end become "downto".
      const qsizetype a = t.indexOf(QLatin1String("[1]")), b = t.indexOf(QLatin1String("[n]"));
      if (a >= 0 && b > a + 3)
        t = t.left(a + 3) + QStringLiteral(" downto ") + t.mid(b);
    }
    t.replace(QLatin1String("[i]"), variable);
    t.replace(QLatin1String("[1]"), start);
    t.replace(QLatin1String("[n]"), end);
    t.replace(QLatin1String("[s]"), down ? QStringLiteral("downto") : QStringLiteral("to"));
    e->text = t;
  } else if (Is(sign, "in")) {
    const QString collection = ReadUntil(QStringLiteral("do"));
    e->text = QStringLiteral("for ") + variable + QStringLiteral(" in ") + collection + QStringLiteral(" do ");
  } else {
    ReadUntil(QStringLiteral("do"));
  }
  IntoList(e->do_elem);
  FCurrent = e;
}

void TGenerateStructogram::GenerateCaseStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrSwitch(FStructogram, true);
  Append(e);
  e->text = ReadUntil(QStringLiteral("of"));
  while (!NoToken() && !AtStatementEnd()) {
    TStrListHead *h = e->AddCase(false);
    h->Label()->text = ReadFromTokenUntil(QStringLiteral(":"));
    IntoList(h);
  }
  TStrListHead *other = e->AddCase(false);
  other->Label()->text = StructogramSettings().Other();
  if (Is(lToken(), "else") || Is(lToken(), "otherwise")) {
    GetNextToken();
    IntoList(other, true, {QStringLiteral("end")});
  } else {
    FStructogram->insert(other->Label(), new TStrStatement(FStructogram));
  }
  if (Is(lToken(), "end"))
    GetNextToken();
  FCurrent = e;
}

void TGenerateStructogram::GenerateWithStatement() {
  const TNestingStep step(FNesting);
  auto *e = new TStrWith(FStructogram, true);
  Append(e);
  e->text = QStringLiteral("With ") + ReadUntil(QStringLiteral("do"));
  IntoList(e->do_elem);
  FCurrent = e;
}

void TGenerateStructogram::GenerateExitStatement() {
  auto *e = new TStrExit(FStructogram);
  Append(e); // the diagram owns it before the scanner can fail
  e->text = QStringLiteral("exit");
  GetNextToken();
  if (Is(Token(), "("))
    e->text += QLatin1Char('(') + ReadUntil(QStringLiteral(")")) + QLatin1Char(')');
}

void TGenerateStructogram::GenerateEmptyStatement() { Append(new TStrStatement(FStructogram)); }

void TGenerateStructogram::GenerateAssignment(const QString &Identifier) {
  const QString op = Is(Token(), ":=") ? QStringLiteral("=") : Token();
  auto *e = new TStrStatement(FStructogram);
  Append(e);
  e->text = Identifier + QLatin1Char(' ') + op + QLatin1Char(' ') + ReadStatementRest(false);
}

void TGenerateStructogram::GenerateMethodCall(const QString &Method) {
  auto *e = new TStrStatement(FStructogram);
  Append(e);
  const QString args = Is(Token(), "(") ? ReadUntil(QStringLiteral(")")) : QString();
  const QString m = Method.toLower();
  const TStructogramSettings &set = StructogramSettings();
  // write and read stay on the line; the element keeps it, as its text is the same.
  e->WithoutLineEnd = Is(m, "write") || Is(m, "read");
  if (Is(m, "write") || Is(m, "writeln"))
    e->text = set.Output() + QLatin1Char(' ') + args;
  else if (Is(m, "read") || Is(m, "readln"))
    e->text = set.Input() + QLatin1Char(' ') + args;
  else if (!args.isEmpty())
    e->text = Method + QLatin1Char('(') + args + QLatin1Char(')');
  else
    e->text = Method;
}

void TGenerateStructogram::GenerateDummyStatement(const QString &Identifier) {
  auto *e = new TStrStatement(FStructogram);
  Append(e);
  const QString rest = ReadStatementRest(true);
  e->text = Identifier.isEmpty() ? rest : Identifier + QLatin1Char(' ') + rest;
}
