/*
 * Builds a dockable output window with a status line, a results tree and a tab strip, and keeps
 * its place, visibility and colours in step with the saved settings and the main window. The
 * constructor makes the controls and leaves the window hidden; InitAndShow later restores the
 * saved position and state, and SaveWindow writes them back. The last floating rectangle lives in
 * aPosition, which move, resize and paint events refresh and docking leaves alone. Status texts
 * and notices share one label, coloured by status_. Copying and deleting both walk the tree's
 * model, and the owner of the results hooks in through the OpenResult and FreeResult callbacks.
 */
#include "shell/TFMessages.h"

#include "config/store/FontSettings.h"
#include "editor/TGrepResultsModel.h"
#include "shell/ShellConfig.h"
#include "shell/TFJava.h"
#include "platform/UserNotices.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

TFMessages *FMessages = nullptr;

namespace {
// The settings group for the window's own values; SaveWindow and InitAndShow must use the same
// one, or the saved state is not found again.
const QString kSection = QStringLiteral("Messages");
}

// CreateControls has to run before ChangeStyle and SetFont, because those write straight to
// StatusBar and TVSearch. The window registers with the docking manager only when its parent is a
// TFJava, and it stays hidden until InitAndShow decides what to show.
TFMessages::TFMessages(QWidget *parent) : QDockWidget(QStringLiteral("Meldungen"), parent) {
  FMessages = this;
  setObjectName(QStringLiteral("FMessages"));
  setAllowedAreas(Qt::BottomDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  CreateControls();
  if (auto *main = qobject_cast<TFJava *>(parent))
    main->Docking.AddToolWindow(this, Qt::BottomDockWidgetArea);
  hide();

  Undocking = false;
  ChangeStyle();
  SetFont(QFont(ShellConfig::ReadStringU(kSection, QStringLiteral("FontName"),
                                         QString::fromUtf8(TFontSettings::DefaultEditFontName())),
                ShellConfig::ReadIntegerU(kSection, QStringLiteral("FontSize"), 10)));
  SetLanguage();
  ShellConfig::ApplyFonts(this);
}

// The tree and its model are child objects, so they are still alive in this body and the top-level
// results can be handed to FreeResult. The global pointer and the notice sink are cleared only if
// they still belong to this instance; the sink captures this and must not outlive it.
TFMessages::~TFMessages() {
  if (FreeResult && TVSearch && TVSearch->model())
    for (int i = 0; i < TVSearch->model()->rowCount(); ++i)
      FreeResult(TVSearch->model()->index(i, 0));
  if (FMessages == this) {
    FMessages = nullptr;
    UserNotices::SetSink({});
  }
}

void TFMessages::CreateControls() {
  auto *client = new QWidget(this);
  client->setObjectName(QStringLiteral("MessagesClient"));
  auto *layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  StatusBar = new QLabel(client);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setMinimumWidth(50);
  // Without the fill, the background colour that ApplyStatusColors puts into the palette would not
  // be painted.
  StatusBar->setAutoFillBackground(true);
  layout->addWidget(StatusBar);

  TVSearch = new QTreeView(client);
  TVSearch->setObjectName(QStringLiteral("TVSearch"));
  // The tree is the model's parent, so the model is deleted along with it.
  TVSearch->setModel(new TGrepResultsModel(TVSearch));
  TVSearch->setHeaderHidden(true);
  // every node one line of the one font: the view need not measure each
  TVSearch->setUniformRowHeights(true);
  TVSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TVSearch->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TVSearch->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(TVSearch, 1);

  TabControlMessages = new QTabBar(client);
  TabControlMessages->setObjectName(QStringLiteral("TabControlMessages"));
  TabControlMessages->setShape(QTabBar::RoundedSouth);
  TabControlMessages->setDocumentMode(true);
  TabControlMessages->setDrawBase(false);
  TabControlMessages->addTab(QStringLiteral("Suche"));
  layout->addWidget(TabControlMessages);
  setWidget(client);

  PMMeldungen = new QMenu(this);
  PMMeldungen->setObjectName(QStringLiteral("PMMeldungen"));
  // Creates one menu entry and stores it in the member passed by reference, so the connects below
  // can use it. The shortcut is optional: nullptr leaves the entry without one.
  const auto item = [this](QAction *&a, const char *name, const QString &caption, const char *shortcut = nullptr) {
    a = PMMeldungen->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (shortcut)
      a->setShortcut(ShellConfig::ShortCut(QString::fromLatin1(shortcut)));
    return a;
  };
  item(MIGotoError, "MIGotoError", QStringLiteral("Gehe zum Fehler"));
  PMMeldungen->addSeparator();
  item(MIPaste, "MIPaste", QStringLiteral("Einfügen"), "Strg+V");
  item(MICopy, "MICopy", QStringLiteral("Kopieren"), "Strg+C");
  item(MIDelete, "MIDelete", QStringLiteral("Löschen"), "Strg+X");
  PMMeldungen->addSeparator();
  item(MICopyAll, "MICopyAll", QStringLiteral("Alles kopieren"));
  item(MIDeleteAll, "MIDeleteAll", QStringLiteral("Alles löschen"));
  PMMeldungen->addSeparator();
  item(MIExpand, "MIExpand", QStringLiteral("Alle ausklappen"));
  item(MICollapse, "MICollapse", QStringLiteral("Alle einklappen"));
  PMMeldungen->addSeparator();
  item(MIFont, "MIFont", QStringLiteral("Schriftart"));
  item(MIDock, "MIDock", QStringLiteral("Andocken"));
  item(MIUndock, "MIUndock", QStringLiteral("Abdocken"));
  item(MIClose, "MIClose", QStringLiteral("Schließen"));

  connect(MICopy, &QAction::triggered, this, &TFMessages::MICopyClick);
  connect(MIDelete, &QAction::triggered, this, &TFMessages::MIDeleteClick);
  connect(MICopyAll, &QAction::triggered, this, &TFMessages::MICopyAllClick);
  connect(MIDeleteAll, &QAction::triggered, this, &TFMessages::MIDeleteAllClick);
  connect(MIExpand, &QAction::triggered, TVSearch, &QTreeView::expandAll);
  connect(MICollapse, &QAction::triggered, TVSearch, &QTreeView::collapseAll);
  connect(MIFont, &QAction::triggered, this, &TFMessages::MIFontClick);
  connect(MIDock, &QAction::triggered, this, &TFMessages::MyDock);
  connect(MIUndock, &QAction::triggered, this, &TFMessages::Undock);
  connect(MIClose, &QAction::triggered, this, [this] { close(); });
  // The entries are shown or hidden for the present state before the menu opens. The position
  // arrives in viewport coordinates, hence the mapping through the viewport and not through the
  // tree.
  connect(TVSearch, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    PMMeldungenPopup();
    PMMeldungen->popup(TVSearch->viewport()->mapToGlobal(pos));
  });
  // Opening a result is left to the callback; while none is set, a double click does just what the
  // tree itself does.
  connect(TVSearch, &QTreeView::doubleClicked, this, [this](const QModelIndex &node) {
    if (OpenResult && node.isValid())
      OpenResult(node);
  });
  // Mouse presses inside a scroll area arrive at its viewport and key events at the tree itself,
  // so both need the filter.
  for (QObject *o :
       {static_cast<QObject *>(TVSearch), static_cast<QObject *>(TVSearch->viewport()),
        static_cast<QObject *>(StatusBar), static_cast<QObject *>(TabControlMessages), static_cast<QObject *>(this)})
    o->installEventFilter(this);
}

