// The main window's dock panels: the messages window at the bottom, the structure window (and
// any other dockable tool window) at the right, their remembered sizes, the "Struktur ein/aus"
// command and the stored docking layout. A panel is a dock area of the main window; the
// separator between it and the document panel is its splitter.
#include "shell/TFJava.h"

#include "shell/ShellConfig.h"
#include "shell/TDockableForm.h"
#include "shell/TFFileStructure.h"
#include "editor/TSynEditSearch.h"
#include "shell/TFMessages.h"
#include "uml/TFClassInsert.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>

namespace {

const QString kDockingSection = QStringLiteral("Docking");
const QString kDockingKey = QStringLiteral("RightDockPanel");

// Watches the main window for drags of the separators beside the dock areas (the splitters)
// and for its own resizing.
class TDockSplitterWatch : public QObject {
public:
  explicit TDockSplitterWatch(TFJava *j) : QObject(j), j_(j) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != j_)
      return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_ = true;
      bottom_ = j_->DockPanelExtent(Qt::BottomDockWidgetArea);
      right_ = j_->DockPanelExtent(Qt::RightDockWidgetArea);
      break;
    case QEvent::MouseButtonRelease:
      if (pressed_) {
        pressed_ = false;
        if (j_->DockPanelExtent(Qt::RightDockWidgetArea) != right_)
          j_->VSplitterMoved();
        if (j_->DockPanelExtent(Qt::BottomDockWidgetArea) != bottom_)
          j_->HSplitterMoved();
      }
      break;
    case QEvent::Resize:
      j_->UpdateLayoutRightDockPanel(true);
      break;
    default:
      break;
    }
    return false;
  }

private:
  TFJava *j_;
  bool pressed_ = false;
  int bottom_ = 0, right_ = 0;
};

// A field the user types text into: its own editing keys (copy, paste, undo, ...) stay its own.
bool IsTextField(const QWidget *w) {
  if (const auto *box = qobject_cast<const QComboBox *>(w))
    return box->isEditable();
  return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
         qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

bool IsMenuShortcut(const QMenu *menu, const QKeySequence &key) {
  for (const QAction *a : menu->actions()) {
    if (const QMenu *sub = a->menu()) {
      if (IsMenuShortcut(sub, key))
        return true;
    } else if (a->isEnabled() && a->isVisible() && a->shortcuts().contains(key)) {
      return true;
    }
  }
  return false;
}

// The menu items answer their shortcuts wherever the focus is in the main window: a control
// binds some of the same keys (the editor control upper-cases with Ctrl+Shift+U and duplicates a
// line with Ctrl+D) and would claim them. A text field keeps the keys it claims, its editing
// keys, which the document's commands would not reach.
class TMenuShortcuts : public QObject {
public:
  explicit TMenuShortcuts(TFJava *j) : QObject(j), j_(j) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ShortcutOverride)
      return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != j_)
      return false;
    const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
    // The tool-window toggles are the menus' also in a text field.
    for (const QAction *a : {j_->MIFileStructure, j_->MIMessages})
      if (a && a->isEnabled() && a->shortcuts().contains(key))
        return true;
    if (IsTextField(w))
      return false;
    for (const QAction *a : j_->menuBar()->actions())
      if (a->menu() && IsMenuShortcut(a->menu(), key))
        return true; // not claimed by the control: the shortcut runs the item
    return false;
  }

private:
  TFJava *j_;
};

QList<QDockWidget *> DockedIn(const TFJava *j, Qt::DockWidgetArea area, bool visibleOnly) {
  QList<QDockWidget *> out;
  for (QDockWidget *d : j->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
    if (!d->isFloating() && j->dockWidgetArea(d) == area && (!visibleOnly || !d->isHidden()))
      out.append(d);
  return out;
}

// The remembered sizes follow the panels only while they show something.
void TakeOverRightWidth(const TFJava *j) {
  if (const int w = j->DockPanelExtent(Qt::RightDockWidgetArea); w > 0)
    ShellConfig::SetRightDockPanelWidth(w);
}

void TakeOverBottomHeight(const TFJava *j) {
  if (const int h = j->DockPanelExtent(Qt::BottomDockWidgetArea); h > 0)
    ShellConfig::SetBottomDockPanelHeight(h);
}

// Lays the main window out now, so sizes read afterwards are the new ones.
void ApplyLayout(TFJava *j) {
  if (QLayout *l = j->layout())
    l->activate();
}

} // namespace

