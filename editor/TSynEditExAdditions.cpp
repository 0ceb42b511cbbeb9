// The editor control's additions: structure queries, Enter and Tab that know the structure and
// documentation comments, and the highlight of the selected word.
#include "editor/TSynEditEx.h"

#include "editor/core/EditCommands.h"
#include "editor/core/TLineOperations.h"
#include "editor/core/TStructures.h"
#include "platform/Colors.h"

#include <QKeyEvent>
#include <climits>

// ---------------------------------------------------------------- structures

TStructures *TSynEditEx::Structures() const { return FStructures1Activ ? FStructures1.get() : FStructures2.get(); }

// The list is kept in two slots: the new one overwrites the slot that is not current, and flipping
// the flag makes it current. The former list survives in the other slot until the next call
// destroys it, so a pointer from Structures() lasts through one call but not two.
void TSynEditEx::SetStructure(std::unique_ptr<TStructures> structures) {
  // The queries and StructureChangeLine dereference the lists without a check, so null is stored
  // as an empty list.
  if (!structures)
    structures = std::make_unique<TStructures>();
  (FStructures1Activ ? FStructures2 : FStructures1) = std::move(structures);
  FStructures1Activ = !FStructures1Activ;
  // Compared only after the flip, when the two slots hold the new and the former list; a negative
  // result or INT_MAX leaves the view as it is.
  const int from = StructureChangeLine();
  if (from >= 0 && from != INT_MAX)
    viewport()->update(); // the blocks are painted with the text, so the view is drawn again
}

int TSynEditEx::StructureChangeLine() const {
  return StructureColoring::StructureChangeLine(*FStructures1, *FStructures2);
}

int TSynEditEx::GetStructureColorDepth(int Depth) const {
  return StructureColoring::StructureColorDepth(Depth, StructureColorIntensity, QColorToTColor(EditorColor()));
}

int TSynEditEx::GetStructureIndex(int nLine) const { return StructureColoring::StructureIndex(*Structures(), nLine); }

int TSynEditEx::GetStructureIndent(int nLine) const {
  return StructureColoring::StructureIndent(*Structures(), nLine, FIndent);
}

// Uses the cursor's present position on the screen, not that of an event. When several blocks
// share the border line, the first in list order wins.
bool TSynEditEx::MouseInBorderOfStructure(int &j) const {
  const TStructures &s = *Structures();
  j = s.Count();
  const QPoint m = viewport()->mapFromGlobal(QCursor::pos());
  const int line = PixelsToRowColumn(m.x(), m.y()).y();
  for (int i = 0; i < s.Count(); ++i) {
    const TStructureEx *b = s.GetStructure(i);
    if (line == b->FTextRect.Top || line == b->FTextRect.Bottom) {
      j = i;
      return true;
    }
  }
  return false;
}

void TSynEditEx::SelStructure(int i) {
  if (const TStructureEx *b = Structures()->GetStructure(i))
    setSelection(b->FTextRect.Top - 1, 0, b->FTextRect.Bottom, 0);
}

// ---------------------------------------------------------------- Enter and Tab

bool TSynEditEx::HandleEnterOrTab(QKeyEvent *e) {
  // The keypad flag is dropped so that the keypad's Enter counts as unmodified.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (isReadOnly() || hasSelectedText() || (mods != Qt::NoModifier && mods != Qt::ShiftModifier))
    return false;
  const int line = CaretY() - 1, column = CaretX() - 1;
  const QString text = Line(line);
  if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
    // With a structure indent of 6 and the caret at column 2, Tab inserts 4 spaces and puts the
    // caret at 6. At or beyond the indent, or in virtual space behind the line, the key is left to
    // the caller.
    const int indent = GetStructureIndent(line + 1);
    if (indent < 0 || column >= indent || column > text.size())
      return false;
    insertAt(QString(indent - column, u' '), line, column);
    setCursorPosition(line, indent);
    return true;
  }
  if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || column < text.size())
    return false;
  QString eol = QStringLiteral("\r\n");
  if (eolMode() == EolUnix)
    eol = QStringLiteral("\n");
  else if (eolMode() == EolMac)
    eol = QStringLiteral("\r");
  // A blank line skips the documentation comment check and goes straight to the indentation below.
  const EditCommands::TDocCommentEnter doc =
      text.trimmed().isEmpty() ? EditCommands::TDocCommentEnter() : EditCommands::DocCommentEnter(text);
  QString newLine, below;
  int caret = 0;
  if (doc.Valid) {
    newLine = doc.NewLine;
    below = doc.LineBelow;
    caret = doc.CaretColumn;
  } else {
    // These are the 1-based numbers of the caret's line and the one after it. The deeper indent
    // wins: 2 here and 4 below give 4 spaces. If no block covers the line below, eoAutoIndent
    // decides, and without it the new line starts empty.
    const int here = GetStructureIndent(line + 1), next = GetStructureIndent(line + 2);
    if (next >= 0)
      newLine = QString(qMax(here, next), u' ');
    else if (Options() & eoAutoIndent)
      newLine = EditCommands::AutoIndentAbove([this](int i) { return Line(i); }, line);
    caret = int(newLine.size());
  }
  // Groups the changes so that a single undo takes back the whole Enter.
  beginUndoAction();
  const int end = int(text.size());
  if (column > end) // the caret stood in virtual space behind the line
    setCursorPosition(line, end);
  insertAt(eol + newLine + (below.isEmpty() ? QString() : eol + below), line, end);
  setCursorPosition(line + 1, caret);
  endUndoAction();
  ensureCursorVisible();
  return true;
}