// A click on any of the watched widgets makes this the active tool, and releasing Delete in the
// tree removes the selected nodes. The event is then passed on to the base class, so the widgets
// still handle it as usual.
bool TFMessages::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress && FJava) {
    FJava->setActiveTool(7);
    FJava->UpdateMenuItems();
  } else if (event->type() == QEvent::KeyRelease && watched == TVSearch &&
             static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    DeleteNodes(TVSearch, false);
  }
  return QDockWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and docking

void TFMessages::InitAndShow() {
  QWidget *form = FJava ? static_cast<QWidget *>(FJava) : this;
  LockFormUpdate(form);
  const bool visible = ShellConfig::ReadBoolU(kSection, QStringLiteral("Visible"), true);
  const bool docked = ShellConfig::ReadBoolU(kSection, QStringLiteral("Docked"), true);
  int left = ShellConfig::ReadIntegerU(kSection, QStringLiteral("Left"), 100);
  int top = ShellConfig::ReadIntegerU(kSection, QStringLiteral("Top"), 500);
  const int width = ShellConfig::ReadIntegerU(kSection, QStringLiteral("Width"), 200);
  const int height = ShellConfig::ReadIntegerU(kSection, QStringLiteral("Height"), 200);
  // Keeps at least 50 pixels of the position on the primary screen if the saved place lies beyond
  // its right or bottom edge: on a screen 1920 wide, a saved left of 2500 becomes 1870.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    left = qMin(left, screen->geometry().width() - 50);
    top = qMin(top, screen->geometry().height() - 50);
  }
  // Set even when the window starts docked, so that a later Undock has a rectangle to go to.
  aPosition = QRect(left, top, width, height);
  if (docked) {
    MyDock();
  } else {
    setFloating(true);
    setGeometry(aPosition);
  }
  ShowIt();
  if (!visible)
    HideIt();
  QCoreApplication::processEvents();
  if (FJava) {
    QFont f = font();
    f.setPointSize(FJava->font().pointSize());
    setFont(f);
    QFont tabs = FJava->font();
    tabs.setPointSize(ShellConfig::Schriftgroesse());
    TabControlMessages->setFont(tabs);
    // The two letters cover both ascender and descender, so the strip fits the font: a text height
    // of 14 gives a strip of 20.
    const int h = QFontMetrics(tabs).boundingRect(QStringLiteral("Ag")).height();
    TabControlMessages->setFixedHeight(h + 6);
  }
  UnlockFormUpdate(form);
}

