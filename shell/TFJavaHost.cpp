// The main window as the host of its documents: what documents ask of it, by id and through
// the document interface, so they need not know its menus, timers and lists.
#include "shell/TFJava.h"

#include "editor/TFEditForm.h"
#include "shell/ShellConfig.h"
#include "shell/TFMessages.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include "editor/core/EditorTag.h"

int TFJava::DocumentCreated(TFFormular *Form) { return Docs.Add(Form); }

void TFJava::DocumentClosed(TFFormular *Form) {
  Docs.Remove(Form);
  // The last word of a closing document (where its text went) stays until the next switch.
  if (statusOwner_ == Form)
    statusOwner_ = ActiveTDIChild;
  UpdateCaption();
}

QList<TFFormular *> TFJava::Documents() { return TDIFormsList; }
TFFormular *TFJava::ActiveDocument() { return ActiveTDIChild; }
// A source editor that comes to the front with its view is the current editor until the menus
// follow the next document.
void TFJava::SetActiveDocument(TFFormular *Form) {
  if (Form)
    SetSelectedTabAndWindow(Form->Number);
  activeTool_ = -1;
  if (Form && Form->FormTag == TagEditor && !Form->ViewDeferred())
    EditorForm = SourceEditor(Form);
  ActiveTDIChild = Form;
  UpdateCaption();
}
QWidget *TFJava::MainWindow() { return this; }
QMdiArea *TFJava::DocumentPanel() { return MainPanel; }

void TFJava::RefreshMenus(TMenuRefresh When) {
  switch (When) {
  case TMenuRefresh::Now:
    UpdateMenuItems();
    break;
  case TMenuRefresh::Later:
    UpdateMenuItemsLater();
    break;
  case TMenuRefresh::Hold:
    DisableUpdateMenuItems();
    break;
  case TMenuRefresh::Release:
    EnableUpdateMenuItems();
    break;
  }
}

void TFJava::UpdateMenuItemsLater() {
  if (!Timer)
    return;
  TimerStatus = 2;
  Timer->start();
}

void TFJava::SetCommandEnabled(TCommand Command, bool Enabled) { Menus.SetCommandEnabled(Command, Enabled); }
void TFJava::TriggerCommand(TCommand Command) { Menus.TriggerCommand(Command); }
void TFJava::RunCommand(TCommand Command) { Menus.RunCommand(Command); }
QString TFJava::CommandShortcutText(TCommand Command) { return Menus.CommandShortcutText(Command); }

QString TFJava::DefaultNamePrefix() { return ShellConfig::Exists() ? ShellConfig::LNGFile() : QString(); }

// A document's message belongs to it: the line is cleared when another document comes to the
// front. The document that sends it is the active one, or the one being opened.
void TFJava::StatusMessage(const QString &Message, int Kind) {
  if (!FMessages)
    return;
  FMessages->StatusMessage(Message, Kind);
  statusOwner_ = ActiveTDIChild;
  statusShown_ = FMessages->StatusBar->text();
}

void TFJava::ForgetStatusOfOtherDocuments() {
  if (!FMessages || statusShown_.isEmpty() || FMessages->StatusBar->text() != statusShown_)
    return;
  TFFormular *active = ActiveTDIChild && TDIFormsList.contains(ActiveTDIChild) ? ActiveTDIChild : nullptr;
  if (statusOwner_ == active)
    return;
  FMessages->StatusMessage(QString(), 0);
  statusShown_.clear();
  statusOwner_ = nullptr;
}

TFFormular *TFJava::OpenDocument(int Kind, const QString &Pathname, const QString &State) {
  const TDocumentKind *kind = DocumentKinds().ByTag(Kind);
  return kind ? OpenDocumentOfKind(*kind, Pathname, State) : nullptr;
}
