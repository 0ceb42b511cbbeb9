/*
 * Shows a copy of a document's outline and takes a click on a node to its source line. init clones
 * the document's tree and remembers the document in myForm; a click reads the line stored in the
 * node and lets DocumentKinds jump there, after bringing the class's own file to the front when
 * the outline spans several. The flag locked joins two click events that belong to one click.
 * Place and font are loaded by the constructor and written by SaveWindow, with the base class's
 * Undock fields holding the place while the window is docked.
 */
#include "shell/TFFileStructure.h"

#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "shell/ShellConfig.h"
#include "shell/TFJava.h"
#include "util/Text.h"
#include "util/widgets/TDMImages.h"

#include <QAction>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScreen>
#include <QShowEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Set by the constructor and cleared by the destructor, so it has to be tested for null before
// use.
TFFileStructure *FFileStructure = nullptr;

namespace {

// Names both the settings section and the section of the form's language texts.
const QString kSection = QStringLiteral("FileStructure");

} // namespace

TFFileStructure::TFFileStructure(QWidget *parent) : TDockableForm(QStringLiteral("Struktur"), parent) {
  FFileStructure = this;
  setObjectName(QStringLiteral("FFileStructure"));
  setAllowedAreas(Qt::RightDockWidgetArea);
  setFont(QFont(QStringLiteral("Segoe UI")));

  TVFileStructure = new QTreeWidget(this);
  TVFileStructure->setObjectName(QStringLiteral("TVFileStructure"));
  TVFileStructure->setHeaderHidden(true);
  TVFileStructure->setRootIsDecorated(false);
  TVFileStructure->setItemsExpandable(false);
  TVFileStructure->setIndentation(19);
  TVFileStructure->setContextMenuPolicy(Qt::CustomContextMenu);
  setWidget(TVFileStructure);

  PMFileStructure = new QMenu(this);
  PMFileStructure->setObjectName(QStringLiteral("PMFileStructure"));
  MIFont = PMFileStructure->addAction(QStringLiteral("Schriftart"));
  MIFont->setObjectName(QStringLiteral("MIFont"));
  MIClose = PMFileStructure->addAction(QStringLiteral("Schließen"));
  MIClose->setObjectName(QStringLiteral("MIClose"));
  connect(MIFont, &QAction::triggered, this, &TFFileStructure::MIFontClick);
  connect(MIClose, &QAction::triggered, this, &TFFileStructure::HideIt);
  connect(TVFileStructure, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    PMFileStructure->popup(TVFileStructure->viewport()->mapToGlobal(pos) - QPoint(40, 5));
  });
  connect(TVFileStructure, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem *node) { TVFileStructureClick(node); });
  // The filter sits on the viewport because that, not the tree widget, receives the mouse presses
  // in an item view.
  TVFileStructure->viewport()->installEventFilter(this);

  if (auto *main = qobject_cast<TFJava *>(parent))
    main->Docking.AddToolWindow(this, Qt::RightDockWidgetArea);
  // Hidden before LoadWindow floats it: the window does not flash up, and the base class's resize
  // handling, which needs a visible form, leaves the loaded size alone.
  hide();
  SetLanguage();
  LoadWindow();
  // Registered last, when the tree, the menu and the font are ready for use.
  SetStructureWindow(this);
}

TFFileStructure::~TFFileStructure() {
  // Both registrations are cleared only if they still point here, so that a newer window which has
  // taken over keeps its own.
  if (StructureWindow() == this)
    SetStructureWindow(nullptr);
  myForm = nullptr;
  if (FFileStructure == this)
    FFileStructure = nullptr;
}

// ---------------------------------------------------------------- the outline

void TFFileStructure::init(QTreeWidget *items, TFFormular *form) {
  // The pointer is kept without ownership and used by later clicks, so it must be replaced or set
  // to null before the document goes.
  myForm = form;
  // The document's tree may be rebuilt while it is copied; the copy shares nothing but texts
  // and lines with it.
  QMutexLocker<QRecursiveMutex> lock(FJava ? &FJava->Lock : nullptr);
  TVFileStructure->setUpdatesEnabled(false);
  TVFileStructure->clear();
  // clone() copies a node with all its children, and the new tree owns the copies. Without items
  // the tree just stays empty.
  if (items)
    for (int i = 0; i < items->topLevelItemCount(); ++i)
      TVFileStructure->addTopLevelItem(items->topLevelItem(i)->clone());
  // Needs the cloned nodes in place, because it derives each icon from the image number stored in
  // the node.
  ChangeStyle();
  // Expansion belongs to the view and does not come along with a clone; as the user cannot expand
  // nodes here, children would stay out of reach without this.
  TVFileStructure->expandAll();
  TVFileStructure->setUpdatesEnabled(true);
}

