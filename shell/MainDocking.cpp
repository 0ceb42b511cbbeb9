// The main window's dock panels: the messages window at the bottom, the structure window (and
// any other dockable tool window) at the right, their remembered sizes, the "Struktur ein/aus"
// command and the stored docking layout. A panel is a dock area of the main window; the
// separator between it and the document panel is its splitter.
#include "shell/MainDocking.h"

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
      bottom_ = j_->Docking.DockPanelExtent(Qt::BottomDockWidgetArea);
      right_ = j_->Docking.DockPanelExtent(Qt::RightDockWidgetArea);
      break;
    case QEvent::MouseButtonRelease:
      if (pressed_) {
        pressed_ = false;
        if (j_->Docking.DockPanelExtent(Qt::RightDockWidgetArea) != right_)
          j_->Docking.VSplitterMoved();
        if (j_->Docking.DockPanelExtent(Qt::BottomDockWidgetArea) != bottom_)
          j_->Docking.HSplitterMoved();
      }
      break;
    case QEvent::Resize:
      j_->Docking.UpdateLayoutRightDockPanel(true);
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
    for (const QAction *a : {j_->Menus.MIFileStructure, j_->Menus.MIMessages})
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
  if (const int w = j->Docking.DockPanelExtent(Qt::RightDockWidgetArea); w > 0)
    ShellConfig::SetRightDockPanelWidth(w);
}

void TakeOverBottomHeight(const TFJava *j) {
  if (const int h = j->Docking.DockPanelExtent(Qt::BottomDockWidgetArea); h > 0)
    ShellConfig::SetBottomDockPanelHeight(h);
}

// Lays the main window out now, so sizes read afterwards are the new ones.
void ApplyLayout(TFJava *j) {
  if (QLayout *l = j->layout())
    l->activate();
}

} // namespace

void TMainDocking::SetupDockSites() {
  // The bottom panel runs along the whole bottom edge, under the right one.
  J.setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
  J.setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
  J.setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  J.installEventFilter(new TDockSplitterWatch(&J));
  qApp->installEventFilter(new TMenuShortcuts(&J));
  QObject::connect(J.Menus.MIFileStructure, &QAction::triggered, &J, [this] { MIFileStructureClick(); });
  const auto messages = [] {
    if (FMessages)
      FMessages->ChangeHideShow();
  };
  QObject::connect(J.Menus.MIMessages, &QAction::triggered, &J, messages);
  QObject::connect(J.Menus.TBMessages, &QAction::triggered, &J, messages);
}

void TMainDocking::AddToolWindow(QDockWidget *w, Qt::DockWidgetArea area) {
  J.addDockWidget(area, w);
  w->setProperty("dockArea", int(area));
  QObject::connect(w, &QDockWidget::dockLocationChanged, w, [w](Qt::DockWidgetArea a) {
    if (a != Qt::NoDockWidgetArea)
      w->setProperty("dockArea", int(a));
  });
  QObject::connect(w, &QDockWidget::topLevelChanged, &J, [this, w](bool floating) {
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
      if (DockedIn(&J, left, false).isEmpty())
        ShowDockPanel(left, false, nullptr);
      return;
    }
    // Dropped onto a panel: a panel that gets its first window takes its remembered size, once
    // the drop has settled.
    QPointer<QDockWidget> dropped(w);
    QMetaObject::invokeMethod(
        &J,
        [this, dropped] {
          if (!dropped || dropped->isFloating())
            return;
          const Qt::DockWidgetArea a = J.dockWidgetArea(dropped);
          if (DockedIn(&J, a, false).size() == 1)
            ShowDockPanel(a, true, nullptr);
        },
        Qt::QueuedConnection);
  });
}

int TMainDocking::DockPanelExtent(Qt::DockWidgetArea APanel) const {
  int extent = 0;
  for (QDockWidget *d : DockedIn(&J, APanel, true))
    extent =
        qMax(extent, APanel == Qt::RightDockWidgetArea || APanel == Qt::LeftDockWidgetArea ? d->width() : d->height());
  return extent;
}

