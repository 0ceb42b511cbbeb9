// The main window as the host of its documents: what documents ask of it, by id and through
// the document interface, so they need not know its menus, timers and lists.
#include "shell/TFJava.h"

#include "config/store/ShortCuts.h"
#include "editor/TFEditForm.h"
#include "shell/ShellConfig.h"
#include "shell/TFMessages.h"
#include "util/Assert.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace {

// The menu item of a command and, for undo and redo, its tool button.
struct TCommandItems {
  QAction *Item = nullptr;
  QAction *Button = nullptr;
};

TCommandItems ItemsOf(TFJava *j, TCommand c) {
  switch (c) {
  case TCommand::Undo:
    return {j->MIUndo, j->TBUndo};
  case TCommand::Redo:
    return {j->MIRedo, j->TBRedo};
  case TCommand::Cut:
    return {j->MICut};
  case TCommand::Copy:
    return {j->MICopy};
  case TCommand::CopyNormal:
    return {j->MICopyNormal};
  case TCommand::CopyRTF:
    return {j->MICopyRTF};
  case TCommand::CopyRtfNumbered:
    return {j->MICopyRtfNumbered};
  case TCommand::CopyHTML:
    return {j->MICopyHTML};
  case TCommand::CopyHTMLAsText:
    return {j->MICopyHTMLAsText};
  case TCommand::CopyNumbered:
    return {j->MICopyNumbered};
  case TCommand::Paste:
    return {j->MIPaste};
  case TCommand::Indent:
    return {j->MIIndent};
  case TCommand::Unindent:
    return {j->MIUnindent};
  case TCommand::CommentOnOff:
    return {j->MICommentOnOff};
  case TCommand::StructuredIndent:
    return {j->MIStructuredIndent};
  case TCommand::SaveAs:
    return {j->MISaveAs};
  case TCommand::Font:
    return {j->MIFont};
  case TCommand::NewUML:
    return {j->MINewUML};
  case TCommand::NewUMLClass:
    return {j->MINewUMLClass};
  case TCommand::NewClass:
    return {j->MINewClass, j->TBClass};
  case TCommand::ClassOpen:
    return {j->MIClassOpen};
  case TCommand::ClassEditor:
    return {j->MIClassEditor};
  case TCommand::NewComment:
    return {j->MINewComment};
  case TCommand::NewLayout:
    return {j->MINewLayout};
  case TCommand::Refresh:
    return {j->MIRefresh};
  case TCommand::DiagramFromOpenFiles:
    return {j->MIDiagramFromOpenFiles, j->TBDiagramFromOpenFiles};
  case TCommand::DiagramFromFolder:
    return {j->MIDiagramFromFolder};
  case TCommand::CreateSequencediagram:
    return {j->MIUMLCreateSequencediagram};
  case TCommand::SaveAsPicture:
    return {j->MISaveAsPicture};
  }
  return {};
}

// The menu items and tool buttons the main window offers the document kinds to fill.
constexpr TCommand KindCommands[] = {
    TCommand::Indent,
    TCommand::Unindent,
    TCommand::CommentOnOff,
    TCommand::StructuredIndent,
    TCommand::CopyRTF,
    TCommand::CopyRtfNumbered,
    TCommand::CopyHTML,
    TCommand::CopyHTMLAsText,
    TCommand::CopyNumbered,
    TCommand::NewUML,
    TCommand::NewUMLClass,
    TCommand::NewClass,
    TCommand::ClassOpen,
    TCommand::ClassEditor,
    TCommand::NewComment,
    TCommand::NewLayout,
    TCommand::Refresh,
    TCommand::DiagramFromOpenFiles,
    TCommand::DiagramFromFolder,
    TCommand::CreateSequencediagram,
    TCommand::SaveAsPicture,
};

} // namespace

void TFJava::ConnectKindCommands() {
  for (const TCommand c : KindCommands) {
    const TCommandItems items = ItemsOf(this, c);
    for (QAction *a : {items.Item, items.Button})
      if (a)
        connect(a, &QAction::triggered, this, [c] { DocumentKinds().RunCommand(c); });
  }
}

void TFJava::UpdateKindCommands() {
  const auto set = [](QAction *a, bool on) {
    if (a && a->isEnabled() != on)
      a->setEnabled(on);
  };
  for (const TCommand c : KindCommands)
    if (const TKindCommand *k = DocumentKinds().Command(c); k && k->Enabled) {
      const bool on = k->Enabled();
      const TCommandItems items = ItemsOf(this, c);
      set(items.Item, on);
      set(items.Button, on);
    }
}

int TFJava::DocumentCreated(TFFormular *Form) {
  // Each document joins the list once, when it is made: a second entry would outlive its close.
  VEL_ASSERT(!TDIFormsList.contains(Form), return Form->Number);
  TDIFormsList.append(Form);
  ActiveTDIChild = Form;
  return ++DocumentCounter;
}

void TFJava::DocumentClosed(TFFormular *Form) {
  if (GibTab(Form->Number) >= 0 || GibWindowMenueNr(Form->Number) >= 0)
    DeleteTabAndWindow(Form->Number);
  TDIFormsList.removeAll(Form);
  if (EditorForm == Form)
    EditorForm = nullptr;
  ActiveTDIChild = getSelectedTabForm();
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
  if (Form && Form->FormTag == TFFormular::TagEditor && !Form->ViewDeferred())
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

void TFJava::SetCommandEnabled(TCommand Command, bool Enabled) {
  const TCommandItems items = ItemsOf(this, Command);
  SetMenuItemEnabled(items.Item, Enabled);
  SetToolButtonEnabled(items.Button, Enabled);
}

void TFJava::TriggerCommand(TCommand Command) {
  if (QAction *item = ItemsOf(this, Command).Item)
    item->trigger();
}

void TFJava::RunCommand(TCommand Command) {
  // The item's handler itself: trigger() does nothing while the item is disabled.
  if (QAction *item = ItemsOf(this, Command).Item)
    emit item->triggered(item->isChecked());
}

QString TFJava::CommandShortcutText(TCommand Command) {
  QAction *item = ItemsOf(this, Command).Item;
  if (!item || item->shortcut().isEmpty())
    return QString();
  return ShortCutToText(item->shortcut()[0]);
}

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
