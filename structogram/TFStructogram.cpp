#include "structogram/TFStructogram.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/StringList.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "platform/wmf/WmfDevice.h"
#include "structogram/StructogramConfig.h"
#include "structogram/StructogramFromText.h"
#include "structogram/StructogramImages.h"
#include "structogram/TStrHitTest.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"
#include "util/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <thread>
#include <utility>

using namespace StrHitTest;

namespace {

constexpr int kPanelWidth = 24;
constexpr int kDropRange = 30;   // how near a dragged piece must come to a diagram to be dropped
constexpr int kStartMargin = 10; // room left of and above a diagram's start brought into view
// Pictures made of diagrams (export, clipboard, print): a metafile holds 16-bit coordinates, and
// a larger bitmap would take more memory than a person's machine may have.
constexpr int kMaxPictureSide = 32000;
constexpr qint64 kMaxPicturePixels = 64'000'000;

QString WithoutExtension(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > slash ? path.left(dot) : path;
}

QString ToMemo(QString s) { return s.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
QString FromMemo(QString s) { return s.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }

QRect PictureRect(const TListImage *i) { return QRect(i->StrList->ImagePos, i->StrList->PictureSize()); }

bool IsCaseLabel(const TStrElement *e) { return e && e->Kind == kOneCase; }

// The element a drop at a case label goes to: the target in the chain behind the label.
TStrElement *BehindLabel(TStrElement *e, int x, int y) {
  if (!IsCaseLabel(e))
    return e;
  return e->next ? FindDropTarget(e->next, x, y) : nullptr;
}

// Every element of a chain and of its nested chains belongs to the diagram.
void Reparent(TStrElement *first, TStrList *list) {
  for (TStrElement *e = first; e; e = e->next)
    e->setList(list);
}

} // namespace

// ---------------------------------------------------------------- TListImage

TListImage::TListImage(QWidget *parent, TStrList *list) : QWidget(parent), StrList(list) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setObjectName(QStringLiteral("ListImage"));
}

void TListImage::Sync() {
  // A widget is at most this large; a diagram beyond it shows its start.
  const QSize size = StrList->PictureSize().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  setGeometry(QRect(StrList->ImagePos, size));
  update();
}

QRect TListImage::MarkRect(const TRect &m) {
  // The three rows of a line mark reach two above and one below it.
  return QRect(m.Left - 1, m.Top - 3, m.Right - m.Left + 2, m.Bottom - m.Top + 6);
}

void TListImage::paintEvent(QPaintEvent *event) {
  if (!StrList)
    return;
  const QRect area = event->rect();
  // Drawn where it is shown, when it is shown: no picture is kept. A diagram above covers what
  // lies below it (the widget is opaque), so only what can be seen is drawn.
  QPainter p(this);
  StrList->PaintPart(p, area);
  if (DropMark.Top < 0)
    return;
  p.setPen(DropMarkColor);
  const TRect &m = DropMark;
  if (m.Top == m.Bottom) {
    // Three rows around the element's border, which itself stays.
    for (int y : {m.Top - 2, m.Top - 1, m.Top + 1})
      p.drawLine(m.Left + 1, y, m.Right - 1, y);
  } else {
    p.drawRect(m.Left, m.Top, m.Right - m.Left - 1, m.Bottom - m.Top - 1);
    p.drawRect(m.Left + 1, m.Top + 1, m.Right - m.Left - 3, m.Bottom - m.Top - 3);
  }
}

// ---------------------------------------------------------------- creation

TFStructogram::TFStructogram(QWidget *AOwner) : TFFormular(AOwner) {
  FormTag = TagStructogram;
  setObjectName(QStringLiteral("FStructogram"));
  setFocusPolicy(Qt::ClickFocus);
  setWindowTitle(QStringLiteral("Diagram"));
  StructogramConfig::Sync();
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

  struct Button {
    QAction *&action;
    const char *name, *hint;
    int tag;
  };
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
  ScrollBox->setWidgetResizable(false);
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
      if (!applyingStart_)
        startPending_ = false;
    });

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
  for (auto [a, name, caption] : {std::tuple{&MIBoolean, "MIBoolean", "boolean"},
                                  {&MIChar, "MIChar", "char"},
                                  {&MIDouble, "MIDouble", "double"},
                                  {&MIFloat, "MIFloat", "real"},
                                  {&MIInt, "MIInt", "integer"},
                                  {&MIString, "MIString", "String"}}) {
    QAction *action = item(MIDatatype, *a, name, caption);
    action->setCheckable(true);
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
  for (int i = 0; i < ToolBarPanel->actions().size(); ++i)
    ToolBarPanel->actions().at(i)->setIcon(QIcon(StructogramImages::ToolBar(i, dark)));
  TrashImage->setPixmap(StructogramImages::WasteBin(dark, 20));
  const std::pair<QAction *, int> popup[] = {
      {MIDelete, 0},        {MICopy, 1},   {MIGenerateMethod, 2}, {MIGenerateProgram, 2},
      {MICopyAsPicture, 1}, {MIPuzzle, 3}, {MIFont, 4},           {MIConfiguration, 5}};
  for (auto [a, i] : popup)
    a->setIcon(QIcon(StructogramImages::Popup(i, dark)));
}

// ---------------------------------------------------------------- diagrams and pictures

TListImage *TFStructogram::NewImage(TStrList *list) {
  ApplyColors(list);
  auto *image = new TListImage(ScrollCanvas, list);
  image->installEventFilter(this);
  image->setContextMenuPolicy(Qt::PreventContextMenu);
  Images.append(image);
  image->Sync();
  image->show();
  return image;
}

TListImage *TFStructogram::AddDiagram(TStrList *list) {
  if (!Doc.Diagrams.contains(list))
    Doc.Diagrams.append(list);
  TListImage *image = NewImage(list);
  UpdateCanvasSize();
  return image;
}