// Removes only the nodes; myForm keeps pointing to the document.
void TFFileStructure::Clear() {
  TVFileStructure->setUpdatesEnabled(false);
  TVFileStructure->clear();
  TVFileStructure->setUpdatesEnabled(true);
}

QIcon TFFileStructure::StructureImage(int index, bool dark) {
  if (!DMImages)
    return QIcon();
  TImage image;
  // Constructor, class and interface are matched exactly. Attributes and operations are ranges,
  // each running from its first number up to the one before ImageConstructor or ImageInterface; a
  // number outside them gets an empty icon.
  switch (index) {
  case Outline::ImageClass:
    image = TImage::StructClass;
    break;
  case Outline::ImageInterface:
    image = TImage::StructInterface;
    break;
  case Outline::ImageConstructor:
    image = TImage::StructConstructor;
    break;
  default:
    if (index >= Outline::ImageAttribute && index < Outline::ImageConstructor)
      image = TImage::StructAttribute;
    else if (index >= Outline::ImageOperation && index < Outline::ImageInterface)
      image = TImage::StructMethod;
    else
      return QIcon();
  }
  return DMImages->Icon(image, dark);
}

void TFFileStructure::ApplyImages() {
  // The iterator walks the nodes at all depths, not just the top level.
  for (QTreeWidgetItemIterator it(TVFileStructure); *it; ++it)
    (*it)->setIcon(0, StructureImage((*it)->data(0, Outline::ImageRole).toInt(), dark_));
}

void TFFileStructure::ChangeStyle() {
  dark_ = ShellConfig::isDark();
  ApplyImages();
}

void TFFileStructure::SetLanguage() { ShellConfig::SetLanguageInForm(this, kSection); }

void TFFileStructure::SetFont(const QFont &aFont) {
  setFont(aFont);
  TVFileStructure->setFont(aFont);
}

// ---------------------------------------------------------------- clicks

QString TFFileStructure::ClassFileOf(const QStringList &files, const QString &nodeText) {
  QString name = WithoutGenericAndEllipsis(nodeText);
  // Keeps what follows the last dot: "Outer.Inner" becomes "Inner". Without a dot lastIndexOf
  // gives -1, and mid(0) keeps the whole text.
  name = name.mid(name.lastIndexOf(u'.') + 1);
  if (name.isEmpty())
    return QString();
  const QString wanted = name + QStringLiteral(".pas");
  for (const QString &file : files) {
    // Files read from diagrams written elsewhere may use either separator.
    const qsizetype cut = qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    const QString base = file.mid(cut + 1);
    // The name has to match in case, the extension need not. For the class TForm1, "TForm1.PAS"
    // fits, "tform1.pas" fails on its start and "TForm10.pas" on its length.
    if (base.size() == wanted.size() && base.startsWith(name) &&
        base.endsWith(QStringLiteral(".pas"), Qt::CaseInsensitive))
      return file;
  }
  return QString();
}

void TFFileStructure::TVFileStructureClick(QTreeWidgetItem *node) {
  // Uses up the one click that was announced, so the next one works again.
  if (locked) {
    locked = false;
    return;
  }
  if (!node || !myForm || !FJava)
    return;
  const int line = node->data(0, Outline::LineRole).toInt();
  // Stays the target when the outline belongs to a single document.
  TFFormular *shown = myForm;
  // An outline of classes from several files: the line is in the class's file, brought to the front.
  if (const std::optional<QStringList> files = DocumentKinds().StructureSourceFiles(*myForm)) {
    // Switching windows brings a second click event of this one; it is ignored.
    locked = true;
    // The file is found by the class, so a click on a method or attribute climbs to its top node
    // first.
    QTreeWidgetItem *top = node;
    while (top->parent())
      top = top->parent();
    // Emptied so that a class whose file is not found leads to no jump, rather than to that line
    // in the wrong document.
    shown = nullptr;
    const QString file = ClassFileOf(*files, top->text(0));
    if (!file.isEmpty()) {
      FJava->WechsleFensterMitSuche(file);
      FJava->FensterGeoeffnet(file, shown);
    }
  }
  if (shown)
    DocumentKinds().GotoStructureLine(*shown, line);
}

