#include "shell/Workspace.h"

#include "shell/ShellConfig.h"
#include "document/TFFormular.h"
#include "shell/TFJava.h"
#include "util/Paths.h"
#include "util/SilentLog.h"

#include <QFileInfo>
#include <QPointer>
#include <QToolBar>

#include "config/TFKonfiguration.h"
#include "editor/core/EditorTag.h"
#include "sequence/core/SequenceTag.h"
#include "structogram/core/StructogramTag.h"
#include "uml/core/UMLTag.h"

namespace Workspace {

namespace {
int filterIndex = 0;
// The document that stopped the last build of the records; the configuration's hook answers
// only whether it was cancelled.
QPointer<TFFormular> lastKeptBy;

bool Savable(const TFFormular *f) {
  return f->FormTag == TagEditor || f->FormTag == TagUML || f->FormTag == TagStructogram || f->FormTag == TagSequence;
}

TWindowRecord ToStore(const Record &r) { return TWindowRecord{r.StateAndTag, r.Path}; }

TMainWindowPlace PlaceOf(TFJava *java) {
  TMainWindowPlace p;
  p.WindowState = java->isMaximized() ? 2 : java->isMinimized() ? 1 : 0;
  // A maximized or minimized window keeps the bounds it returns to.
  const QRect g = p.WindowState == 0 ? java->geometry() : java->normalGeometry();
  p.Left = g.left();
  p.Top = g.top();
  p.Width = g.width();
  p.Height = g.height();
  p.FileFilter = filterIndex;
  p.HasToolbar = java->Menus.MainToolBar != nullptr;
  p.ToolbarVisible = p.HasToolbar && !java->Menus.MainToolBar->isHidden();
  return p;
}

void InstallSaveHooks(TFJava *java) {
  if (!FKonfiguration)
    return;
  FKonfiguration->Hooks.WindowRecords = [java] {
    const Records built = BuildWindowRecords(java);
    TWindowRecords out;
    for (const Record &r : built.List)
      out.Records.append(ToStore(r));
    out.HasCurrent = built.Current >= 0;
    out.Current = ToStore(built.CurrentRecord);
    out.Cancelled = built.Cancelled;
    return out;
  };
  FKonfiguration->Hooks.MainWindowPlace = [java] { return PlaceOf(java); };
}
} // namespace

Records BuildWindowRecords(TFJava *java) {
  Records out;
  const QList<TFFormular *> docs = java->TDIFormsList;
  // Taken before the loop: a Save As below brings its document to the front.
  TFFormular *const active = java->ActiveTDIChild;
  try {
    for (TFFormular *f : docs) {
      if (!java->TDIFormsList.contains(f))
        continue;
      const QString stateAndTag = f->getState() + f->getFormType();
      if (Savable(f) && !f->AlreadySavedAs && f->DefaultFilename()) {
        const bool written = java->DoSave(f, ShellConfig::BAKFiles());
        // Quitting would lose the text of a new document the user did not save, or whose file
        // could not be written.
        if (java->TDIFormsList.contains(f) && f->Modified() && (!written || f->DefaultFilename())) {
          out.Cancelled = true;
          out.KeptBy = f;
          lastKeptBy = f;
          return out;
        }
      }
      QString path = f->Pathname;
      if (IsUMLFile(path) && f->DefaultFilename())
        path = ShellConfig::TempDir() + QFileInfo(path).fileName();
      out.List.append(Record{stateAndTag, path});
      if (f == active) {
        out.Current = int(out.List.size()) - 1;
        out.CurrentRecord = Record{stateAndTag, f->Pathname};
      }
    }
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFKonfiguration.SaveWindow"));
  }
  return out;
}

bool SaveWindow(TFJava *java, TFFormular **keptBy) {
  lastKeptBy = nullptr;
  bool saved = true;
  if (FKonfiguration) {
    InstallSaveHooks(java);
    saved = FKonfiguration->SaveWindow();
  } else {
    // Without a configuration nothing is stored, but new documents are still offered their
    // Save As.
    saved = !BuildWindowRecords(java).Cancelled;
  }
  if (keptBy)
    *keptBy = saved ? nullptr : lastKeptBy.data();
  return saved;
}

void InstallHooks(TFJava *java) {
  if (!FKonfiguration)
    return;
  InstallSaveHooks(java);
  FKonfiguration->Hooks.SetToolbarVisible = [java](bool visible) {
    if (java->Menus.MainToolBar)
      java->Menus.MainToolBar->setVisible(visible);
  };
  FKonfiguration->Hooks.SetOpenDialogFilterIndex = [](int index) { filterIndex = index; };
}

int OpenDialogFilterIndex() { return filterIndex; }
void SetOpenDialogFilterIndex(int index) { filterIndex = index; }

} // namespace Workspace
