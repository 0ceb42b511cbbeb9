// What the configuration dialog asks of the main window, and the launcher's place in it.
#include "shell/ShellConfig.h"

#include "platform/Launcher.h"

#ifdef VEL_HAS_CONFIG
#include "config/TFKonfiguration.h"
#include "config/TJavaCommands.h"
#include "document/TFFormular.h"
#include "shell/EditorBridge.h"
#include "shell/TFJava.h"
#ifdef VEL_HAS_SHELL_LOG
#include "shell/log/TFExceptionStack.h"
#endif

#include <QAction>
#include <QCoreApplication>

namespace ShellConfig {

void InstallConfigurationHost() {
  if (!FKonfiguration)
    return;
  TConfigurationHost &h = FKonfiguration->Host;
  h.ActiveEditorPath = [] {
    TFFormular *f = FJava ? FJava->ActiveTDIChild : nullptr;
    return f && EditorBridge::AsEditor(f) ? f->Pathname : QString();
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
    f->Save(false);
    f->close();
  };
  h.ReplaceDocumentText = [](const QString &path, const QString &text) {
    TFFormular *f = FJava ? FJava->GibTDIFenster(path) : nullptr;
    TFEditForm *e = EditorBridge::AsEditor(f);
    if (!e)
      return false;
    EditorBridge::SetText(e, text);
    f->Save(false);
    return true;
  };
  h.NewEditorWithLines = [](const QString &path, const QStringList &lines, const QString &search) {
    if (!FJava)
      return;
    if (TFEditForm *e = EditorBridge::Create(FJava)) {
      EditorBridge::NewFile(e, path);
      EditorBridge::SetText(e, lines.join(QStringLiteral("\r\n")));
      EditorBridge::SelectFirst(e, search);
    }
  };
  h.MenuShortcuts = [] {
    QList<QPair<QKeySequence, QString>> items;
    if (FJava)
      for (QAction *a : FJava->findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
          items.append({a->shortcut(), a->text()});
    return items;
  };
#ifdef VEL_HAS_SHELL_LOG
  if (FExceptionStack)
    FExceptionStack->SettingsDump = [] { return FKonfiguration ? FKonfiguration->getDumpText() : QString(); };
#endif
}

void CreateLauncher() {
  if (!JavaCommands)
    JavaCommands = new TJavaCommands;
}

void FreeLauncher() {
  delete JavaCommands;
  JavaCommands = nullptr;
}

void SetLauncherLanguage() {
  if (JavaCommands)
    JavaCommands->SetLanguage();
}

bool StartProgram(const QString &program, const QStringList &arguments) {
  if (!JavaCommands)
    return Launcher().StartDetached(program, arguments, QString());
  return JavaCommands->ExecWithoutWait(program, arguments, QString());
}

} // namespace ShellConfig

#else

namespace ShellConfig {
void InstallConfigurationHost() {}
void CreateLauncher() {}
void FreeLauncher() {}
void SetLauncherLanguage() {}
bool StartProgram(const QString &program, const QStringList &arguments) {
  return Launcher().StartDetached(program, arguments, QString());
}
} // namespace ShellConfig

#endif
