#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Text.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString JoinLines(const QString &text) { return QString(text).replace(CRLF, QStringLiteral(" ")); }

QString StripPrefix(const QString &word, const QString &text) {
  QString s = text;
  const qsizetype p = word.isEmpty() ? -1 : s.indexOf(word);
  if (p >= 0)
    s.remove(p, word.size());
  return s.trimmed();
}

bool IsBodyLine(const QString &line) {
  const QString t = line.trimmed();
  return t.isEmpty() || t == QLatin1String("|");
}

const char *MarkerOf(int tag) {
  switch (tag) {
  case 1: return "#if";
  case 2: return "#while";
  case 3: return "#for";
  case 4: return "#do";
  case 5: return "#switch";
  case 9: return "#ifelse";
  default: return "";
  }
}

// Whether the template holds the lines, in order, that generation looks for.
bool TemplateFits(int tag, const QStringList &t) {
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
  case 1: return find(bar) && find(IsBodyLine) && find(end);
  case 9: return find(bar) && find(IsBodyLine) && find(end) && find(IsBodyLine);
  case 2: return find(bar) && find(IsBodyLine);
  case 3: return find(bar) && (--i, t[i].contains(QLatin1String(" do"))) && (++i, find(IsBodyLine));
  case 4: return find(IsBodyLine) && find(semicolon);
  case 5: return find(bar);
  default: return true;
  }
}
} // namespace

// The current template of one GenerateCode step, its line index and the indent.
struct TGeneratePascal::TTemplate {
  QStringList lines;
  int index = -1;
  QString I;
  QStringList *P;

  bool Inside() const { return index >= 0 && index < lines.size(); }
  void UntilChar(QChar c) {
    while (++index < lines.size() && !lines[index].contains(c))
      *P << I + lines[index];
  }
  void UntilWord(const QString &w) {
    while (++index < lines.size() && !lines[index].contains(w))
      *P << I + lines[index];
  }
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
  void UntilBody() {
    while (++index < lines.size() && !IsBodyLine(lines[index]))
      *P << I + lines[index];
  }
  void Rest() {
    while (++index < lines.size())
      *P << I + lines[index];
  }
};

QStringList TGeneratePascal::TemplateFor(int tag) {
  const TStructogramSettings &set = StructogramSettings();
  const auto it = set.ControlStructureTemplates.constFind(tag);
  if (it == set.ControlStructureTemplates.constEnd())
    return TStructogramSettings::BuiltInTemplate(tag, EditorSettings().Indent);
  if (TemplateFits(tag, *it))
    return *it;
  QString message = set.LNGTemplateFallback;
  message.replace(QLatin1String("%s"), QLatin1String(MarkerOf(tag)));
  if (!Messages.contains(message))
    Messages << message;
  return TStructogramSettings::BuiltInTemplate(tag, EditorSettings().Indent);
}