void TFStructogram::FreeDiagram(TListImage *image) {
  if (!image)
    return;
  TStrList *list = image->StrList;
  if (oldCanvas == image) {
    oldCanvas = nullptr;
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
  image->StrList = nullptr;
  image->deleteLater();
  delete list;
  UpdateCanvasSize();
}

void TFStructogram::FreeAllDiagrams() {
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
  qDeleteAll(Doc.Diagrams);
  Doc.Diagrams.clear();
  UpdateCanvasSize();
}

void TFStructogram::BringToFront(TListImage *image) {
  if (Images.isEmpty() || Images.last() == image)
    return;
  Images.removeAll(image);
  Images.append(image);
  Doc.Diagrams.removeAll(image->StrList);
  Doc.Diagrams.append(image->StrList);
  image->raise();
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
  QRect all(0, 0, 1, 1);
  for (TListImage *i : Images)
    all |= PictureRect(i);
  // The room without scroll bars: bars come only when the diagrams need them.
  const QSize view = ScrollBox->maximumViewportSize();
  ScrollCanvas->resize(std::max(view.width(), all.right() + 40), std::max(view.height(), all.bottom() + 40));
}

void TFStructogram::ShowStart() {
  startPending_ = true;
  ApplyStart();
}

void TFStructogram::ApplyStart() {
  if (!startPending_)
    return;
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
  for (qsizetype i = Doc.Diagrams.size() - 1; i >= 0; --i)
    if (Doc.Diagrams[i]->Kind == kAlgorithm)
      return static_cast<TStrAlgorithm *>(Doc.Diagrams[i]);
  return nullptr;
}

TStrList *TFStructogram::getList() const { return Doc.Diagrams.isEmpty() ? nullptr : Doc.Diagrams.first(); }

// ---------------------------------------------------------------- filling the window

void TFStructogram::Registered() {
  SetCaption(Pathname);
  // A window that reads its file again keeps its one tab.
  JoinTabs();
}

void TFStructogram::StartAlgorithm(const QString &title) {
  StructogramConfig::Sync();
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
  a->insert(a, new TStrStatement(a));
  AddDiagram(a);
  Repaint(a, true);
  ShowStart();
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

QString TFStructogram::Content() const {
  QStringList all;
  for (const TStrList *d : Doc.Diagrams)
    all << d->asString() + u'\n' + d->Declarations;
  return all.join(u'\n');
}

bool TFStructogram::HandEdited(const QString &s) const {
  const QString now = Content();
  if (now == generated_)
    return false;
  // What the text gives again loses nothing either.
  TStrAlgorithm fresh(0, Doc.Font);
  fresh.text = StructogramSettings().Algorithm() + u' ';
  try {
    TGenerateStructogram generator;
    generator.GenerateStructogram(s, &fresh);
  } catch (...) {
    return true;
  }
  return Doc.Diagrams.size() != 1 || now != fresh.asString() + u'\n' + fresh.Declarations;
}

QString TFStructogram::FreeNameBeside() const {
  IDocumentHost *host = DocumentHost();
  const QString base = WithoutExtension(Pathname);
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
    const int answer = Dialogs().ChooseButton(
        DialogTitle(TMsgDlgType::mtConfirmation), QString(LNGReplaceEdited).replace(QLatin1String("%s"), Pathname),
        {LNGReplace, LNGKeepBoth, ButtonCaption(mbCancel)}, 2, TMsgDlgType::mtConfirmation, this);
    if (answer == 1) {
      QWidget *main = DocumentHost()->MainWindow();
      auto *other = new TFStructogram(main ? main : parentWidget());
      other->Pathname = FreeNameBeside();
      other->FromText(s);
      return other;
    }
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
  TStrAlgorithm fresh(PuzzleMode(), Doc.Font);
  fresh.text = StructogramSettings().Algorithm() + u' ';
  std::exception_ptr failure;
  try {
    TGenerateStructogram generator;
    generator.GenerateStructogram(s, &fresh);
  } catch (const EStructogramTooDeep &) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  FreeAllDiagrams();
  StartAlgorithm(fresh.text);
  TStrAlgorithm *a = getAlgorithm();
  a->Declarations = fresh.Declarations;
  a->OuterNames = fresh.OuterNames;
  if (TStrElement *first = fresh.next) {
    fresh.next = nullptr;
    first->prev = nullptr;
    a->insert(a, first);
    a->setList(a);
  }
  AddDiagram(a);
  if (failure) {
    Repaint(a, true);
    ShowStart();
    std::rethrow_exception(failure);
  }
  Repaint(a, true);
  ShowStart();
  Save(backup);
  generated_ = Content();
  Enter();
  setFocus();
}

namespace {
// A file from this size is read on a thread of its own, while the window's thread goes on
// answering (painting, its timers; no input until the file is read).
constexpr qint64 kReadAsideBytes = 1 << 20;

bool ReadAside(TStructogramDocument &doc, const QString &path) {
  WaitCursor wait;
  bool ok = false;
  QEventLoop loop;
  std::thread reader([&] {
    ok = doc.LoadFromFile(path);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  reader.join();
  return ok;
}
} // namespace

bool TFStructogram::Open(const QString &aPathname, TStructogramDocument *read) {
  CloseEdit(true);
  FreeAllDiagrams();
  Doc.ErrorText.clear();
  bool ok = true;
  if (read) {
    Doc.TakeFrom(*read);
  } else if (QFileInfo(aPathname).size() >= kReadAsideBytes) {
    TStructogramDocument aside;
    aside.Font = Doc.Font;
    aside.FontColor = Doc.FontColor;
    aside.PuzzleMode = Doc.PuzzleMode;
    ok = ReadAside(aside, aPathname);
    Doc.TakeFrom(aside);
  } else {
    ok = Doc.LoadFromFile(aPathname);
  }
  if (!ok) {
    ErrorMsg(Doc.ErrorText.isEmpty() ? aPathname : aPathname + QStringLiteral(": ") + Doc.ErrorText);
    // The window never joined the tabs; it goes without touching the file history.
    IDocumentHost *host = DocumentHost();
    host->ForgetDocument(this);
    if (TFFormular *selected = host->getSelectedTabForm(); selected && selected != this)
      selected->OpenWindow();
    if (Frame())
      Frame()->hide();
    hide();
    (Frame() ? static_cast<QObject *>(Frame()) : this)->deleteLater();
    return false;
  }
  // One picture widget each, the canvas sized once; what is shown is drawn when it is painted.
  for (TStrList *d : std::as_const(Doc.Diagrams))
    NewImage(d);
  UpdateCanvasSize();
  ShowStart();
  SetPuzzleMode(Doc.PuzzleMode);
  setFont(Doc.Font);
  Pathname = aPathname;
  OwnFile = aPathname;
  NoteDiskAge();
  Registered();
  SetModified(false);
  if (!rereading_) {
    Enter();
    setFocus();
  }
  ReadOnly = IsReadOnlyFile(aPathname);
  // The main window's commands are the active document's.
  if (!rereading_ || InFront())
    UpdateState();
  return true;
}

bool TFStructogram::ReloadFromDisk() {
  // Read aside first: a file that cannot be read leaves the window as it is, and the one read
  // is the one shown.
  TStructogramDocument probe;
  if (!probe.LoadFromFile(Pathname)) {
    ErrorMsg(probe.ErrorText.isEmpty() ? Pathname : Pathname + QStringLiteral(": ") + probe.ErrorText);
    return false;
  }
  rereading_ = true;
  const bool read = Open(Pathname, &probe);
  rereading_ = false;
  return read;
}

// ---------------------------------------------------------------- document base

void TFStructogram::FormCloseQuery(bool &CanClose) {
  CanClose = true;
  if (!Modified() || AlreadySavedAs)
    return;
  CloseEdit(true);
  closing_ = true;
  const bool written = DocumentHost()->DoSave(this, true);
  closing_ = false;
  // A save that failed or was cancelled keeps the window, so nothing is lost.
  if (!written || Modified()) {
    CanClose = false;
    return;
  }
  AlreadySavedAs = true;
}

bool TFStructogram::AskOverwrite(const QString &path) {
  return MessageDlg(StructogramConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), path),
                    TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) == mrYes;
}

bool TFStructogram::WriteTo(const QString &path, bool backup) {
  try {
    SourceFile::WriteFile(path, Doc.FileBytes(), backup);
    if (path == Pathname) {
      OwnFile = path;
      NoteDiskAge();
    }
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
}

void TFStructogram::SavePuzzleVariants() {
  const QString base =
      WithTrailingDelimiter(QFileInfo(Pathname).absolutePath()) + QFileInfo(Pathname).completeBaseName();
  IDocumentHost *host = DocumentHost();
  const auto variant = [&](int mode, const QString &word) -> TFStructogram * {
    const QString file = base + word + QStringLiteral(".jsg");
    auto *open = qobject_cast<TFStructogram *>(GibTDIFensterTyp(*host, file, QStringLiteral("%S%")));
    // A file of that name that no window of ours shows may be someone's work.
    if (!open && QFileInfo::exists(file) && !AskOverwrite(file))
      return nullptr;
    Doc.PuzzleMode = mode;
    const bool written = WriteTo(file, false);
    Doc.PuzzleMode = 1;
    if (!written)
      return nullptr;
    if (open) {
      open->Open(file); // the window shows the new variant instead of saving its old one over it
      return open;
    }
    if (host->OpenFile(file))
      host->RearrangeFileHistory(file);
    return qobject_cast<TFStructogram *>(GibTDIFensterTyp(*host, file, QStringLiteral("%S%")));
  };
  variant(2, LNGMedium);
  variant(3, LNGHard);
  if (TFStructogram *veryHard = variant(4, LNGVeryHard)) {
    veryHard->MakeVeryHard();
    veryHard->Save(false);
  }
  const QString easy = base + LNGEasy + QStringLiteral(".jsg");
  if (!GibTDIFensterTyp(*host, easy, QStringLiteral("%S%")) && QFileInfo::exists(easy) && !AskOverwrite(easy))
    return; // the document keeps its name and stays modified
  Doc.PuzzleMode = 1;
  if (!WriteTo(easy, false))
    return;
  Pathname = easy;
  OwnFile = easy;
  SetCaption(easy);
  NotifyChanged();
  host->RearrangeFileHistory(easy);
  SetModified(false);
  OpenWindow();
}

void TFStructogram::Save(bool MitBackup) {
  CloseEdit(true);
  if (PuzzleMode() == 1 && !QFileInfo(Pathname).completeBaseName().contains(LNGEasy, Qt::CaseInsensitive)) {
    SavePuzzleVariants();
    return;
  }
  if (ReadOnly && Pathname == OwnFile) {
    SaveReadOnly();
    return;
  }
  if (!MayWriteOverFile())
    return;
  if (!WriteTo(Pathname, MitBackup))
    return;
  SetModified(false);
  if (ReadOnly) {
    // Saved under another name: the new file is the window's own and may be written.
    ReadOnly = false;
    UpdateState();
  }
}

// The write-protected file stays as it is: the changes go under another name, or, when the
// window closes, the user may give them up, so that a closing never hangs on this file.
void TFStructogram::SaveReadOnly() {
  IDocumentHost *host = DocumentHost();
  const bool closing = closing_ || host->IsClosing();
  const QString text = QString(closing ? LNGReadOnlyClose : LNGReadOnlySave).replace(QLatin1String("%s"), Pathname);
  const int answer = MessageDlg(text, TMsgDlgType::mtConfirmation, closing ? mbYes | mbNo | mbCancel : mbYes | mbNo);
  if (answer == mrYes) {
    OpenWindow(); // Save As works on the active document
    host->RunCommand(TCommand::SaveAs);
  } else if (answer == mrNo && closing) {
    GiveUpChanges();
  }
}

QRect TFStructogram::PicturesRect() const {
  QRect all;
  for (TListImage *i : Images)
    all |= PictureRect(i);
  const int shadow = StructogramConfig::ShadowWidth();
  return QRect(all.topLeft(), QSize(std::max(1, all.width() + shadow), std::max(1, all.height() + shadow)));
}

bool TFStructogram::FitsInPicture(QSize size) {
  return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
         qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

QImage TFStructogram::PictureOf(const QRect &area) const {
  if (!FitsInPicture(area.size()))
    return QImage();
  QImage bitmap(area.size(), QImage::Format_RGB32);
  if (bitmap.isNull())
    return bitmap;
  bitmap.fill(TColorToQColor(StructogramConfig::BrushColor()));
  QPainter p(&bitmap);
  for (TListImage *i : Images) {
    TStrList *d = i->StrList;
    const QRect part = PictureRect(i).intersected(area).translated(-d->ImagePos); // in the diagram's picture
    if (part.isEmpty())
      continue;
    p.save();
    p.translate(d->ImagePos - area.topLeft());
    d->PaintPart(p, part);
    p.restore();
  }
  return bitmap;
}

void TFStructogram::DrawPictures(QPainter &p, const QRect &area) const {
  p.fillRect(QRect(QPoint(0, 0), area.size()), TColorToQColor(StructogramConfig::BrushColor()));
  for (TListImage *i : Images) {
    TStrList *d = i->StrList;
    const QRect part = PictureRect(i).intersected(area).translated(-d->ImagePos);
    if (part.isEmpty())
      continue;
    p.save();
    p.translate(d->ImagePos - area.topLeft());
    d->PaintPart(p, part);
    p.restore();
  }
}

QImage TFStructogram::PictureOf(const QRect &area, double scale) const {
  const QSize size(std::max(1, int(std::lround(area.width() * scale))),
                   std::max(1, int(std::lround(area.height() * scale))));
  if (!FitsInPicture(size))
    return QImage();
  QImage bitmap(size, QImage::Format_RGB32);
  if (bitmap.isNull())
    return bitmap;
  QPainter p(&bitmap);
  p.scale(double(size.width()) / area.width(), double(size.height()) / area.height());
  DrawPictures(p, area);
  return bitmap;
}

QImage TFStructogram::getBitmap() const { return PictureOf(PicturesRect()); }

bool TFStructogram::PictureShown(const QImage &picture, const QRect &area) {
  if (!picture.isNull())
    return true;
  ErrorMsg(QString(LNGPictureTooLarge)
               .arg(area.width())
               .arg(area.height())
               .arg(kMaxPictureSide)
               .arg(kMaxPicturePixels / 1000000));
  return false;
}

void TFStructogram::Print() {
  if (QPrinter *printer = ::Printer())
    Print(*printer);
}

void TFStructogram::Print(QPrinter &printer) { PrintTo(printer); }

void TFStructogram::PrintTo(QPaintDevice &device) {
  // The size on paper is that on the screen; a structogram larger than the page is made smaller
  // until it fits, so that nothing of it is cut off. The picture is drawn at up to the page's
  // resolution, so that its lines and texts stay sharp.
  const QScreen *screen = QGuiApplication::primaryScreen();
  const double screenX = screen ? screen->logicalDotsPerInchX() : 96,
               screenY = screen ? screen->logicalDotsPerInchY() : 96;
  const double toPageX = device.logicalDpiX() / screenX, toPageY = device.logicalDpiY() / screenY;
  const QRect all = PicturesRect();
  const double fit =
      std::min({1.0, device.width() / (all.width() * toPageX), device.height() / (all.height() * toPageY)});
  const int w = std::max(1, int(std::floor(all.width() * toPageX * fit))),
            h = std::max(1, int(std::floor(all.height() * toPageY * fit)));
  // Pixels of the picture per pixel of the screen: as many as the page has, at most four, and no
  // more than a picture may hold.
  double sharp = std::clamp(std::min(double(w) / all.width(), double(h) / all.height()), 0.01, 4.0);
  const double most = std::sqrt(double(kMaxPicturePixels) / (double(all.width()) * all.height()));
  sharp = std::min({sharp, most, double(kMaxPictureSide) / all.width(), double(kMaxPictureSide) / all.height()});
  const QImage bitmap = PictureOf(all, sharp);
  QPainter painter;
  if (bitmap.isNull() || !painter.begin(&device))
    return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, w, h), bitmap);
  painter.end();
}

void TFStructogram::SetFont(const QFont &aFont) {
  Doc.Font = aFont;
  setFont(aFont);
  for (TStrList *d : Doc.Diagrams)
    d->setFont(aFont);
  RepaintAll(true);
  SetModified(true);
  StructogramConfig::SetStructogramFont(aFont);
}

QFont TFStructogram::GetFont() { return Doc.Font; }

void TFStructogram::SetFontSize(int Delta) {
  QFont f = Doc.Font;
  f.setPointSize(std::max(6, f.pointSize() + Delta));
  SetFont(f);
}

void TFStructogram::SetOptions() {
  StructogramConfig::Sync();
  RepaintAll(false);
  const bool free = !StructogramConfig::LockedStructogram();
  TBGeneratePascal->setEnabled(free);
  MIDatatypeItem->setVisible(free);
  MIGenerateMethod->setEnabled(free);
  MIGenerateProgram->setEnabled(free);
}

void TFStructogram::CutToClipboard() {
  if (!Editing())
    return;
  EditMemo->cut();
  SetModified(true);
  UpdateState();
}

void TFStructogram::CopyToClipboard() {
  if (Editing()) {
    EditMemo->copy();
    return;
  }
  const QRect all = PicturesRect();
  const QImage bitmap = PictureOf(all);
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
  for (QAction *b : {TBStatement, TBIf, TBSwitch, TBwhile, TBDoWhile, TBFor, TBSubProgram, TBBreak})
    b->setEnabled(!ReadOnly);
}

void TFStructogram::SetLanguage() {
  StructogramConfig::SetLanguageInForm(QStringLiteral("Structogram"), this);
  const StringList &texts = StructogramConfig::LanguageTexts();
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
  QString bin;
  take(bin, "TrashImage.Hint", "Papierkorb");
  TrashImage->setToolTip(bin);
  // The structogram words may have changed with the language.
  StructogramConfig::Sync();
}

void TFStructogram::ChangeStyle() {
  ApplyImages(StructogramConfig::IsDark());
  QPalette pal = ScrollCanvas->palette();
  pal.setColor(QPalette::Window, TColorToQColor(StructogramConfig::BrushColor()));
  ScrollCanvas->setPalette(pal);
  QPalette memo = EditMemo->palette();
  // Sky blue, darkened under a dark style so that the text stays readable.
  memo.setColor(QPalette::Base, StructogramConfig::IsDark() ? QColor(0x2A, 0x4A, 0x6A) : QColor(0xA6, 0xCA, 0xF0));
  EditMemo->setPalette(memo);
  for (TStrList *d : Doc.Diagrams)
    ApplyColors(d);
  RepaintAll(false);
}

// ---------------------------------------------------------------- puzzle mode

void TFStructogram::SetPuzzleMode(int mode) {
  Doc.PuzzleMode = mode;
  MIPuzzle->setChecked(mode != 0);
  TBPuzzle->setVisible(mode != 0);
}

void TFStructogram::MIPuzzleClick() {
  if (PuzzleMode() > 0) {
    SetPuzzleMode(0);
    Doc.Solution.clear();
  } else if (Doc.Diagrams.size() == 1 && Doc.Diagrams.first()->Kind == kAlgorithm) {
    SetPuzzleMode(1);
    Doc.Diagrams.first()->setPuzzleMode(1);
    Doc.Solution = Doc.Diagrams.first()->asString();
  } else {
    ShowMessage(LNGStartPuzzleMode);
  }
  MIPuzzle->setChecked(PuzzleMode() != 0);
}

void TFStructogram::BBPuzzleClick() {
  const TStrAlgorithm *a = getAlgorithm();
  if (!a)
    return;
  ShowMessage(a->asString() == Doc.Solution ? LNGSolved : LNGTryAgain);
}

void TFStructogram::MakeVeryHard() {
  CloseEdit(true);
  curElement = nullptr; // the element may be one of those that go
  for (TListImage *i : QList<TListImage *>(Images)) {
    TStrList *d = i->StrList;
    d->Collapse();
    if (d->next)
      Repaint(d, true);
    else
      FreeDiagram(i);
  }
}

// ---------------------------------------------------------------- export and clipboard pictures

void TFStructogram::Export() {
  FileDialogRequest req;
  req.title = LNGExportTo;
  req.filter = QStringLiteral("PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|WMF (*.wmf)|*.wmf|");
  req.initialDir = Pathname.isEmpty() ? StructogramConfig::Sourcepath() : QFileInfo(Pathname).absolutePath();
  req.fileName = WithoutExtension(Pathname);
  req.overwritePrompt = false; // the question below asks
  req.parent = this;
  const FileDialogResult r = Dialogs().SaveFile(req);
  if (!r.accepted || r.files.isEmpty())
    return;
  QString name = r.files.first();
  StructogramConfig::SetSourcepath(QFileInfo(name).absolutePath());
  if (QFileInfo(name).suffix().isEmpty())
    name += r.filterIndex == 2   ? QStringLiteral(".bmp")
            : r.filterIndex == 3 ? QStringLiteral(".wmf")
                                 : QStringLiteral(".png");
  if (QFileInfo::exists(name) && !AskOverwrite(name))
    return;
  const QString ext = QFileInfo(name).suffix().toLower();
  const bool raster = ext == QLatin1String("png") || ext == QLatin1String("bmp");
  if (!raster && ext != QLatin1String("wmf")) {
    ErrorMsg(QString(LNGNoPictureFormat).replace(QLatin1String("%s"), name));
    setFocus();
    return;
  }
  const QRect all = PicturesRect();
  if (raster) {
    const QImage bitmap = PictureOf(all);
    try {
      if (PictureShown(bitmap, all))
        PlatformFiles::SaveImage(bitmap, name, ext == QLatin1String("png") ? "png" : "bmp");
    } catch (const Exception &e) {
      ErrorMsg(e.Message);
    }
  } else {
    try {
      // Lines, boxes and texts as the metafile's own records.
      WmfDevice wmf(all.width() + 20, all.height() + 20);
      {
        QPainter p(&wmf);
        DrawPictures(p, all);
      }
      wmf.save(name);
    } catch (const Exception &e) {
      ErrorMsg(e.Message);
    }
  }
  setFocus();
}

void TFStructogram::MICopyDiagramClipboard() {
  TListImage *image = ImageOf(curList);
  if (!image)
    return;
  // What the scroll box shows there, overlapping diagrams too.
  const int shadow = StructogramConfig::ShadowWidth();
  const QRect r = PictureRect(image);
  const QRect area(r.topLeft(), r.size() + QSize(shadow, shadow));
  const QImage bitmap = PictureOf(area);
  if (PictureShown(bitmap, area))
    QApplication::clipboard()->setImage(bitmap);
}

// ---------------------------------------------------------------- drop marks

void TFStructogram::ShowDropPoint(TListImage *target, TStrList *dragged, int x, int y) {
  TStrElement *E = FindDropTarget(target->StrList, x, y);
  E = BehindLabel(E, x, y);
  if (!E) {
    curElement = nullptr;
    return;
  }
  const TStrElement *textOf = E->Kind == kListHead ? static_cast<TStrListHead *>(E)->First() : E;
  const bool hasText = textOf && !textOf->text.isEmpty();
  const TRect &r = E->rct;
  TRect mark;
  if (hasText) {
    if (y < (r.Top + r.Bottom) / 2) {
      mark = {r.Left, r.Top, r.Right, r.Top};
      CurInsert = -1;
    } else {
      const int right = IsDiagram(E) ? static_cast<TStrList *>(E)->rctList.Right : r.Right;
      mark = {r.Left, r.Bottom, right, r.Bottom};
      CurInsert = 1;
    }
  } else {
    const int q = (r.Bottom - r.Top) / 4;
    if (y < r.Top + q) {
      mark = {r.Left, r.Top, r.Right, r.Top};
      CurInsert = -1;
    } else if (y < r.Bottom - q) {
      mark = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      CurInsert = 0;
    } else {
      mark = {r.Left, r.Bottom, r.Right, r.Bottom};
      CurInsert = 1;
    }
  }
  oldShape = mark;
  oldCanvas = target;
  curElement = E;
  if (FitsIn(dragged, E, PuzzleMode(), CurInsert))
    DrawDropMark();
  else
    curElement = nullptr;
}

void TFStructogram::DrawDropMark() {
  if (!oldCanvas)
    return;
  oldCanvas->DropMark = oldShape;
  oldCanvas->DropMarkColor = TColorToQColor(StructogramConfig::PenColor());
  oldCanvas->update(TListImage::MarkRect(oldShape));
}

void TFStructogram::EraseDropMark() {
  if (oldShape.Top >= 0 && oldCanvas) {
    oldCanvas->DropMark = {-1, -1, -1, -1};
    oldCanvas->update(TListImage::MarkRect(oldShape));
  }
  oldShape = {-1, -1, -1, -1};
}

// Among the other pictures, from the front one back, the first within reach of the point that
// has a place for the piece: shows the mark there, or drops the piece.
bool TFStructogram::DropAt(TListImage *image, TStrList *dragged, QPoint q, bool showOnly) {
  for (qsizetype k = Images.size() - 1; k >= 0; --k) {
    TListImage *other = Images[k];
    if (other == image)
      continue;
    const QRect reach = PictureRect(other).adjusted(-kDropRange, -kDropRange, kDropRange, kDropRange);
    if (!reach.contains(q))
      continue;
    const QPoint local = q - other->StrList->ImagePos;
    TStrElement *E = BehindLabel(FindDropTarget(other->StrList, local.x(), local.y()), local.x(), local.y());
    if (!E)
      continue;
    // The place follows the point itself, not the mark of the last move: a quick drag may
    // have shown none.
    ShowDropPoint(other, dragged, local.x(), local.y());
    if (showOnly)
      return true;
    if (curElement) {
      DropListAt(other->StrList, dragged, curElement);
      return true;
    }
  }
  return false;
}

void TFStructogram::DropListAt(TStrList *T, TStrList *D, TStrElement *E) {
  EraseDropMark();
  TStrElement *first = D->next;
  if (!first) {
    IsMoving = false;
    return;
  }
  D->next = nullptr;
  first->prev = nullptr;
  Reparent(first, T);
  // A list head, a case label or a diagram holds its chain: a piece goes behind it, never in
  // its place.
  const bool holder = E->Kind == kListHead || IsCaseLabel(E) || IsDiagram(E);
  if ((PuzzleMode() == 1 || CurInsert == 0) && !holder) {
    T->insert(E, first);
    T->deleteElem(E);
  } else if (CurInsert == 1 || !E->prev || holder) {
    T->insert(E, first);
  } else {
    T->insert(E->prev, first);
  }
  if (curElement == E)
    curElement = nullptr;
  // FinishDrop
  Repaint(T, true);
  SetModified(true);
  FreeDiagram(ImageOf(D));
  curList = T;
  IsMoving = false;
}

// ---------------------------------------------------------------- mouse handling

void TFStructogram::ImageMouseDown(TListImage *image, Qt::MouseButton button, QPoint pos, QPoint screen) {
  if (IgnoreNextMouseDown) {
    IgnoreNextMouseDown = false;
    return;
  }
  if (!IsMoving) {
    BringToFront(image);
    curList = image->StrList;
    MousePos = pos;
    ScreenMousePos = screen;
    CloseEdit(true);
    // Typing goes to the pressed element, so the window takes the keyboard.
    setFocus(Qt::MouseFocusReason);
    curElement = ElementAt(curList, pos.x(), pos.y());
    clicked_ = button == Qt::LeftButton ? curElement : nullptr;
  }
  // A case label stays with its case; the first element of a loose diagram and a title move
  // the whole diagram. Only the left button drags.
  if (button == Qt::LeftButton && Separating == 0 && curElement && curElement->prev && !IsCaseLabel(curElement) &&
      (curElement->prev->Kind == kAlgorithm || !IsDiagram(curElement->prev)))
    Separating = 1;
  UpdateState();
}

void TFStructogram::ImageDblClick(TListImage *image) {
  curList = image->StrList;
  curElement = ElementAt(curList, MousePos.x(), MousePos.y());
  DoEdit(curElement, QString());
  // The press of the second click came before the double click here, so there is none left to
  // swallow.
}

void TFStructogram::ImageMouseMove(TListImage *image, Qt::MouseButtons buttons, QPoint pos, QPoint p) {
  EraseDropMark();
  if (Editing() || !(buttons & Qt::LeftButton))
    return;
  curList = image->StrList;
  const QPoint q = ScrollCanvas->mapFromGlobal(p);
  const int dx = p.x() - ScreenMousePos.x(), dy = p.y() - ScreenMousePos.y();
  if (dx == 0 && dy == 0)
    return;
  if (std::abs(dx) + std::abs(dy) <= 5 && !IsMoving)
    return;
  IsMoving = true;
  clicked_ = nullptr;
  ScreenMousePos = p;
  curElement = ElementAt(curList, pos.x() - dx, pos.y() - dy);
  if (!curElement || Separating != 1) {
    TStrList *d = image->StrList;
    d->ImagePos += QPoint(dx, dy);
    if (d->DontMove) {
      d->ImagePos -= QPoint(dx, dy);
      d->DontMove = false;
    }
    image->Sync();
    UpdateCanvasSize();
    SetModified(true);
    if (d->Kind != kAlgorithm)
      DropAt(image, d, q, true);
  } else if (curElement->prev) {
    CutOut(image, curElement, dx, dy, p);
  }
}

void TFStructogram::CutOut(TListImage *image, TStrElement *elem, int dx, int dy, QPoint screen) {
  TStrList *source = image->StrList;
  TStrElement *pred = elem->prev;
  // The piece is held where the element was pressed and stands where the drag has taken it, so
  // the drag's point stays under the mouse however far the first move went.
  const int offX = MousePos.x() - elem->rct.Left, offY = MousePos.y() - elem->rct.Top;
  const TRect r = elem->rct;
  TStrElement *before = pred;
  // A nested chain never goes empty, and in puzzle mode the place stays as a placeholder.
  if (pred->Kind == kListHead || IsCaseLabel(pred) || PuzzleMode() == 1) {
    auto *placeholder = new TStrStatement(source);
    placeholder->rct = r;
    source->insert(pred, placeholder);
    before = placeholder;
  }
  if (PuzzleMode() == 1) {
    before->next = elem->next;
    if (elem->next)
      elem->next->prev = before;
    elem->next = nullptr;
  } else {
    before->next = nullptr;
  }
  elem->prev = nullptr;
  Repaint(source, true);

  auto *piece = new TStrList(PuzzleMode(), Doc.Font);
  ApplyColors(piece);
  piece->insert(piece, elem);
  Reparent(elem, piece);
  piece->ResizeAll();
  if (piece->rctList.Width() < r.Width())
    piece->rctList.Right = piece->rctList.Left + r.Width();
  if (piece->rctList.Height() < r.Height())
    piece->rctList.Bottom = piece->rctList.Top + r.Height();
  piece->rct = piece->rctList;
  piece->ImagePos = source->ImagePos + QPoint(r.Left + dx, r.Top + dy);
  TListImage *pieceImage = AddDiagram(piece);
  Separating = 2;
  source->DontMove = true;
  IsMoving = false;
  // The drag goes on with the piece, held at the point where the element was taken.
  const QPoint target = pieceImage->mapToGlobal(QPoint(offX, offY));
  dragShift_ += target - screen;
  dragReceiver_ = pieceImage;
  ImageMouseDown(pieceImage, Qt::LeftButton, QPoint(offX, offY), target);
  curList = piece;
}

void TFStructogram::ImageMouseUp(TListImage *image, QPoint pos, QPoint screen) {
  IsMoving = false;
  TStrElement *clicked = std::exchange(clicked_, nullptr);
  if (IgnoreNextMouseUp) {
    IgnoreNextMouseUp = false;
    return;
  }
  // A click into an element opens its text as F2 does, the caret where the click went. Not in
  // puzzle mode, where a click picks a piece up.
  if (clicked && Separating != 2 && PuzzleMode() == 0 && clicked->list == image->StrList &&
      ElementAt(image->StrList, pos.x(), pos.y()) == clicked) {
    Separating = 0;
    DoEdit(clicked, QString());
    if (Editing()) {
      const QPoint at = EditMemo->viewport()->mapFromGlobal(screen);
      if (EditMemo->viewport()->rect().contains(at))
        EditMemo->setTextCursor(EditMemo->cursorForPosition(at));
    }
    return;
  }
  TStrList *D = image->StrList;
  const TRect before = D->rctList;
  D->ResizeAll();
  if (!(D->rctList == before))
    Repaint(D, false);
  if (IsDiagram(D)) {
    const QPoint p = mapFromGlobal(screen);
    if (p.x() < ScrollBox->x()) {
      FreeDiagram(image);
      SetModified(true);
      Separating = 0;
      return;
    }
    if (p.y() < ScrollBox->y()) {
      D->ImagePos.setY(0);
      image->Sync();
    }
  }
  if (D->Kind == kList)
    DropAt(image, D, ScrollCanvas->mapFromGlobal(screen), false);
  Separating = 0;
}

void TFStructogram::StrElementMouseDown(int tag, Qt::MouseButton button, QPoint pos, QPoint screen) {
  if (button != Qt::LeftButton)
    return;
  CloseEdit(true);
  StructogramConfig::Sync();
  const TStructogramSettings &s = StructogramSettings();
  TStrList *d = nullptr;
  if (tag == kAlgorithm) {
    auto *a = new TStrAlgorithm(PuzzleMode(), Doc.Font);
    a->text = s.Algorithm() + u' ';
    a->insert(a, new TStrStatement(a));
    d = a;
  } else {
    d = new TStrList(PuzzleMode(), Doc.Font);
    TStrElement *e = nullptr;
    switch (tag) {
    case kIf:
      e = new TStrIf(d);
      break;
    case kWhile:
      e = new TStrWhile(d);
      e->text = s.While() + u' ';
      break;
    case kRepeat:
      e = new TStrRepeat(d);
      e->text = s.Repeat() + u' ';
      break;
    case kFor:
      e = new TStrFor(d);
      e->text = QString(s.For()).remove(u'[').remove(u']') + u' ';
      break;
    case kSwitch:
      e = new TStrSwitch(d);
      break;
    case kSubprogram:
      e = new TStrSubprogram(d);
      break;
    case kExit:
      e = new TStrExit(d);
      break;
    default:
      e = new TStrStatement(d);
      break;
    }
    d->insert(d, e);
  }
  d->SwitchWithCaseLine = StoredStructogramSettings().SwitchWithCaseLine;
  d->ResizeAll();
  // Placed as the tool bar shows the point, on the part of the scroll box that is in view.
  const QPoint view(ScrollBox->horizontalScrollBar()->value(), ScrollBox->verticalScrollBar()->value());
  d->ImagePos = QPoint(pos.x() - d->rctList.Width() / 2, pos.y() - d->LineHeight / 2) + view;
  TListImage *image = AddDiagram(d);
  // The drag goes on with the new diagram, held 30 pixels right of the press (a repeat loop one
  // line lower, on its condition), so that the element is pulled straight out of the tool bar.
  const QPoint target = screen + QPoint(30, tag == kRepeat ? d->LineHeight : 0);
  dragShift_ = target - screen;
  dragReceiver_ = image;
  ImageMouseDown(image, Qt::LeftButton, image->mapFromGlobal(target), target);
}

void TFStructogram::RouteMouse(QWidget *receiver, QMouseEvent *event) {
  const QPoint real = event->globalPosition().toPoint();
  auto *image = qobject_cast<TListImage *>(receiver);
  switch (event->type()) {
  case QEvent::MouseButtonPress:
    // Another button pressed during a drag belongs to that drag.
    if (event->button() != Qt::LeftButton && (event->buttons() & Qt::LeftButton) && dragReceiver_)
      break;
    // A press starts afresh: the release of the one before may never have come (a popup menu
    // opened on it takes it). Only the left button drags.
    ForgetPress();
    buttonHeld_ = true;
    if (image) {
      if (event->button() == Qt::LeftButton)
        dragReceiver_ = image;
      ImageMouseDown(image, event->button(), event->position().toPoint(), real);
    } else if (auto *button = qobject_cast<QToolButton *>(receiver);
               button && button->defaultAction() && button->defaultAction()->isEnabled()) {
      StrElementMouseDown(button->defaultAction()->data().toInt(), event->button(),
                          button->mapTo(ToolBarPanel, event->position().toPoint()), real);
    }
    break;
  case QEvent::MouseButtonDblClick:
    if (image)
      ImageDblClick(image);
    break;
  case QEvent::MouseMove: {
    const QPoint p = real + dragShift_;
    if (dragReceiver_ && (event->buttons() & Qt::LeftButton))
      ImageMouseMove(dragReceiver_, event->buttons(), dragReceiver_->mapFromGlobal(p), p);
    else if (image)
      ImageMouseMove(image, event->buttons(), event->position().toPoint(), real);
    break;
  }
  case QEvent::MouseButtonRelease: {
    const QPoint p = real + dragShift_;
    TListImage *target = dragReceiver_;
    dragReceiver_ = nullptr;
    dragShift_ = QPoint();
    buttonHeld_ = false;
    if (target && target->StrList)
      ImageMouseUp(target, target->mapFromGlobal(p), p);
    break;
  }
  default:
    break;
  }
}

void TFStructogram::ForgetPress() {
  dragReceiver_ = nullptr;
  dragShift_ = QPoint();
  buttonHeld_ = false;
  Separating = 0;
  IsMoving = false;
  EraseDropMark();
}

bool TFStructogram::eventFilter(QObject *watched, QEvent *event) {
  auto *w = qobject_cast<QWidget *>(watched);
  const QEvent::Type t = event->type();
  const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
                     t == QEvent::MouseButtonDblClick;
  if (w == EditMemo) {
    if (t == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Delete)
        EditMemo->cut();
      else if (key == Qt::Key_Insert)
        EditMemo->paste();
    }
    return false;
  }
  if (t == QEvent::ContextMenu && (qobject_cast<TListImage *>(w) || w == ScrollCanvas || w == ScrollBox->viewport())) {
    StructoPopupMenuPopup();
    StructoPopupMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
  }
  if ((t == QEvent::Resize || t == QEvent::Show) && w == ScrollBox->viewport()) {
    UpdateCanvasSize();
    // The scroll bars take the new size after this event.
    if (startPending_)
      QMetaObject::invokeMethod(this, &TFStructogram::ApplyStart, Qt::QueuedConnection);
  }
  if (!mouse)
    return false;
  if (t == QEvent::MouseButtonPress)
    startPending_ = false; // the user works in the view now
  // A freed diagram's picture waits for its deletion and takes no more events.
  if (auto *image = qobject_cast<TListImage *>(w); image && !image->StrList)
    return true;
  auto *me = static_cast<QMouseEvent *>(event);
  if (qobject_cast<TListImage *>(w) ||
      (qobject_cast<QToolButton *>(w) && (t == QEvent::MouseButtonPress || dragReceiver_))) {
    RouteMouse(w, me);
    if (t == QEvent::MouseButtonPress && me->button() == Qt::RightButton && qobject_cast<TListImage *>(w)) {
      StructoPopupMenuPopup();
      StructoPopupMenu->popup(me->globalPosition().toPoint());
    }
    // A picture's events end here: passed on to the scroll box they would be handled twice, a
    // press as one on the empty canvas. A tool button's own press would start its click; the
    // drag has taken the press.
    return qobject_cast<TListImage *>(w) != nullptr ||
           (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton);
  }
  if (w == ScrollCanvas || w == ScrollBox->viewport()) {
    if (dragReceiver_) {
      RouteMouse(w, me);
      return true;
    }
    if (t == QEvent::MouseButtonPress) {
      UpdateState();
      CloseEdit(true);
    } else if (t == QEvent::MouseMove) {
      EraseDropMark();
    }
  }
  return false;
}

// ---------------------------------------------------------------- in-place editing and keys

bool TFStructogram::Editing() const { return !EditMemo->isHidden(); }

void TFStructogram::DoEdit(TStrElement *E, const QString &typed) {
  if (!E || ReadOnly)
    return;
  TListImage *P = ImageOf(E->list);
  if (!P)
    return;
  EditMemoElement = E;
  {
    const QSignalBlocker block(EditMemo);
    EditMemo->setPlainText(ToMemo(E->text + typed));
  }
  EditMemo->setFont(E->list->Font());
  const QString text = E->text + typed;
  const TRect &r = E->rct;
  int left = r.Left, top = r.Top, width = r.Width() + 1;
  switch (E->Kind) {
  case kIf:
    left = E->textPos.x() - 5;
    width = E->list->getWidthOfLines(text) + 10;
    break;
  case kSwitch:
    left = E->textPos.x() - 5;
    width = std::max(E->list->getWidthOfLines(text) + 10, 100);
    break;
  case kSubprogram:
    left = E->textPos.x() - 5;
    break;
  case kExit:
    left = E->textPos.x() - 5;
    width = EditMemo->width() - 10;
    break;
  case kRepeat:
    top = static_cast<TStrRepeat *>(E)->do_elem->rct.Bottom;
    break;
  default:
    break;
  }
  const int lines = int(SplitCRLF(text).size());
  const int height = std::max(lines * E->list->LineHeight + 1, E->getHeadHeight() + 1);
  EditMemo->setGeometry(QRect(P->mapTo(this, QPoint(left, top)), QSize(std::max(width, 10), height)));
  setLeftBorderForEditMemo();
  EditMemo->show();
  EditMemo->raise();
  EditMemo->setFocus();
  EditMemo->moveCursor(QTextCursor::End);
  EditMemo->ensureCursorVisible();
}

void TFStructogram::setLeftBorderForEditMemo() { EditMemo->setContentsMargins(4, 0, 0, 0); }

void TFStructogram::EditMemoChange() {
  const TStrList *first = getList();
  if (!first || !Editing())
    return;
  const QSize need = first->getWidthHeigthOfText(FromMemo(EditMemo->toPlainText()));
  if (EditMemo->height() < need.height() || EditMemo->width() < need.width())
    EditMemo->resize(std::max(EditMemo->width(), need.width()), std::max(EditMemo->height(), need.height()));
  EditMemo->verticalScrollBar()->setValue(0);
  setLeftBorderForEditMemo();
}

void TFStructogram::CloseEdit(bool takeOver) {
  if (!Editing())
    return;
  TStrList *list = EditMemoElement ? EditMemoElement->list : nullptr;
  if (takeOver && EditMemoElement) {
    EditMemoElement->text = FromMemo(EditMemo->toPlainText());
    SetModified(true);
  }
  Repaint(list, true);
  UpdateState();
  EditMemo->hide();
  EditMemoElement = nullptr;
}

void TFStructogram::keyPressEvent(QKeyEvent *event) {
  if (Editing() || !curElement) {
    TFFormular::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    DoEdit(curElement, QString());
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    DoEdit(curElement, text);
    return;
  }
  TFFormular::keyPressEvent(event);
}

void TFStructogram::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F2 && curElement && !Editing())
    DoEdit(curElement, QString());
  TFFormular::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- popup menu

