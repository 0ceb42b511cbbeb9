/*
 * Runs the structogram window: a side strip with tool bar and waste bin, and a scrolled canvas on
 * which a diagram is shown by a picture widget of its own. Doc.Diagrams holds the diagrams and
 * Images their widgets; BringToFront moves entries in both, so that later means further in front.
 * Repaint and RepaintAll lay diagrams out if asked, let the widgets take over the new size and
 * then refit the canvas. Text enters through Build, which generates a separate algorithm first and
 * moves its chain into the window afterwards. Before a diagram is deleted, the references to it in
 * the window have to be cleared.
 */
#include "structogram/TFStructogram.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/StringList.h"
#include "config/store/Settings.h"
#include "platform/wmf/WmfDevice.h"
#include "structogram/StructogramConfig.h"
#include "structogram/StructogramFromText.h"
#include "structogram/StructogramImages.h"
#include "structogram/TFStructogramHelpers.h"
#include "structogram/ElementPlaces.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>
#include "structogram/core/StructogramTag.h"

using namespace ElementPlaces;
using namespace StructogramWindow;

namespace {

// Wide enough for the tool bar, which is fixed at 22 pixels inside this strip.
constexpr int kPanelWidth = 24;
constexpr int kStartMargin = 10; // room left of and above a diagram's start brought into view

} // namespace

// ---------------------------------------------------------------- TListImage

TListImage::TListImage(QWidget *parent, TStrList *list) : QWidget(parent), StrList(list) {
  // Qt then does not clear the background before painting, so PaintPart has to cover the whole
  // area it is given.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Delivers mouse moves even while no button is held.
  setMouseTracking(true);
  setObjectName(QStringLiteral("ListImage"));
}

void TListImage::Sync() {
  // A widget is at most this large; a diagram beyond it shows its start.
  const QSize size = StrList->PictureSize().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  // Position and size both come from the diagram, so Sync has to follow whatever changes ImagePos
  // or the layout.
  setGeometry(QRect(StrList->ImagePos, size));
  update();
}

// Gives the area to repaint for a mark, a little larger than the mark itself. A line mark from x =
// 10 to 110 at y = 50 gives x = 9, y = 47, width 102 and height 6; the rows drawn at 48, 49 and 51
// lie inside.
QRect TListImage::MarkRect(const TRect &m) {
  // The three rows of a line mark reach two above and one below it.
  return QRect(m.Left - 1, m.Top - 3, m.Right - m.Left + 2, m.Bottom - m.Top + 6);
}

void TListImage::paintEvent(QPaintEvent *event) {
  // A freed diagram's widget lives on until the event loop deletes it, and a paint event in
  // between finds no list.
  if (!StrList)
    return;
  const QRect area = event->rect();
  // Drawn where it is shown, when it is shown: no picture is kept. A diagram above covers what
  // lies below it (the widget is opaque), so only what can be seen is drawn.
  QPainter p(this);
  StrList->PaintPart(p, area);
  // A negative Top stands for no mark.
  if (DropMark.Top < 0)
    return;
  p.setPen(DropMarkColor);
  const TRect &m = DropMark;
  // Equal top and bottom mean a line, the place between two elements; otherwise a whole element is
  // framed.
  if (m.Top == m.Bottom) {
    // Three rows around the element's border, which itself stays.
    for (int y : {m.Top - 2, m.Top - 1, m.Top + 1})
      p.drawLine(m.Left + 1, y, m.Right - 1, y);
  } else {
    // Two nested outlines make a frame two pixels thick that stays within the mark. The subtracted
    // pixels are needed because drawRect paints one pixel beyond the given width and height.
    p.drawRect(m.Left, m.Top, m.Right - m.Left - 1, m.Bottom - m.Top - 1);
    p.drawRect(m.Left + 1, m.Top + 1, m.Right - m.Left - 3, m.Bottom - m.Top - 3);
  }
}

// ---------------------------------------------------------------- creation

TFStructogram::TFStructogram(QWidget *AOwner) : TFFormular(AOwner) {
  SetShownDocument(&Doc);
  FormTag = TagStructogram;
  setObjectName(QStringLiteral("FStructogram"));
  setFocusPolicy(Qt::ClickFocus);
  setWindowTitle(QStringLiteral("Diagram"));
  // The core's settings have to be filled before diagrams are made or drawn with them.
  StructogramConfig::Sync();
  // Controls and menu come first, since the language, state, puzzle and style steps below reach
  // into their actions and widgets.
  CreateControls();
  CreatePopupMenu();
  ToMainPanel();
  SetLanguage();
  Doc.Font = StructogramConfig::StructogramFont();
  Doc.Version = 14;
  setFont(Doc.Font);
  UpdateState();
  SetPuzzleMode(0);
  SetOptions();
  ChangeStyle();
}

TFStructogram::~TFStructogram() {
  // The pictures go with the widgets; the diagrams with the document.
  Images.clear();
}

