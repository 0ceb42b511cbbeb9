// The class diagram's commands work on source editors, which live in a folder beside theirs:
// the main window binds the two kinds here, with its own Save As and hidden opening.
#include "shell/TFJava.h"

#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"
#include "editor/TSynEditEx.h"
#include "uml/TFClassEditor.h"
#include "uml/UMLCommands.h"

void TFJava::BindSourceEditorToDiagrams() {
  TSourceEditorBinding &b = SourceEditorBinding();
  b.NewFile = [this](bool hidden) -> TFFormular * { return NeuesFenster(hidden); };
  b.WriteClassSkeleton = [](TFFormular *f) {
    if (auto *e = SourceEditor(f); e && FObjectGenerator)
      FObjectGenerator->SBNewClass(e);
  };
  b.OpenHidden = [this](const QString &path) -> TFFormular * { return OpenEditForm(path, true); };
  b.Hide = [](TFFormular *f) {
    if (auto *e = SourceEditor(f))
      e->Hide();
  };
  b.RunClassEditor = [this](TFFormular *f, TFUMLForm *uml) {
    auto *editor = SourceEditor(f);
    if (!editor)
      return false;
    if (!FClassEditor)
      FClassEditor = new TFClassEditor(this);
    TClassEditorTarget target;
    target.Lines = editor;
    target.Parse = [editor] { editor->ParseSourceCode(true); };
    target.ReadOnly = [editor] { return editor->Document->ReadOnly || editor->Document->Loading(); };
    target.GotoLine = [editor](int line) { editor->GotoLine(line); };
    target.Modified = [editor] { editor->SetModified(true); };
    if (FObjectGenerator) {
      target.Texts.Einrueck = FObjectGenerator->Einrueck;
      target.Texts.Einrueck2 = FObjectGenerator->Einrueck2;
      target.Texts.LNGTODO = FObjectGenerator->LNGTODO;
    }
    if (!editor->Parser)
      editor->ParseSourceCode(true);
    FClassEditor->CreateTreeView(target, uml);
    // The whole session is one step of the editor's undo.
    if (editor->Editor)
      editor->Editor->beginUndoAction();
    FClassEditor->exec();
    if (editor->Editor)
      editor->Editor->endUndoAction();
    return true;
  };
}

void TFJava::UnbindSourceEditorFromDiagrams() { SourceEditorBinding() = TSourceEditorBinding(); }