void TFJava::SetupDockSites() {
  // The bottom panel runs along the whole bottom edge, under the right one.
  setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
  setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  installEventFilter(new TDockSplitterWatch(this));
  qApp->installEventFilter(new TMenuShortcuts(this));
  connect(MIFileStructure, &QAction::triggered, this, &TFJava::MIFileStructureClick);
  const auto messages = [] {
    if (FMessages)
      FMessages->ChangeHideShow();
  };
  connect(MIMessages, &QAction::triggered, this, messages);
  connect(TBMessages, &QAction::triggered, this, messages);
}

void TFJava::AddToolWindow(QDockWidget *w, Qt::DockWidgetArea area) {
  addDockWidget(area, w);
  w->setProperty("dockArea", int(area));
  connect(w, &QDockWidget::dockLocationChanged, w, [w](Qt::DockWidgetArea a) {
    if (a != Qt::NoDockWidgetArea)
      w->setProperty("dockArea", int(a));
  });
  connect(w, &QDockWidget::topLevelChanged, this, [this, w](bool floating) {
    const auto left = Qt::DockWidgetArea(w->property("dockArea").toInt());
    if (floating) {
      // The window leaves its panel with the panel's size.
      if (left == Qt::RightDockWidgetArea && w->width() > 0) {
        ShellConfig::SetRightDockPanelWidth(w->width());
      } else if (left == Qt::BottomDockWidgetArea) {
        if (w == FMessages && FMessages->TabControlMessages->currentIndex() == 0)
          FMessages->Undocking = true;
        if (w->height() > 0)
          ShellConfig::SetBottomDockPanelHeight(w->height());
      }
      if (DockedIn(this, left, false).isEmpty())
        ShowDockPanel(left, false, nullptr);
      return;
    }
    // Dropped onto a panel: a panel that gets its first window takes its remembered size, once
    // the drop has settled.
    QPointer<QDockWidget> dropped(w);
    QMetaObject::invokeMethod(
        this,
        [this, dropped] {
          if (!dropped || dropped->isFloating())
            return;
          const Qt::DockWidgetArea a = dockWidgetArea(dropped);
          if (DockedIn(this, a, false).size() == 1)
            ShowDockPanel(a, true, nullptr);
        },
        Qt::QueuedConnection);
  });
}

int TFJava::DockPanelExtent(Qt::DockWidgetArea APanel) const {
  int extent = 0;
  for (QDockWidget *d : DockedIn(this, APanel, true))
    extent =
        qMax(extent, APanel == Qt::RightDockWidgetArea || APanel == Qt::LeftDockWidgetArea ? d->width() : d->height());
  return extent;
}

void TFJava::ShowDockPanel(Qt::DockWidgetArea APanel, bool MakeVisible, QDockWidget *Client) {
  if (!MakeVisible && DockedIn(this, APanel, true).size() > 1)
    return;
  if (!ShellConfig::Exists())
    return;
  const bool right = APanel == Qt::RightDockWidgetArea;
  if (!MakeVisible) {
    for (QDockWidget *d : DockedIn(this, APanel, false)) {
      if (right)
        d->setMinimumWidth(0);
      else
        d->setMinimumHeight(0);
      d->hide();
    }
    return;
  }
  if (Client)
    Client->show();
  const QList<QDockWidget *> shown = DockedIn(this, APanel, true);
  if (shown.isEmpty())
    return;
  for (QDockWidget *d : shown) {
    if (right)
      d->setMinimumWidth(50);
    else
      d->setMinimumHeight(50);
  }
  const int size = right ? ShellConfig::RightDockPanelWidth() : ShellConfig::BottomDockPanelHeight();
  resizeDocks(shown, QList<int>(shown.size(), size), right ? Qt::Horizontal : Qt::Vertical);
  ApplyLayout(this);
}

