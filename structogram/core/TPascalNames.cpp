/*
 * Picks names and assignments out of Pascal source by running the scanner over it once, without
 * building a syntax tree. Both scans judge the current token by the one before and the one after
 * it, and count open brackets, for declarations also records and classes, to tell the text's own
 * level from what is nested. Declared hands a routine it meets to PassRoutine, which moves the
 * same scanner past the body, so that locals are not seen. No state is kept between calls.
 * SplitOutside works on plain characters and needs no scanner.
 */
#include "structogram/core/TPascalNames.h"
#include "parsers/TDelphiScanner.h"

namespace {
bool Is(const QString &s, const char *word) { return s == QLatin1String(word); }

bool IsRoutineWord(const QString &l) {
  return Is(l, "procedure") || Is(l, "function") || Is(l, "constructor") || Is(l, "destructor") || Is(l, "operator");
}

constexpr int kMaxDepth = 200; // nested routines passed; deeper text is not looked into

// From a routine word to the end of its body (or of its heading when it has none here).
void PassRoutine(TDelphiScanner &s, int depth) {
  // Semicolons separate parameters too, so only one outside parentheses ends the heading: in
  // "procedure P(a: Integer; b: Char);" the first stands at parens 1 and is passed over.
  int parens = 0;
  for (s.GetNextToken(); !s.Token.isEmpty(); s.GetNextToken()) { // the heading up to its ";"
    if (Is(s.Token, "("))
      ++parens;
    else if (Is(s.Token, ")") && parens > 0)
      --parens;
    else if (Is(s.Token, ";") && parens == 0)
      break;
  }
  while (!s.Token.isEmpty()) {
    const QString l = s.lToken;
    // Such a directive stands in place of a body, so the routine ends here; the scanner stays on
    // the directive word.
    if ((Is(l, "forward") || Is(l, "external")) && Is(s.LastToken, ";"))
      return;
    // A nested routine takes its own begin and end with it, so its body is not mistaken for that
    // of the enclosing routine. The limit bounds the recursion.
    if (IsRoutineWord(l) && depth < kMaxDepth) {
      PassRoutine(s, depth + 1);
      continue;
    }
    if (Is(l, "begin") || Is(l, "asm")) {
      // Counts inner blocks only, as the opening word is already passed. In "begin case x of 1: a;
      // end; end" case makes it 1, the first end lowers it to 0, and the second finds 0 and closes
      // the body.
      int blocks = 0;
      for (s.GetNextToken(); !s.Token.isEmpty(); s.GetNextToken()) {
        const QString &b = s.lToken;
        if (Is(b, "begin") || Is(b, "try") || Is(b, "case") || Is(b, "asm"))
          ++blocks;
        else if (Is(b, "end") && blocks-- == 0)
          break;
      }
      s.GetNextToken();
      return;
    }
    s.GetNextToken();
  }
}
} // namespace

