// How the names a generated program declares get their types: from the values assigned to them,
// read at their own level, and from how the program uses them.
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TPascalNames.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Text.h"
#include <QRegularExpression>

using PascalNames::SplitOutside;

namespace {
// A value's text with its quoted parts emptied, so that operators are found outside them.
QString WithoutQuotes(const QString &value) {
  static const QRegularExpression quoted(QStringLiteral("'[^']*'?"));
  return QString(value).replace(quoted, QStringLiteral("''"));
}

// The text outside brackets, what stands inside them emptied.
QString OuterLevel(const QString &text) {
  QString out;
  int depth = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('(') || c == QLatin1Char('['))
      ++depth;
    if (depth == 0)
      out += c;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
      --depth;
  }
  return out;
}

// The dimensions of the first bracket of an array element: its commas outside inner brackets.
int Dimensions(const QString &afterName) {
  int depth = 0, commas = 0;
  for (const QChar c : afterName) {
    if (c == QLatin1Char('[') || c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(']') || c == QLatin1Char(')')) {
      if (--depth == 0)
        break;
    } else if (c == QLatin1Char(',') && depth == 1)
      ++commas;
  }
  return commas + 1;
}
} // namespace

namespace {
// The kinds of what the standard routines give back, as a literal of that kind.
QString ResultLiteral(const QString &function) {
  static const QHash<QString, QString> results = [] {
    QHash<QString, QString> r;
    for (const char *f : {"length", "pos", "ord", "round", "trunc", "strtoint", "sizeof", "random", "ioresult",
                          "strtointdef", "floor", "ceil", "high", "low"})
      r.insert(QLatin1String(f), QStringLiteral("1"));
    for (const char *f :
         {"copy",        "concat",        "inttostr",  "floattostr",    "floattostrf",   "uppercase",     "lowercase",
          "trim",        "trimleft",      "trimright", "stringofchar",  "format",        "leftstr",       "rightstr",
          "midstr",      "stringreplace", "booltostr", "ansiuppercase", "ansilowercase", "reversestring", "dupestring",
          "formatfloat", "quotedstr",     "paramstr",  "inttohex",      "datetostr",     "timetostr"})
      r.insert(QLatin1String(f), QStringLiteral("'ss'"));
    for (const char *f : {"chr", "readkey"})
      r.insert(QLatin1String(f), QStringLiteral("'c'"));
    for (const char *f : {"sqrt",  "sin",   "cos",  "tan",    "arctan", "ln", "exp", "frac", "int",  "strtofloat",
                          "power", "log10", "log2", "arcsin", "arccos", "pi", "now", "time", "date", "roundto"})
      r.insert(QLatin1String(f), QStringLiteral("0.5"));
    for (const char *f : {"odd", "eof", "eoln", "assigned", "sametext", "fileexists", "directoryexists", "keypressed",
                          "trystrtoint", "trystrtofloat", "samestr", "startstext", "endstext", "containstext"})
      r.insert(QLatin1String(f), QStringLiteral("true"));
    // the kind of the arguments: upcase of a character is one, of a text a text
    for (const char *f : {"abs", "sqr", "succ", "pred", "min", "max", "upcase"})
      r.insert(QLatin1String(f), QString());
    return r;
  }();
  const auto it = results.constFind(function.toLower());
  return it == results.constEnd() ? QStringLiteral("?") : *it;
}

// The whole number of a literal written $FF, %101 or &17, in decimal.
qsizetype BasedNumber(const QString &s, qsizetype i, QString &out) {
  const int base = s[i] == u'$' ? 16 : s[i] == u'%' ? 2 : 8;
  qsizetype n = i + 1;
  while (n < s.size() && QStringLiteral("0123456789abcdefABCDEF").left(base == 16 ? 22 : base).contains(s[n]))
    ++n;
  // "$FFH" is no number of this form
  if (n == i + 1 || (n < s.size() && (s[n].isLetterOrNumber() || s[n] == u'_')))
    return i;
  out += QString::number(s.mid(i + 1, n - i - 1).toULongLong(nullptr, base));
  return n;
}
} // namespace

