/*
 * Turns the elements of a structogram into the lines of a Pascal routine or console program.
 * PascalProgram and NewNames clear what an earlier run collected, enter the names that must not be
 * declared, and let GenerateCode walk the linked elements, which appends code lines to P and
 * variable declarations to V. Control structures are written through templates: TTemplate copies
 * the lines of a template, and the nested elements are generated where its body line stands. Words
 * that fit no configured language gather in Unknown and replaced templates in Messages, so a
 * caller should look at both after a run. PascalProgram then settles which declarations belong to
 * the head, and puts head, declarations, body and tail together.
 */
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TPascalNames.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Text.h"
#include <QFileInfo>
#include <QRegularExpression>

using PascalNames::SplitOutside;

namespace {
const QString CRLF = QStringLiteral("\r\n");
// Without this switch Free Pascal rejects "x += 1", so PascalProgram adds it as soon as compound_
// is set during the walk.
const QString kCOperators = QStringLiteral("{$COPERATORS ON}");

// The lines of a text as one line of Pascal: a "//" comment, which would take in what follows,
// becomes a "{ }" comment.
QString JoinLines(const QString &text) {
  // Without a "//" there is nothing that could swallow the following line, so joining with blanks
  // is enough.
  if (!text.contains(QLatin1String("//")))
    return QString(text).replace(CRLF, QStringLiteral(" "));
  QStringList lines = text.split(CRLF);
  for (QString &line : lines) {
    QChar in; // the quote or comment the scan is in
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar c = line[i];
      if (in == QLatin1Char('\'')) {
        if (c == in)
          in = QChar();
      } else if (in == QLatin1Char('{')) {
        if (c == QLatin1Char('}'))
          in = QChar();
      } else if (in == QLatin1Char('(')) {
        if (c == QLatin1Char(')') && line[i - 1] == QLatin1Char('*'))
          in = QChar();
      } else if (c == QLatin1Char('\'') || c == QLatin1Char('{')) {
        in = c;
      } else if (c == QLatin1Char('(') && i + 1 < line.size() && line[i + 1] == QLatin1Char('*')) {
        in = c;
        ++i;
      } else if (c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/')) {
        // A "}" within the comment would close it too early and is dropped: "x := 1; // set {x}"
        // becomes "x := 1; { set {x}".
        line = line.left(i) + QLatin1Char('{') + line.mid(i + 2).remove(QLatin1Char('}')) + QLatin1Char('}');
        break;
      }
    }
  }
  return lines.join(QLatin1Char(' '));
}

// A compound assignment ("+=", "-=", "*=", "/=") outside quotes, which Free Pascal takes only
// with its C operators switched on.
bool IsCompoundAssignment(const QString &s) {
  // Quoted texts are cut out of a copy first, so s := 'a+=b' does not count as a compound
  // assignment.
  static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
  static const QRegularExpression compound(QStringLiteral("[-+*/]="));
  return QString(s).remove(quoted).contains(compound);
}

// A statement the structogram holds as written, from its first word to its "end".
bool IsWrittenBlock(const QString &text) {
  // The word must open the text and end there: "try" followed by a line break fits, "tryCount :=
  // 1" does not.
  static const QRegularExpression block(QStringLiteral("^(try|asm)\\b"), QRegularExpression::CaseInsensitiveOption);
  return block.match(text).hasMatch();
}

// Removes the first occurrence of the word wherever it stands, not just at the start; with an
// empty word the text is merely trimmed.
QString StripPrefix(const QString &word, const QString &text) {
  QString s = text;
  const qsizetype p = word.isEmpty() ? -1 : s.indexOf(word);
  if (p >= 0)
    s.remove(p, word.size());
  return s.trimmed();
}

// The loop word of any language that the text holds: the one in use wherever it stands, as
// StripPrefix takes it, another language's at the start; the longest where several fit.
QString StripLoopWord(const QStringList &words, const QString &text) {
  if (!words.isEmpty() && !words.first().isEmpty() && text.contains(words.first()))
    return StripPrefix(words.first(), text);
  // The longest word wins because a shorter one that begins a longer one would leave the remainder
  // in the condition.
  QString best;
  for (const QString &w : words)
    if (w.size() > best.size() && text.trimmed().startsWith(w))
      best = w;
  return best.isEmpty() ? text.trimmed() : StripPrefix(best, text);
}

// The longest of the words that the text starts with; empty when none does.
QString LeadingWord(const QString &text, const QStringList &words) {
  // The text is taken as it is, so a leading blank or another letter case means that no word is
  // found. GenerateCode compares the lengths of two such results to choose between input and
  // output.
  QString best;
  for (const QString &w : words)
    if (w.size() > best.size() && text.startsWith(w))
      best = w;
  return best;
}

// ForeignWords needs these words to tell "x and y", which is Pascal, from two names side by side,
// which is not.
bool IsOperatorWord(const QString &word) {
  static const QStringList words{QStringLiteral("and"), QStringLiteral("or"),  QStringLiteral("not"),
                                 QStringLiteral("xor"), QStringLiteral("div"), QStringLiteral("mod"),
                                 QStringLiteral("in"),  QStringLiteral("is"),  QStringLiteral("as"),
                                 QStringLiteral("shl"), QStringLiteral("shr")};
  return words.contains(word, Qt::CaseInsensitive);
}

// The words an expression starts with that no Pascal expression has: names side by side, as
// the loop words of a language that none of the words here are leave them ("solange x > 0").
QStringList ForeignWords(const QString &expression) {
  // For "solange x > 0" the first token is followed by the name x and is collected; x is followed
  // by ">", which ends the loop, so the result is "solange". For "x and y" the next token is an
  // operator word and the result is empty.
  QStringList words;
  QString rest = expression, token, next;
  int kind = TGeneratePascal::NextToken(rest, token);
  while (kind == 1 && !IsOperatorWord(token)) {
    // NextToken removes what it reads, so looking ahead works on a copy, and rest moves on once
    // the token has proved foreign.
    QString after = rest;
    if (TGeneratePascal::NextToken(after, next) != 1 || IsOperatorWord(next))
      break;
    words << token;
    rest = after;
    token = next;
  }
  return words;
}

// Plain ASCII names, with no blanks or points. ForHead uses this to see whether cutting a loop
// head by lengths gave a usable counter.
bool IsIdentifier(const QString &name) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return identifier.match(name).hasMatch();
}

// In a template an empty line or a lone "|" marks the place of the nested code. It is not written
// out itself.
bool IsBodyLine(const QString &line) {
  const QString t = line.trimmed();
  return t.isEmpty() || t == QLatin1String("|");
}