namespace PascalNames {

bool IsSectionWord(const QString &l) {
  return Is(l, "var") || Is(l, "const") || Is(l, "type") || Is(l, "threadvar") || Is(l, "resourcestring") ||
         Is(l, "label");
}

QSet<QString> Declared(const QString &declarations) {
  QSet<QString> names;
  TDelphiScanner s;
  try {
    s.Init(declarations);
    s.GetNextToken();
    // expectName tells a declared name from the identifiers in its type or value; it is set at the
    // start of a section and after each ";" at depth 0.
    bool inSection = false, expectName = false;
    int depth = 0; // records, classes and brackets of a declaration
    while (!s.Token.isEmpty()) {
      const QString l = s.lToken;
      if (depth == 0 && IsSectionWord(l)) {
        inSection = expectName = true;
        s.GetNextToken();
        continue;
      }
      if (depth == 0 && (IsRoutineWord(l) || (Is(l, "class") && IsRoutineWord(s.NextToken.toLower())))) {
        // Until the next section word no names are gathered, so a directive that PassRoutine stops
        // on is not taken for one.
        inSection = false;
        if (Is(l, "class"))
          s.GetNextToken();
        if (!Is(s.NextToken, ".") && TDelphiScanner::IsIdentifier(s.NextToken))
          names.insert(s.NextToken.toLower());
        PassRoutine(s, 0);
        continue;
      }
      if (depth == 0 && Is(l, "uses")) {
        while (!s.Token.isEmpty() && !Is(s.Token, ";"))
          s.GetNextToken();
        s.GetNextToken();
        continue;
      }
      if (inSection) {
        // "TA = class;" and "TA = class of TB" have no end of their own. Counting them would leave
        // depth above 0 and hide the names declared after them.
        const bool typeStart = Is(s.LastToken, "=") || Is(s.LastToken, ":") || Is(s.LastToken.toLower(), "packed");
        if (Is(l, "record") || ((Is(l, "class") || Is(l, "object") || Is(l, "interface")) && typeStart &&
                                !Is(s.NextToken, ";") && s.NextToken.toLower() != QLatin1String("of")))
          ++depth;
        else if (Is(l, "(") || Is(l, "["))
          ++depth;
        else if ((Is(l, "end") || Is(l, ")") || Is(l, "]")) && depth > 0)
          --depth;
        else if (depth == 0 && Is(l, ";"))
          expectName = true;
        else if (depth == 0 && expectName && TDelphiScanner::IsIdentifier(s.Token)) {
          names.insert(l);
          // In "a, b: Integer" the comma behind a keeps the flag set, so b is taken too; the colon
          // behind b leaves it cleared, and Integer is passed over.
          expectName = Is(s.NextToken, ",");
        } else if (depth == 0 && !Is(l, ","))
          expectName = false;
      }
      s.GetNextToken();
    }
  } catch (const Exception &) {
  }
  // An Exception only ends the scan; the names gathered before it are still returned.
  return names;
}

QStringList Assignments(const QString &statements) {
  QStringList found;
  TDelphiScanner s;
  try {
    s.Init(statements);
    s.GetNextToken();
    while (!s.Token.isEmpty()) {
      const QString before = s.LastToken.toLower();
      // The token before decides whether a statement can begin here: ":" covers labels and case
      // selectors, "for" the counter of a loop.
      const bool atStart = before.isEmpty() || Is(before, ";") || Is(before, "begin") || Is(before, "try") ||
                           Is(before, "except") || Is(before, "finally") || Is(before, "then") || Is(before, "else") ||
                           Is(before, "do") || Is(before, "repeat") || Is(before, "for") || Is(before, ":") ||
                           Is(before, "otherwise");
      if (atStart && TDelphiScanner::IsIdentifier(s.Token) && Is(s.NextToken, ":=")) {
        const QString name = s.Token;
        s.GetNextToken(); // :=
        const qsizetype from = s.TokenEnd;
        int depth = 0;
        s.GetNextToken();
        while (!s.Token.isEmpty()) {
          const QString &v = s.lToken;
          if (Is(v, "(") || Is(v, "["))
            ++depth;
          else if ((Is(v, ")") || Is(v, "]")) && depth > 0)
            --depth;
          else if (depth == 0 && (Is(v, ";") || Is(v, "end") || Is(v, "else") || Is(v, "except") || Is(v, "finally") ||
                                  Is(v, "until") || Is(v, "do")))
            break;
          s.GetNextToken();
        }
        // The stop word is left out: "for i := 1 to 10 do" gives "i := 1 to 10". Without a stop
        // word the value runs to the end of the text.
        const qsizetype to = s.Token.isEmpty() ? statements.size() : s.TokenStart;
        found << name + QStringLiteral(" := ") + statements.mid(from, to - from).trimmed();
        continue;
      }
      s.GetNextToken();
    }
  } catch (const Exception &) {
  }
  return found;
}

} // namespace PascalNames

// Split at commas, "a, f(b, c)" gives "a" and " f(b, c)": parts are not trimmed, and an empty text
// gives one empty part.
QStringList PascalNames::SplitOutside(const QString &s, QChar separator) {
  QStringList parts;
  int depth = 0;
  qsizetype from = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('['))
      ++depth;
    else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
      --depth;
    else if (c == QLatin1Char('\'')) {
      // Jumps to the closing quote, so separators and brackets in a literal do not count. A
      // doubled quote reads as two literals side by side; an unclosed one takes the rest of the
      // text.
      const qsizetype close = s.indexOf(QLatin1Char('\''), i + 1);
      i = close < 0 ? s.size() : close;
    } else if (c == separator && depth == 0) {
      parts << s.mid(from, i - from);
      from = i + 1;
    }
  }
  parts << s.mid(from);
  return parts;
}