void TFMessages::SaveWindow() {
  ShellConfig::WriteBoolU(kSection, QStringLiteral("Visible"), myIsVisible());
  ShellConfig::WriteBoolU(kSection, QStringLiteral("Docked"), !isFloating());
  // A docked window's geometry belongs to the dock layout, so the last floating rectangle is saved
  // instead and survives a session spent docked.
  const QRect r = isFloating() ? geometry() : aPosition;
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("Left"), r.left());
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("Top"), r.top());
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("Width"), r.width());
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("Height"), r.height());
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("TabIndex"), TabControlMessages->currentIndex());
  if (!isFloating() && FJava)
    ShellConfig::WriteIntegerU(kSection, QStringLiteral("Splitter"),
                               FJava->Docking.DockPanelExtent(Qt::BottomDockWidgetArea));
}

// A docked window can be squeezed flat without being hidden, so a height of 1 or less counts as
// not visible. ShowIt and HideIt rely on this to decide whether there is anything to do.
bool TFMessages::myIsVisible() const {
  if (isFloating())
    return !isHidden();
  return !isHidden() && height() > 1;
}

// A floating window is shown directly, a docked one through the main window's panel. Without a
// main window a docked one stays as it is.
void TFMessages::ShowIt() {
  if (myIsVisible())
    return;
  if (isFloating())
    show();
  else if (FJava)
    FJava->ShowDockPanel(Qt::BottomDockWidgetArea, true, this);
}

void TFMessages::HideIt() {
  if (!myIsVisible())
    return;
  if (isFloating())
    hide();
  else if (FJava)
    FJava->ShowDockPanel(Qt::BottomDockWidgetArea, false, this);
}

void TFMessages::ChangeHideShow() {
  if (myIsVisible())
    HideIt();
  else
    ShowIt();
}

// The dock area is assigned while the window is still floating, and only if it differs from the
// bottom one; setFloating(false) then drops the window into it. Does nothing when already docked.
void TFMessages::MyDock() {
  if (isFloating()) {
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    if (main && main->dockWidgetArea(this) != Qt::BottomDockWidgetArea)
      main->addDockWidget(Qt::BottomDockWidgetArea, this);
    setFloating(false);
  }
}

void TFMessages::Undock() {
  if (isFloating())
    return;
  // Going afloat can send move and resize events, and KeepFloatingGeometry would then overwrite
  // aPosition with a passing geometry. The copy keeps the wanted rectangle, which is applied and
  // stored again afterwards.
  const QRect r = aPosition;
  setFloating(true);
  setGeometry(r);
  aPosition = r;
}

// Only enlarges the docked panel, never shrinks it. With Height 120 and 60 for the surrounding
// parts, 180 is needed: a panel of 150 grows to 180, one of 200 is left alone.
void TFMessages::SetMinHeight(int Height) {
  if (isFloating() || !FJava)
    return;
  // The height is the hits' own: the title, the status line and the tab strip come on top.
  const int need = Height + ChromeHeight();
  if (FJava->Docking.DockPanelExtent(Qt::BottomDockWidgetArea) < need)
    FJava->MoveHSplitter(need);
}

int TFMessages::ChromeHeight() const {
  // Whatever the tree does not occupy belongs to the other parts: a window 200 high with a tree of
  // 130 gives 70. This holds only once the tree is visible and laid out.
  const int laidOut = height() - TVSearch->height();
  if (TVSearch->isVisible() && TVSearch->height() > 0 && laidOut > 0)
    return laidOut;
  // not laid out yet: the parts' own heights
  const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  return title + StatusBar->sizeHint().height() + TabControlMessages->sizeHint().height();
}

// Called from the move, resize and paint handlers. The check keeps docked or hidden geometry out
// of aPosition, which Undock and SaveWindow depend on.
void TFMessages::KeepFloatingGeometry() {
  if (isFloating() && isVisible())
    aPosition = geometry();
}

