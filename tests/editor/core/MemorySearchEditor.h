/*
 * Plays the editor for search tests: the text is a list of lines, positions count from 1, and a
 * test can set and read the fields directly. Select records a match and puts the caret behind it;
 * ReplaceSelection then works on that record, so a Select has to come first. ConfirmReplace plays
 * back queued answers and logs the text it was asked about.
 */
#pragma once
// Lines in memory behind the step-wise search, with scripted answers to the replace question.
#include "editor/core/TTextSearch.h"

#include <QStringList>
#include <deque>

class MemorySearchEditor : public ISearchEditor {
public:
  QStringList lines;
  int caretLine = 1, caretCol = 1;
  int selLine = 0, selCol = 0, selLen = 0; // selLen 0: no selection (unless selEndLine set)
  int selEndLine = 0, selEndCol = 0;       // a selection over several lines
  std::deque<TReplaceAnswer> answers;
  QStringList questions;
  int notFound = 0;

  explicit MemorySearchEditor(const QString &text) { lines = text.split(u'\n'); }
  QString Text() const { return lines.join(u'\n'); }

  int LineCount() const override { return int(lines.size()); }
  QString Line(int line) const override { return line >= 1 && line <= lines.size() ? lines[line - 1] : QString(); }
  void GetCaret(int &line, int &column) const override {
    line = caretLine;
    column = caretCol;
  }
  bool GetSelection(int &l1, int &c1, int &l2, int &c2) const override {
    if (selEndLine > 0) {
      l1 = selLine, c1 = selCol, l2 = selEndLine, c2 = selEndCol;
      return true;
    }
    if (selLen <= 0)
      return false;
    l1 = l2 = selLine;
    c1 = selCol;
    c2 = selCol + selLen;
    return true;
  }
  void Select(int line, int column, int length) override {
    // A leftover selEndLine would win in GetSelection and hide the new selection.
    selEndLine = 0;
    selLine = line, selCol = column, selLen = length;
    caretLine = line, caretCol = column + length;
  }
  QString Selected() const { return selLen > 0 ? Line(selLine).mid(selCol - 1, selLen) : QString(); }
  void ReplaceSelection(const QString &text) override {
    QString &l = lines[selLine - 1];
    const QString after = l.mid(selCol - 1 + selLen);
    // The tail stays out of the split so that the caret ends behind the new text: "abcd" with "bc"
    // replaced by "x\ny" gives "ax" and "yd", caret at column 2 of the second line.
    const QStringList parts = (l.left(selCol - 1) + text).split(u'\n');
    // Must precede the inserts, which can move the elements and leave l dangling.
    l = parts[0];
    for (int i = 1; i < parts.size(); ++i)
      lines.insert(selLine - 1 + i, parts[i]);
    const int last = selLine - 1 + int(parts.size()) - 1;
    caretLine = last + 1;
    caretCol = int(lines[last].size()) + 1;
    lines[last] += after;
    selLen = 0;
  }
  void CollapseSelection(bool toStart) override {
    if (selLen > 0 && toStart) {
      caretLine = selLine;
      caretCol = selCol;
    }
    selLen = 0;
    selEndLine = 0;
  }
  TReplaceAnswer ConfirmReplace(const QString &found, int, int) override {
    questions << found;
    if (answers.empty())
      return TReplaceAnswer::Cancel;
    const TReplaceAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void NotFound(bool) override { ++notFound; }
};
