#include "editor/core/TTextSearch.h"

#include "editor/core/TSearchOptions.h"
#include "util/Text.h"

namespace {

bool isBreak(QStringView s, qsizetype i) { return i < 0 || i >= s.size() || IsWordBreakChar(s[i]); }

// The lines of a text with where each starts and how long its line break is.
struct LineSpan {
  qsizetype start, length, breakLength;
};

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The lines of text that hold a candidate of the pattern, in order: only these are searched,
// so a file without a candidate costs one pass of the matcher.
template <class F> void forEachCandidateLine(const QString &text, const TSearchPattern &pattern, F &&f) {
  const qsizetype n = text.size();
  const QChar *d = text.constData();
  qsizetype scan = 0; // start of line number `line`
  int line = 1;
  while (scan < n) {
    qsizetype c = pattern.NextCandidate(text, scan);
    if (c < 0)
      return;
    if (c > n)
      c = n;
    if (c > 0 && c < n && d[c] == u'\n' && d[c - 1] == u'\r')
      --c;
    qsizetype ls = scan;
    for (qsizetype i = scan; i < c; ++i) {
      if (d[i] == u'\n' || (d[i] == u'\r' && !(i + 1 < n && d[i + 1] == u'\n'))) {
        ++line;
        ls = i + 1;
      }
    }
    if (ls >= n)
      return;
    qsizetype le = c;
    while (le < n && !isLineBreak(d[le]))
      ++le;
    const qsizetype br = le >= n ? 0 : (d[le] == u'\r' && le + 1 < n && d[le + 1] == u'\n') ? 2 : 1;
    f(line, LineSpan{ls, le - ls, br});
    ++line;
    scan = le + br;
  }
}

} // namespace

// ---------------------------------------------------------------- patterns

TSearchPattern::TSearchPattern(const QString &text, bool regEx, bool caseSensitive)
    : text_(text), regEx_(regEx), caseSensitive_(caseSensitive) {
  if (regEx_) {
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
      o |= QRegularExpression::CaseInsensitiveOption;
    re_ = QRegularExpression(text, o);
    if (!text.isEmpty() && !re_.isValid())
      throw ERegExError(re_.errorString() + QStringLiteral(" (") +
                        QString::number(re_.patternErrorOffset()) + u')');
    re_.optimize();
    // The whole text is searched first for a candidate line. Newlines of every kind end a line
    // there; expressions whose per-line meaning could differ on the whole text (text anchors,
    // look-behind, verbs of their own) look at every line instead.
    static const QRegularExpression risky(QStringLiteral(R"(\[AzZG]|\(\?<[=!]|^\(\*)"));
    if (!text.isEmpty() && !risky.match(text).hasMatch()) {
      prefilter_ = QRegularExpression(QStringLiteral("(*ANYCRLF)") + text, o | QRegularExpression::MultilineOption);
      if (prefilter_.isValid())
        prefilter_.optimize();
      else
        prefilter_ = QRegularExpression();
    }
  } else {
    matcher_ = QStringMatcher(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  }
}

bool TSearchPattern::Find(QStringView line, qsizetype from, TTextMatch &m) const {
  if (text_.isEmpty() || from > line.size())
    return false;
  if (regEx_) {
    m.Match = re_.match(line, from);
    if (!m.Match.hasMatch())
      return false;
    m.Pos = m.Match.capturedStart();
    m.Len = m.Match.capturedLength();
    return true;
  }
  m.Pos = matcher_.indexIn(line, from);
  m.Len = text_.size();
  return m.Pos >= 0;
}

qsizetype TSearchPattern::NextCandidate(const QString &text, qsizetype from) const {
  if (!regEx_)
    return matcher_.indexIn(text, from);
  if (prefilter_.pattern().isEmpty())
    return from;
  const QRegularExpressionMatch m = prefilter_.match(text, from);
  return m.hasMatch() ? m.capturedStart() : -1;
}

namespace {
bool plainAscii(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u' '); }

// The longest run of plain characters at depth 0 of an expression that every match holds.
QString requiredRun(const QString &re) {
  if (re.contains(u'|') || re.contains(QStringLiteral("(?")))
    return QString();
  QString best, run;
  int depth = 0;
  const auto close = [&](qsizetype next) {
    // A quantifier after the run makes its last character optional.
    if (next < re.size() && (re[next] == u'?' || re[next] == u'*' || re[next] == u'{'))
      run.chop(1);
    if (run.size() > best.size())
      best = run;
    run.clear();
  };
  for (qsizetype i = 0; i < re.size(); ++i) {
    const QChar c = re[i];
    if (depth == 0 && plainAscii(c)) {
      run += c;
      continue;
    }
    close(i);
    if (c == u'\\') {
      ++i; // an escape stands for a class, an anchor or a character we do not take
    } else if (c == u'[') {
      // a class, to its closing bracket ("]" right after "[" or "[^" belongs to it)
      qsizetype j = i + 1;
      if (j < re.size() && re[j] == u'^')
        ++j;
      if (j < re.size() && re[j] == u']')
        ++j;
      while (j < re.size() && re[j] != u']')
        j += re[j] == u'\\' ? 2 : 1;
      i = j;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      depth = qMax(0, depth - 1);
    }
  }
  close(re.size());
  return best;
}
} // namespace