// The names by which the fallback message of TemplateFor tells the user which template was
// replaced; the numbers are the tags that GenerateCode asks templates by.
const char *MarkerOf(int tag) {
  switch (tag) {
  case 1:
    return "#if";
  case 2:
    return "#while";
  case 3:
    return "#for";
  case 4:
    return "#do";
  case 5:
    return "#switch";
  case 9:
    return "#ifelse";
  default:
    return "";
  }
}

// Whether the template holds the lines, in order, that generation looks for.
bool TemplateFits(int tag, const QStringList &t) {
  // The index is shared by the searches below: find moves it to the next line that fits and then
  // one past it, so chained calls demand their lines in this order and on different lines. When
  // one fails, "&&" stops the chain.
  qsizetype i = 0;
  auto find = [&](auto pred) {
    while (i < t.size() && !pred(t[i]))
      ++i;
    return i++ < t.size();
  };
  auto bar = [](const QString &l) { return l.contains(QLatin1Char('|')); };
  auto end = [](const QString &l) { return l.contains(QLatin1String("end")); };
  auto semicolon = [](const QString &l) { return l.contains(QLatin1Char(';')); };
  switch (tag) {
  case 1:
    return find(bar) && find(IsBodyLine) && find(end);
  case 9:
    return find(bar) && find(IsBodyLine) && find(end) && find(IsBodyLine);
  case 2:
    return find(bar) && find(IsBodyLine);
  case 3:
    // The " do" must stand in the same line as the "|", so the index goes back to the line just
    // found, tests it, and moves on again before the body line is looked for.
    return find(bar) && (--i, t[i].contains(QLatin1String(" do"))) && (++i, find(IsBodyLine));
  case 4:
    // A repeat has its condition behind the body, so the line with the ";" that takes it must
    // follow the body line.
    return find(IsBodyLine) && find(semicolon);
  case 5:
    // Just the head line of a case comes from the template; GenerateCode writes the branches and
    // the closing "end;" itself.
    return find(bar);
  default:
    return true;
  }
}
} // namespace

// The current template of one GenerateCode step, its line index and the indent.
struct TGeneratePascal::TTemplate {
  QStringList lines;
  // Starts before the first line because the stepping methods increment before they look.
  int index = -1;
  QString I;
  // Points to the caller's output list, which must outlive the template; nested GenerateCode calls
  // append to the same list between two steps.
  QStringList *P;

  bool Inside() const { return index >= 0 && index < lines.size(); }
  // Copies the lines before the one sought and stops on that one without writing it, so that the
  // caller can write it changed. If nothing fits, the index ends behind the lines, Inside is
  // false, and later steps write nothing.
  void UntilChar(QChar c) {
    while (++index < lines.size() && !lines[index].contains(c))
      *P << I + lines[index];
  }
  void UntilWord(const QString &w) {
    while (++index < lines.size() && !lines[index].contains(w))
      *P << I + lines[index];
  }
  // Writes the current line with the condition put in: "if | then begin" and "a > 0" give "if a >
  // 0 then begin". A line without a "|", such as "until ;", takes the condition before its
  // semicolon, and with neither it goes to the front of the line.
  void ConditionLine(const QString &x) {
    if (!Inside())
      return;
    QString l = lines[index];
    const qsizetype bar = l.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
      l.replace(bar, 1, x);
    } else {
      const qsizetype semi = l.indexOf(QLatin1Char(';'));
      l.insert(semi < 0 ? 0 : semi, x);
    }
    *P << I + l;
  }
  // The body line found is passed over: the next step increments first, so the line stays out of
  // the output and the nested code stands in its place.
  void UntilBody() {
    while (++index < lines.size() && !IsBodyLine(lines[index]))
      *P << I + lines[index];
  }
  void Rest() {
    while (++index < lines.size())
      *P << I + lines[index];
  }
};

// Gives the user's template for the tag if there is one and it holds the lines that the steps in
// GenerateCode rely on; otherwise the built-in one. A template that lacks a line would drop the
// condition or misplace the body, hence the check before use.
QStringList TGeneratePascal::TemplateFor(int tag) {
  const TStructogramSettings &set = StructogramSettings();
  const auto it = set.ControlStructureTemplates.constFind(tag);
  if (it == set.ControlStructureTemplates.constEnd())
    return TStructogramSettings::BuiltInTemplate(tag, EditorSettings().Indent);
  if (TemplateFits(tag, *it))
    return *it;
  QString message = set.LNGTemplateFallback;
  message.replace(QLatin1String("%s"), QLatin1String(MarkerOf(tag)));
  // A template is asked for anew at each structure, so ten if elements with the same unfit
  // template would otherwise give ten equal messages.
  if (!Messages.contains(message))
    Messages << message;
  return TStructogramSettings::BuiltInTemplate(tag, EditorSettings().Indent);
}

// The last line gets a line end too. An entry may hold line ends of its own, as the program head
// from PascalProgram does.
QString TGeneratePascal::FileText(const QStringList &P) {
  QString s;
  for (const QString &line : P)
    s += line + CRLF;
  return s;
}

