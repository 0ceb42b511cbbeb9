// Commands of the source editor window that act on keys and on the model: structured
// indentation, the "{" key, shortcut texts, Unicode input and the paste that expands tabs.
#include "editor/TFEditForm.h"

#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "editor/core/EditCommands.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "platform/VirtualKeys.h"
#include "util/widgets/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <set>

std::function<bool(int, QString &)> TFEditForm::ShortcutDefinition;

void TFEditForm::SBStructureIndentClick() {
  WaitForModel();
  WaitCursor wait;
  Editor->BeginUpdate();
  Editor->LockBuildStructure = true;
  // The lines that the model knows, each once.
  std::set<int> lines;
  try {
    IModelIteratorPtr classifiers = Model->ModelRoot()->GetAllClassifiers();
    while (classifiers->HasNext()) {
      auto *c = static_cast<TClassifier *>(classifiers->Next());
      for (int n = c->LineS(); n <= c->LineSE(); ++n)
        lines.insert(n);
      lines.insert(c->LineE());
      IModelIteratorPtr attributes = c->GetAttributes();
      while (attributes->HasNext())
        lines.insert(attributes->Next()->LineS());
      IModelIteratorPtr operations = c->GetOperations();
      while (operations->HasNext()) {
        TModelEntity *o = operations->Next();
        for (int n = o->LineS(); n <= o->LineE(); ++n)
          lines.insert(n);
      }
    }
  } catch (const std::exception &) {
    // What the model answered so far is indented.
  }
  bool changed = false;
  Editor->beginUndoAction();
  const int count = Editor->LinesCount();
  for (int n : lines) {
    if (n < 1 || n > count)
      continue;
    const int indent = Editor->GetStructureIndent(n);
    if (indent < 0)
      continue;
    const QString text = Editor->Line(n - 1);
    const QString indented = EditCommands::WithLeadingRun(text, indent);
    if (indented != text) {
      Editor->SetLine(n - 1, indented);
      changed = true;
    }
  }
  Editor->endUndoAction();
  Editor->LockBuildStructure = false;
  Editor->EndUpdate();
  if (changed)
    SetModified(true);
  Editor->viewport()->update();
}

bool TFEditForm::EditorKeyPress(QKeyEvent *e) {
  // A stale parse is cut short; the next idle time starts a new one on the new text.
  StopParseThread(false);
  if (e->text() == QLatin1String("{") && !Editor->isReadOnly()) {
    PutText(QStringLiteral("{|"));
    return true;
  }
  const Qt::KeyboardModifiers mods = e->modifiers();
  if (e->key() == Qt::Key_U && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier))
    return true; // Unicode input happens when the key is released
  // A key with a template types nothing of its own: its text comes when it is released.
  QString definition;
  const int code = IsShortcutKey(e) ? VirtualKeys::ShortcutCode(QKeyCombination(mods, Qt::Key(e->key()))) : 0;
  if (code == 0 || !ShortcutDefinition || !ShortcutDefinition(code, definition))
    return false;
  templateKey_ = e->key();
  templateCode_ = code;
  return true;
}

bool TFEditForm::IsShortcutKey(QKeyEvent *e) {
  const bool functionKey = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12;
  return functionKey || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void TFEditForm::UnicodeInput() {
  const int line = Editor->CaretY() - 1;
  const QString text = Editor->Line(line);
  const EditCommands::TUnicodeInput u = EditCommands::UnicodeInputBefore(text, Editor->CaretX());
  if (!u.Valid || Editor->isReadOnly())
    return;
  Editor->setSelection(line, u.Start, line, u.Start + u.Length);
  Editor->replaceSelectedText(u.Character);
  Editor->SetCaretXY(u.Start + int(u.Character.size()) + 1, line + 1);
  SetModified(true);
}

void TFEditForm::EditorKeyUp(QKeyEvent *e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool paste = (e->key() == Qt::Key_V && (mods & Qt::ControlModifier)) ||
                     (e->key() == Qt::Key_Insert && (mods & Qt::ShiftModifier));
  if (paste) {
    Editor->ReplaceTabs(SettingsAreStored() ? EditorSettings().TabWidth : DefaultTabWidth);
    return;
  }
  if (e->key() == Qt::Key_U && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
    UnicodeInput();
    e->accept();
    return;
  }
  // the key of a swallowed press: the template of the press, whatever was let go before
  const bool pressed = templateKey_ != 0 && e->key() == templateKey_ && !e->isAutoRepeat();
  const int code = pressed            ? templateCode_
                   : IsShortcutKey(e) ? VirtualKeys::ShortcutCode(QKeyCombination(mods, Qt::Key(e->key())))
                                      : 0;
  if (pressed)
    templateKey_ = templateCode_ = 0;
  QString definition;
  if (code != 0 && ShortcutDefinition && ShortcutDefinition(code, definition) && !Editor->isReadOnly())
    PutText(definition);
}
