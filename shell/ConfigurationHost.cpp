// What the configuration dialog asks of the main window, and the launcher's place in it.
#include "shell/ShellConfig.h"

#include "config/TFKonfiguration.h"
#include "config/TJavaCommands.h"
#include "document/TFFormular.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "shell/TFJava.h"
#include "shell/log/TFExceptionStack.h"

#include <QAction>
#include "editor/core/EditorTag.h"

namespace ShellConfig {

// Fills the callbacks through which the configuration dialog reaches the main window and its
// editors. FKonfiguration must exist first: without it nothing is installed, neither the editors'
// template lookup nor the settings dump. The callbacks read FJava when they run, so a missing main
// window ends in an empty result, false or no action.
void InstallConfigurationHost() {
  if (!FKonfiguration)
    return;
  TConfigurationHost &h = FKonfiguration->Host;
  h.ActiveEditorPath = [] {
    const TFFormular *f = FJava ? FJava->ActiveTDIChild : nullptr;
    return f && f->FormTag == TagEditor ? f->Pathname : QString();
  };
  h.OpenFile = [](const QString &path) { return FJava && FJava->Open(path); };
  h.OpenExplorer = [](const QString &folder) {
    if (FJava)
      FJava->NeuerExplorer(folder, QString());
  };
  h.CallHelp = [](const QString &address) {
    if (FJava)
      FJava->CallHelp(address);
  };
  h.ChangeStyle = [](const QString &style) {
    if (FJava)
      FJava->ChangeStyle(style);
    else
      LoadGUIStyle(style);
  };
  h.UpdateMenuItems = [] {
    if (FJava)
      FJava->UpdateMenuItems();
  };
  h.SetActiveTool = [](int tool) {
    if (FJava)
      FJava->setActiveTool(tool);
  };
  h.CloseDocument = [](const QString &path) {
    TFFormular *f = FJava ? FJava->GibTDIFenster(path) : nullptr;
    if (!f)
      return;
    // Saved before it is closed, so that edits still pending go into the file first. The false
    // asks for no backup.
    f->Save(false);
    f->close();
  };
  h.ReplaceDocumentText = [](const QString &path, const QString &text) {
    TFFormular *f = FJava ? FJava->GibTDIFenster(path) : nullptr;
    auto *e = qobject_cast<TFEditForm *>(f);
    // A document of another kind under this path also ends here; false tells the caller that no
    // open editor took the text.
    if (!e)
      return false;
    e->ReplaceText(text);
    // The file on disk is the report the configuration has just written, no change of another
    // program's: the save writes over it without a question.
    f->NoteDiskAge();
    f->Save(false);
    return true;
  };
  h.NewEditorWithLines = [](const QString &path, const QStringList &lines, const QString &search) {
    if (!FJava)
      return;
    auto *e = new TFEditForm(FJava);
    e->New(path);
    if (!e->Editor)
      return;
    // The text has to be in the editor before the search for the passage can run over it.
    e->Editor->SetText(lines.join(QStringLiteral("\r\n")));
    e->Editor->findFirst(search, false, false, false, false, true, 0, 0);
  };
  h.MenuShortcuts = [] {
    // findChildren descends through the whole object tree, so only actions owned somewhere below
    // the main window are found.
    QList<QPair<QKeySequence, QString>> items;
    if (FJava)
      for (QAction *a : FJava->findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
          items.append({a->shortcut(), a->text()});
    return items;
  };
  // the source editors insert the keyboard templates of the configuration
  TFEditForm::ShortcutDefinition = [](int code, QString &definition) {
    // The upper bound matters because of the cast below: 0x10041 would be cut to 0x0041 and find
    // the template of another key.
    if (!FKonfiguration || code <= 0 || code > 0xFFFF)
      return false;
    // Without a template the definition stays as the caller passed it; only the result tells the
    // difference.
    const TToKnoten n = FKonfiguration->Tastaturkuerzel.Vorhanden(quint16(code));
    if (n)
      definition = n->Definition;
    return n != nullptr;
  };
  if (FExceptionStack)
    FExceptionStack->SettingsDump = [] { return FKonfiguration ? FKonfiguration->getDumpText() : QString(); };
}

void CreateLauncher() {
  if (!JavaCommands)
    JavaCommands = new TJavaCommands;
}

void FreeLauncher() {
  // Resetting the pointer makes a second call harmless and lets CreateLauncher build a new
  // launcher later.
  delete JavaCommands;
  JavaCommands = nullptr;
}

void SetLauncherLanguage() {
  if (JavaCommands)
    JavaCommands->SetLanguage();
}

bool StartProgram(const QString &program, const QStringList &arguments) {
  return Commands().ExecWithoutWait(program, arguments, QString());
}

} // namespace ShellConfig
