/*
 * Searches a text line by line, records the matches as hits and, when replacing, builds the new
 * text. ForEachCandidateLine picks the lines; SearchLine needs only places and uses FindSpan,
 * while the replacing part of SearchText uses Find, whose match Replacement needs. A plain pattern
 * gives at most one hit a line, an expression one for each accepted match. A line's hits are added
 * first and get its text afterwards, through the index of the first of them.
 */
#include "editor/core/TTextSearch.h"

#include "editor/core/TCandidateLines.h"
#include "util/Text.h"

using TextSearch::ForEachCandidateLine;
using TextSearch::LineSpan;

namespace {

// Positions outside the line count as breaks, so a match at either end of the line is bounded
// there.
bool isBreak(QStringView s, qsizetype i) { return i < 0 || i >= s.size() || IsWordBreakChar(s[i]); }

} // namespace

bool IsWordBounded(QStringView line, qsizetype pos, qsizetype len) {
  return isBreak(line, pos - 1) && isBreak(line, pos + len);
}

// Stricter than IsWordBounded: the word around pos must be exactly the match. With blanks as
// breaks, a match of all of "foo bar" fails here, since the word ends after "foo", but it is
// word-bounded. Empty matches fail.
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

void SearchLine(QStringView line, int lineNo, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16) {
  qsizetype pos = 0, len = 0;
  if (!pattern.FindSpan(line, 0, pos, len, validUtf16))
    return;
  // A rejected occurrence is retried one character further, not behind its end, so an overlapping
  // one is not missed.
  if (!pattern.RegEx()) {
    // one hit a line, at the first (whole-word) occurrence
    if (wholeWords)
      while (pos >= 0 && !IsWordBounded(line, pos, len))
        if (!pattern.FindSpan(line, pos + 1, pos, len, validUtf16))
          pos = -1;
    if (pos >= 0)
      hits.Add(lineNo, int(pos) + 1, int(pos + len) + 1);
    return;
  }
  // Every match; an empty one moves on by one character so "^", "\b" or "a*" end.
  for (bool found = true; found;) {
    // For "a*" in "baa" the matches are empty at 0, "aa" at 1 and empty at 3; from then is 4, past
    // the line's size, and the loop ends.
    const qsizetype from = len > 0 ? pos + len : pos + 1;
    if (!wholeWords || IsWholeWord(line, pos, len))
      hits.Add(lineNo, int(pos) + 1, int(pos + len) + 1);
    found = from <= line.size() && pattern.FindSpan(line, from, pos, len, validUtf16);
  }
}

int SearchLines(QStringView text, int firstLine, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16,
                const std::function<void(qsizetype first, qsizetype start, qsizetype length)> &setText) {
  if (pattern.IsEmpty())
    return firstLine;
  return ForEachCandidateLine(text, firstLine, pattern, validUtf16, [&](int lineNo, const LineSpan &span) {
    // hits may hold entries of earlier lines, so the size before the search is the index of this
    // line's first hit.
    const qsizetype first = hits.size();
    SearchLine(text.mid(span.start, span.length), lineNo, pattern, wholeWords, hits, validUtf16);
    if (hits.size() > first)
      setText(first, span.start, span.length);
  });
}

// Returns true only when the text changed, and only then writes to replaced. With Replace set but
// no replaced given, it just searches.
bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params, TSearchHits &hits,
                QString *replaced, bool validUtf16) {
  if (pattern.IsEmpty())
    return false;
  // Each line is a piece of the text: checked once, it needs no check of its own.
  const bool valid = validUtf16 || QStringView(text).isValidUtf16();
  if (!params.Replace || !replaced) {
    SearchLines(text, 1, pattern, params.WholeWords, hits, valid,
                [&](qsizetype first, qsizetype start, qsizetype length) {
                  hits.SetText(first, QStringView(text).mid(start, length));
                });
    return false;
  }
  bool changed = false;
  QString out;
  qsizetype copied = 0; // text up to here is in out already
  TTextMatch m;
  ForEachCandidateLine(text, 1, pattern, valid, [&](int lineNo, const LineSpan &span) {
    const QStringView line = QStringView(text).mid(span.start, span.length);
    if (!pattern.Find(line, 0, m, valid))
      return;
    QString newLine;
    const qsizetype firstHit = hits.size();
    if (!pattern.RegEx()) {
      const qsizetype len = m.Len;
      if (params.WholeWords)
        while (m.Pos >= 0 && !IsWordBounded(line, m.Pos, len))
          if (!pattern.Find(line, m.Pos + 1, m, valid))
            m.Pos = -1;
      if (m.Pos < 0)
        return;
      // The text before the first accepted occurrence stays, so its column is the same in the new
      // line: "cat" to "dog" as a whole word in "concat cat" gives the hit 8 to 11.
      const qsizetype first = m.Pos;
      qsizetype from = 0;
      for (qsizetype p = first; p >= 0;) {
        newLine += line.mid(from, p - from);
        if (!params.WholeWords || IsWordBounded(line, p, len))
          newLine += params.ReplaceText;
        else
          newLine += line.mid(p, len);
        from = p + len;
        p = pattern.Find(line, from, m, valid) ? m.Pos : -1;
      }
      newLine += line.mid(from);
      hits.Add(lineNo, int(first) + 1, int(first + params.ReplaceText.size()) + 1);
    } else {
      // copiedInLine counts in the old line, shift is how much longer the new one has become.
      // Replacing "\d+" by "<$0>" in "a1b22" gives hits 2 to 5 and, with shift 2, 6 to 10.
      qsizetype from = 0, copiedInLine = 0, shift = 0;
      for (bool found = true; found;) {
        const qsizetype pos = m.Pos, len = m.Len;
        from = len > 0 ? pos + len : pos + 1;
        if (!params.WholeWords || IsWholeWord(line, pos, len)) {
          // Must come before the next Find, which overwrites m.
          const QString r = pattern.Replacement(params.ReplaceText, m);
          newLine += line.mid(copiedInLine, pos - copiedInLine);
          newLine += r;
          copiedInLine = pos + len;
          hits.Add(lineNo, int(pos + shift) + 1, int(pos + shift + r.size()) + 1);
          shift += r.size() - len;
        }
        found = from <= line.size() && pattern.Find(line, from, m, valid);
      }
      newLine += line.mid(copiedInLine);
    }
    // Compares the texts, as a replacement equal to its match adds a hit but changes nothing.
    const bool lineChanged = newLine != line;
    // A plain whole-word search shows the line as it was.
    const bool before = !lineChanged || (!pattern.RegEx() && params.WholeWords);
    if (hits.size() > firstHit)
      hits.SetText(firstHit, before ? line : QStringView(newLine));
    if (lineChanged) {
      // Brings along everything since the last changed line, including unchanged lines and line
      // ends.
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