// The value as its own level shows its kind: the arguments of a call and the index of an
// element emptied ("f()", "a[]"), a call of a standard routine whose result is known made a
// literal of its kind, numbers in other bases decimal, characters by code ("#65") quoted, and a
// sign before a name apart from it.
QString TGeneratePascal::Surface(const QString &value) const {
  QString out;
  const qsizetype n = value.size();
  const auto isStart = [](QChar c) { return c.isLetter() || c == u'_'; };
  const auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  // the index after the bracket that closes the one at i
  const auto closing = [&](qsizetype i) {
    int depth = 0;
    for (; i < n; ++i) {
      const QChar c = value[i];
      if (c == u'\'') {
        while (++i < n && value[i] != u'\'')
          ;
      } else if (c == u'(' || c == u'[') {
        ++depth;
      } else if ((c == u')' || c == u']') && --depth == 0) {
        return i + 1;
      }
    }
    return n;
  };
  for (qsizetype i = 0; i < n;) {
    const QChar c = value[i];
    if (c == u'\'') {
      qsizetype end = value.indexOf(u'\'', i + 1);
      end = end < 0 ? n : end + 1;
      out += value.mid(i, end - i);
      i = end;
    } else if (c == u'#' && i + 1 < n && (value[i + 1].isDigit() || value[i + 1] == u'$')) {
      qsizetype end = i + 1;
      while (end < n && (value[end].isLetterOrNumber() || value[end] == u'$'))
        ++end;
      out += QStringLiteral("'c'");
      i = end;
    } else if ((c == u'$' || c == u'%' || c == u'&') && (i == 0 || !isPart(value[i - 1]))) {
      const qsizetype end = BasedNumber(value, i, out);
      if (end == i)
        out += c, ++i;
      else
        i = end;
    } else if (c == u'-' && i + 1 < n && (isStart(value[i + 1]) || value[i + 1] == u'(')) {
      out += QStringLiteral("- ");
      ++i;
    } else if (isStart(c)) {
      qsizetype end = i + 1;
      while (end < n && (isPart(value[end]) || value[end] == u'.'))
        ++end;
      const QString word = value.mid(i, end - i);
      qsizetype after = end;
      while (after < n && value[after] == u' ')
        ++after;
      const QString lower = word.toLower();
      if (after < n && value[after] == u'(') {
        const qsizetype close = closing(after);
        const QString literal = ResultLiteral(word);
        if (literal.isNull()) { // the arguments' kind: their sum
          const QStringList arguments = SplitOutside(value.mid(after + 1, close - after - 2), u',');
          const QString sum = Surface(arguments.join(QStringLiteral(" + ")));
          out += arguments.size() == 1 ? sum.trimmed() : u'(' + sum + u')';
        } else if (literal != QLatin1String("?"))
          out += literal;
        else
          out += word + QStringLiteral("()");
        i = close;
        continue;
      }
      if (after < n && value[after] == u'[') {
        out += word;
        for (i = after; i < n && value[i] == u'['; i = closing(i))
          out += QStringLiteral("[]");
        continue;
      }
      if (lower == QLatin1String("maxint"))
        out += QStringLiteral("32767");
      else if (lower == QLatin1String("maxlongint"))
        out += QStringLiteral("2147483647");
      else if (lower == QLatin1String("pi") || lower == QLatin1String("random"))
        out += QStringLiteral("0.5");
      else if (lower == QLatin1String("eof") || lower == QLatin1String("eoln"))
        out += QStringLiteral("true");
      else
        out += word;
      i = end;
    } else if (c.isDigit()) {
      qsizetype end = i + 1;
      while (end < n &&
             (isPart(value[end]) || (value[end] == u'.' && end + 1 < n && value[end + 1].isDigit()) ||
              ((value[end] == u'+' || value[end] == u'-') && (value[end - 1] == u'e' || value[end - 1] == u'E'))))
        ++end;
      out += value.mid(i, end - i);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The kind of a value as NextToken names them (2 char ... 7 string), 0 when it gives no hint:
// a comparison gives a boolean, a real literal, "/" or a real function a real, otherwise the
// first literal decides; a quoted character that is not the whole value makes a string.
int TGeneratePascal::ValueKind(const QString &written, const QString &op) const {
  if (op == QLatin1String("/="))
    return 5;
  const QString value = Surface(written);
  static const QRegularExpression relation(QStringLiteral("<>|<=|>=|[<>=]|\\bin\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QString bare = WithoutQuotes(value);
  if (bare.contains(relation))
    return 3;
  QString rest = value, token;
  int first = 0;
  bool isReal = bare.contains(QLatin1Char('/'));
  for (int kind = NextToken(rest, token); kind > 0; kind = NextToken(rest, token)) {
    if (kind == 5)
      isReal = true;
    if (!first && kind >= 2 && kind <= 7)
      first = kind == 2 && (token.size() != 3 || value.trimmed() != token) ? 7 : kind;
  }
  if (isReal && first != 7)
    return 5;
  if (!first) {
    // a name declared already gives its type, an element the type of its array's elements, a
    // character of a string a char
    static const QRegularExpression element(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*((?:\\[\\])*)\\s*$"));
    if (const QRegularExpressionMatch m = element.match(value); m.hasMatch()) {
      const qsizetype indices = m.captured(2).size() / 2;
      const int known = KindOfDeclared(m.captured(1));
      const int elements = elements_.value(m.captured(1).toLower());
      if (indices == 0 && known)
        return known;
      if (indices == 1 && elements)
        return elements;
      if ((indices == 1 && known == 7) || (indices == 2 && elements == 7))
        return 2;
    }
  }
  // The names of the value: a real among them makes it real; names that are all integers, with
  // integer literals and operators only, make it an integer.
  if (first == 0 || first == 4) {
    bool anyName = false, anyReal = false, allInteger = true, allText = true;
    rest = value;
    for (int kind = NextToken(rest, token); kind > 0; kind = NextToken(rest, token)) {
      const QString lower = token.toLower();
      if (kind == 1 && (lower == QLatin1String("div") || lower == QLatin1String("mod")))
        continue;
      if (kind == 1) {
        const QString after = rest.trimmed();
        if (after.startsWith(QLatin1Char('(')) || after.startsWith(QLatin1Char('['))) {
          allInteger = false; // a call or an element: of no known type
          continue;
        }
        anyName = true;
        const int known = KindOfDeclared(token);
        anyReal = anyReal || known == 5 || known == 6;
        allInteger = allInteger && known == 4;
        allText = allText && (known == 2 || known == 7);
      } else if (kind != 4 && !(kind == 8 && QStringLiteral("+-*()").contains(token.trimmed()))) {
        allInteger = false;
      }
    }
    if (anyReal)
      return 5;
    if (anyName && allInteger)
      return 4;
    if (anyName && allText && first == 0 && value.contains(u'+')) // characters and texts joined make a text
      return 7;
  }
  return first;
}

int TGeneratePascal::KindOfDeclared(const QString &name) const {
  const auto it = kinds_.constFind(name.toLower());
  return it == kinds_.constEnd() ? 0 : *it;
}

void TGeneratePascal::DeclareVariable(QString s, QStringList &V) { DeclareVariable(s, V, QString()); }

void TGeneratePascal::DeclareInput(const QString &name, QStringList &V) {
  const QString mark = QLatin1Char('#') + name.toLower() + QLatin1Char('#');
  if (Variables.contains(mark))
    return;
  DeclareVariable(name + QStringLiteral(":= ;"), V);
  if (Variables.contains(mark))
    weak_.insert(name.toLower());
}

void TGeneratePascal::DeclareVariable(QString s, QStringList &V, const QString &fallback) {
  static const QRegularExpression assignment(QStringLiteral(":=|[-+*/]="));
  const QRegularExpressionMatch op = assignment.match(WithoutQuotes(s));
  if (!op.hasMatch())
    return;
  s = s.trimmed();
  QString name;
  // Only a name is declared; Pascal's names know no case, and a field or a pointer's target is
  // no variable of its own.
  QString rest = s;
  const bool identifier = NextToken(rest, name) == 1;
  const QString lower = name.toLower();
  const QString mark = QLatin1Char('#') + lower + QLatin1Char('#');
  if (!identifier || name.contains(QLatin1Char('.')) || rest.trimmed().startsWith(QLatin1Char('^')))
    return;
  const bool weak = weak_.contains(lower);
  const bool declared = Variables.contains(mark);
  QString token;
  QString declaration;
  int kind = 0;
  static const char *const types[] = {"char;", "boolean;", "integer;", "double;", "float;", "String;"};
  QString value = s.mid(s.indexOf(op.captured(0)) + op.captured(0).size()).trimmed();
  if (value.endsWith(QLatin1Char(';')))
    value.chop(1);
  if (QString r = rest; NextToken(r, token) == 8 && token == QLatin1String("[")) {
    if (declared)
      return;
    QString dims;
    for (int d = Dimensions(rest.trimmed()); d > 0; --d)
      dims += dims.isEmpty() ? QStringLiteral("1..100") : QStringLiteral(", 1..100");
    // Elements of the data type, unless their value cannot be one: a text, a character or a
    // truth value.
    const int element = ValueKind(value, op.captured(0));
    const bool told = element == 2 || element == 3 || element == 7;
    if (told)
      elements_.insert(lower, element);
    declaration = name + QStringLiteral(": array[") + dims + QStringLiteral("] of ") +
                  (told ? QString::fromLatin1(types[element - 2]) : DataType + QLatin1Char(';'));
  } else {
    kind = ValueKind(value, op.captured(0));
    const bool wide = kind == 4 && IsWide(value);
    if (declared) {
      // A name declared before changes its type only where it was a guess: a name that input or
      // a value of unknown kind gave, an integer that later takes a real or a wider whole
      // number, a character that later takes a text.
      const int was = KindOfDeclared(name);
      if (kind && (weak || (kind == 5 && was == 4) || (kind == 7 && was == 2)))
        Retype(name, kind, V);
      else if (wide && was == 4 && !wide_.contains(lower))
        Widen(name, V);
      return;
    }
    declaration = name + QStringLiteral(": ") +
                  (wide                     ? QStringLiteral("longint;")
                   : kind >= 2 && kind <= 7 ? QString::fromLatin1(types[kind - 2])
                                            : (fallback.isEmpty() ? DataType : fallback) + QLatin1Char(';'));
    if (wide)
      wide_.insert(lower);
    // Of a value that tells nothing because it is made of names declared here by guess, the
    // first value that tells better gives the type.
    if (!kind && fallback.isEmpty() && !value.isEmpty() && OfOwnNamesOnly(value, V))
      weak_.insert(lower);
  }
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  declaration.replace(0, declaration.indexOf(QLatin1Char(':')), name);
  Variables += mark;
  V << StructogramSettings().Einrueck2() + declaration;
  if (kind)
    kinds_.insert(lower, kind);
}

// A whole number that may not fit an integer of 16 bits: a literal beyond it, or a name of such.
bool TGeneratePascal::IsWide(const QString &value) const {
  static const QRegularExpression number(QStringLiteral("\\b[A-Za-z_]\\w*\\b|\\b\\d+\\b"));
  for (auto it = number.globalMatch(WithoutQuotes(Surface(value))); it.hasNext();) {
    const QString word = it.next().captured(0);
    if (word[0].isDigit() ? word.toLongLong() > 32767 : wide_.contains(word.toLower()))
      return true;
  }
  return false;
}

void TGeneratePascal::Widen(const QString &name, QStringList &V) {
  for (QString &d : V)
    if (d.trimmed().section(QLatin1Char(':'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0 &&
        !d.contains(QLatin1String(": array[")))
      d = StructogramSettings().Einrueck2() + d.trimmed().section(QLatin1Char(':'), 0, 0) +
          QStringLiteral(": longint;");
  wide_.insert(name.toLower());
}

// Every name of the value outside calls is one this generation declared.
bool TGeneratePascal::OfOwnNamesOnly(const QString &value, const QStringList &V) const {
  static const QRegularExpression name(QStringLiteral("\\b[A-Za-z_]\\w*\\b(?!\\s*\\()"));
  bool any = false;
  for (auto it = name.globalMatch(WithoutQuotes(Surface(value))); it.hasNext();) {
    const QString n = it.next().captured(0);
    const QString l = n.toLower();
    if (l == QLatin1String("div") || l == QLatin1String("mod") || l == QLatin1String("and") ||
        l == QLatin1String("or") || l == QLatin1String("not") || l == QLatin1String("xor"))
      continue;
    bool own = false;
    for (const QString &d : V)
      own = own || d.trimmed().section(QLatin1Char(':'), 0, 0).trimmed().compare(n, Qt::CaseInsensitive) == 0;
    if (!own)
      return false;
    any = true;
  }
  return any;
}

void TGeneratePascal::Retype(const QString &name, int kind, QStringList &V) {
  static const char *const types[] = {"char;", "boolean;", "integer;", "double;", "float;", "String;"};
  if (kind < 2 || kind > 7)
    return;
  const QString lower = name.toLower();
  for (QString &d : V)
    if (d.trimmed().section(QLatin1Char(':'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0 &&
        !d.contains(QLatin1String(": array[")))
      d = StructogramSettings().Einrueck2() + d.trimmed().section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") +
          QString::fromLatin1(types[kind - 2]);
  weak_.remove(lower);
  kinds_.insert(lower, kind);
}

void TGeneratePascal::Hint(QStringList &V) {
  if (weak_.isEmpty())
    return;
  const auto retype = [&](const QString &name, int kind) {
    if (weak_.contains(name.toLower()))
      Retype(name, kind, V);
  };
  // A name compared with a literal, either way round, is of the literal's kind.
  static const QRegularExpression compared(
      QStringLiteral(
          "(?:\\b([A-Za-z_]\\w*)\\s*(?:=|<>|<=|>=|<|>)\\s*('[^']*'|-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?\\b|true\\b|"
          "false\\b))|"
          "(?:('[^']*'|-?\\d+(?:\\.\\d+)?\\b|true\\b|false\\b)\\s*(?:=|<>|<=|>=|<|>)\\s*([A-Za-z_]\\w*)\\b)"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString &text : std::as_const(hints_))
    for (auto it = compared.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString name = m.captured(1).isEmpty() ? m.captured(4) : m.captured(1);
      QString literal = m.captured(1).isEmpty() ? m.captured(3) : m.captured(2), token;
      int kind = NextToken(literal, token);
      if (kind == 2 && token.size() != 3)
        kind = 7;
      retype(name, kind);
    }
  QStringList texts = hints_ + uses_;
  for (QString &text : texts)
    text = WithoutQuotes(text);
  // What only a string has: a length, a part, a position in it, characters by index (what input
  // reads is no array).
  static const QRegularExpression stringOnly(
      QStringLiteral("\\b(?:length|copy|trim|uppercase|lowercase|delete|insert)\\s*\\(\\s*([A-Za-z_]\\w*)\\s*[,)]|"
                     "\\bpos\\s*\\([^,()]*,\\s*([A-Za-z_]\\w*)\\s*\\)|\\b([A-Za-z_]\\w*)\\s*\\["),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString &text : std::as_const(texts))
    for (auto it = stringOnly.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      retype(m.captured(1) + m.captured(2) + m.captured(3), 7);
    }
  // A name with div or mod, as an index or as a bound of a for loop is an integer.
  static const QRegularExpression integer(
      QStringLiteral("\\b([A-Za-z_]\\w*)\\s+(?:div|mod)\\b|\\b(?:div|mod)\\s+([A-Za-z_]\\w*)\\b|"
                     "\\b([A-Za-z_]\\w*)\\s*\\[([^\\[\\]]*)\\]"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString &text : std::as_const(texts))
    for (auto it = integer.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.captured(3).compare(QLatin1String("in"), Qt::CaseInsensitive) == 0)
        continue; // a set
      for (const QString &part : (m.captured(1) + m.captured(2) + m.captured(4)).split(QLatin1Char(',')))
        retype(part.trimmed(), 4);
    }
  // The names of an expression outside its calls and brackets.
  static const QRegularExpression name(QStringLiteral("\\b[A-Za-z_]\\w*\\b(?!\\s*[(\\[.])"));
  for (const QString &bound : std::as_const(bounds_))
    for (auto it = name.globalMatch(OuterLevel(WithoutQuotes(bound))); it.hasNext();)
      retype(it.next().captured(0), 4);
  // A name in a sum of integers assigned to an integer: another kind would not compile there.
  static const QRegularExpression assignment(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*(?::=|[-+*]=)(.*)$"));
  for (const QString &text : std::as_const(uses_)) {
    const QRegularExpressionMatch a = assignment.match(WithoutQuotes(text));
    if (!a.hasMatch() || KindOfDeclared(a.captured(1)) != 4 || a.captured(2).contains(QLatin1Char('/')) ||
        a.captured(2).contains(QLatin1Char('\'')))
      continue;
    for (auto it = name.globalMatch(OuterLevel(a.captured(2))); it.hasNext();)
      retype(it.next().captured(0), 4);
  }
  // A line read whole into a name that is only written out again is a text: it prints as it
  // was typed, whatever it holds.
  const auto words = [](const QString &text) {
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_]\\w*\\b"));
    QSet<QString> found;
    for (auto it = word.globalMatch(WithoutQuotes(text)); it.hasNext();)
      found.insert(it.next().captured(0).toLower());
    return found;
  };
  static const QRegularExpression output(QStringLiteral("^\\s*write(?:ln)?\\((.*)\\);$"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression line(QStringLiteral("^\\s*readln\\(\\s*([A-Za-z_]\\w*)\\s*\\);$"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (const QString &weak : QStringList(weak_.begin(), weak_.end())) {
    bool read = false, written = false, onlyWritten = true;
    for (const QString &text : hints_ + bounds_)
      onlyWritten = onlyWritten && !words(text).contains(weak);
    for (const QString &text : std::as_const(uses_)) {
      if (!onlyWritten)
        break;
      if (!words(text).contains(weak))
        continue;
      if (const QRegularExpressionMatch m = line.match(text); m.hasMatch() && m.captured(1).toLower() == weak) {
        read = true;
        continue;
      }
      const QRegularExpressionMatch m = output.match(text);
      bool whole = false;
      if (m.hasMatch())
        for (const QString &argument : SplitOutside(m.captured(1), u','))
          whole = whole || argument.trimmed().toLower() == weak;
      // the name only as whole arguments of the output
      QString rest = m.hasMatch() ? m.captured(1) : QString();
      for (const QString &argument : SplitOutside(rest, u','))
        if (argument.trimmed().toLower() != weak && words(argument).contains(weak))
          whole = false;
      onlyWritten = whole;
      written = true;
    }
    if (read && written && onlyWritten)
      Retype(weak, 7, V);
  }
}