void TFStructogram::StructoPopupMenuPopup() {
  // The menu takes the release of the press that opened it.
  ForgetPress();
  CloseEdit(true);
  MIAddCase->setVisible(false);
  MIDeleteCase->setVisible(false);
  MISwitchWithCaseLine->setVisible(false);
  const QString type = StructogramConfig::StructoDatatype();
  for (QAction *a : MIDatatype->actions())
    a->setChecked(QString(a->text()).remove(u'&') == type);
  if (!curList)
    return;
  TStrElement *E = ElementAt(curList, MousePos.x(), MousePos.y());
  TStrElement *S = EnclosingElement(E);
  TStrElement *sw = E && E->Kind == kSwitch ? E : S && S->Kind == kSwitch ? S : nullptr;
  if (sw) {
    curElement = sw;
    MIAddCase->setVisible(true);
    MISwitchWithCaseLine->setVisible(true);
    MIDeleteCase->setVisible(static_cast<TStrSwitch *>(sw)->case_elems.size() > 2);
  } else {
    curElement = E;
  }
}

void TFStructogram::MIDeleteClick() {
  TStrElement *E = curElement;
  if (!E || E->Kind == kListHead || IsCaseLabel(E))
    return;
  curList = E->list;
  // A title, or the first element of a loose diagram, stands for its whole diagram.
  if (IsDiagram(E) || (E->prev && E->prev->Kind == kList)) {
    FreeDiagram(ImageOf(curList));
    curList = nullptr;
  } else {
    TStrList *list = E->list;
    curElement = nullptr;
    list->deleteElem(E);
    Repaint(list, true);
  }
  SetModified(true);
  UpdateState();
}