void TMainDocking::ShowDockPanel(Qt::DockWidgetArea APanel, bool MakeVisible, QDockWidget *Client) {
  if (!MakeVisible && DockedIn(&J, APanel, true).size() > 1)
    return;
  if (!ShellConfig::Exists())
    return;
  const bool right = APanel == Qt::RightDockWidgetArea;
  if (!MakeVisible) {
    for (QDockWidget *d : DockedIn(&J, APanel, false)) {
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
  const QList<QDockWidget *> shown = DockedIn(&J, APanel, true);
  if (shown.isEmpty())
    return;
  for (QDockWidget *d : shown) {
    if (right)
      d->setMinimumWidth(50);
    else
      d->setMinimumHeight(50);
  }
  const int size = right ? ShellConfig::RightDockPanelWidth() : ShellConfig::BottomDockPanelHeight();
  J.resizeDocks(shown, QList<int>(shown.size(), size), right ? Qt::Horizontal : Qt::Vertical);
  ApplyLayout(&J);
}

void TMainDocking::ShowDockableForm(TDockableForm *DockWindow) {
  if (!DockWindow)
    return;
  const Qt::DockWidgetArea area = DockWindow->DockedArea();
  if (area != Qt::NoDockWidgetArea && DockPanelExtent(area) <= 0) {
    ShowDockPanel(area, true, DockWindow);
    TakeOverRightWidth(&J);
    return;
  }
  DockWindow->show();
  DockWindow->raise();
  TakeOverRightWidth(&J);
}

void TMainDocking::UpdateLayoutRightDockPanel(bool) {
  if (DockPanelExtent(Qt::RightDockWidgetArea) <= 0)
    return;
  if (FFileStructure && !FFileStructure->isFloating() && J.dockWidgetArea(FFileStructure) != Qt::RightDockWidgetArea)
    J.addDockWidget(Qt::RightDockWidgetArea, FFileStructure);
  const QList<QDockWidget *> shown = DockedIn(&J, Qt::RightDockWidgetArea, true);
  J.resizeDocks(shown, QList<int>(shown.size(), J.width() / 4), Qt::Horizontal);
  ApplyLayout(&J);
}

void TMainDocking::MoveHSplitter(int Hoehe) {
  const QList<QDockWidget *> shown = DockedIn(&J, Qt::BottomDockWidgetArea, true);
  if (shown.isEmpty())
    return;
  J.resizeDocks(shown, QList<int>(shown.size(), Hoehe), Qt::Vertical);
  ApplyLayout(&J);
}

void TMainDocking::HSplitterMoved() {
  TakeOverBottomHeight(&J);
  if (FFileStructure && !FFileStructure->isHidden())
    UpdateLayoutRightDockPanel(true);
}

void TMainDocking::VSplitterMoved() { TakeOverRightWidth(&J); }

void TMainDocking::MIFileStructureClick() {
  if (!FFileStructure)
    return;
  if (!FFileStructure->isHidden()) {
    FFileStructure->HideIt();
  } else {
    FFileStructure->ShowIt();
    if (FFileStructure->isFloating() || J.dockWidgetArea(FFileStructure) != Qt::RightDockWidgetArea) {
      J.addDockWidget(Qt::RightDockWidgetArea, FFileStructure);
      FFileStructure->setFloating(false);
    }
    FFileStructure->show();
    J.resizeDocks({FFileStructure}, {J.width() / 4}, Qt::Horizontal);
    ApplyLayout(&J);
    VSplitterMoved();
    HSplitterMoved();
  }
  if (!FFileStructure->isHidden())
    UpdateLayoutRightDockPanel(true);
}

void TMainDocking::ShowToolWindows() {
  if (FMessages) {
    FMessages->InitAndShow();
    FMessages->TakeNotices(); // what the start met, now that the window shows
  }
  if (!FFileStructure)
    new TFFileStructure(&J);
  if (ShellConfig::ReadBoolU(QStringLiteral("FileStructure"), QStringLiteral("Visible"), true))
    MIFileStructureClick();
  FFileStructure->SetLanguage();
  RestoreDocking();
}

void TMainDocking::LayoutDockPanels() {
  HSplitterMoved();
  VSplitterMoved();
}

void TMainDocking::SaveToolWindows() {
  if (FMessages)
    FMessages->SaveWindow();
  if (FFileStructure)
    FFileStructure->SaveWindow();
  if (TFClassInsert *lookup = ExistingClassInsert())
    lookup->SaveWindow();
  SaveDocking();
  EditorSearch::SaveOptions();
}

void TMainDocking::SaveDocking() { ShellConfig::WriteBinaryU(kDockingSection, kDockingKey, J.saveState()); }

void TMainDocking::RestoreDocking() {
  // A layout that does not fit this program's windows is left aside; the default stays.
  const QByteArray state = ShellConfig::ReadBinaryU(kDockingSection, kDockingKey);
  if (!state.isEmpty())
    J.restoreState(state);
  ApplyLayout(&J);
}