// ---------------------------------------------------------------- status line, fonts, style

void TFMessages::StatusMessage(const QString &Text, int Status) {
  StatusBar->setText(QStringLiteral("  ") + Text);
  status_ = Status;
  ApplyStatusColors();
}

QString TFMessages::StatusText() const {
  const QString shown = StatusBar->text();
  return shown.startsWith(QLatin1String("  ")) ? shown.mid(2) : shown;
}

// A notice joins the earlier ones as long as they are still on display: "A" followed by "B" shows
// "A  |  B". If another StatusMessage has replaced the text or status meanwhile, the list starts
// afresh. The tooltip carries the whole text, for when the line is too narrow.
void TFMessages::Notice(const QString &Text) {
  const bool standing = status_ == 2 && !notices_.isEmpty() && StatusBar->text() == QStringLiteral("  ") + notices_;
  notices_ = standing ? notices_ + QStringLiteral("  |  ") + Text : Text;
  ShowIt();
  StatusMessage(notices_, 2);
  StatusBar->setToolTip(notices_);
}

// Routes user notices to this window until the destructor removes the sink. On the GUI thread
// Notice runs at once; from another thread the call is queued with its own copy of the text.
void TFMessages::TakeNotices() {
  UserNotices::SetSink([this](const QString &text) {
    // a worker's notice comes to the GUI thread
    QMetaObject::invokeMethod(
        this, [this, text] { Notice(text); }, Qt::AutoConnection);
  });
}

// Status 1 is black on green, 2 is white on red, and any other value takes the colours that
// ChangeStyle chose.
void TFMessages::ApplyStatusColors() {
  QColor bg = BGColor, fg = FGColor;
  if (status_ == 1) {
    bg = QColor(0x00, 0xFF, 0x00);
    fg = Qt::black;
  } else if (status_ == 2) {
    bg = QColor(0xFF, 0x00, 0x00);
    fg = Qt::white;
  }
  QPalette p = StatusBar->palette();
  p.setColor(QPalette::Window, bg);
  p.setColor(QPalette::WindowText, fg);
  StatusBar->setPalette(p);
}

void TFMessages::OutputToTerminal(const QString &) {}

// Changes the tree alone; the window's own font is set separately through setFont.
void TFMessages::SetFont(const QFont &aFont) { TVSearch->setFont(aFont); }

void TFMessages::SetFontSize(int Delta) {
  QFont f = TVSearch->font();
  // The size stops at 6 points: 10 with a Delta of -5 gives 6, not 5.
  f.setPointSize(qMax(6, f.pointSize() + Delta));
  TVSearch->setFont(f);
  ShowIt();
}

// Reapplying the colours at the end lets a style change take effect at once while a green or red
// status keeps its own.
void TFMessages::ChangeStyle() {
  if (ShellConfig::ActiveStyleName() == QLatin1String("Windows")) {
    BGColor = Qt::white;
    FGColor = Qt::black;
  } else {
    BGColor = QApplication::palette().color(QPalette::Window);
    FGColor = ShellConfig::InactiveTabTextColor();
  }
  ApplyStatusColors();
}

void TFMessages::SetLanguage() { ShellConfig::SetLanguageInForm(this, kSection); }

// ---------------------------------------------------------------- the results tree

namespace {
// Each node of the tree's model below parent, in the order shown (a node before its children).
template <class F> void forEachNode(const QAbstractItemModel &model, const QModelIndex &parent, F &&f) {
  for (int i = 0, n = model.rowCount(parent); i < n; ++i) {
    const QModelIndex node = model.index(i, 0, parent);
    f(node);
    if (model.hasChildren(node))
      forEachNode(model, node, f);
  }
}
} // namespace

// Writes one line per node: top-level nodes flush left, all deeper ones indented by two spaces
// whatever their depth. A node "a" with a child "b" gives "a", then "  b". Children whose text is
// "dummy" are left out, while a top-level node of that text is kept.
QString TFMessages::TreeToText(QTreeView *Tree, bool All) {
  QString s;
  const QAbstractItemModel *model = Tree->model();
  if (!model)
    return s;
  const QItemSelectionModel *selection = Tree->selectionModel();
  forEachNode(*model, QModelIndex(), [&](const QModelIndex &node) {
    if (!All && !(selection && selection->isSelected(node)))
      return;
    const QString text = node.data().toString();
    if (!node.parent().isValid())
      s += text + u'\n';
    else if (text != QLatin1String("dummy"))
      s += QStringLiteral("  ") + text + u'\n';
  });
  return s;
}

