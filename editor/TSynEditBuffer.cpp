/*
 * Carries out line operations, with lines and columns counted from 0, as calls on the editor
 * control that FEditor returns, and keeps no text of its own. Positions sent to the control
 * directly are UTF-8 byte offsets, while columns count characters. Line edits ignore the empty
 * line that follows a final break, as LinesCount does, but the caret can stand on it. BeginUpdate
 * and EndUpdate bracket a series of edits into one undo step and one repaint.
 */
#include "editor/TSynEditBuffer.h"

#include "editor/TSynEditEx.h"
#include "util/SourceFile.h"

QString TSynEditBuffer::Eol() const {
  switch (FEditor()->eolMode()) {
  case QsciScintilla::EolWindows:
    return SourceFile::CRLF;
  case QsciScintilla::EolUnix:
    return SourceFile::LF;
  default:
    return SourceFile::CR;
  }
}

int TSynEditBuffer::LineCount() const { return FEditor()->LinesCount(); }

QString TSynEditBuffer::Line(int index) const { return FEditor()->Line(index); }

void TSynEditBuffer::SetLine(int index, const QString &text) {
  // The control replaces only up to the line's end, so the line's own break stays; breaks inside
  // the text split it into several lines.
  FEditor()->SetLine(index, SourceFile::ConvertLineBreaks(text, Eol()));
}

void TSynEditBuffer::InsertText(int line, int column, const QString &text) {
  QString s = SourceFile::ConvertLineBreaks(text, Eol());
  // Past the last line the text is appended and the column ignored. With LF, "b" joins "a" as
  // "\nb", but goes into "a\n" or an empty text unchanged.
  if (line >= FEditor()->LinesCount()) {
    const long length = FEditor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const char last =
        length > 0
            ? char(FEditor()->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(length - 1)))
            : '\n';
    if (last != '\n' && last != '\r')
      s.prepend(Eol()); // the last line gets its line break first
    const QByteArray bytes = s.toUtf8();
    FEditor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(length), bytes.constData());
    return;
  }
  line = qMax(0, line);
  FEditor()->insertAt(s, line, qBound(0, column, int(FEditor()->Line(line).size())));
}

void TSynEditBuffer::DeleteLine(int index) {
  if (index < 0 || index >= FEditor()->LinesCount())
    return;
  // SCI_LINEDELETE works on the caret's line, so the caret has to move there first and is not put
  // back.
  FEditor()->setCursorPosition(index, 0);
  FEditor()->SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
}

void TSynEditBuffer::ReplaceLines(int first, int count, const QStringList &lines) {
  TSynEditEx *e = FEditor();
  const int total = e->LinesCount();
  first = qBound(0, first, total);
  count = qBound(0, count, total - first);
  const QString eol = Eol();
  const long length = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first);
  QString text = lines.join(eol);
  long from = first < total ? start : length, to = from;
  if (first + count < total) {
    // up to the start of the line after the range: the new lines each end in a break
    to = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first + count);
    if (!lines.isEmpty())
      text += eol;
  } else {
    // the range reaches the end of the text, which keeps its final break or its lack of one
    const long lastEnd = total > 0 ? e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, total - 1) : 0;
    // True for "a\nb\n": the last line ends at 3, the length is 4.
    const bool finalBreak = total > 0 && lastEnd < length;
    if (count > 0) {
      to = lastEnd;
      if (lines.isEmpty() && first > 0) // the break before the range goes with it
        from = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, first - 1);
      else if (lines.isEmpty())
        to = length; // no line is left
    } else if (!lines.isEmpty()) {
      // Here first equals total, so the lines are appended: "x" goes in as "\nx" after "a", and as
      // "x\n" after "a\n".
      from = to = length;
      if (total > 0 && !finalBreak)
        text.prepend(eol);
      else if (finalBreak)
        text += eol;
    }
  }
  if (from == to && text.isEmpty())
    return;
  const QByteArray bytes = text.toUtf8();
  e->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, from, to);
  e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void TSynEditBuffer::GetCaret(int &line, int &column) const { FEditor()->getCursorPosition(&line, &column); }

void TSynEditBuffer::SetCaret(int line, int column) {
  const int lines = int(FEditor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
  line = qBound(0, line, qMax(0, lines - 1));
  FEditor()->setCursorPosition(line, qBound(0, column, int(FEditor()->Line(line).size())));
}

void TSynEditBuffer::EnsureCaretVisible() { FEditor()->ensureCursorVisible(); }

bool TSynEditBuffer::GetSelectionStart(int &line, int &column) const {
  if (!FEditor()->hasSelectedText())
    return false;
  int line2 = 0, column2 = 0;
  FEditor()->getSelection(&line, &column, &line2, &column2);
  return true;
}

void TSynEditBuffer::RemoveSelection() { FEditor()->removeSelectedText(); }

// The control numbers its top line from 1.
int TSynEditBuffer::TopLine() const { return FEditor()->TopLine() - 1; }

void TSynEditBuffer::SetTopLine(int line) { FEditor()->SetTopLine(line + 1); }

void TSynEditBuffer::BeginUpdate() {
  FEditor()->BeginUpdate();
  FEditor()->beginUndoAction();
}

void TSynEditBuffer::EndUpdate() {
  FEditor()->endUndoAction();
  FEditor()->EndUpdate();
}

bool TSynEditBuffer::Modified() const { return FEditor()->Modified(); }

// This flag stays set even when undo returns to the saved text, until SetModified(false).
void TSynEditBuffer::MarkModified() { FEditor()->SetModified(true); }

// False as well when the text has fewer than two fold headers.
bool TSynEditBuffer::SecondFoldCollapsed() const { return FEditor()->FoldRangeCollapsed(1); }

void TSynEditBuffer::CollapseSecondFold() { FEditor()->CollapseFoldRange(1); }