void TFStructogram::MICopyClick() {
  if (!curElement)
    return;
  TStrList *source = curElement->list;
  TStrList *copy = TStructogramDocument::CopyOf(*source);
  copy->setFont(Doc.Font);
  copy->ResizeAll();
  copy->ImagePos = source->ImagePos + QPoint(30, 30);
  AddDiagram(copy);
  SetModified(true);
  UpdateState();
}

void TFStructogram::MISwitchWithCaseLineClick() {
  if (ReadOnly)
    return;
  for (TStrList *d : Doc.Diagrams) {
    d->SwitchWithCaseLine = !d->SwitchWithCaseLine;
    Repaint(d, false);
  }
  UpdateState();
}

void TFStructogram::MIAddCaseClick() {
  CloseEdit(true);
  if (!curList || !curElement || curElement->Kind != kSwitch)
    return;
  auto *sw = static_cast<TStrSwitch *>(curElement);
  const qsizetype n = sw->case_elems.size();
  sw->AddCase(true);
  // The default case stays last.
  if (n >= 1)
    sw->case_elems.swapItemsAt(n - 1, n);
  Repaint(curList, true);
  SetModified(true);
  UpdateState();
}

void TFStructogram::MIDeleteCaseClick() {
  CloseEdit(true);
  if (!curList || !curElement || curElement->Kind != kSwitch)
    return;
  auto *sw = static_cast<TStrSwitch *>(curElement);
  if (sw->case_elems.size() <= 2)
    return;
  for (qsizetype i = 0; i < sw->case_elems.size(); ++i)
    if (sw->case_elems[i]->rct.Right >= MousePos.x()) {
      delete sw->case_elems.takeAt(i);
      Repaint(curList, true);
      SetModified(true);
      UpdateState();
      return;
    }
}