void TFStructogram::CreateControls() {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PanelLeft = new QWidget(this);
  PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
  PanelLeft->setFixedWidth(kPanelWidth);
  auto *left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  ToolBarPanel = new QToolBar(PanelLeft);
  ToolBarPanel->setObjectName(QStringLiteral("ToolBarPanel"));
  ToolBarPanel->setOrientation(Qt::Vertical);
  ToolBarPanel->setIconSize(QSize(16, 16));
  ToolBarPanel->setFixedWidth(22);
  ToolBarPanel->setContentsMargins(0, 0, 0, 0);
  ToolBarPanel->setStyleSheet(
      QStringLiteral("QToolBar{spacing:0px;padding:0px;border:0px} QToolButton{padding:1px;margin:0px}"));
  left->addWidget(ToolBarPanel, 0, Qt::AlignHCenter);
  TrashImage = new QLabel(PanelLeft);
  TrashImage->setObjectName(QStringLiteral("TrashImage"));
  TrashImage->setToolTip(QStringLiteral("Papierkorb"));
  TrashImage->setAlignment(Qt::AlignCenter);
  left->addWidget(TrashImage, 1);
  layout->addWidget(PanelLeft);

  // The action is a reference to the window's member pointer, so the loop below fills the members
  // through this table. The tag is the kind of element a button stands for, or -1 for a plain
  // command.
  struct Button {
    QAction *&action;
    const char *name, *hint;
    int tag;
  };
  // The order is also the image index: ApplyImages gives the action at position i the tool bar
  // picture i. A button added or moved here needs its picture moved as well.
  const Button buttons[] = {
      {TBClose, "TBClose", "Schließen", -1},
      {TBStatement, "TBStatement", "Anweisung", kStatement},
      {TBIf, "TBIf", "if else", kIf},
      {TBSwitch, "TBSwitch", "switch", kSwitch},
      {TBwhile, "TBwhile", "while", kWhile},
      {TBDoWhile, "TBDoWhile", "do while", kRepeat},
      {TBFor, "TBFor", "for", kFor},
      {TBSubProgram, "TBSubProgram", "Unterprogramm", kSubprogram},
      {TBBreak, "TBBreak", "break", kExit},
      {TBAlgorithm, "TBAlgorithm", "Algorithmus", kAlgorithm},
      {TBGeneratePascal, "TBGeneratePascal", "Pascalcode erzeugen", -1},
      {TBZoomOut, "TBZoomOut", "Verkleinern", -1},
      {TBZoomIn, "TBZoomIn", "Vergrößern", -1},
      {TBPuzzle, "TBPuzzle", "Puzzle", -1},
  };
  for (const Button &b : buttons) {
    b.action = ToolBarPanel->addAction(QString::fromUtf8(b.hint));
    b.action->setObjectName(QString::fromLatin1(b.name));
    b.action->setData(b.tag);
    // Buttons that stand for an element send their mouse events through this window's event
    // filter; the commands work through the triggered signals connected below.
    if (b.tag >= 0)
      if (QWidget *w = ToolBarPanel->widgetForAction(b.action)) {
        w->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Button"));
        w->installEventFilter(this);
      }
  }
  connect(TBClose, &QAction::triggered, this, [this] { Close(); });
  connect(TBGeneratePascal, &QAction::triggered, this, &TFStructogram::BBGeneratePascalClick);
  connect(TBZoomOut, &QAction::triggered, this, [this] { SetFontSize(-1); });
  connect(TBZoomIn, &QAction::triggered, this, [this] { SetFontSize(1); });
  connect(TBPuzzle, &QAction::triggered, this, &TFStructogram::BBPuzzleClick);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setFrameShape(QFrame::NoFrame);
  // The scroll area must leave the canvas size alone, because UpdateCanvasSize sets it from the
  // diagrams.
  ScrollBox->setWidgetResizable(false);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
  ScrollCanvas = new QWidget;
  ScrollCanvas->setObjectName(QStringLiteral("ScrollCanvas"));
  ScrollCanvas->setAutoFillBackground(true);
  ScrollCanvas->setMouseTracking(true);
  ScrollCanvas->installEventFilter(this);
  ScrollBox->setWidget(ScrollCanvas);
  ScrollBox->viewport()->installEventFilter(this);
  layout->addWidget(ScrollBox, 1);
  // Once the view is scrolled otherwise, it stays where it was put.
  for (QScrollBar *bar : {ScrollBox->horizontalScrollBar(), ScrollBox->verticalScrollBar()})
    connect(bar, &QAbstractSlider::valueChanged, this, [this] {
      // ApplyStart moves the bars itself, and the flag keeps those moves from being taken for
      // scrolling by the user.
      if (!applyingStart_)
        startPending_ = false;
    });

  // Not part of the layout, so it keeps the geometry it is given and can lie over a diagram.
  // Without frame, margin, wrapping and scroll bars its text fills the box like the text of an
  // element.
  EditMemo = new QPlainTextEdit(this);
  EditMemo->setObjectName(QStringLiteral("EditMemo"));
  EditMemo->setGeometry(136, 156, 99, 37);
  EditMemo->setFrameShape(QFrame::NoFrame);
  EditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  EditMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditMemo->document()->setDocumentMargin(0);
  EditMemo->installEventFilter(this);
  EditMemo->hide();
  connect(EditMemo, &QPlainTextEdit::textChanged, this, &TFStructogram::EditMemoChange);
}

