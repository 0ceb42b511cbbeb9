// The source editor window's plain editing operations that the main window calls: search,
// the clipboard, undo and redo, going to a line, and the text and its modified flag.
#include "editor/TFEditForm.h"

#include "document/IDocumentHost.h"

#include <QFileInfo>

void TFEditForm::Search() {
  // A window that was never in front may have no view yet, and Editor is then null; the view must
  // exist before the control is handed on.
  MakeDeferredView();
  DocumentHost()->SearchText(Editor, IDocumentHost::TSearchStep::Search);
}

void TFEditForm::SearchAgain() {
  MakeDeferredView();
  DocumentHost()->SearchText(Editor, IDocumentHost::TSearchStep::Again);
}

void TFEditForm::Replace() {
  MakeDeferredView();
  DocumentHost()->SearchText(Editor, IDocumentHost::TSearchStep::Replace);
}

void TFEditForm::CutToClipboard() {
  try {
    // Without a selection, the structure whose border is under the mouse is selected and cut as a
    // whole; copying does the same.
    if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure)
      Editor->SelStructure(MouseBorderOfStructure);
    Editor->cut();
  } catch (...) {
  }
}

void TFEditForm::CopyToClipboard() {
  try {
    if (!Editor->hasSelectedText() && MouseIsInBorderOfStructure)
      Editor->SelStructure(MouseBorderOfStructure);
    Editor->copy();
  } catch (...) {
  }
}

void TFEditForm::PasteFromClipboard() {
  try {
    Editor->paste();
    SetModified(true);
  } catch (...) {
  }
  // Stands outside the try block, so parsing is started even when pasting threw.
  ParseSourceCodeInBackground(true);
}

void TFEditForm::Undo() {
  try {
    Editor->undo();
    Editor->setFocus(Qt::OtherFocusReason);
  } catch (...) {
  }
}

void TFEditForm::Redo() {
  Editor->redo();
  Editor->setFocus(Qt::OtherFocusReason);
}

void TFEditForm::GotoLine(int i) {
  // Lines count from 1 and 0 means no line; leaving here also avoids making a view for nothing.
  if (i == 0)
    return;
  MakeDeferredView();
  Editor->SetTopLine(i);
  Editor->SetCaretXY(1, i);
  Editor->ensureCursorVisible();
}

QString TFEditForm::getAllPathnames() { return Document->Store().IsEmpty() ? QString() : Pathname; }

QString TFEditForm::GetText() { return Document->Text(); }

QByteArray TFEditForm::GetTextStream() { return Document->TextStream(); }

// Works with or without a view: the text goes through the control if there is one, else straight
// into the document.
void TFEditForm::ReplaceText(const QString &Text) {
  if (Editor)
    Editor->SetText(Text);
  else
    Document->SetText(Text);
}

// False in just one case: a file exists at the path, but the watch holds no valid age for it.
bool TFEditForm::MayWriteFileUnasked() { return WatchedFile().Age().isValid() || !QFileInfo::exists(Pathname); }

void TFEditForm::FocusText() {
  if (Editor)
    Editor->setFocus(Qt::OtherFocusReason);
}