void TFMessages::DeleteNodes(QTreeView *Tree, bool All) {
  QAbstractItemModel *model = Tree->model();
  if (!model)
    return;
  // The nodes are marked by place first; a result whose text happens to be anything at all
  // is deleted only when it was chosen.
  // A node marked takes its descendants along, so they are not marked themselves: the
  // model follows every persistent index at each removal.
  QList<QPersistentModelIndex> marked;
  // Top-level rows are enough here, since removing them takes their children along.
  if (All) {
    for (int row = 0, rows = model->rowCount(); row < rows; ++row)
      marked.append(model->index(row, 0));
  } else {
    QSet<QModelIndex> taken;
    const QItemSelectionModel *selection = Tree->selectionModel();
    forEachNode(*model, QModelIndex(), [&](const QModelIndex &node) {
      if (!taken.contains(node.parent()) && selection && selection->isSelected(node)) {
        marked.append(node);
        taken.insert(node);
      }
    });
  }
  // Holds back repainting until all removals are done; the early return above comes before this,
  // so updates cannot stay switched off.
  Tree->setUpdatesEnabled(false);
  // Backwards, so a node's descendants go before it; a run of neighbours goes at once.
  for (qsizetype i = marked.size() - 1; i >= 0;) {
    const QModelIndex node = marked[i];
    qsizetype first = i;
    // Extends the run downwards while the previous mark is the sibling directly above. With
    // top-level rows 2, 3, 4 and 7 marked, row 7 is removed first, then rows 2 to 4 in a single
    // call.
    while (first > 0 && marked[first - 1].isValid() && marked[first - 1].parent() == node.parent() &&
           marked[first - 1].row() == marked[first].row() - 1)
      --first;
    if (node.isValid()) {
      // FreeResult needs an index that still exists, so it runs before removeRows. As in the
      // destructor, it is called for top-level nodes only.
      if (!node.parent().isValid() && FreeResult)
        for (qsizetype k = i; k >= first; --k)
          FreeResult(marked[k]);
      model->removeRows(int(marked[first].row()), int(i - first + 1), node.parent());
    }
    i = first - 1;
  }
  Tree->setUpdatesEnabled(true);
}

void TFMessages::MICopyClick() { QGuiApplication::clipboard()->setText(TreeToText(TVSearch, false)); }
void TFMessages::MICopyAllClick() { QGuiApplication::clipboard()->setText(TreeToText(TVSearch, true)); }
void TFMessages::MIDeleteClick() { DeleteNodes(TVSearch, false); }
void TFMessages::MIDeleteAllClick() { DeleteNodes(TVSearch, true); }

void TFMessages::MIFontClick() {
  bool ok = false;
  const QFont f = TFJava::ChooseFont(ok, TVSearch->font(), FJava, MIFont->text());
  if (ok)
    SetFont(f);
}

// Must run before each opening, as docking can change between two menus: exactly one of the dock
// and undock entries is visible at a time.
void TFMessages::PMMeldungenPopup() {
  const int i = TabControlMessages->currentIndex();
  MIExpand->setVisible(i == 2 || i == 3);
  MICollapse->setVisible(i == 2 || i == 3);
  MIClose->setVisible(i != 2);
  MIDeleteAll->setVisible(true);
  MICopyAll->setVisible(true);
  MICopy->setVisible(false);
  MIDelete->setVisible(false);
  MIGotoError->setVisible(false);
  MIDock->setVisible(isFloating());
  MIUndock->setVisible(!isFloating());
}

// ---------------------------------------------------------------- window events

void TFMessages::closeEvent(QCloseEvent *event) {
  event->accept();
  hide();
  if (FJava) {
    FJava->ShowDockPanel(Qt::BottomDockWidgetArea, false, nullptr);
    if (FJava->Menus.MIMessages)
      FJava->Menus.MIMessages->setChecked(false);
    FJava->setActiveTool(-1);
  }
}

void TFMessages::showEvent(QShowEvent *event) {
  QDockWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; they must not take the focus or change the active tool.
  if (event->spontaneous())
    return;
  if (FJava)
    FJava->setActiveTool(7);
  TVSearch->setFocus(Qt::OtherFocusReason);
}

void TFMessages::moveEvent(QMoveEvent *event) {
  QDockWidget::moveEvent(event);
  KeepFloatingGeometry();
}

void TFMessages::resizeEvent(QResizeEvent *event) {
  QDockWidget::resizeEvent(event);
  KeepFloatingGeometry();
}

void TFMessages::paintEvent(QPaintEvent *event) {
  Undocking = false;
  KeepFloatingGeometry();
  QDockWidget::paintEvent(event);
}