void TFStructogram::CreatePopupMenu() {
  StructoPopupMenu = new QMenu(this);
  StructoPopupMenu->setObjectName(QStringLiteral("StructoPopupMenu"));
  // Stores the new action in the member passed by reference and also returns it, so that creating
  // and connecting fit in one statement.
  const auto item = [](QMenu *menu, QAction *&a, const char *name, const char *caption) {
    a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  connect(item(StructoPopupMenu, MIDelete, "MIDelete", "Löschen"), &QAction::triggered, this,
          &TFStructogram::MIDeleteClick);
  connect(item(StructoPopupMenu, MICopy, "MICopy", "Kopieren"), &QAction::triggered, this, &TFStructogram::MICopyClick);
  connect(item(StructoPopupMenu, MISwitchWithCaseLine, "MISwitchWithCaseLine", "case mit Wertzeile"),
          &QAction::triggered, this, &TFStructogram::MISwitchWithCaseLineClick);
  MISwitchWithCaseLine->setCheckable(true);
  connect(item(StructoPopupMenu, MIAddCase, "MIAddCase", "case hinzufügen"), &QAction::triggered, this,
          &TFStructogram::MIAddCaseClick);
  connect(item(StructoPopupMenu, MIDeleteCase, "MIDeleteCase", "case löschen"), &QAction::triggered, this,
          &TFStructogram::MIDeleteCaseClick);
  StructoPopupMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
  connect(item(StructoPopupMenu, MIGenerateMethod, "MIGenerateMethod", "Generiere Pascalcode als Methode"),
          &QAction::triggered, this, &TFStructogram::MIGenerateMethodClick);
  connect(item(StructoPopupMenu, MIGenerateProgram, "MIGenerateProgram", "Generiere Pascalcode als Programm"),
          &QAction::triggered, this, &TFStructogram::MIGenerateProgramClick);
  MIDatatype = new QMenu(QStringLiteral("Datentyp"), StructoPopupMenu);
  MIDatatype->setObjectName(QStringLiteral("MIDatatype"));
  MIDatatypeItem = StructoPopupMenu->addMenu(MIDatatype);
  // Only the first entry names std::tuple, which gives the list its type; the others are converted
  // to it. Each holds the address of a member that item fills.
  for (auto [a, name, caption] : {std::tuple{&MIBoolean, "MIBoolean", "boolean"},
                                  {&MIChar, "MIChar", "char"},
                                  {&MIDouble, "MIDouble", "double"},
                                  {&MIFloat, "MIFloat", "real"},
                                  {&MIInt, "MIInt", "integer"},
                                  {&MIString, "MIString", "String"}}) {
    QAction *action = item(MIDatatype, *a, name, caption);
    action->setCheckable(true);
    // All data types share one handler, which learns the chosen type from the captured action.
    connect(action, &QAction::triggered, this, [this, action] { MISetDatatype(action); });
  }
  StructoPopupMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
  connect(item(StructoPopupMenu, MICopyAsPicture, "MICopyAsPicture", "Als Bild kopieren"), &QAction::triggered, this,
          &TFStructogram::MICopyDiagramClipboard);
  connect(item(StructoPopupMenu, MIPuzzle, "MIPuzzle", "Puzzlemodus"), &QAction::triggered, this,
          &TFStructogram::MIPuzzleClick);
  MIPuzzle->setCheckable(true);
  connect(item(StructoPopupMenu, MIFont, "MIFont", "Schriftart"), &QAction::triggered, this,
          &TFStructogram::MIFontClick);
  connect(item(StructoPopupMenu, MIConfiguration, "MIConfiguration", "Konfiguration"), &QAction::triggered, this,
          &TFStructogram::MIConfigurationClick);
}

void TFStructogram::ApplyImages(bool dark) {
  // The position in the tool bar serves as the image index, matching the button table in
  // CreateControls.
  for (int i = 0; i < ToolBarPanel->actions().size(); ++i)
    ToolBarPanel->actions().at(i)->setIcon(QIcon(StructogramImages::ToolBar(i, dark)));
  TrashImage->setPixmap(StructogramImages::WasteBin(dark, 20));
  // Pairs of action and popup image; both Pascal entries share image 2 and both copy entries image
  // 1.
  const std::pair<QAction *, int> popup[] = {
      {MIDelete, 0},        {MICopy, 1},   {MIGenerateMethod, 2}, {MIGenerateProgram, 2},
      {MICopyAsPicture, 1}, {MIPuzzle, 3}, {MIFont, 4},           {MIConfiguration, 5}};
  for (auto [a, i] : popup)
    a->setIcon(QIcon(StructogramImages::Popup(i, dark)));
}

// ---------------------------------------------------------------- diagrams and pictures

TListImage *TFStructogram::NewImage(TStrList *list) {
  // Colours are set before the widget is shown, so that its first painting already uses them.
  ApplyColors(list);
  auto *image = new TListImage(ScrollCanvas, list);
  // The window handles the mouse of all pictures in its own event filter.
  image->installEventFilter(this);
  // The right button then arrives as ordinary mouse events, and Qt does not pass a context menu
  // request on to the parent.
  image->setContextMenuPolicy(Qt::PreventContextMenu);
  Images.append(image);
  image->Sync();
  image->show();
  return image;
}

TListImage *TFStructogram::AddDiagram(TStrList *list) {
  // A diagram from StartAlgorithm is in the document already and must not be entered twice.
  if (!Doc.Diagrams.contains(list))
    Doc.Diagrams.append(list);
  TListImage *image = NewImage(list);
  UpdateCanvasSize();
  return image;
}

// Clears what the window remembers of the diagram, then deletes it. Pointers to its elements are
// tested through their list, so this has to happen while the elements still exist.
void TFStructogram::FreeDiagram(TListImage *image) {
  if (!image)
    return;
  TStrList *list = image->StrList;
  if (oldCanvas == image) {
    oldCanvas = nullptr;
    // Minus one in the fields marks the remembered shape as none.
    oldShape = {-1, -1, -1, -1};
  }
  if (dragReceiver_ == image)
    dragReceiver_ = nullptr;
  if (EditMemoElement && EditMemoElement->list == list) {
    EditMemoElement = nullptr;
    EditMemo->hide();
  }
  if (curList == list)
    curList = nullptr;
  if (curElement && curElement->list == list)
    curElement = nullptr;
  Images.removeAll(image);
  Doc.Diagrams.removeAll(list);
  // The picture may be the one that holds the mouse right now.
  image->hide();
  // The widget outlives the list until deleteLater takes effect; the null pointer makes its
  // paintEvent return at once.
  image->StrList = nullptr;
  image->deleteLater();
  delete list;
  UpdateCanvasSize();
}

void TFStructogram::FreeAllDiagrams() {
  // Editing ends while the edited element still exists.
  CloseEdit(true);
  // All at once: one by one would search the lists and size the canvas for each.
  oldCanvas = nullptr;
  oldShape = {-1, -1, -1, -1};
  dragReceiver_ = nullptr;
  if (EditMemoElement) {
    EditMemoElement = nullptr;
    EditMemo->hide();
  }
  curList = nullptr;
  curElement = nullptr;
  for (TListImage *image : std::as_const(Images)) {
    image->hide(); // the picture may be the one that holds the mouse right now
    image->StrList = nullptr;
    image->deleteLater();
  }
  Images.clear();
  // The widgets have let go of their lists by now, so none can paint a deleted diagram.
  qDeleteAll(Doc.Diagrams);
  Doc.Diagrams.clear();
  UpdateCanvasSize();
}

void TFStructogram::BringToFront(TListImage *image) {
  // A piece that is last already lies in front. An algorithm goes on even when it is last, because
  // pieces may still lie below it.
  if (Images.isEmpty() || (Images.last() == image && image->StrList->Kind != kAlgorithm))
    return;
  // The loose pieces lie on the algorithms: a pressed algorithm comes in front of the other
  // algorithms, never over a piece, which would vanish behind it on the screen and in the
  // pictures drawn in this order.
  QList<TListImage *> front{image};
  // With Images as A1, P, A2 and A1 pressed, front becomes A1, P and the loop below leaves A2, A1,
  // P: the algorithm passes the other one, and the piece stays above both.
  if (image->StrList->Kind == kAlgorithm)
    for (TListImage *i : std::as_const(Images))
      if (i != image && i->StrList->Kind != kAlgorithm)
        front << i;
  for (TListImage *i : std::as_const(front)) {
    // Widgets and diagrams move in step, so getAlgorithm, which searches from the end, finds the
    // frontmost algorithm.
    Images.removeAll(i);
    Images.append(i);
    Doc.Diagrams.removeAll(i->StrList);
    Doc.Diagrams.append(i->StrList);
    i->raise();
  }
  EditMemo->raise();
}

TListImage *TFStructogram::ImageOf(const TStrList *list) const {
  for (TListImage *i : Images)
    if (i->StrList == list)
      return i;
  return nullptr;
}

void TFStructogram::ApplyColors(TStrList *list) const {
  list->PenColor = StructogramConfig::PenColor();
  list->BrushColor = StructogramConfig::BrushColor();
}

void TFStructogram::Repaint(TStrList *list, bool layout) {
  if (!list)
    return;
  // The new layout has to come before Sync, which reads the picture size from the list.
  if (layout)
    list->ResizeAll();
  if (TListImage *i = ImageOf(list))
    i->Sync(); // drawn anew when shown

  UpdateCanvasSize();
}

void TFStructogram::RepaintAll(bool layout) {
  // Each is drawn anew when it is shown.
  for (TListImage *image : std::as_const(Images)) {
    if (layout)
      image->StrList->ResizeAll();
    image->Sync();
  }
  UpdateCanvasSize();
}

void TFStructogram::UpdateCanvasSize() {
  // Starting from a single pixel at the origin keeps the rectangle valid without any diagram and
  // makes the canvas begin at the top left.
  QRect all(0, 0, 1, 1);
  for (TListImage *i : Images)
    all |= PictureRect(i);
  // The room without scroll bars: bars come only when the diagrams need them.
  const QSize view = ScrollBox->maximumViewportSize();
  // The canvas is never smaller than the view and leaves 40 pixels beyond the last diagram. In a
  // view 600 wide, a right edge at 300 gives 600 and one at 700 gives 740.
  ScrollCanvas->resize(std::max(view.width(), all.right() + 40), std::max(view.height(), all.bottom() + 40));
}

void TFStructogram::ShowStart() {
  // Stays set after ApplyStart, so that the start can be applied again until the view is scrolled
  // in another way.
  startPending_ = true;
  ApplyStart();
}

void TFStructogram::ApplyStart() {
  if (!startPending_)
    return;
  // The frontmost algorithm decides; without one the first diagram does, and with no diagram the
  // view goes to the origin.
  const TStrList *d = getAlgorithm();
  if (!d)
    d = getList();
  QPoint to;
  if (d) {
    // Before the window has its size the view is not known; the start then counts as in view.
    const QWidget *viewport = ScrollBox->viewport();
    const QSize view = viewport->isVisible() ? viewport->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize size = d->PictureSize();
    // From the top left when the start is in view there, with a good part of the diagram;
    // otherwise the start comes to the top left of the view.
    const auto value = [](int start, int extent, int shown) {
      // In a view of 600, a diagram of 800 starting at 50 needs 50 + 300 = 350, which fits, so the
      // view stays at 0. Starting at 400 it needs 700, so the view moves to 390, the margin before
      // the start.
      return start + std::min(extent, shown / 2) <= shown ? 0 : std::max(0, start - kStartMargin);
    };
    to = QPoint(value(d->ImagePos.x(), size.width(), view.width()),
                value(d->ImagePos.y(), size.height(), view.height()));
  }
  applyingStart_ = true;
  ScrollBox->horizontalScrollBar()->setValue(to.x());
  ScrollBox->verticalScrollBar()->setValue(to.y());
  applyingStart_ = false;
}

TStrAlgorithm *TFStructogram::getAlgorithm() const {
  // Searches from the end, where BringToFront puts what was pressed last. The check of Kind is
  // what justifies the cast.
  for (qsizetype i = Doc.Diagrams.size() - 1; i >= 0; --i)
    if (Doc.Diagrams[i]->Kind == kAlgorithm)
      return static_cast<TStrAlgorithm *>(Doc.Diagrams[i]);
  return nullptr;
}

// The first entry is the rearmost diagram, of whatever kind.
TStrList *TFStructogram::getList() const { return Doc.Diagrams.isEmpty() ? nullptr : Doc.Diagrams.first(); }

// ---------------------------------------------------------------- filling the window

void TFStructogram::Registered() {
  SetCaption(Pathname);
  // A window that reads its file again keeps its one tab.
  JoinTabs();
}

void TFStructogram::StartAlgorithm(const QString &title) {
  StructogramConfig::Sync();
  // The algorithm enters the document here but has no picture yet; callers fetch it with
  // getAlgorithm, fill it and then call AddDiagram.
  TStrAlgorithm *a = Doc.AddAlgorithm();
  a->text = title;
  a->SwitchWithCaseLine = StoredStructogramSettings().SwitchWithCaseLine;
  ApplyColors(a);
}

void TFStructogram::New() {
  if (Pathname.isEmpty())
    Pathname = DocumentHost()->getFilename(QStringLiteral(".jsg"));
  Registered();
  StartAlgorithm(StructogramSettings().Algorithm() + u' ' + QFileInfo(Pathname).completeBaseName());
  TStrAlgorithm *a = getAlgorithm();
  // A new algorithm starts with one statement behind its head.
  a->insert(a, new TStrStatement(a));
  AddDiagram(a);
  // Works only after AddDiagram, since Repaint looks up the picture of the list.
  Repaint(a, true);
  ShowStart();
  // The starting statement does not count as a change.
  SetModified(false);
  Enter();
  setFocus();
}

void TFStructogram::FromText(const QString &s) {
  if (Pathname.isEmpty())
    Pathname = DocumentHost()->getFilename(QStringLiteral(".jsg"));
  Registered();
  try {
    Build(s, false);
  } catch (const EStructogramTooDeep &) {
    // Nothing was made of the text: the new window has no file and goes again.
    SetModified(false);
    AlreadySavedAs = true;
    Close();
    throw;
  }
}

// Puts chains and declarations of all diagrams into one string, which is compared to tell whether
// anything differs from the generated state. The order of the diagrams counts too.
QString TFStructogram::Content() const {
  QStringList all;
  for (const TStrList *d : Doc.Diagrams)
    all << d->asString() + u'\n' + d->Declarations;
  return all.join(u'\n');
}

bool TFStructogram::HandEdited(const QString &s) const {
  // The quick test comes first: if nothing differs from what Build last recorded, the text need
  // not be generated again.
  const QString now = Content();
  if (now == generated_)
    return false;
  // What the text gives again loses nothing either.
  TStrAlgorithm fresh(0, Doc.Font);
  // The same title that Build gives, so that the title does not make a difference.
  fresh.text = StructogramSettings().Algorithm() + u' ';
  try {
    TGenerateStructogram generator;
    generator.GenerateStructogram(s, &fresh);
  } catch (...) {
    // When the text cannot be generated there is nothing to compare with, and the diagrams count
    // as edited so that the user is asked.
    return true;
  }
  // The right side repeats the form Content gives a single diagram; the two must be changed
  // together.
  return Doc.Diagrams.size() != 1 || now != fresh.asString() + u'\n' + fresh.Declarations;
}

QString TFStructogram::FreeNameBeside() const {
  IDocumentHost *host = DocumentHost();
  const QString base = WithoutExtension(Pathname);
  // Numbering starts at 2: beside "a.jsg" it tries "a (2).jsg", then "a (3).jsg". A name is taken
  // if the file exists or a window is open for it, since such a window may not have been saved
  // yet.
  for (int n = 2;; ++n) {
    const QString path = base + QStringLiteral(" (%1).jsg").arg(n);
    if (!QFileInfo::exists(path) && !GibTDIFensterTyp(*host, path, QStringLiteral("%S%")))
      return path;
  }
}

TFStructogram *TFStructogram::RenewFromText(const QString &s) {
  CloseEdit(true);
  // The diagrams may hold work of the user's own since they were generated: replaced only when
  // the user agrees, or kept beside the new structogram.
  if (HandEdited(s)) {
    // The answer is the position in the button list: 0 replaces, 1 keeps both.
    const int answer = Dialogs().ChooseButton(
        DialogTitle(TMsgDlgType::mtConfirmation), QString(LNGReplaceEdited).replace(QLatin1String("%s"), Pathname),
        {LNGReplace, LNGKeepBoth, ButtonCaption(mbCancel)}, 2, TMsgDlgType::mtConfirmation, this);
    // This window stays untouched, and the new one gets a free name before FromText, which would
    // otherwise ask for one.
    if (answer == 1) {
      QWidget *main = DocumentHost()->MainWindow();
      auto *other = new TFStructogram(main ? main : parentWidget());
      other->Pathname = FreeNameBeside();
      other->FromText(s);
      return other;
    }
    // Any other answer cancels, and the null result tells the caller that nothing was made.
    if (answer != 0)
      return nullptr;
  }
  Build(s, true);
  return this;
}

void TFStructogram::Build(const QString &s, bool backup) {
  // Made aside first: a text nested deeper than a diagram holds is refused and leaves the
  // window as it was. Any other generator error still shows what was built; the error goes on
  // to the caller.
  StructogramConfig::Sync();
  // A local algorithm that ends with this method, which is why its chain has to be detached below
  // before it goes.
  TStrAlgorithm fresh(PuzzleMode(), Doc.Font);
  fresh.text = StructogramSettings().Algorithm() + u' ';
  std::exception_ptr failure;
  try {
    TGenerateStructogram generator;
    generator.GenerateStructogram(s, &fresh);
  } catch (const EStructogramTooDeep &) {
    // Passed on before FreeAllDiagrams, so the old diagrams survive.
    throw;
  } catch (...) {
    // Kept for later, because the part that was built is to be shown before the error goes on.
    failure = std::current_exception();
  }
  FreeAllDiagrams();
  StartAlgorithm(fresh.text);
  TStrAlgorithm *a = getAlgorithm();
  a->Declarations = fresh.Declarations;
  a->OuterNames = fresh.OuterNames;
  // Moves the chain without copying it. Both ends of the link to the old head are cut, so that
  // fresh no longer holds the elements when it is destroyed; setList then makes the elements name
  // the new algorithm as their list.
  if (TStrElement *first = fresh.next) {
    fresh.next = nullptr;
    first->prev = nullptr;
    a->insert(a, first);
    a->setList(a);
  }
  AddDiagram(a);
  // An incomplete result is shown but neither saved nor recorded as generated, so the file keeps
  // its content.
  if (failure) {
    Repaint(a, true);
    ShowStart();
    std::rethrow_exception(failure);
  }
  Repaint(a, true);
  ShowStart();
  Save(backup);
  // Recorded after the diagram is complete; HandEdited compares with it when the text is to be
  // generated again.
  generated_ = Content();
  Enter();
  setFocus();
}

// ---------------------------------------------------------------- document base

void TFStructogram::SetFont(const QFont &aFont) {
  Doc.Font = aFont;
  setFont(aFont);
  // Each diagram keeps a font of its own, and new text sizes call for a new layout.
  for (TStrList *d : Doc.Diagrams)
    d->setFont(aFont);
  RepaintAll(true);
  SetModified(true);
  // Also becomes the font that windows opened later start with, if settings are stored.
  StructogramConfig::SetStructogramFont(aFont);
}

QFont TFStructogram::GetFont() { return Doc.Font; }

void TFStructogram::SetFontSize(int Delta) {
  QFont f = Doc.Font;
  // The size does not go below 6 points: 7 reduced by 1 gives 6, and 6 stays 6.
  f.setPointSize(std::max(6, f.pointSize() + Delta));
  SetFont(f);
}

void TFStructogram::SetOptions() {
  StructogramConfig::Sync();
  // Redraws without a new layout.
  RepaintAll(false);
  // A locked structogram offers no Pascal generation and hides the data types.
  const bool free = !StructogramConfig::LockedStructogram();
  TBGeneratePascal->setEnabled(free);
  MIDatatypeItem->setVisible(free);
  MIGenerateMethod->setEnabled(free);
  MIGenerateProgram->setEnabled(free);
}

void TFStructogram::CutToClipboard() {
  // Cutting works on text being edited only; diagrams are not cut this way.
  if (!Editing())
    return;
  EditMemo->cut();
  SetModified(true);
  UpdateState();
}

void TFStructogram::CopyToClipboard() {
  // While an element is edited its selected text is copied, otherwise a picture of all diagrams.
  if (Editing()) {
    EditMemo->copy();
    return;
  }
  const QRect all = PicturesRect();
  const QImage bitmap = PictureOf(all);
  // The clipboard keeps its content unless PictureShown accepts the picture.
  if (PictureShown(bitmap, all))
    QApplication::clipboard()->setImage(bitmap);
  UpdateState();
}

void TFStructogram::PasteFromClipboard() {
  if (Editing())
    EditMemo->paste();
}

QString TFStructogram::GetSaveAsName() {
  const TStrAlgorithm *a = getAlgorithm();
  return a ? a->getAlgorithmName() : QString();
}

void TFStructogram::Enter() {
  if (Lockenter)
    return;
  TFFormular::Enter();
  if (ToolBarPanel->isVisible() && ToolBarPanel->focusPolicy() != Qt::NoFocus)
    ToolBarPanel->setFocus();
}

void TFStructogram::UpdateState() {
  TFFormular::UpdateState();
  DocumentHost()->SetCommandEnabled(TCommand::CopyNormal, true);
  DocumentHost()->SetCommandEnabled(TCommand::Copy, true);
  MISwitchWithCaseLine->setChecked(StructogramConfig::SwitchWithCaseLine());
  // A read-only document takes no new elements, so their buttons are off.
  for (QAction *b : {TBStatement, TBIf, TBSwitch, TBwhile, TBDoWhile, TBFor, TBSubProgram, TBBreak})
    b->setEnabled(!ReadOnly);
}

void TFStructogram::SetLanguage() {
  // Has to come first, because the texts read below are those of the section it loads.
  StructogramConfig::SetLanguageInForm(QStringLiteral("Structogram"), this);
  const StringList &texts = StructogramConfig::LanguageTexts();
  // Sets the German text first and replaces it only by a translation that is not empty, so a field
  // is never left blank.
  const auto take = [&texts](QString &field, const char *key, const char *german) {
    field = QString::fromUtf8(german);
    if (const QString v = texts.Values(QLatin1String(key)); !v.isEmpty())
      field = v;
  };
  take(LNGTryAgain, "LNGTryAgain", "Versuche es nochmal!");
  take(LNGSolved, "LNGSolved", "Prima, gelöst!");
  take(LNGStartPuzzleMode, "LNGStartPuzzleMode",
       "Wechseln Sie in den Puzzlemodus mit der fertigen Lösung aus einem einzigen Algorithmus-Struktogramm.");
  take(LNGEasy, "LNGEasy", "Leicht");
  take(LNGMedium, "LNGMedium", "Mittel");
  take(LNGHard, "LNGHard", "Schwer");
  take(LNGVeryHard, "LNGVeryHard", "SehrSchwer");
  take(LNGNoPictureFormat, "LNGNoPictureFormat", "%s: Bilder dieser Art werden nicht geschrieben.");
  take(LNGReplaceEdited, "LNGReplaceEdited",
       "%s wurde von Hand bearbeitet. Durch das neu erzeugte Struktogramm ersetzen oder beide behalten (das neue "
       "unter einem neuen Namen)?");
  take(LNGReplace, "LNGReplace", "Ersetzen");
  take(LNGKeepBoth, "LNGKeepBoth", "Beide behalten");
  take(LNGReadOnlySave, "LNGReadOnlySave", "%s ist schreibgeschützt. Unter einem anderen Namen speichern?");
  take(LNGReadOnlyClose, "LNGReadOnlyClose",
       "%s ist schreibgeschützt. Die Änderungen unter einem anderen Namen speichern? Bei Nein gehen sie verloren.");
  take(LNGPictureTooLarge, "LNGPictureTooLarge",
       "Das Bild wäre %1 × %2 Pixel groß. Ein Bild ist höchstens %3 Pixel breit und hoch und hat höchstens %4 "
       "Millionen Pixel.");
  // The hint goes to a widget and not to a member, hence the local string.
  QString bin;
  take(bin, "TrashImage.Hint", "Papierkorb");
  TrashImage->setToolTip(bin);
  // The structogram words may have changed with the language.
  StructogramConfig::Sync();
}

// Writing needs no question when the file is the window's own or when nothing exists at the path
// that could be overwritten.
bool TFStructogram::MayWriteFileUnasked() { return HasOwnFile() || !QFileInfo::exists(Pathname); }

void TFStructogram::ChangeStyle() {
  ApplyImages(StructogramConfig::IsDark());
  QPalette pal = ScrollCanvas->palette();
  pal.setColor(QPalette::Window, TColorToQColor(StructogramConfig::BrushColor()));
  ScrollCanvas->setPalette(pal);
  QPalette memo = EditMemo->palette();
  // Sky blue, darkened under a dark style so that the text stays readable.
  memo.setColor(QPalette::Base, StructogramConfig::IsDark() ? QColor(0x2A, 0x4A, 0x6A) : QColor(0xA6, 0xCA, 0xF0));
  EditMemo->setPalette(memo);
  // Diagrams hold copies of the colours and would keep the old style without this. Colours do not
  // change sizes, so no layout is needed.
  for (TStrList *d : Doc.Diagrams)
    ApplyColors(d);
  RepaintAll(false);
}

// ---------------------------------------------------------------- puzzle mode

void TFStructogram::SetPuzzleMode(int mode) {
  Doc.PuzzleMode = mode;
  MIPuzzle->setChecked(mode != 0);
  // The button that checks the solution is there only in puzzle mode.
  TBPuzzle->setVisible(mode != 0);
}

void TFStructogram::MIPuzzleClick() {
  if (PuzzleMode() > 0) {
    SetPuzzleMode(0);
    // Leaving the mode drops the solution; the diagrams stay as they are.
    Doc.Solution.clear();
  } else if (Doc.Diagrams.size() == 1 && Doc.Diagrams.first()->Kind == kAlgorithm) {
    SetPuzzleMode(1);
    Doc.Diagrams.first()->setPuzzleMode(1);
    // The finished diagram is kept as text, against which BBPuzzleClick later compares the user's
    // arrangement.
    Doc.Solution = Doc.Diagrams.first()->asString();
  } else {
    ShowMessage(LNGStartPuzzleMode);
  }
  // The entry is checkable and toggles itself on a click; this sets the mark back to the real mode
  // when the change was refused.
  MIPuzzle->setChecked(PuzzleMode() != 0);
}

void TFStructogram::BBPuzzleClick() {
  const TStrAlgorithm *a = getAlgorithm();
  if (!a)
    return;
  // Solved means that the frontmost algorithm gives exactly the same text as the solution.
  ShowMessage(a->asString() == Doc.Solution ? LNGSolved : LNGTryAgain);
}

void TFStructogram::MakeVeryHard() {
  CloseEdit(true);
  curElement = nullptr; // the element may be one of those that go
  // Runs over a copy, because FreeDiagram takes entries out of Images during the loop.
  for (TListImage *i : QList<TListImage *>(Images)) {
    TStrList *d = i->StrList;
    d->Collapse();
    // A diagram with nothing left behind its head after collapsing is removed together with its
    // picture.
    if (d->next)
      Repaint(d, true);
    else
      FreeDiagram(i);
  }
}

// ---------------------------------------------------------------- registration

void RegisterStructogramKind() {
  TDocumentKind kind;
  kind.Tag = TagStructogram;
  // The same type string is used to look for open structogram windows in StructogramFromText and
  // FreeNameBeside; all of them have to agree.
  kind.FormType = QStringLiteral("%S%");
  kind.Extensions = {QStringLiteral(".jsg"), QStringLiteral(".nsd")};
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    auto *s = new TFStructogram(DocumentHost()->MainWindow());
    // When opening fails there is no window to report and no state to restore.
    if (!s->Open(path))
      return nullptr;
    QString st = state;
    s->setState(st);
    return s;
  };
  kind.FromSource = [](const QString &source, const QString &text) {
    // The structogram lies beside its source under the same name, so "x.pas" leads to "x.jsg".
    return StructogramFromText(text, ChangeFileExt(source, QStringLiteral(".jsg")));
  };
  // The clipboard works on the element's text being edited; a copy otherwise takes the picture.
  kind.ViewCommands = {
      ViewCommandOf(TCommand::Cut, &TFStructogram::CutToClipboard),
      ViewCommandOf(TCommand::CopyNormal, &TFStructogram::CopyToClipboard),
      ViewCommandOf(TCommand::Paste, &TFStructogram::PasteFromClipboard),
      ViewCommandOf(TCommand::Export, &TFStructogram::Export),
  };
  kind.SaveAsType = [] {
    // A caption and its file pattern separated by bars, followed by the extension a saved file
    // gets.
    return TDocumentKind::TFileType{StructogramConfig::LNGStructogram() + QStringLiteral(" (*.jsg)|*.jsg|"),
                                    QStringLiteral(".jsg")};
  };
  kind.MayWriteFileUnasked = [](TFFormular &f) {
    auto *s = qobject_cast<TFStructogram *>(&f);
    // A form that is not a structogram window is not held back here.
    return !s || s->MayWriteFileUnasked();
  };
  kind.SetOptions = [](TFFormular &f) {
    if (auto *s = qobject_cast<TFStructogram *>(&f))
      s->SetOptions();
  };
  DocumentKinds().Register(kind);
}
