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
  FEditor()->SetLine(index, SourceFile::ConvertLineBreaks(text, Eol()));
}

void TSynEditBuffer::InsertText(int line, int column, const QString &text) {
  QString s = SourceFile::ConvertLineBreaks(text, Eol());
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
  FEditor()->setCursorPosition(index, 0);
  FEditor()->SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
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

void TSynEditBuffer::MarkModified() { FEditor()->SetModified(true); }

bool TSynEditBuffer::SecondFoldCollapsed() const { return FEditor()->FoldRangeCollapsed(1); }

void TSynEditBuffer::CollapseSecondFold() { FEditor()->CollapseFoldRange(1); }
