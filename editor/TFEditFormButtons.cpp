// What the source editor window's tool bar buttons and popup menu items do: indenting and
// commenting lines, brackets, bookmarks, the view's switches and the diagrams made from the text.
#include "editor/TFEditForm.h"

#include "config/Configured.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "config/store/EditorSettings.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include "explorer/core/ExplorerTag.h"
#include "sequence/core/SequenceTag.h"
#include "structogram/core/StructogramTag.h"
#include "uml/core/UMLTag.h"

namespace {

// The stored width counts only while settings are stored; otherwise the form's own default
// applies.
int TabWidth() { return SettingsAreStored() ? EditorSettings().TabWidth : TFEditForm::DefaultTabWidth; }

// A name without a slash belongs to a text that has no folder yet. The diagram items test this
// twice: once to run SaveAs, and again afterwards, because a dialog that was cancelled leaves the
// name as it was and then no diagram is made.
bool HasFolder(const QString &path) { return path.contains(u'/'); }

} // namespace

void TFEditForm::SystemOutPrintln() { PutText(QStringLiteral("System.out.println(|);")); }

// Shifts the block whose border is under the mouse, else the selected lines, else the caret's
// line. The control's indentation width is set to the configured one just for the shift and put
// back at the end.
void TFEditForm::ShiftLines(bool indent) {
  const int indentWidth = EditorSettings().Indent;
  Editor->setIndentationWidth(indentWidth);
  if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure) {
    const int column = Editor->CaretX();
    Editor->SelStructure(MouseBorderOfStructure); // the block's whole rows move
    MouseIsInBorderOfStructure = false;
    // The flag is cleared before this call, so the inner run cannot come back here and shifts the
    // rows just selected. It also resets the widths, which is why this branch may return early.
    ShiftLines(indent);
    int line = 0, index = 0, lineTo = 0, indexTo = 0;
    Editor->getSelection(&line, &index, &lineTo, &indexTo);
    // The caret follows the text by the configured width but stops at column 1: with a width of 4,
    // column 7 goes to 11 or 3, and column 2 unindented would be -2 and becomes 1.
    Editor->SetCaretXY(qMax(1, column + (indent ? indentWidth : -indentWidth)), line + 1);
    return;
  }
  if (Editor->hasSelectedText()) {
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (indexTo == 0 && lineTo > lineFrom)
      --lineTo; // a selection ending at column 1 leaves that line alone
    // Groups the shifts of all the lines into a single undo step.
    Editor->beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
      if (indent)
        Editor->indent(line);
      else
        Editor->unindent(line);
    }
    Editor->endUndoAction();
  } else {
    const int column = Editor->CaretX();
    const int line = Editor->CaretY() - 1;
    const int before = Editor->indentation(line);
    if (indent)
      Editor->indent(line);
    else
      Editor->unindent(line);
    // The real change is measured, since a line may have less indentation than one step: with 2
    // blanks and a width of 4, unindenting gives -2, so a caret at column 5 lands on 3.
    const int moved = Editor->indentation(line) - before;
    Editor->SetCaretXY(qMax(1, column + moved), line + 1);
  }
  // For QScintilla an indentation width of 0 means that the tab width is used.
  Editor->setIndentationWidth(0);
  Editor->setTabWidth(TabWidth());
}

void TFEditForm::Indent() { ShiftLines(true); }
void TFEditForm::Unindent() { ShiftLines(false); }

// Toggles every line on its own, so a mixed selection swaps its commented and plain lines. Only
// slashes in the very first column count: an indented "  // x" gets a second pair in front.
void TFEditForm::SBCommentClick() {
  int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
  const bool sel = Editor->hasSelectedText();
  if (sel) {
    Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  } else {
    Editor->getCursorPosition(&lineFrom, &indexFrom);
    lineTo = lineFrom;
  }
  Editor->BeginUpdate();
  Editor->beginUndoAction();
  for (int line = lineFrom; line <= lineTo; ++line) {
    const QString text = Editor->Line(line);
    if (text.startsWith(QLatin1String("//")))
      Editor->SetLine(line, text.mid(2));
    else
      Editor->SetLine(line, QStringLiteral("//") + text);
  }
  Editor->endUndoAction();
  // SetLine has replaced the text under the selection, so it is set again by its old line and
  // column numbers, and a further click meets the same lines.
  if (sel)
    Editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
  Editor->EndUpdate();
  SetModified(true);
}

// The character right of the caret is tried first, then the one left of it. CaretX counts from 1,
// so these are x - 1 and x - 2 in the string. In "f(a)" with the caret at 5, behind the end, the
// first test fails on the length and the second finds the ")" at index 3.
void TFEditForm::Matchbracket() {
  static const QString brackets = QStringLiteral("()[]{}<>");
  const QString line = Editor->Line(Editor->CaretY() - 1);
  const int x = Editor->CaretX();
  if (x <= line.size() && brackets.contains(line.at(x - 1))) {
    Editor->MatchBracket();
  } else if (x > 1 && x - 2 < line.size() && brackets.contains(line.at(x - 2))) {
    // MatchBracket is called with the caret in front of the bracket, so the caret steps left first
    // and one column right again from wherever the call left it.
    Editor->SetCaretXY(x - 1, Editor->CaretY());
    Editor->MatchBracket();
    Editor->SetCaretXY(Editor->CaretX() + 1, Editor->CaretY());
  }
}