void TFJava::ShowDockableForm(TDockableForm *DockWindow) {
  if (!DockWindow)
    return;
  const Qt::DockWidgetArea area = DockWindow->DockedArea();
  if (area != Qt::NoDockWidgetArea && DockPanelExtent(area) <= 0) {
    ShowDockPanel(area, true, DockWindow);
    TakeOverRightWidth(this);
    return;
  }
  DockWindow->show();
  DockWindow->raise();
  TakeOverRightWidth(this);
}

void TFJava::UpdateLayoutRightDockPanel(bool) {
  if (DockPanelExtent(Qt::RightDockWidgetArea) <= 0)
    return;
  if (FFileStructure && !FFileStructure->isFloating() && dockWidgetArea(FFileStructure) != Qt::RightDockWidgetArea)
    addDockWidget(Qt::RightDockWidgetArea, FFileStructure);
  const QList<QDockWidget *> shown = DockedIn(this, Qt::RightDockWidgetArea, true);
  resizeDocks(shown, QList<int>(shown.size(), width() / 4), Qt::Horizontal);
  ApplyLayout(this);
}

void TFJava::MoveHSplitter(int Hoehe) {
  const QList<QDockWidget *> shown = DockedIn(this, Qt::BottomDockWidgetArea, true);
  if (shown.isEmpty())
    return;
  resizeDocks(shown, QList<int>(shown.size(), Hoehe), Qt::Vertical);
  ApplyLayout(this);
}

void TFJava::HSplitterMoved() {
  TakeOverBottomHeight(this);
  if (FFileStructure && !FFileStructure->isHidden())
    UpdateLayoutRightDockPanel(true);
}

void TFJava::VSplitterMoved() { TakeOverRightWidth(this); }

void TFJava::MIFileStructureClick() {
  if (!FFileStructure)
    return;
  if (!FFileStructure->isHidden()) {
    FFileStructure->HideIt();
  } else {
    FFileStructure->ShowIt();
    if (FFileStructure->isFloating() || dockWidgetArea(FFileStructure) != Qt::RightDockWidgetArea) {
      addDockWidget(Qt::RightDockWidgetArea, FFileStructure);
      FFileStructure->setFloating(false);
    }
    FFileStructure->show();
    resizeDocks({FFileStructure}, {width() / 4}, Qt::Horizontal);
    ApplyLayout(this);
    VSplitterMoved();
    HSplitterMoved();
  }
  if (!FFileStructure->isHidden())
    UpdateLayoutRightDockPanel(true);
}

void TFJava::ShowToolWindows() {
  if (FMessages) {
    FMessages->InitAndShow();
    FMessages->TakeNotices(); // what the start met, now that the window shows
  }
  if (!FFileStructure)
    new TFFileStructure(this);
  if (ShellConfig::ReadBoolU(QStringLiteral("FileStructure"), QStringLiteral("Visible"), true))
    MIFileStructureClick();
  FFileStructure->SetLanguage();
  RestoreDocking();
}

void TFJava::LayoutDockPanels() {
  HSplitterMoved();
  VSplitterMoved();
}

void TFJava::SaveToolWindows() {
  if (FMessages)
    FMessages->SaveWindow();
  if (FFileStructure)
    FFileStructure->SaveWindow();
  if (TFClassInsert *lookup = ExistingClassInsert())
    lookup->SaveWindow();
  SaveDocking();
  EditorSearch::SaveOptions();
}

void TFJava::SaveDocking() { ShellConfig::WriteBinaryU(kDockingSection, kDockingKey, saveState()); }

void TFJava::RestoreDocking() {
  // A layout that does not fit this program's windows is left aside; the default stays.
  const QByteArray state = ShellConfig::ReadBinaryU(kDockingSection, kDockingKey);
  if (!state.isEmpty())
    restoreState(state);
  ApplyLayout(this);
}