// Cuts the next token off the front of text, which is changed, and returns its kind: -1 at the end
// of the text, 1 a word, 2 a text in single quotes, 3 TRUE or FALSE, 4 an integer, 5 a real, 6 a
// hexadecimal number with a closing H, 7 a text in double quotes, 0 digits mixed with letters A to
// F but without the H, 8 anything else.
int TGeneratePascal::NextToken(QString &text, QString &token) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
    ++i;
  text.remove(0, i);
  token.clear();
  if (text.isEmpty())
    return -1;
  const QChar c = text[0];
  qsizetype n = 1;
  int kind = 8;
  if (!IsWordBreakChar(c) && !IsDigit(c)) {
    // Points and digits continue a word, so "rec.x1" is one token.
    while (n < text.size() && (!IsWordBreakChar(text[n]) || IsDigit(text[n]) || text[n] == QLatin1Char('.')))
      ++n;
    const QString word = text.left(n).toUpper();
    kind = word == QLatin1String("TRUE") || word == QLatin1String("FALSE") ? 3 : 1;
  } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
    // A text that is not closed ends before the first control character or at the end of the
    // input. A doubled quote is not joined: 'it''s' comes as the two tokens 'it' and 's'.
    while (n < text.size() && text[n] != c && text[n].unicode() >= 32)
      ++n;
    if (n < text.size() && text[n] == c)
      ++n;
    kind = c == QLatin1Char('\'') ? 2 : 7;
  } else if (IsDigit(c) || (c == QLatin1Char('-') && text.size() > 1 && IsDigit(text[1]))) {
    bool hex = false;
    auto isHexLetter = [](QChar ch) {
      return (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'));
    };
    // The letters A to F are taken along at first, since the H that would make the number
    // hexadecimal comes last. This also catches the E of an exponent, which is sorted out next.
    while (n < text.size() && (IsDigit(text[n]) || isHexLetter(text[n]))) {
      hex = hex || isHexLetter(text[n]);
      ++n;
    }
    static const QRegularExpression exponent(QStringLiteral("^-?\\d+[eE]\\d*$"));
    // In "1e-12" the loop stops after "1e"; the pattern fits and a sign follows, so sign and
    // digits are added and the kind is 5. "1E5" is already complete and ends in a digit. "1EH" has
    // neither a last digit nor a sign and goes on to the hexadecimal case.
    if (hex && exponent.match(text.left(n)).hasMatch() &&
        (text[n - 1].isDigit() || (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-'))))) {
      // a real with an exponent and no point, such as 1e-12
      if (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-')))
        ++n;
      while (n < text.size() && IsDigit(text[n]))
        ++n;
      kind = 5;
    } else if (n < text.size() && (text[n] == QLatin1Char('H') || text[n] == QLatin1Char('h'))) {
      ++n;
      // The point counts as a decimal point when a digit follows, so "1..5" yields the integer 1
      // and leaves "..5" in the text.
      kind = 6;
    } else if (n + 1 < text.size() && text[n] == QLatin1Char('.') && IsDigit(text[n + 1])) {
      ++n;
      while (n < text.size() && IsDigit(text[n]))
        ++n;
      if (n < text.size() && (text[n] == QLatin1Char('E') || text[n] == QLatin1Char('e')))
        ++n;
      if (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-')))
        ++n;
      while (n < text.size() && IsDigit(text[n]))
        ++n;
      kind = hex ? 0 : 5;
    } else {
      kind = hex ? 0 : 4;
    }
  } else if (c == QLatin1Char('-') && text.size() > 1) {
    n = 2;
  }
  token = text.left(n);
  text.remove(0, n);
  return kind;
}

// Makes the first bare "=" outside quotes and brackets an assignment: "x = a + 1" becomes "x := a
// + 1", and "b = x = y" becomes "b := x = y", the second "=" staying a comparison. In "p(a = b)"
// the sign stands inside parentheses and the statement is returned unchanged.
QString TGeneratePascal::AssignmentOf(const QString &s) {
  int depth = 0;
  QChar quote;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
      quote = c;
    else if (c == QLatin1Char('(') || c == QLatin1Char('['))
      ++depth;
    else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
      --depth;
    else if (c == QLatin1Char('=') && depth == 0) {
      // The character before decides: after "<" or ">" the sign is part of a comparison and the
      // search goes on.
      const QChar before = i > 0 ? s[i - 1] : QChar();
      if (before == QLatin1Char('<') || before == QLatin1Char('>'))
        continue;
      // An assignment written as Pascal (":=", or "+=", "-=", "*=", "/=") stays as it is.
      if (before == QLatin1Char(':') || before == QLatin1Char('+') || before == QLatin1Char('-') ||
          before == QLatin1Char('*') || before == QLatin1Char('/'))
        return s;
      return s.left(i) + QLatin1Char(':') + s.mid(i);
    } else if (c == QLatin1Char('>') && i > 0 && s[i - 1] == QLatin1Char('<')) {
      continue;
    }
  }
  return s;
}

// Puts Result in place of the function's name when the function is written as a program. With
// resultOf_ "Sum", "Sum:= Sum + 1" becomes "Result:= Result + 1", while "Sum(n - 1)" and "rec.Sum"
// stay. Each round copies one whole piece, a text, comment, word, number or single character, so
// nothing inside a text or comment is compared.
QString TGeneratePascal::Renamed(const QString &text) const {
  if (resultOf_.isEmpty())
    return text;
  // Every use of the name as a value, outside texts and comments; a call with arguments stays.
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  const auto isStart = [](QChar c) { return c.isLetter() || c == u'_'; };
  const auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    qsizetype end = i + 1;
    if (c == u'\'') {
      while (end < n && text[end] != u'\'')
        ++end;
      // An unclosed text runs to the end, and the bound keeps the step past the closing quote
      // inside the string. The comment cases below treat a missing end in the same way.
      end = std::min(n, end + 1);
    } else if (c == u'{') {
      end = text.indexOf(u'}', i);
      end = end < 0 ? n : end + 1;
    } else if (c == u'(' && i + 1 < n && text[i + 1] == u'*') {
      end = text.indexOf(QLatin1String("*)"), i + 2);
      end = end < 0 ? n : end + 2;
    } else if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
      end = text.indexOf(u'\n', i);
      end = end < 0 ? n : end;
    } else if (isStart(c)) {
      while (end < n && isPart(text[end]))
        ++end;
      const QStringView word = QStringView(text).mid(i, end - i);
      qsizetype before = i - 1, after = end;
      // Blanks on both sides are skipped, so "Sum (n)" is still seen as a call and "rec . Sum" as
      // a member.
      while (before >= 0 && text[before] == u' ')
        --before;
      while (after < n && text[after] == u' ')
        ++after;
      const bool member = before >= 0 && (text[before] == u'.' || text[before] == u'&');
      const bool call = after < n && text[after] == u'(';
      if (!member && !call && word.compare(resultOf_, Qt::CaseInsensitive) == 0) {
        out += QStringLiteral("Result");
        i = end;
        continue;
      }
    } else if (c.isDigit()) {
      // Letters hanging on a number, as in "1e5", are copied with it and not tested as a name.
      while (end < n && isPart(text[end]))
        ++end;
    }
    out += QStringView(text).mid(i, end - i);
    i = end;
  }
  return out;
}

// Blank words and repeats are left out, so an empty Unknown means that nothing was noted. The
// command line tool prints no program when the list holds something.
void TGeneratePascal::NoteUnknown(const QString &words) {
  const QString w = words.trimmed();
  if (!w.isEmpty() && !Unknown.contains(w))
    Unknown << w;
}

// Strips the loop word and notes what still looks like one. When no configured word fits, the
// condition is returned with the foreign word in it, so the caller has to look at Unknown before
// using the code.
QString TGeneratePascal::Condition(const QStringList &words, const QString &text) {
  const QString condition = StripLoopWord(words, JoinLines(text));
  NoteUnknown(ForeignWords(condition).join(u' '));
  return condition;
}

// A word or words before a colon, such as "Ausgabe: x", are either a declared label or an input or
// output word of a language that is not configured. The colon of ":=" does not count, and a number
// such as "10:" is passed over because the first character must not be a digit.
void TGeneratePascal::NoteForeignLabel(const QString &statement) {
  static const QRegularExpression label(QStringLiteral("^\\s*([^\\W\\d]\\w*(?:\\s+[^\\W\\d]\\w*)*)\\s*:(?!=)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch m = label.match(statement);
  // The declared labels are held in lower case, so the captured words are lowered for the
  // comparison and noted in their own spelling.
  if (m.hasMatch() && !labels_.contains(m.captured(1).toLower()))
    NoteUnknown(m.captured(1) + u':');
}

// The loop head "var:= start to end" from a for element's text, read by the configured words.
QString TGeneratePascal::ForHead(const QString &text, QStringList &V) {
  // The head is tried in a fixed order: the configured loop texts, Pascal's own wording, "for ...
  // in", and last a cut by the lengths of the template's words. The first reading that fits wins.
  const QString h = JoinLines(text).trimmed();
  const QString t = StructogramSettings().For();
  auto head = [&](const QString &var, const QString &start, const QString &end, bool down) {
    // The bounds are kept for later, and the counter is declared through a made-up assignment such
    // as "k := 2;", as if the diagram held that statement.
    bounds_ << start << end;
    DeclareVariable(var + QStringLiteral(" := ") + start + QLatin1Char(';'), V, QStringLiteral("integer"));
    return var + QStringLiteral(":= ") + start + (down ? QStringLiteral(" downto ") : QStringLiteral(" to ")) + end;
  };
  // A loop text without placeholders tells nothing about where counter and bounds stand, so a
  // fixed head is returned and no counter is declared.
  if (!t.contains(QLatin1Char('[')))
    return QStringLiteral("i:= 1 to n");
  // The template as a pattern: its words as they stand, each placeholder a value.
  auto match = [&](const QString &tmpl, QString &var, QString &start, QString &end, QString &dir) {
    // The template "for [i] := [1] to [n]" becomes "^for (.*?) := (.*?) to (.*?)$", so "for k := 2
    // to 9" gives var "k", start "2" and end "9". The fixed words are escaped, because characters
    // such as "(" or "." would otherwise act as pattern signs.
    static const QRegularExpression placeholder(QStringLiteral("\\[(.)\\]"));
    QString pattern = QStringLiteral("^");
    QStringList order;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(tmpl); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      pattern += QRegularExpression::escape(tmpl.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*?)");
      order << m.captured(1);
      at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(tmpl.mid(at).trimmed()) + QStringLiteral("$");
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(h);
    if (!m.hasMatch())
      return false;
    // The placeholder letters, not their positions, say what a value is, so a template may name
    // the end before the start. A value whose placeholder is absent keeps the default that the
    // caller set.
    for (int k = 0; k < order.size(); ++k) {
      const QString v = m.captured(k + 1).trimmed();
      if (order[k] == QLatin1String("i"))
        var = v;
      else if (order[k] == QLatin1String("1"))
        start = v;
      else if (order[k] == QLatin1String("n"))
        end = v;
      else if (order[k] == QLatin1String("s"))
        dir = v;
    }
    // An empty counter counts as no match, which lets the next template have its turn.
    return !var.isEmpty();
  };
  QString var, start, end, dir;
  // The loop text of the language in use, then those of the other languages.
  for (const QString &tmpl : StructogramSettings().ForWords()) {
    if (!tmpl.contains(QLatin1Char('[')))
      continue;
    // The defaults are set again for each template, since a match refused for its empty counter
    // has already overwritten them.
    var = QStringLiteral("i"), start = QStringLiteral("1"), end.clear(), dir.clear();
    if (match(tmpl, var, start, end, dir))
      return head(var, start, end, dir.compare(QLatin1String("downto"), Qt::CaseInsensitive) == 0);
    // Counting down: the words between start and end read "downto".
    const qsizetype a = tmpl.indexOf(QLatin1String("[1]")), b = tmpl.indexOf(QLatin1String("[n]"));
    // There must be text between "[1]", which is three characters long, and "[n]", since that text
    // is what "downto" replaces: "[i] := [1] to [n]" is tried again as "[i] := [1] downto [n]".
    if (a >= 0 && b > a + 3) {
      var = QStringLiteral("i"), start = QStringLiteral("1"), end.clear();
      if (match(tmpl.left(a + 3) + QStringLiteral(" downto ") + tmpl.mid(b), var, start, end, dir))
        return head(var, start, end, true);
    }
  }
  // Heads written in Pascal's own words.
  static const QRegularExpression pascalFor(
      QStringLiteral("^(?:for\\s+)?(\\w+)\\s*:?=\\s*(.+?)\\s+(to|downto)\\s+(.+?)(?:\\s+do)?$"),
      QRegularExpression::CaseInsensitiveOption);
  // Both the "for" and the colon may be missing, so "k = 9 downto 1" is read as well; a closing
  // "do" is left out of the end value because the template supplies its own.
  QRegularExpressionMatch m = pascalFor.match(h);
  if (m.hasMatch())
    return head(m.captured(1), m.captured(2), m.captured(4), m.captured(3).toLower() == QLatin1String("downto"));
  static const QRegularExpression forIn(QStringLiteral("^for\\s+(\\w+)\\s+in\\s+(.+?)(?:\\s+do)?$"),
                                        QRegularExpression::CaseInsensitiveOption);
  m = forIn.match(h);
  if (m.hasMatch()) {
    // The counter takes the kind of the collection's elements: a set's first element, a
    // text's character.
    const QString collection = m.captured(2).trimmed();
    // In "for d in [1..9, 12]" the first element is "1..9" and its lower bound "1", so d is
    // declared as by "d := 1;". For "[5]" the first element still carries the "]", which is
    // removed.
    QString element = collection;
    if (collection.startsWith(QLatin1Char('[')))
      element =
          SplitOutside(collection.mid(1), QLatin1Char(',')).first().section(QLatin1String(".."), 0, 0).remove(u']');
    else if (collection.startsWith(QLatin1Char('\'')) || KindOfDeclared(collection) == 7)
      element = QStringLiteral("'c'");
    DeclareVariable(m.captured(1) + QStringLiteral(" := ") + element.trimmed() + QLatin1Char(';'), V,
                    QStringLiteral("integer"));
    return m.captured(1) + QStringLiteral(" in ") + collection;
  }
  // Anything else: the words of the template are cut off by their lengths.
  QString rest = h, tt = t;
  // The loop text is known to hold a "[" by now. As many characters as stand before it are cut
  // from the head, whatever they are, and the template also loses its three character placeholder.
  const qsizetype p = tt.indexOf(QLatin1Char('['));
  rest.remove(0, p);
  tt.remove(0, p + 3);
  // Returns the text up to the words that separate this placeholder from the next, and removes
  // both from head and template. If those words are missing in the head, the value takes the whole
  // rest and the following ones stay empty. Without a further placeholder the fallback is used, or
  // the rest of the head where the fallback is null, as for the end value. Counter, start and end
  // are thus expected in this order.
  auto take = [&](const QString &fallback) {
    const qsizetype q = tt.indexOf(QLatin1Char('['));
    if (q < 0)
      return fallback.isNull() ? rest.trimmed() : fallback;
    const QString sep = tt.left(q);
    tt.remove(0, q + 3);
    const qsizetype r = sep.isEmpty() ? -1 : rest.indexOf(sep);
    const QString v = r < 0 ? rest : rest.left(r);
    rest = r < 0 ? QString() : rest.mid(r + sep.size());
    return v.trimmed();
  };
  var = take(QStringLiteral("i"));
  start = take(QStringLiteral("1"));
  end = take(QString());
  if (var.isEmpty())
    var = QStringLiteral("i");
  // A counter that is no name or a missing bound shows that the cut went wrong. From "zähle k = 1
  // bis 9" the pattern picks "zähle" and "bis" and notes "zähle bis"; a head of another shape is
  // noted whole.
  if (!IsIdentifier(var) || start.isEmpty() || end.isEmpty()) {
    // Words of no loop text: those before the counter and between its bounds, else the head.
    static const QRegularExpression words(
        QStringLiteral("^(.*?)\\b\\w+\\s*:?=\\s*\\S+\\s+([^\\W\\d]\\w*(?:\\s+[^\\W\\d]\\w*)*)\\s+\\S+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = words.match(h);
    NoteUnknown(m.hasMatch() ? (m.captured(1).trimmed() + u' ' + m.captured(2)).trimmed() : h);
  }
  return head(var, start, end, false);
}

// Writes the element E and its successors with indent I, calling itself for the bodies. P and V
// are shared by all levels, so code and declarations come out in the order of the walk.
void TGeneratePascal::GenerateCode(const TStrElement *E, QStringList &P, QStringList &V, const QString &I) {
  const TStructogramSettings &set = StructogramSettings();
  const QString E1 = set.Einrueck(), E2 = set.Einrueck2();
  for (; E; E = E->next) {
    TTemplate t;
    t.I = I;
    t.P = &P;
    switch (E->Kind) {
    case kStatement: {
      const auto *st = dynamic_cast<const TStrStatement *>(E);
      // A statement that is not a TStrStatement counts as one with a line end, so it gives readln
      // or writeln.
      const bool lineEnd = !(st && st->WithoutLineEnd);
      if (IsWrittenBlock(E->text)) {
        // as written, line by line, so that comments stay where they stood
        QStringList lines = E->text.split(CRLF);
        // The block is followed by further statements, so its last line needs a semicolon if the
        // text has none.
        if (!lines.last().trimmed().endsWith(QLatin1Char(';')))
          lines.last() += QLatin1Char(';');
        for (const QString &line : std::as_const(lines))
          P << (line.trimmed().isEmpty() ? QString() : I + line);
        uses_ << E->text;
        // A block can hold several assignments, so each is taken out and declared singly, unlike a
        // plain statement, which is handed over whole.
        for (const QString &a : PascalNames::Assignments(E->text))
          DeclareVariable(a, V);
        compound_ = compound_ || IsCompoundAssignment(E->text);
        break;
      }
      QString s = JoinLines(E->text);
      const QString input = LeadingWord(s, set.InputWords()), output = LeadingWord(s, set.OutputWords());
      // Both words start the same text, so equal length means the same word. Which one is meant
      // cannot be told; it is noted and the statement goes out as written. Otherwise the longer
      // word decides.
      if (!input.isEmpty() && input == output) {
        // one language's input is another's output
        NoteUnknown(input);
      } else if (input.size() > output.size()) {
        // every variable read: blanks inside a name are written "_"
        QStringList names = SplitOutside(s.mid(input.size()), QLatin1Char(','));
        // With an input word before "a, first name" this gives "readln(a, first_name);". The names
        // are changed before DeclareInput gets them, so declaration and use agree.
        for (QString &name : names) {
          name = name.trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
          DeclareInput(name, V);
        }
        if (names.size() == 1 && names.first().isEmpty())
          names.clear();
        s = (lineEnd ? QStringLiteral("readln(") : QStringLiteral("read(")) + names.join(QStringLiteral(", ")) +
            QStringLiteral(");");
      } else if (!output.isEmpty()) {
        // what is written out stays as it is
        s = (lineEnd ? QStringLiteral("writeln(") : QStringLiteral("write(")) + s.mid(output.size()).trimmed() +
            QStringLiteral(");");
      } else {
        NoteForeignLabel(s);
        s = AssignmentOf(s);
        // Drops the blank before the first ":=", so "x := 1" is written "x:= 1", the same form as
        // the loop heads have.
        const qsizetype p = s.indexOf(QLatin1String(" :="));
        if (p >= 0)
          s.remove(p, 1);
        compound_ = compound_ || IsCompoundAssignment(s);
      }
      if (!s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
      if (!s.trimmed().isEmpty())
        P << I + s;
      uses_ << s;
      DeclareVariable(s, V);
      break;
    }
    case kIf: {
      const auto *e = static_cast<const TStrIf *>(E);
      const TStrElement *elseFirst = e->else_elem->First();
      // An else branch whose single element has no text counts as absent, so the template without
      // else is used and no empty block appears.
      const bool withElse = elseFirst && (!elseFirst->text.isEmpty() || elseFirst->next);
      t.lines = TemplateFor(withElse ? 9 : 1);
      t.UntilChar(QLatin1Char('|'));
      t.ConditionLine(JoinLines(e->text));
      hints_ << e->text;
      t.UntilBody();
      GenerateCode(e->then_elem->First(), P, V, I + E1);
      // The step stops on the "end" line without writing it, so it is written here. With an else
      // branch a second body line follows it in the template, which TemplateFits has checked for
      // tag 9.
      t.UntilWord(QStringLiteral("end"));
      if (t.Inside())
        P << I + t.lines[t.index];
      if (withElse) {
        t.UntilBody();
        GenerateCode(elseFirst, P, V, I + E1);
      }
      t.Rest();
      break;
    }
    case kRepeat: {
      const auto *e = static_cast<const TStrWhile *>(E);
      t.lines = TemplateFor(4);
      t.UntilBody();
      // Counts the loops around the code being generated, so that an exit without text becomes
      // "break" inside one and "exit" outside. It must go down again after the body, or later
      // exits of the routine would turn into breaks.
      ++loops_;
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      --loops_;
      // The condition line stands behind the body here, so it is looked for after the nested code,
      // by its semicolon; a "|" is optional in it.
      t.UntilChar(QLatin1Char(';'));
      t.ConditionLine(Condition(set.RepeatWords(), e->text));
      hints_ << e->text;
      t.Rest();
      break;
    }
    case kFor: {
      const auto *e = static_cast<const TStrWhile *>(E);
      const QString h = ForHead(e->text, V);
      t.lines = TemplateFor(3);
      t.UntilChar(QLatin1Char('|'));
      if (t.Inside()) {
        // The head replaces what stands from the "|" up to " do": "for | do begin" with "k:= 1 to
        // 9" gives "for k:= 1 to 9 do begin".
        const QString &L = t.lines[t.index];
        const qsizetype d = L.indexOf(QLatin1String(" do"));
        P << I + L.left(L.indexOf(QLatin1Char('|'))) + h + (d < 0 ? QString() : L.mid(d));
      }
      t.UntilBody();
      ++loops_;
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      --loops_;
      t.Rest();
      break;
    }
    case kWhile: {
      const auto *e = static_cast<const TStrWhile *>(E);
      t.lines = TemplateFor(2);
      t.UntilChar(QLatin1Char('|'));
      t.ConditionLine(Condition(set.WhileWords(), e->text));
      hints_ << e->text;
      t.UntilBody();
      ++loops_;
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      --loops_;
      t.Rest();
      break;
    }
    case kWith: {
      const auto *e = static_cast<const TStrWhile *>(E);
      QString record = JoinLines(e->text).trimmed();
      // The element's text may be the bare record or a whole Pascal head. Its own "with" and "do"
      // are cut off so that they do not appear twice in the line below.
      if (record.startsWith(QLatin1String("with "), Qt::CaseInsensitive))
        record = record.mid(5).trimmed();
      if (record.endsWith(QLatin1String(" do"), Qt::CaseInsensitive))
        record.chop(3);
      P << I + QStringLiteral("with ") + record.trimmed() + QStringLiteral(" do begin");
      // A with block is no loop, so loops_ stays as it is and an exit in it still refers to the
      // loop around it.
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      P << I + QStringLiteral("end;");
      break;
    }
    case kSwitch: {
      const auto *e = static_cast<const TStrSwitch *>(E);
      t.lines = TemplateFor(5);
      t.UntilChar(QLatin1Char('|'));
      t.ConditionLine(JoinLines(e->text));
      for (int i = 0; i < e->case_elems.size(); ++i) {
        const TStrListHead *h = e->case_elems[i];
        // The last branch is the else branch, whatever its label says, so it yields no hint.
        const bool last = i + 1 == e->case_elems.size();
        const QString label = h->Label() ? JoinLines(h->Label()->text) : QString();
        // Records a comparison of the selector with the first label value: selector "n" and label
        // "1..3, 7" give "n = 1".
        if (!last)
          hints_ << JoinLines(e->text).trimmed() + QStringLiteral(" = ") +
                        SplitOutside(label, QLatin1Char(',')).first().section(QLatin1String(".."), 0, 0).trimmed();
        P << I + E1 + (last ? QStringLiteral("else begin") : label + QStringLiteral(": begin"));
        GenerateCode(h->First(), P, V, I + E2);
        P << I + QStringLiteral("  end;");
      }
      // Closes the case itself. Template lines behind the head line are not written, since Rest is
      // not called here.
      P << I + QStringLiteral("end;");
      break;
    }
    case kSubprogram: {
      // The call as written, a statement of its own.
      QString s = JoinLines(E->text).trimmed();
      // Unlike in a plain statement, the text is not searched for input or output words, and no
      // variables are declared from it.
      if (!s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
      P << I + s;
      break;
    }
    case kExit: {
      // An exit without text leaves the loop it stands in, or else the routine.
      QString s = JoinLines(E->text).trimmed();
      if (s.isEmpty())
        s = loops_ > 0 ? QStringLiteral("break") : QStringLiteral("exit");
      if (!s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
      P << I + s;
      break;
    }
    default:
      break;
    }
  }
}

namespace {
// The labels that declarations declare ("label 10, fertig;"), in lower case.
QStringList DeclaredLabels(const QString &declarations) {
  static const QRegularExpression section(QStringLiteral("\\blabel\\b([^;]*);"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList labels;
  for (auto it = section.globalMatch(declarations); it.hasNext();)
    for (const QString &l : it.next().captured(1).split(u','))
      labels << l.trimmed().toLower();
  return labels;
}

// The text between the first "(" of a title and its partner, and what follows the partner.
bool SplitTitle(const QString &title, QString &list, QString &rest) {
  // "Sum(n: integer): real" gives the list "n: integer" and the rest ": real". A title without "("
  // returns false and leaves both strings alone.
  const qsizetype open = title.indexOf(QLatin1Char('('));
  if (open < 0)
    return false;
  int depth = 0;
  for (qsizetype i = open; i < title.size(); ++i) {
    if (title[i] == QLatin1Char('('))
      ++depth;
    else if (title[i] == QLatin1Char(')') && --depth == 0) {
      // The list must be taken before rest is assigned, because ResultType passes the same string
      // as title and as rest.
      list = title.mid(open + 1, i - open - 1);
      rest = title.mid(i + 1);
      return true;
    }
  }
  // With no closing partner all that follows the "(" is the list, and there is no rest in which a
  // result type could be found.
  list = title.mid(open + 1);
  rest.clear();
  return true;
}

bool IsParameterKind(const QString &word) {
  for (const char *k : {"var", "const", "out", "constref"})
    if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}
} // namespace

// Reads the parameters from the title. "Sum(var a, b: integer; n)" gives a and b with kind "var"
// and type "integer", and n with the type in DataType and Typed false, which lets PascalProgram
// replace that type later. DataType must therefore be set before the call.
QList<TGeneratePascal::TParameter> TGeneratePascal::CollectParameters(const TStrAlgorithm &A) {
  QList<TParameter> parameters;
  QString list, rest;
  if (!SplitTitle(JoinLines(A.text), list, rest))
    return parameters;
  for (QString group : SplitOutside(list, QLatin1Char(';'))) {
    group = group.trimmed();
    QString kind;
    const qsizetype blank = group.indexOf(QLatin1Char(' '));
    if (blank > 0 && IsParameterKind(group.left(blank))) {
      kind = group.left(blank).toLower();
      group = group.mid(blank + 1).trimmed();
    }
    const qsizetype colon = group.indexOf(QLatin1Char(':'));
    const QString type = colon < 0 ? QString() : group.mid(colon + 1).trimmed();
    for (QString name : SplitOutside(colon < 0 ? group : group.left(colon), QLatin1Char(','))) {
      name = name.trimmed();
      if (name.isEmpty())
        continue;
      TParameter p{kind, name, type.isEmpty() ? DataType : type, !type.isEmpty()};
      // A type written before the name, as in other languages: "integer n".
      if (const qsizetype b = name.lastIndexOf(QLatin1Char(' ')); b > 0 && type.isEmpty()) {
        p.Type = name.left(b).trimmed();
        p.Name = name.mid(b + 1);
        p.Typed = true;
      }
      parameters << p;
    }
  }
  return parameters;
}

// Returns the type behind the parameter list, "real" for "Sum(n: integer): real;". An empty result
// means that the algorithm is a procedure, and the callers decide by that.
QString TGeneratePascal::ResultType(const TStrAlgorithm &A) {
  QString list, rest = JoinLines(A.text);
  if (!SplitTitle(rest, list, rest)) {
    // A function without a parameter list: the result type follows the name.
    rest = TStrAlgorithm::AfterAlgorithmWord(rest);
    // The colon is looked for behind the algorithm word, so one within that word cannot be taken
    // for the start of the type.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    rest = colon < 0 ? QString() : rest.mid(colon);
  }
  rest = rest.trimmed();
  if (!rest.startsWith(QLatin1Char(':')))
    return QString();
  rest = rest.mid(1).trimmed();
  if (rest.endsWith(QLatin1Char(';')))
    rest.chop(1);
  return rest.trimmed();
}

// Joins neighbours of equal kind and type: "var a: integer", "var b: integer" and "n: real" give
// "(var a, b: integer;n: real)". Parameters are not reordered to form larger groups, as their
// order is part of the routine's interface.
QString TGeneratePascal::getAlgorithmParameter(const QStringList &parameters) {
  if (parameters.isEmpty())
    return QString();
  QStringList groups;
  QString names, previous;
  for (const QString &entry : parameters) {
    QString e = entry.trimmed();
    QString kind;
    if (const qsizetype blank = e.indexOf(QLatin1Char(' ')); blank > 0 && IsParameterKind(e.left(blank))) {
      kind = e.left(blank) + QLatin1Char(' ');
      e = e.mid(blank + 1).trimmed();
    }
    const qsizetype p = e.indexOf(QLatin1String(": "));
    // The kind is put before the type for the comparison, so "var a: integer" and "b: integer" do
    // not fall into one group, which would make b a var parameter too.
    const QString type = kind + (p < 0 ? QString() : e.mid(p + 2));
    const QString name = p < 0 ? e : e.left(p);
    if (!names.isEmpty() && type != previous) {
      groups << names + QStringLiteral(": ") + previous;
      names.clear();
    }
    names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + name;
    previous = type;
  }
  groups << names + QStringLiteral(": ") + previous;
  // The kind stands before the group's names.
  for (QString &g : groups) {
    // At this point a group reads "a, b: var integer"; the kind is moved to the front, giving "var
    // a, b: integer".
    const qsizetype colon = g.lastIndexOf(QStringLiteral(": "));
    const QString type = g.mid(colon + 2);
    if (const qsizetype blank = type.indexOf(QLatin1Char(' ')); blank > 0 && IsParameterKind(type.left(blank)))
      g = type.left(blank + 1) + g.left(colon) + QStringLiteral(": ") + type.mid(blank + 1);
  }
  return QLatin1Char('(') + groups.join(QLatin1Char(';')) + QLatin1Char(')');
}

void TGeneratePascal::KnownNames(const TStrAlgorithm &A, const QString &name, bool function) {
  // A function's own name, like Result, is no variable; in a program its assignments assign
  // Result. What the kept declarations declare, and what the source declared outside, is not
  // declared again.
  const auto known = [this](const QString &n) { Variables += QLatin1Char('#') + n.toLower() + QLatin1Char('#'); };
  // Names are entered in lower case between "#" signs, so "#sum#" is not found within
  // "#checksum#". Result is entered for procedures as well.
  known(QStringLiteral("Result"));
  if (function)
    known(name);
  for (const QString &n : PascalNames::Declared(A.Declarations))
    known(n);
  for (const QString &n : A.OuterNames)
    known(n);
}

// Finds the variables that the diagram uses without declaring them. It runs a full generation,
// throws the code away and keeps the names from the declarations.
QStringList TGeneratePascal::NewNames(const TStrAlgorithm &A) {
  Messages.clear();
  Unknown.clear();
  labels_ = DeclaredLabels(A.Declarations);
  DataType = PascalDatatype(StoredStructogramSettings().StructoDatatype);
  Variables.clear();
  weak_.clear();
  kinds_.clear();
  elements_.clear();
  wide_.clear();
  resultOf_.clear();
  hints_.clear();
  uses_.clear();
  bounds_.clear();
  loops_ = 0;
  KnownNames(A, A.getAlgorithmName(), !ResultType(A).isEmpty());
  // Parameters count as known here. PascalProgram does not enter them, because it lets the body
  // declare them and reads their types from those declarations.
  for (const TParameter &parameter : CollectParameters(A))
    Variables += QLatin1Char('#') + parameter.Name.toLower() + QLatin1Char('#');
  QStringList P, V, names;
  GenerateCode(A.next, P, V, StructogramSettings().Einrueck());
  // An entry such as "x: integer;" is cut at its colon, leaving "x".
  for (const QString &d : std::as_const(V))
    names << d.left(d.indexOf(QLatin1Char(':'))).trimmed();
  return names;
}

// Builds the whole text. The body is generated first, since its assignments decide the variables
// and the types of untyped parameters. The rest is then put in front of it from the inside out:
// "begin", the variables, the kept declarations and the head, so the order of the prepend calls is
// the reverse of the order in the text.
QStringList TGeneratePascal::PascalProgram(const TStrAlgorithm &A, const QString &path) {
  const TStructogramSettings &set = StructogramSettings();
  const QString E1 = set.Einrueck();
  Messages.clear();
  Unknown.clear();
  labels_ = DeclaredLabels(A.Declarations);
  QString name = A.getAlgorithmName();
  // A name of several words: the title starts with an algorithm word of no language here.
  if (const qsizetype blank = name.lastIndexOf(u' '); blank > 0)
    NoteUnknown(name.left(blank));
  // An algorithm without a name is called after its file: "sum.jsg" gives "sum".
  if (name.isEmpty())
    name = QFileInfo(path).completeBaseName();
  // Has to be set before CollectParameters, which uses it for parameters without a type.
  DataType = PascalDatatype(StoredStructogramSettings().StructoDatatype);
  Variables.clear();
  weak_.clear();
  kinds_.clear();
  elements_.clear();
  wide_.clear();
  QList<TParameter> parameters = CollectParameters(A);
  const QString result = ResultType(A);
  const bool program = StoredStructogramSettings().GeneratePascalAsProgram == 1;
  QStringList P, V;
  loops_ = 0;
  compound_ = false;
  // A function may assign its result to its own name, so the renaming is needed just for a
  // program, where no function of that name exists.
  resultOf_ = program && !result.isEmpty() ? name : QString();
  KnownNames(A, name, !result.isEmpty());
  hints_.clear();
  uses_.clear();
  bounds_.clear();
  GenerateCode(A.next, P, V, E1);
  if (!resultOf_.isEmpty()) {
    // A program has no function of the name: what the function gives back is its Result.
    const QStringList body = Renamed(P.join(u'\n')).split(u'\n');
    // The lines were joined so that a comment running over several of them is recognised. The
    // renamed text is taken over if it splits into as many lines as before, as P is handled line
    // by line from here on.
    if (body.size() == P.size())
      P = body;
  }
  Hint(V);
  // What the head declares, the body's assignments must not declare again; a parameter without
  // a type in the title takes the type its assignment gave it.
  const auto takeDeclaration = [&V](const QString &name) {
    // Removes the declarations of the name from V, ignoring case as Pascal does, and returns the
    // type of the last one, or an empty string. With "n: real;" in V, asking for "N" returns
    // "real". The index stays put after a removal, because the next entry has moved into its
    // place.
    QString type;
    for (qsizetype i = 0; i < V.size();) {
      const QString d = V[i].trimmed();
      const qsizetype colon = d.indexOf(QLatin1Char(':'));
      if (colon > 0 && d.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
        type = d.mid(colon + 1).trimmed();
        if (type.endsWith(QLatin1Char(';')))
          type.chop(1);
        V.removeAt(i);
      } else {
        ++i;
      }
    }
    return type;
  };
  // The declaration is taken out for typed parameters too, as the head declares them; the type
  // found is used only for a parameter without one of its own.
  for (TParameter &parameter : parameters)
    if (const QString type = takeDeclaration(parameter.Name); !type.isEmpty() && !parameter.Typed)
      parameter.Type = type;
  QStringList entries;
  // "var a: integer" is the form that getAlgorithmParameter takes apart again, with ": " between
  // name and type.
  for (const TParameter &parameter : parameters)
    entries << (parameter.Kind.isEmpty() ? QString() : parameter.Kind + QLatin1Char(' ')) + parameter.Name +
                   QStringLiteral(": ") + parameter.Type;
  if (!result.isEmpty() && !program)
    takeDeclaration(QStringLiteral("Result"));
  if (program) {
    // A program has no head for them: the parameters and the result are its variables.
    QStringList own;
    for (const TParameter &parameter : parameters)
      own << set.Einrueck2() + parameter.Name + QStringLiteral(": ") + parameter.Type + QLatin1Char(';');
    if (!result.isEmpty()) {
      takeDeclaration(QStringLiteral("Result"));
      own << set.Einrueck2() + QStringLiteral("Result: ") + result + QLatin1Char(';');
    }
    V = own + V;
  }
  P.prepend(QStringLiteral("begin"));
  if (!V.isEmpty()) {
    // Runs backwards because prepending reverses the order. A line that P already holds is
    // skipped, so equal declarations appear once.
    for (qsizetype i = V.size() - 1; i >= 0; --i)
      if (!P.contains(V[i]))
        P.prepend(V[i]);
    P.prepend(E1 + QStringLiteral("var"));
  }
  // The declarations the diagram was made with, as they were written.
  if (!A.Declarations.isEmpty()) {
    // Also backwards, and after the "var" part was put in front, so the kept declarations stand
    // above the variables added here.
    const QStringList lines = A.Declarations.split(CRLF);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
      P.prepend(lines[i]);
  }
  // Declarations that mention the switch themselves are left to decide about it, so it is not
  // written a second time.
  const bool switchOn = compound_ && !A.Declarations.contains(QLatin1String("COPERATORS"), Qt::CaseInsensitive);
  QString head, tail;
  if (StoredStructogramSettings().GeneratePascalAsProgram == 1) {
    const QString comment =
        EditorSettings().CommentClosingBrackets ? QStringLiteral(" // end of program ") + name : QString();
    // The callback may be unset, and it may return an empty text; in both cases the plain console
    // program below is used.
    QString T = set.ProgramTemplate ? set.ProgramTemplate(name) : QString();
    if (T.isEmpty())
      T = QStringLiteral("program ") + name + QLatin1Char(';') + CRLF + QStringLiteral("{$APPTYPE CONSOLE}") + CRLF +
          E1 + CRLF + QStringLiteral("end.") + comment + CRLF;
    // The generated code goes behind the line with the first "}", which in the plain program is
    // the $APPTYPE directive. Without a "}" the search for the line end starts at the front, so
    // the code follows the first line.
    qsizetype k = T.indexOf(QLatin1Char('}'));
    if (k < 0)
      k = 0;
    const qsizetype cr = T.indexOf(QLatin1Char('\r'), k);
    // A text without a line end becomes the head as a whole, and the tail is empty.
    k = cr < 0 ? T.size() - 1 : cr;
    head = T.left(k + 2);
    tail = T.mid(k + 3);
  } else {
    // A function reads, for example, "function Sum(n: integer): real; "; without a result type it
    // becomes a procedure and the part after the list is left out.
    head = (result.isEmpty() ? QStringLiteral("procedure ") : QStringLiteral("function ")) + name +
           getAlgorithmParameter(entries) + (result.isEmpty() ? QString() : QStringLiteral(": ") + result) +
           QStringLiteral("; ");
    tail = QStringLiteral("end;");
    if (EditorSettings().CommentClosingBrackets)
      tail += QStringLiteral(" // end of ") + name;
  }
  // In a program the switch is put in front before the head is, so it comes to stand behind the
  // "program" line; for a routine it is added after the head and stands above it.
  if (switchOn && program)
    P.prepend(kCOperators);
  P.prepend(head);
  if (switchOn && !program)
    P.prepend(kCOperators);
  P.append(tail);
  return P;
}