// Works as a toggle: a bookmark anywhere on the line is removed, whatever its column. Otherwise
// the lowest free of the ten slots is taken, and a beep tells that none is left.
void TFEditForm::SetDeleteBookmark(int Xpos, int YPos) {
  const int existing = Editor->BookmarkOnLine(YPos);
  if (existing >= 0) {
    Editor->ClearBookmark(existing);
    return;
  }
  int x = 0, y = 0;
  for (int i = 0; i < 10; ++i)
    if (!Editor->GetBookmark(i, x, y)) {
      Editor->SetBookmark(i, Xpos, YPos);
      return;
    }
  QApplication::beep();
}

// Bookmark holds the slot where the next search starts, so repeated calls go round in the order of
// the slots, not of the lines. With slots 2 and 7 set and Bookmark at 3, the caret goes to 7, then
// past 9 and 0 to 2. Without bookmarks nothing happens.
void TFEditForm::GotoBookmark() {
  int x = 0, y = 0;
  for (int k = 0; k < 10; ++k) {
    const int i = (Bookmark + k) % 10;
    if (Editor->GetBookmark(i, x, y)) {
      Editor->SetCaretXY(x, y);
      Editor->ensureCursorVisible();
      Bookmark = (i + 1) % 10;
      return;
    }
  }
}

void TFEditForm::EditorGutterClick(int line) {
  if (line <= Editor->LinesCount() || line == 1)
    SetDeleteBookmark(1, line);
}

void TFEditForm::SBWordWrapClick() {
  // Wrapping and folding are kept from being on together: the one is switched off before the other
  // is switched on.
  if (Editor->WordWrap()) {
    Editor->SetWordWrap(false);
    Editor->SetCodeFolding(true);
  } else {
    Editor->SetCodeFolding(false);
    Editor->SetWordWrap(true);
  }
  TBWordWrap->setChecked(Editor->WordWrap());
}

void TFEditForm::SBParagraphClick() {
  // The exclusive or flips this one option and leaves the others alone; the button then shows what
  // the editor reports.
  Editor->SetOptions(Editor->Options() ^ eoShowSpecialChars);
  TBParagraph->setChecked(Editor->Options() & eoShowSpecialChars);
}

void TFEditForm::SBNumbersClick() { Editor->SetShowLineNumbers(!Editor->ShowLineNumbers()); }

void TFEditForm::TBExplorerClick() {
  DocumentHost()->OpenDocument(TagExplorer, ExtractFilePathEx(Pathname), QString());
}

void TFEditForm::TBStructureClick() {
  IDocumentHost *host = DocumentHost();
  if (!isPascal())
    return;
  if (GetModified())
    host->DoSave(this, false);
  // The class diagram's class editor on this file, by its command's name.
  DocumentKinds().RunCommand(TCommand("ClassEditor"), this);
}

void TFEditForm::TBClassOpenClick() {
  IDocumentHost *host = DocumentHost();
  if (!isPascal())
    return;
  // FromSource below gets the path and an empty text, so pending edits are saved to the file
  // first.
  if (GetModified())
    host->DoSave(this, false);
  // Paired with the unlock at the end; a return added in between would leave the lock in place.
  LockFormUpdate(host->MainWindow());
  // For Shape.pas this is Shape.uml in the same folder. A diagram that exists is opened as it is,
  // not built anew.
  const QString uml = ChangeFileExt(Pathname, QStringLiteral(".uml"));
  if (QFileInfo::exists(uml))
    host->OpenDocument(TagUML, uml, QString());
  else
    DocumentKinds().FromSource(TagUML, Pathname, QString()); // a new diagram of this file's classes, laid out and saved
  host->RearrangeFileHistory(uml);
  UnlockFormUpdate(host->MainWindow());
}

void TFEditForm::MICreateStructogramClick() {
  try {
    // Taken before SaveAs can run, so the diagram shows what was selected at the click; without a
    // selection no dialog appears.
    const QString text = Editor->selectedText();
    IDocumentHost *host = DocumentHost();
    if (text.isEmpty())
      return;
    if (!HasFolder(Pathname))
      host->RunCommand(TCommand::SaveAs);
    if (HasFolder(Pathname))
      DocumentKinds().FromSource(TagStructogram, Pathname, text);
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFEditForm.MICreateStructogramClick"));
    ErrorMsg(e.Message);
  }
}

// Needs no selection, unlike the structogram: the empty text is passed and the path alone names
// the source.
void TFEditForm::MICreateSequencediagramClick() {
  IDocumentHost *host = DocumentHost();
  if (!HasFolder(Pathname))
    host->RunCommand(TCommand::SaveAs);
  // The diagram comes to the front, where the user goes on.
  if (HasFolder(Pathname))
    DocumentKinds().FromSource(TagSequence, Pathname, QString());
}

void TFEditForm::MICopyPathClick() { QApplication::clipboard()->setText(Pathname); }

void TFEditForm::MIConfigurationClick() {
  Configured::ShowConfigurationPage(1); // the editor's options
}