void TFFileStructure::MIFontClick() {
  bool ok = false;
  // ok stays false when the choice is cancelled, and the font is left as it is.
  const QFont f = TFJava::ChooseFont(ok, font(), FJava, MIFont->text());
  if (ok)
    SetFont(f);
}

bool TFFileStructure::eventFilter(QObject *watched, QEvent *event) {
  if (watched == TVFileStructure->viewport() && event->type() == QEvent::MouseButtonPress && FJava &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && FJava->ActiveTool() != 16) {
    // The click that activates the window counts as a click in the tree; the tree's own click
    // event follows.
    FJava->setActiveTool(16);
    FJava->UpdateMenuItems();
    // Over empty space itemAt gives null, and the click handler returns without a jump. The press
    // is still passed on below, so the tree selects as usual.
    TVFileStructureClick(TVFileStructure->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
  }
  return TDockableForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and settings

void TFFileStructure::ShowIt() {
  if (FJava)
    FJava->ShowDockableForm(this);
}

// Goes through closeEvent, so the dock panel is tidied up and FormClose runs.
void TFFileStructure::HideIt() { close(); }

void TFFileStructure::ChangeHideShow() {
  if (isHidden())
    ShowIt();
  else
    HideIt();
}

void TFFileStructure::showEvent(QShowEvent *event) {
  TDockableForm::showEvent(event);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored; it must not change the active tool or take the focus.
  if (event->spontaneous())
    return;
  if (FJava)
    FJava->setActiveTool(16);
  TVFileStructure->setFocus(Qt::OtherFocusReason);
}

void TFFileStructure::FormClose() {
  // Takes back the 16 set in showEvent, so that the next press in the tree counts as activating
  // the window again.
  if (FJava)
    FJava->setActiveTool(-1);
}

void TFFileStructure::LoadWindow() {
  UndockWidth = ShellConfig::ReadIntegerU(kSection, QStringLiteral("UndockWidth"), 200);
  UndockHeight = ShellConfig::ReadIntegerU(kSection, QStringLiteral("UndockHeight"), 200);
  UndockLeft = ShellConfig::ReadIntegerU(kSection, QStringLiteral("UndockLeft"), 400);
  UndockTop = ShellConfig::ReadIntegerU(kSection, QStringLiteral("UndockTop"), 100);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->virtualGeometry();
    // Leaves at least 50 pixels before the desktop's far edge, for a place stored with a larger
    // screen: at a desktop width of 1920 a stored 3000 becomes 1870.
    UndockLeft = qMin(UndockLeft, desktop.width() - 50);
    UndockTop = qMin(UndockTop, desktop.height() - 50);
  }
  FloatAtUndockRect();
  QFont f = font();
  f.setFamily(ShellConfig::ReadStringU(kSection, QStringLiteral("Fontname"), QStringLiteral("Segoe UI")));
  // Qt wants a point size above 0. A font sized in pixels reports -1, which SaveWindow would
  // store, so the value is raised to 1.
  f.setPointSize(qMax(1, ShellConfig::ReadIntegerU(kSection, QStringLiteral("Fontsize"), 10)));
  SetFont(f);
}

void TFFileStructure::SaveWindow() {
  const bool floating = isFloating();
  const QRect g = geometry();
  // While the window floats its real geometry is written, because the Undock position is taken at
  // the mouse press, before a drag moves the window. When docked, the geometry is that of the dock
  // area, so the remembered values are written.
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("UndockLeft"), floating ? g.left() : UndockLeft);
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("UndockTop"), floating ? g.top() : UndockTop);
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("UndockWidth"), floating ? g.width() : UndockWidth);
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("UndockHeight"), floating ? g.height() : UndockHeight);
  ShellConfig::WriteStringU(kSection, QStringLiteral("Fontname"), font().family());
  ShellConfig::WriteIntegerU(kSection, QStringLiteral("Fontsize"), font().pointSize());
  // LoadWindow does not read these last two values back; it leaves the window hidden and floating.
  ShellConfig::WriteBoolU(kSection, QStringLiteral("Visible"), !isHidden());
  ShellConfig::WriteBoolU(kSection, QStringLiteral("Floating"), floating);
}
