/*
 * Holds a text as the parts between its line breaks, so the breaks themselves are not stored and
 * joining the parts with any break rebuilds the text. A text ending in a break has an empty last
 * part, which the line count leaves out but the caret may stand on. Edits change the parts and set
 * the modified flag; apart from removing a selection, they leave the stored caret alone, so it is
 * clamped again when read.
 */
#include "util/TLineBuffer.h"

#include "util/SourceFile.h"

void TLineBuffer::SetText(const QString &text) {
  parts_ = SourceFile::SplitAtLineBreaks(text);
  caretLine_ = caretColumn_ = 0;
  selected_ = false;
  top_ = 0;
  modified_ = false;
}

QString TLineBuffer::Text(const QString &lineBreak) const { return parts_.join(lineBreak); }

QStringList TLineBuffer::Lines() const { return parts_.mid(0, LineCount()); }

// An empty text is one empty part and counts 0 lines; "a" and "a" with a break after it both count
// 1.
int TLineBuffer::LineCount() const { return int(parts_.size()) - (parts_.last().isEmpty() ? 1 : 0); }

QString TLineBuffer::Line(int index) const { return index >= 0 && index < LineCount() ? parts_.at(index) : QString(); }

void TLineBuffer::SetLine(int index, const QString &text) {
  if (index < 0 || index >= int(parts_.size()))
    return;
  const QStringList lines = SourceFile::SplitAtLineBreaks(text);
  parts_[index] = lines.first();
  for (int i = 1; i < lines.size(); ++i)
    parts_.insert(index + i, lines.at(i));
  modified_ = true;
}

void TLineBuffer::InsertText(int line, int column, const QString &text) {
  // A line past the end means appending: column is ignored, and an unterminated last line first
  // gets a break by way of a new empty part.
  if (line >= LineCount()) {
    if (!parts_.last().isEmpty())
      parts_.append(QString());
    line = int(parts_.size()) - 1;
    column = 0;
  }
  line = qMax(0, line);
  const QString current = parts_.at(line);
  column = qBound(0, column, int(current.size()));
  const QStringList lines = SourceFile::SplitAtLineBreaks(text);
  const QString right = current.mid(column);
  parts_[line] = current.left(column) + lines.first();
  for (int i = 1; i < lines.size(); ++i)
    parts_.insert(line + i, lines.at(i));
  // The tail cut off at column follows the last inserted part: "x\ny" put into "abcd" at column 2
  // gives "abx" and "ycd".
  parts_[line + int(lines.size()) - 1] += right;
  modified_ = true;
}

void TLineBuffer::DeleteLine(int index) {
  if (index < 0 || index >= LineCount())
    return;
  // The last line without a break loses its text; the break before it stays, as in the editor.
  if (index < int(parts_.size()) - 1)
    parts_.removeAt(index);
  else
    parts_[index].clear();
  modified_ = true;
}

void TLineBuffer::Clamp(int &line, int &column) const {
  // The line comes first, since the column's limit is that line's length.
  line = qBound(0, line, int(parts_.size()) - 1);
  column = qBound(0, column, int(parts_.at(line).size()));
}

void TLineBuffer::GetCaret(int &line, int &column) const {
  line = caretLine_;
  column = caretColumn_;
  Clamp(line, column);
}

void TLineBuffer::SetCaret(int line, int column) {
  Clamp(line, column);
  caretLine_ = line;
  caretColumn_ = column;
  selected_ = false;
}

void TLineBuffer::SetSelection(int line1, int column1, int line2, int column2) {
  Clamp(line1, column1);
  Clamp(line2, column2);
  anchorLine_ = line1;
  anchorColumn_ = column1;
  caretLine_ = line2;
  caretColumn_ = column2;
  selected_ = line1 != line2 || column1 != column2;
}

bool TLineBuffer::GetSelectionStart(int &line, int &column) const {
  if (!selected_)
    return false;
  int cl = caretLine_, cc = caretColumn_;
  Clamp(cl, cc);
  const bool anchorFirst = anchorLine_ < cl || (anchorLine_ == cl && anchorColumn_ < cc);
  line = anchorFirst ? anchorLine_ : cl;
  column = anchorFirst ? anchorColumn_ : cc;
  return true;
}

void TLineBuffer::RemoveSelection() {
  int l1 = 0, c1 = 0;
  if (!GetSelectionStart(l1, c1))
    return;
  int l2 = caretLine_, c2 = caretColumn_;
  Clamp(l2, c2);
  // The caret is itself the start, so the anchor is the other end.
  if (l2 == l1 && c2 == c1) {
    l2 = anchorLine_;
    c2 = anchorColumn_;
  }
  parts_[l1] = parts_.at(l1).left(c1) + parts_.at(l2).mid(c2);
  // Runs from the bottom up so that the indexes still to be removed stay right.
  for (int i = l2; i > l1; --i)
    parts_.removeAt(i);
  SetCaret(l1, c1);
  modified_ = true;
}