QString TGeneratePascal::FileText(const QStringList &P) {
  QString s;
  for (const QString &line : P)
    s += line + CRLF;
  return s;
}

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
    while (n < text.size() && (!IsWordBreakChar(text[n]) || IsDigit(text[n]) || text[n] == QLatin1Char('.')))
      ++n;
    const QString word = text.left(n).toUpper();
    kind = word == QLatin1String("TRUE") || word == QLatin1String("FALSE") ? 3 : 1;
  } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
    while (n < text.size() && text[n] != c && text[n].unicode() >= 32)
      ++n;
    if (n < text.size() && text[n] == c)
      ++n;
    kind = c == QLatin1Char('\'') ? 2 : 7;
  } else if (IsDigit(c) || (c == QLatin1Char('-') && text.size() > 1 && IsDigit(text[1]))) {
    bool hex = false;
    auto isHexLetter = [](QChar ch) { return (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')); };
    while (n < text.size() && (IsDigit(text[n]) || isHexLetter(text[n]))) {
      hex = hex || isHexLetter(text[n]);
      ++n;
    }
    if (n < text.size() && (text[n] == QLatin1Char('H') || text[n] == QLatin1Char('h'))) {
      ++n;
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
      const QChar before = i > 0 ? s[i - 1] : QChar();
      if (before == QLatin1Char('<') || before == QLatin1Char('>') || before == QLatin1Char(':'))
        continue;
      return s.left(i) + QLatin1Char(':') + s.mid(i);
    } else if (c == QLatin1Char('>') && i > 0 && s[i - 1] == QLatin1Char('<')) {
      continue;
    }
  }
  return s;
}

void TGeneratePascal::DeclareVariable(QString s, QStringList &V) {
  if (!s.contains(QLatin1String(":=")))
    return;
  s = s.trimmed();
  QString name;
  NextToken(s, name);
  const QString mark = QLatin1Char('#') + name + QLatin1Char('#');
  if (name.isEmpty() || Variables.contains(mark))
    return;
  Variables += mark;
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  QString token;
  QString declaration;
  QString rest = s;
  if (NextToken(rest, token) == 8 && token == QLatin1String("[")) {
    declaration = name + QStringLiteral(": array[1..100] of ") + DataType + QLatin1Char(';');
  } else {
    rest = s;
    int kind;
    do
      kind = NextToken(rest, token);
    while (kind > 0 && !(kind >= 2 && kind <= 7));
    static const char *const types[] = {"char;", "boolean;", "integer;", "double;", "float;", "String;"};
    declaration = name + QStringLiteral(": ") +
                  (kind >= 2 && kind <= 7 ? QString::fromLatin1(types[kind - 2]) : DataType + QLatin1Char(';'));
  }
  V << StructogramSettings().Einrueck2() + declaration;
}

// The loop head "var:= start to end" from a for element's text, read by the configured words.
QString TGeneratePascal::ForHead(const QString &text, QStringList &V) {
  const QString h = JoinLines(text).trimmed();
  const QString t = StructogramSettings().For();
  auto head = [&](const QString &var, const QString &start, const QString &end, bool down) {
    DeclareVariable(var + QStringLiteral(":= 0;"), V);
    return var + QStringLiteral(":= ") + start + (down ? QStringLiteral(" downto ") : QStringLiteral(" to ")) + end;
  };
  if (!t.contains(QLatin1Char('[')))
    return QStringLiteral("i:= 1 to n");
  // The template as a pattern: its words as they stand, each placeholder a value.
  auto match = [&](const QString &tmpl, QString &var, QString &start, QString &end, QString &dir) {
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
    return !var.isEmpty();
  };
  QString var = QStringLiteral("i"), start = QStringLiteral("1"), end, dir;
  if (match(t, var, start, end, dir))
    return head(var, start, end, dir.compare(QLatin1String("downto"), Qt::CaseInsensitive) == 0);
  // Counting down: the words between start and end read "downto".
  const qsizetype a = t.indexOf(QLatin1String("[1]")), b = t.indexOf(QLatin1String("[n]"));
  if (a >= 0 && b > a + 3) {
    var = QStringLiteral("i"), start = QStringLiteral("1"), end.clear();
    if (match(t.left(a + 3) + QStringLiteral(" downto ") + t.mid(b), var, start, end, dir))
      return head(var, start, end, true);
  }
  // Heads written in Pascal's own words.
  static const QRegularExpression pascalFor(
      QStringLiteral("^(?:for\\s+)?(\\w+)\\s*:?=\\s*(.+?)\\s+(to|downto)\\s+(.+?)(?:\\s+do)?$"),
      QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch m = pascalFor.match(h);
  if (m.hasMatch())
    return head(m.captured(1), m.captured(2), m.captured(4), m.captured(3).toLower() == QLatin1String("downto"));
  static const QRegularExpression forIn(QStringLiteral("^for\\s+(\\w+)\\s+in\\s+(.+?)(?:\\s+do)?$"),
                                        QRegularExpression::CaseInsensitiveOption);
  m = forIn.match(h);
  if (m.hasMatch())
    return m.captured(1) + QStringLiteral(" in ") + m.captured(2);
  // Anything else: the words of the template are cut off by their lengths.
  QString rest = h, tt = t;
  const qsizetype p = tt.indexOf(QLatin1Char('['));
  rest.remove(0, p);
  tt.remove(0, p + 3);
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
  return head(var.isEmpty() ? QStringLiteral("i") : var, start, end, false);
}

void TGeneratePascal::GenerateCode(const TStrElement *E, QStringList &P, QStringList &V, const QString &I) {
  const TStructogramSettings &set = StructogramSettings();
  const QString E1 = set.Einrueck(), E2 = set.Einrueck2();
  for (; E; E = E->next) {
    TTemplate t;
    t.I = I;
    t.P = &P;
    switch (E->Kind) {
    case kStatement: {
      QString s = JoinLines(E->text);
      if (!set.Input().isEmpty() && s.startsWith(set.Input())) {
        s = s.mid(set.Input().size()).trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
        DeclareVariable(s + QStringLiteral(":= ;"), V);
        s = QStringLiteral("readln(") + s + QStringLiteral(");");
      } else if (!set.Output().isEmpty() && s.startsWith(set.Output())) {
        // what is written out stays as it is
        s = QStringLiteral("writeln(") + s.mid(set.Output().size()).trimmed() + QStringLiteral(");");
      } else {
        s = AssignmentOf(s);
        const qsizetype p = s.indexOf(QLatin1String(" :="));
        if (p >= 0)
          s.remove(p, 1);
      }
      if (!s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
      if (!s.trimmed().isEmpty())
        P << I + s;
      DeclareVariable(s, V);
      break;
    }
    case kIf: {
      const auto *e = static_cast<const TStrIf *>(E);
      const TStrElement *elseFirst = e->else_elem->First();
      const bool withElse = elseFirst && (!elseFirst->text.isEmpty() || elseFirst->next);
      t.lines = TemplateFor(withElse ? 9 : 1);
      t.UntilChar(QLatin1Char('|'));
      t.ConditionLine(JoinLines(e->text));
      t.UntilBody();
      GenerateCode(e->then_elem->First(), P, V, I + E1);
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
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      t.UntilChar(QLatin1Char(';'));
      t.ConditionLine(StripPrefix(set.Repeat(), JoinLines(e->text)));
      t.Rest();
      break;
    }
    case kFor: {
      const auto *e = static_cast<const TStrWhile *>(E);
      const QString h = ForHead(e->text, V);
      t.lines = TemplateFor(3);
      t.UntilChar(QLatin1Char('|'));
      if (t.Inside()) {
        const QString &L = t.lines[t.index];
        const qsizetype d = L.indexOf(QLatin1String(" do"));
        P << I + L.left(L.indexOf(QLatin1Char('|'))) + h + (d < 0 ? QString() : L.mid(d));
      }
      t.UntilBody();
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      t.Rest();
      break;
    }
    case kWhile: {
      const auto *e = static_cast<const TStrWhile *>(E);
      t.lines = TemplateFor(2);
      t.UntilChar(QLatin1Char('|'));
      t.ConditionLine(StripPrefix(set.While(), JoinLines(e->text)));
      t.UntilBody();
      GenerateCode(e->do_elem->First(), P, V, I + E1);
      t.Rest();
      break;
    }
    case kWith: {
      const auto *e = static_cast<const TStrWhile *>(E);
      QString record = JoinLines(e->text).trimmed();
      if (record.startsWith(QLatin1String("with "), Qt::CaseInsensitive))
        record = record.mid(5).trimmed();
      if (record.endsWith(QLatin1String(" do"), Qt::CaseInsensitive))
        record.chop(3);
      P << I + QStringLiteral("with ") + record.trimmed() + QStringLiteral(" do begin");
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
        const bool last = i + 1 == e->case_elems.size();
        const QString label = h->Label() ? JoinLines(h->Label()->text) : QString();
        P << I + E1 + (last ? QStringLiteral("else begin") : label + QStringLiteral(": begin"));
        GenerateCode(h->First(), P, V, I + E2);
        P << I + QStringLiteral("  end;");
      }
      P << I + QStringLiteral("end;");
      break;
    }
    default: // sub-program calls and exits leave no trace
      break;
    }
  }
}

QStringList TGeneratePascal::CollectParameters(const TStrAlgorithm &A) {
  QStringList parameters;
  const qsizetype p = A.text.indexOf(QLatin1Char('('));
  if (p < 0)
    return parameters;
  QString rest = A.text.mid(p + 1), token;
  int kind = NextToken(rest, token);
  while (kind > 0 && token != QLatin1String(")")) {
    if (kind == 1) {
      QString second;
      if (NextToken(rest, second) == 1)
        parameters << token + QLatin1Char(' ') + second;
      else
        parameters << token + QStringLiteral(": ") + DataType;
    }
    kind = NextToken(rest, token);
  }
  return parameters;
}

QString TGeneratePascal::getAlgorithmParameter(const QStringList &parameters) {
  if (parameters.isEmpty())
    return QString();
  QString s, previous;
  bool first = true;
  for (const QString &entry : parameters) {
    const QString e = entry.trimmed();
    const qsizetype p = e.indexOf(QLatin1String(": "));
    const QString type = p < 0 ? QString() : e.mid(p + 2);
    const QString name = p < 0 ? e : e.left(p);
    if (!first && type != previous) {
      if (s.endsWith(QLatin1String(", ")))
        s.chop(2);
      s += QStringLiteral(": ") + previous + QLatin1Char(';');
    }
    s += name + QStringLiteral(", ");
    previous = type;
    first = false;
  }
  s.chop(2);
  return QLatin1Char('(') + s + QStringLiteral(": ") + previous + QLatin1Char(')');
}

QStringList TGeneratePascal::PascalProgram(const TStrAlgorithm &A, const QString &path) {
  const TStructogramSettings &set = StructogramSettings();
  const QString E1 = set.Einrueck();
  Messages.clear();
  QString name = A.getAlgorithmName();
  if (name.isEmpty())
    name = QFileInfo(path).completeBaseName();
  DataType = StoredStructogramSettings().StructoDatatype;
  Variables.clear();
  QStringList parameters = CollectParameters(A);
  QStringList P, V;
  GenerateCode(A.next, P, V, E1);
  for (QString &parameter : parameters) {
    const QString pname = parameter.section(QLatin1Char(':'), 0, 0);
    const QString needle = QLatin1Char(' ') + pname + QLatin1Char(':');
    for (qsizetype i = 0; i < V.size();) {
      if (V[i].contains(needle)) {
        QString type = V[i].mid(V[i].indexOf(QLatin1String(": ")) + 2);
        if (type.endsWith(QLatin1Char(';')))
          type.chop(1);
        parameter = pname + QStringLiteral(": ") + type;
        V.removeAt(i);
      } else {
        ++i;
      }
    }
  }
  P.prepend(QStringLiteral("begin"));
  if (!V.isEmpty()) {
    for (qsizetype i = V.size() - 1; i >= 0; --i)
      if (!P.contains(V[i]))
        P.prepend(V[i]);
    P.prepend(E1 + QStringLiteral("var"));
  }
  QString head, tail;
  if (StoredStructogramSettings().GeneratePascalAsProgram == 1) {
    const QString comment = EditorSettings().CommentClosingBrackets ? QStringLiteral(" // end of program ") + name : QString();
    QString T = set.ProgramTemplate ? set.ProgramTemplate(name) : QString();
    if (T.isEmpty())
      T = QStringLiteral("program ") + name + QLatin1Char(';') + CRLF + QStringLiteral("{$APPTYPE CONSOLE}") + CRLF + E1 +
          CRLF + QStringLiteral("end.") + comment + CRLF;
    qsizetype k = T.indexOf(QLatin1Char('}'));
    if (k < 0)
      k = 0;
    const qsizetype cr = T.indexOf(QLatin1Char('\r'), k);
    k = cr < 0 ? T.size() - 1 : cr;
    head = T.left(k + 2);
    tail = T.mid(k + 3);
  } else {
    head = QStringLiteral("procedure ") + name + getAlgorithmParameter(parameters) + QStringLiteral("; ");
    tail = QStringLiteral("end;");
    if (EditorSettings().CommentClosingBrackets)
      tail += QStringLiteral(" // end of ") + name;
  }
  P.prepend(head);
  P.append(tail);
  return P;
}
