// The step-wise search and replace in an editor: plain and by expression.
#include "editor/core/TTextSearch.h"

#include "editor/core/TSearchOptions.h"

namespace {

// A position between characters: the end of a line of 5 characters is column 6.
struct Pos {
  int line, col; // 1-based
};

// Finds a plain text within single lines of a range, in either direction. It keeps no position:
// the caller narrows the range between calls, and lines are read anew each time, so replacements
// made meanwhile are seen.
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
      // The whole hit must lie in the range: with limit 5, a text of 2 characters may start at
      // index 3 but not at 4.
      while ((p = line.indexOf(text_, p, cs_)) >= 0 && p + text_.size() <= limit) {
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        // One character on, not a whole length, so that an overlapping occurrence is still tried.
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
      // lastIndexOf takes the latest allowed start, hence end minus the length. The condition also
      // keeps that start from going negative, which Qt would count from the line's end.
      while (end - text_.size() >= limit) {
        const qsizetype p = line.lastIndexOf(text_, end - text_.size(), cs_);
        if (p < limit)
          break;
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        // The next hit must now start before p, though it may overlap this one.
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

// Works on the range from first to last and shrinks it after each hit. A search returns 1 or 0; a
// replace returns the hits met, including skipped ones and the one at which the user cancelled.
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
    // The previous hit is usually still selected, so the search goes on from the selection's far
    // side in its direction and does not find the same hit again.
    if (sel)
      caret = o.Backwards ? Pos{l1, c1} : Pos{l2, c2};
    (o.Backwards ? last : first) = caret;
  }
  // Lines are searched one at a time, so a text with a line break can have no hit and the search
  // is not tried.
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
    // A hit that already equals the replacement, as can happen when case is ignored, is passed
    // over without asking.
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
      // Text before the hit has not moved, so going backwards needs no correction of positions.
      last = at;
    } else if (doIt) {
      // After the replacement; the end of the range moves with the text.
      if (last.line == at.line)
        last.col += delta;
      if (addedLines > 0) {
        last.line += addedLines;
        first = {at.line + addedLines, int(o.ReplaceText.size() - o.ReplaceText.lastIndexOf(u'\n'))};
      } else {
        // Continuing behind the replacement lets "a" to "aa" come to an end.
        first = {at.line, at.col + int(o.ReplaceText.size())};
      }
    } else {
      first = {at.line, at.col + int(s.Length())};
    }
  }
  // Cancelling leaves the loop by break, so this call always matches BeginUpdate.
  e.EndUpdate();
  if (count == 0)
    e.NotFound(o.Backwards);
  return count;
}

// ---------------------------------------------------------------- regular expressions in an editor

void TRegExSearch::Forget(ISearchEditor *editor) {
  // Clears the pointer so that a later DoRegSearchReplace returns at once; a search prepared for
  // another editor is kept.
  if (AEditor == editor)
    AEditor = nullptr;
}

// Sets up the state that DoRegSearchReplace carries on from. Call it once per search: calling it
// again starts over. EndLine is exclusive in both directions, so a full search runs from 1 up to
// lines + 1, or from lines down to 0.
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

bool TRegExSearch::InRange() const { return Backwards ? CurrentLine > EndLine : CurrentLine < EndLine; }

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

// A plain search selects one hit and returns; the position stays in the fields, so the next call
// finds the following hit.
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
    // A start at the very end of the line is allowed, so that "$" or an empty line can match.
    while (PosLine - 1 <= Input.size() && pattern_.Find(Input, PosLine - 1, m)) {
      // An empty match moves on by one character so that "^", "\b" or "a*" come to an end.
      PosLine = int(m.Len > 0 ? m.Pos + m.Len : m.Pos + 1) + 1;
      if (WholeWords && !IsWholeWord(Input, m.Pos, m.Len))
        continue;
      // Input keeps the line as it was before its replacements, and Shift corrects the column.
      // Replacing both matches in "a1 a2" by "xyz" makes Shift 1 after the first, so the second,
      // at index 3, is selected at column 5.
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
      // CR LF is counted once as CR and once as LF, so one is taken off for each pair.
      const int breaks = int(r.count(u'\n') + r.count(u'\r') - r.count(QStringLiteral("\r\n")));
      if (breaks == 0) {
        Shift += int(r.size() - m.Len);
        continue;
      }
      // The rest of the line now stands on a later line: matching goes on there, after the
      // replacement, so every line of the range is still searched once.
      const qsizetype rest = Input.size() - (m.Pos + m.Len);
      CurrentLine += breaks;
      // Going forwards, the lines still to search have moved down; going backwards, the end lies
      // above the change.
      if (!Backwards)
        EndLine += breaks;
      Input = e.Line(CurrentLine);
      // The unsearched rest is measured from the line's end: with 2 characters left and a new line
      // "xcd", matching goes on at "c".
      PosLine = int(Input.size() - rest) + 1;
      Shift = 0;
    }
    more = NextLine();
  }
  e.CollapseSelection(true);
  if (replace)
    e.EndUpdate();
  // The state changes only on "replace all", so a plain search and a replace that asked to the end
  // both report that nothing more was found.
  if (state == TReplaceAnswer::Replace)
    e.NotFound(Backwards);
}