void TFStructogram::MIGenerateMethodClick() {
  CloseEdit(true);
  StructogramConfig::SetGeneratePascalAsProgram(0);
  BBGeneratePascalClick();
}

void TFStructogram::MIGenerateProgramClick() {
  CloseEdit(true);
  StructogramConfig::SetGeneratePascalAsProgram(1);
  BBGeneratePascalClick();
}

void TFStructogram::MISetDatatype(QAction *item) {
  StructogramConfig::SetStructoDatatype(QString(item->text()).remove(u'&'));
}

void TFStructogram::MIFontClick() { DocumentHost()->RunCommand(TCommand::Font); }

void TFStructogram::MIConfigurationClick() { StructogramConfig::ShowConfiguration(); }

void TFStructogram::BBGeneratePascalClick() {
  if (StructogramConfig::LockedStructogram())
    return;
  CloseEdit(true);
  const TStrAlgorithm *A = getAlgorithm();
  if (!A)
    return;
  StructogramConfig::Sync();
  IDocumentHost *host = DocumentHost();
  QString path = WithoutExtension(Pathname) + QStringLiteral(".pas");
  TGeneratePascal generator;
  const QStringList P = generator.PascalProgram(*A, path);
  DataType = generator.DataType;
  Variables = generator.Variables;
  const auto taken = [host](const QString &p) {
    return GibTDIFensterTyp(*host, p, QStringLiteral("%E%")) || QFileInfo::exists(p);
  };
  if (taken(path) && !A->getAlgorithmName().isEmpty())
    path = WithTrailingDelimiter(QFileInfo(Pathname).absolutePath()) + A->getAlgorithmName() + QStringLiteral(".pas");
  if (taken(path)) {
    // Yes writes over it, No under a new default name; Cancel writes and opens nothing.
    const int answer = MessageDlg(StructogramConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), path),
                                  TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrNo)
      path = host->getFilename(QStringLiteral(".pas"));
    else if (answer != mrYes)
      return;
  }
  if (path.isEmpty())
    return;
  for (const QString &m : generator.Messages)
    host->StatusMessage(m, 0);
  try {
    // a new source file as the editor makes one: its encoding and this platform's line break
    const QString text = SourceFile::ConvertLineBreaks(TGeneratePascal::FileText(P), SourceFile::LF);
    QString encoding = EditorSettings().DefaultEncodingName();
    if (!SourceFile::CanEncode(text, encoding))
      encoding = QStringLiteral("UTF-8");
    SourceFile::WriteFile(path, SourceFile::Encode(text, encoding), false);
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return;
  }
  // An editor that holds the file shows what was written over it.
  if (TFFormular *open = GibTDIFensterTyp(*host, path, QStringLiteral("%E%"))) {
    open->TakeWrittenFile();
    open->OpenWindow();
    host->RearrangeFileHistory(path);
  } else if (host->OpenFile(path)) {
    host->RearrangeFileHistory(path);
  }
}

// ---------------------------------------------------------------- registration

void RegisterStructogramKind() {
  TDocumentKind kind;
  kind.Tag = TFFormular::TagStructogram;
  kind.FormType = QStringLiteral("%S%");
  kind.Extensions = {QStringLiteral(".jsg"), QStringLiteral(".nsd")};
  kind.Factory = [](const QString &path, const QString &state) -> TFFormular * {
    auto *s = new TFStructogram(DocumentHost()->MainWindow());
    if (!s->Open(path))
      return nullptr;
    QString st = state;
    s->setState(st);
    return s;
  };
  kind.FromSource = [](const QString &source, const QString &text) {
    return StructogramFromText(text, ChangeFileExt(source, QStringLiteral(".jsg")));
  };
  DocumentKinds().Register(kind);
}