// SCI_BRACEMATCH examines the character just after the caret, pairs only brackets of the same
// style, and gives -1 when it finds no partner.
void TSynEditEx::MatchBracket() {
  const long pos = long(SendScintilla(SCI_GETCURRENTPOS));
  const long match = long(SendScintilla(SCI_BRACEMATCH, pos, 0L));
  if (match >= 0)
    SendScintilla(SCI_GOTOPOS, match);
}

// ---------------------------------------------------------------- the selected word

void TSynEditEx::UpdateSelectedWord() {
  // The indicator is set up once, on first use: opaque yellow, drawn under the text so that the
  // letters stay readable.
  if (selectedWordIndicator_ < 0) {
    selectedWordIndicator_ = indicatorDefine(FullBoxIndicator);
    setIndicatorForegroundColor(QColor(255, 255, 0), selectedWordIndicator_);
    SendScintilla(SCI_INDICSETALPHA, selectedWordIndicator_, 255L);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, selectedWordIndicator_, 255L);
    SendScintilla(SCI_INDICSETUNDER, selectedWordIndicator_, 1L);
  }
  // The word around the caret, selected exactly.
  QString word;
  long wordStart = -1;
  if (hasSelectedText()) {
    const long caret = long(SendScintilla(SCI_GETCURRENTPOS));
    const long start = long(SendScintilla(SCI_WORDSTARTPOSITION, caret, 1L));
    const long end = long(SendScintilla(SCI_WORDENDPOSITION, caret, 1L));
    const long selStart = long(SendScintilla(SCI_GETSELECTIONSTART)), selEnd = long(SendScintilla(SCI_GETSELECTIONEND));
    // Only a selection covering exactly one whole word counts; part of a word or several words
    // leave the word empty, which removes the marks.
    if (start < end && selStart == start && selEnd == end) {
      word = selectedText();
      wordStart = start;
    }
  }
  fSelectedWord = word;
  // Only the lines on screen: that is where it can be seen, and it keeps the cost small. They
  // are styled first, so strings and comments tell themselves apart from the word; while the
  // styling catches up with a view far beyond it, the marks wait for it.
  const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, long(SendScintilla(SCI_GETFIRSTVISIBLELINE))));
  const int last = qMin(LinesCount() - 1, first + int(SendScintilla(SCI_LINESONSCREEN)) + 1);
  const long lastEnd = long(SendScintilla(SCI_GETLINEENDPOSITION, last));
  bool waiting = false;
  if (!word.isEmpty()) {
    CatchUpIfFar();
    waiting = CatchingUp() && !StyledTo(lastEnd);
    if (!waiting)
      EnsureStyledTo(lastEnd);
  }
  const int style = word.isEmpty() ? -1 : StyleAt(wordStart);
  // Nothing is redrawn while word, style, lines and text are unchanged. Without a word there are
  // no marks to move, so scrolling and edits need no comparison.
  if (word == shownWord_ && style == shownStyle_ &&
      (word.isEmpty() || (first == shownFirst_ && last == shownLast_ && textChanges_ == shownChanges_)))
    return;
  SendScintilla(SCI_SETINDICATORCURRENT, selectedWordIndicator_);
  // Clears the whole text, since earlier marks may lie outside the lines now on screen.
  SendScintilla(SCI_INDICATORCLEARRANGE, 0L, long(SendScintilla(SCI_GETLENGTH)));
  shownWord_ = word;
  shownStyle_ = style;
  shownFirst_ = waiting ? -1 : first; // a wait is done again at the next update
  shownLast_ = last;
  shownChanges_ = textChanges_;
  if (word.isEmpty() || waiting)
    return;
  // Indicator ranges are measured in UTF-8 bytes, not characters: "größe" has 5 characters but 7
  // bytes.
  const long wordBytes = long(word.toUtf8().size());
  for (int line = first; line <= last; ++line) {
    const QString text = Line(line);
    // The search resumes one character further, not behind the match, so an occurrence overlapping
    // a rejected one is still found.
    for (int i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) {
      const int after = i + int(word.size());
      if ((i > 0 && !TLineOperations::IsWordDelimiter(text.at(i - 1))) ||
          (after < text.size() && !TLineOperations::IsWordDelimiter(text.at(after))))
        continue; // part of a longer word
      const long pos = positionFromLineIndex(line, i);
      if (StyleAt(pos) != style)
        continue; // the same letters in a string or a comment
      SendScintilla(SCI_INDICATORFILLRANGE, pos, wordBytes);
    }
  }
}

bool TSynEditEx::SelectedWordHighlightedAt(int line, int index) const {
  // Until UpdateSelectedWord has first run there is no indicator to ask about.
  if (selectedWordIndicator_ < 0)
    return false;
  return SendScintilla(SCI_INDICATORVALUEAT, selectedWordIndicator_, long(positionFromLineIndex(line, index))) != 0;
}