QByteArray TSearchPattern::RequiredAscii() const {
  QString need = regEx_ ? requiredRun(text_) : text_;
  if (need.isEmpty())
    return QByteArray();
  for (QChar c : need)
    if (c.unicode() >= 128)
      return QByteArray();
  QByteArray bytes = need.toLatin1();
  if (!caseSensitive_) {
    bytes = bytes.toLower();
    if (bytes.contains('k') || bytes.contains('s'))
      return QByteArray();
  }
  return bytes;
}

QString TSearchPattern::Replacement(const QString &replaceText, const TTextMatch &m) const {
  return regEx_ ? Substitute(replaceText, m.Match) : replaceText;
}

QString Substitute(const QString &t, const QRegularExpressionMatch &m) {
  QString out;
  out.reserve(t.size());
  const auto group = [&](int n) {
    if (n <= m.lastCapturedIndex())
      out += m.captured(n);
  };
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'\\' && i + 1 < t.size()) {
      const QChar e = t[++i];
      out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u't' ? QChar(u'\t') : e;
    } else if (c == u'$' && i + 1 < t.size() && t[i + 1].isDigit() && t[i + 1].unicode() < 128) {
      group(t[++i].unicode() - u'0');
    } else if (c == u'$' && i + 2 < t.size() && t[i + 1] == u'{') {
      const qsizetype close = t.indexOf(u'}', i + 2);
      bool ok = false;
      const int n = close > 0 ? QStringView(t).mid(i + 2, close - i - 2).toInt(&ok) : -1;
      if (ok && n >= 0) {
        group(n);
        i = close;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

bool IsWordBounded(QStringView line, qsizetype pos, qsizetype len) {
  return isBreak(line, pos - 1) && isBreak(line, pos + len);
}

bool IsWholeWord(QStringView line, qsizetype pos, qsizetype len) {
  if (len <= 0 || isBreak(line, pos))
    return false;
  qsizetype start = pos, end = pos;
  while (!isBreak(line, start - 1))
    --start;
  while (!isBreak(line, end))
    ++end;
  return start == pos && end == pos + len;
}

// ---------------------------------------------------------------- search of one text

bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params,
                QList<TSearchHit> &hits, QString *replaced) {
  if (pattern.IsEmpty())
    return false;
  const bool replace = params.Replace && replaced;
  bool changed = false;
  QString out;
  qsizetype copied = 0; // text up to here is in out already
  TTextMatch m;
  forEachCandidateLine(text, pattern, [&](int lineNo, const LineSpan &span) {
    const QStringView line = QStringView(text).mid(span.start, span.length);
    if (!pattern.Find(line, 0, m))
      return;
    QString newLine;
    bool lineChanged = false;
    const qsizetype firstHit = hits.size();
    if (!pattern.RegEx()) {
      const qsizetype len = m.Len;
      if (params.WholeWords) {
        while (m.Pos >= 0 && !IsWordBounded(line, m.Pos, len))
          if (!pattern.Find(line, m.Pos + 1, m))
            m.Pos = -1;
        if (m.Pos < 0)
          return;
        const qsizetype first = m.Pos;
        hits.append({lineNo, int(first) + 1,
                     int(first + (replace ? params.ReplaceText.size() : len)) + 1, line.toString()});
        if (replace) {
          qsizetype from = 0;
          for (qsizetype p = first; p >= 0;) {
            newLine += line.mid(from, p - from);
            newLine += IsWordBounded(line, p, len) ? params.ReplaceText : line.mid(p, len).toString();
            from = p + len;
            p = pattern.Find(line, from, m) ? m.Pos : -1;
          }
          newLine += line.mid(from);
          lineChanged = newLine != line;
        }
      } else {
        const qsizetype first = m.Pos;
        if (replace) {
          qsizetype from = 0;
          for (qsizetype p = first; p >= 0;) {
            newLine += line.mid(from, p - from);
            newLine += params.ReplaceText;
            from = p + len;
            p = pattern.Find(line, from, m) ? m.Pos : -1;
          }
          newLine += line.mid(from);
          lineChanged = newLine != line;
        }
        hits.append({lineNo, int(first) + 1,
                     int(first + (replace ? params.ReplaceText.size() : len)) + 1,
                     lineChanged ? newLine : line.toString()});
      }
    } else {
      // Every match; an empty one moves on by one character so "^", "\b" or "a*" end.
      qsizetype from = 0, copiedInLine = 0, shift = 0;
      bool found = true;
      while (found) {
        const qsizetype pos = m.Pos, len = m.Len;
        from = len > 0 ? pos + len : pos + 1;
        if (!params.WholeWords || IsWholeWord(line, pos, len)) {
          if (replace) {
            const QString r = pattern.Replacement(params.ReplaceText, m);
            newLine += line.mid(copiedInLine, pos - copiedInLine);
            newLine += r;
            copiedInLine = pos + len;
            hits.append({lineNo, int(pos + shift) + 1, int(pos + shift + r.size()) + 1, QString()});
            shift += r.size() - len;
          } else {
            hits.append({lineNo, int(pos) + 1, int(pos + len) + 1, QString()});
          }
        }
        found = from <= line.size() && pattern.Find(line, from, m);
      }
      if (replace) {
        newLine += line.mid(copiedInLine);
        lineChanged = newLine != line;
      }
      const QString shown = lineChanged ? newLine : line.toString();
      for (qsizetype i = firstHit; i < hits.size(); ++i)
        hits[i].Text = shown;
    }
    if (lineChanged) {
      out += QStringView(text).mid(copied, span.start - copied);
      out += newLine;
      copied = span.start + span.length;
      changed = true;
    }
  });
  if (changed) {
    out += QStringView(text).mid(copied);
    *replaced = out;
  }
  return changed;
}

// ---------------------------------------------------------------- plain search in an editor

namespace {

struct Pos {
  int line, col; // 1-based
};

class PlainSearcher {
public:
  PlainSearcher(ISearchEditor &e, const TSearchOptions &o)
      : e_(e), text_(o.SearchText), cs_(o.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
        whole_(o.WholeWords) {}

  // The first occurrence starting at or after from and ending at or before to.
  bool Next(Pos from, Pos to, Pos &found) const {
    for (int l = from.line; l <= to.line; ++l) {
      const QString line = e_.Line(l);
      qsizetype p = l == from.line ? from.col - 1 : 0;
      const qsizetype limit = l == to.line ? to.col - 1 : line.size();
      while ((p = line.indexOf(text_, p, cs_)) >= 0 && p + text_.size() <= limit) {
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        ++p;
      }
    }
    return false;
  }
  // The last occurrence ending at or before from and starting at or after to.
  bool Previous(Pos from, Pos to, Pos &found) const {
    for (int l = from.line; l >= to.line; --l) {
      const QString line = e_.Line(l);
      qsizetype end = l == from.line ? from.col - 1 : line.size();
      const qsizetype limit = l == to.line ? to.col - 1 : 0;
      while (end - text_.size() >= limit) {
        const qsizetype p = line.lastIndexOf(text_, end - text_.size(), cs_);
        if (p < limit)
          break;
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        end = p + text_.size() - 1;
      }
    }
    return false;
  }
  qsizetype Length() const { return text_.size(); }

private:
  ISearchEditor &e_;
  QString text_;
  Qt::CaseSensitivity cs_;
  bool whole_;
};

} // namespace

int PlainSearchReplace(ISearchEditor &e, const TSearchOptions &o, bool replace) {
  if (o.SearchText.isEmpty())
    return 0;
  const int lines = e.LineCount();
  Pos first{1, 1}, last{qMax(1, lines), int(e.Line(qMax(1, lines)).size()) + 1};
  int l1, c1, l2, c2;
  const bool sel = e.GetSelection(l1, c1, l2, c2);
  if (o.SelectionOnly) {
    if (!sel) {
      e.NotFound(o.Backwards);
      return 0;
    }
    first = {l1, c1};
    last = {l2, c2};
  } else if (o.fFromCursor) {
    int cl, cc;
    e.GetCaret(cl, cc);
    Pos caret{cl, cc};
    if (sel)
      caret = o.Backwards ? Pos{l1, c1} : Pos{l2, c2};
    (o.Backwards ? last : first) = caret;
  }
  const bool hasBreak = o.SearchText.contains(u'\n') || o.SearchText.contains(u'\r');
  PlainSearcher s(e, o);
  Pos at;
  int count = 0;
  if (!replace) {
    if (!hasBreak && (o.Backwards ? s.Previous(last, first, at) : s.Next(first, last, at))) {
      e.Select(at.line, at.col, int(s.Length()));
      return 1;
    }
    e.NotFound(o.Backwards);
    return 0;
  }
  TReplaceAnswer state = TReplaceAnswer::Replace;
  const int delta = int(o.ReplaceText.size() - s.Length());
  const int addedLines = int(o.ReplaceText.count(u'\n'));
  e.BeginUpdate();
  while (!hasBreak && (o.Backwards ? s.Previous(last, first, at) : s.Next(first, last, at))) {
    ++count;
    e.Select(at.line, at.col, int(s.Length()));
    const QString found = e.Line(at.line).mid(at.col - 1, s.Length());
    TReplaceAnswer a = state;
    if (state != TReplaceAnswer::ReplaceAll)
      a = found == o.ReplaceText ? TReplaceAnswer::Skip : e.ConfirmReplace(found, at.line, at.col);
    if (a == TReplaceAnswer::Cancel) {
      e.CollapseSelection(true);
      break;
    }
    if (a == TReplaceAnswer::ReplaceAll)
      state = a;
    const bool doIt = a != TReplaceAnswer::Skip;
    if (doIt)
      e.ReplaceSelection(o.ReplaceText);
    if (o.Backwards) {
      last = at;
    } else if (doIt) {
      // After the replacement; the end of the range moves with the text.
      if (last.line == at.line)
        last.col += delta;
      if (addedLines > 0) {
        last.line += addedLines;
        first = {at.line + addedLines, int(o.ReplaceText.size() - o.ReplaceText.lastIndexOf(u'\n'))};
      } else {
        first = {at.line, at.col + int(o.ReplaceText.size())};
      }
    } else {
      first = {at.line, at.col + int(s.Length())};
    }
  }
  e.EndUpdate();
  if (count == 0)
    e.NotFound(o.Backwards);
  return count;
}

// ---------------------------------------------------------------- regular expressions in an editor

void TRegExSearch::Forget(ISearchEditor *editor) {
  if (AEditor == editor)
    AEditor = nullptr;
}

void TRegExSearch::PrepareRegSearch(ISearchEditor *editor, const TSearchOptions &o) {
  pattern_ = TSearchPattern(o.SearchText, true, o.CaseSensitive);
  AEditor = editor;
  ReplaceText = o.ReplaceText;
  WholeWords = o.WholeWords;
  Backwards = o.Backwards;
  PosLine = 1;
  Shift = 0;
  const int lines = editor->LineCount();
  int cl, cc, l1, c1, l2, c2;
  editor->GetCaret(cl, cc);
  const bool sel = editor->GetSelection(l1, c1, l2, c2);
  if (Backwards) {
    StartLine = lines;
    EndLine = 0;
    if (o.fFromCursor)
      StartLine = cl;
    if (o.SelectionOnly) {
      StartLine = sel ? l2 : cl;
      EndLine = sel ? l1 - 1 : StartLine;
    }
  } else {
    StartLine = 1;
    EndLine = lines + 1;
    if (o.fFromCursor) {
      StartLine = cl;
      PosLine = cc;
    }
    if (o.SelectionOnly) {
      StartLine = sel ? l1 : cl;
      PosLine = sel ? c1 : cc;
      EndLine = sel ? l2 + 1 : StartLine;
    }
  }
  CurrentLine = LogicalLine = StartLine;
  Input = editor->Line(CurrentLine);
}

bool TRegExSearch::InRange() const {
  return Backwards ? CurrentLine > EndLine : CurrentLine < EndLine;
}

bool TRegExSearch::NextLine() {
  CurrentLine = Backwards ? LogicalLine - 1 : CurrentLine + 1;
  LogicalLine = CurrentLine;
  PosLine = 1;
  Shift = 0;
  if (!InRange())
    return false;
  Input = AEditor->Line(CurrentLine);
  return true;
}

void TRegExSearch::DoRegSearchReplace(bool replace) {
  if (!AEditor || pattern_.IsEmpty())
    return;
  ISearchEditor &e = *AEditor;
  TReplaceAnswer state = TReplaceAnswer::Replace; // still asking
  TTextMatch m;
  if (replace)
    e.BeginUpdate();
  bool more = InRange();
  while (more) {
    while (PosLine - 1 <= Input.size() && pattern_.Find(Input, PosLine - 1, m)) {
      // An empty match moves on by one character so that "^", "\b" or "a*" come to an end.
      PosLine = int(m.Len > 0 ? m.Pos + m.Len : m.Pos + 1) + 1;
      if (WholeWords && !IsWholeWord(Input, m.Pos, m.Len))
        continue;
      const int column = int(m.Pos + Shift) + 1;
      e.Select(CurrentLine, column, int(m.Len));
      if (!replace)
        return;
      const QString found = Input.mid(m.Pos, m.Len);
      const QString r = pattern_.Replacement(ReplaceText, m);
      TReplaceAnswer a = state;
      if (state == TReplaceAnswer::Replace)
        a = found == r ? TReplaceAnswer::Skip : e.ConfirmReplace(found, CurrentLine, column);
      if (a == TReplaceAnswer::Cancel) {
        e.CollapseSelection(true);
        e.EndUpdate();
        return;
      }
      if (a == TReplaceAnswer::ReplaceAll)
        state = a;
      if (a == TReplaceAnswer::Skip)
        continue;
      e.ReplaceSelection(r);
      const int breaks = int(r.count(u'\n') + r.count(u'\r') - r.count(QStringLiteral("\r\n")));
      if (breaks == 0) {
        Shift += int(r.size() - m.Len);
        continue;
      }
      // The rest of the line now stands on a later line: matching goes on there, after the
      // replacement, so every line of the range is still searched once.
      const qsizetype rest = Input.size() - (m.Pos + m.Len);
      CurrentLine += breaks;
      if (!Backwards)
        EndLine += breaks;
      Input = e.Line(CurrentLine);
      PosLine = int(Input.size() - rest) + 1;
      Shift = 0;
    }
    more = NextLine();
  }
  e.CollapseSelection(true);
  if (replace)
    e.EndUpdate();
  if (state == TReplaceAnswer::Replace)
    e.NotFound(Backwards);
}
