/*
 * Keeps the boxes of a class diagram in step with an object model and draws, lays out, scrolls and
 * exports them. A change of the whole model clears the diagram and then rebuilds it through
 * InitFromModel, while a class added to the listened package arrives through AddChild, gets a
 * provisional place and waits in Added until LayOutAdded puts the new boxes beside the old ones.
 * BoxNames maps names to boxes and Panel manages the same boxes as widgets, so code that creates,
 * renames or deletes a box must keep both consistent. The display setters change the selected
 * boxes, or all of them when nothing is selected, and then pass the value to the base class.
 */
#include "document/ICallRecorder.h"
#include "uml/TRtfdDiagram.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/Exception.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TFUMLForm.h"
#include "uml/TModelListener.h"
#include "uml/TRtfdDiagramHelpers.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace kiv;
using namespace RtfdDiagramHelpers;

namespace {

// CreateBox receives these as a plain int and treats whatever has no case of its own as a package,
// so a new kind needs its own case there.
enum BoxKind { bkClass, bkInterface, bkObject, bkPackage };

// The built-in text, used until SetLanguage finds a translation and again whenever a language has
// none. The %s stays in the text for its user to fill.
QString InvalidConnectionsGerman() {
  return QStringLiteral("%s: fehlerhafte Angaben in [Connections] wurden durch Vorgaben ersetzt.");
}

} // namespace

TDiagramIntegrator *TDiagramIntegrator::CreateDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback) {
  return new TRtfdDiagram(om, aParent, aFeedback);
}

// aParent must not be null, and UMLForm stays null when its parent is no TFUMLForm. The frame has
// to exist before the canvas is set up, because the canvas takes its popup menus and its scroll
// box from it.
TRtfdDiagram::TRtfdDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback)
    : TDiagramIntegrator(om, aParent, aFeedback) {
  UMLForm = dynamic_cast<TFUMLForm *>(aParent->parentWidget());
  Frame = new TAFrameRtfdDiagram(aParent, this);
  if (!aParent->layout()) {
    auto *layout = new QVBoxLayout(aParent);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  aParent->layout()->addWidget(Frame);
  Panel = new TKivConnectPanel(UMLForm);
  Panel->PopupMenuConnection = Frame->PopMenuConnection;
  Panel->PopupMenuAlign = Frame->PopupMenuAlign;
  Panel->PopupMenuWindow = Frame->PopupMenuWindow;
  Panel->setObjectName(QStringLiteral("PanelName"));
  Panel->View = this;
  Frame->ScrollBox->setWidget(Panel);
  // The drawing area covers the view also when the view grows after the diagram was made (a
  // window opened behind others at the start); a larger area stays as it is.
  QObject::connect(Frame->ScrollBox, &TScrollBoxWithNotify::ViewResized, Panel, [panel = Panel] {
    // Differences of up to 4 pixels are tolerated: with a view 800 wide, a canvas of 796 is left
    // alone and one of 795 is recalculated.
    const QWidget *view = panel->parentWidget();
    if (view && (panel->width() < view->width() - 4 || panel->height() < view->height() - 4))
      panel->RecalcSize();
  });
  // FindBox relies on this sorted, case-sensitive order. Since a duplicate name is ignored,
  // AddBoxForEntity looks for an existing box before it creates one for a class, interface or
  // object.
  BoxNames.setSorted(true);
  BoxNames.setCaseSensitive(true);
  BoxNames.setDuplicates(TDuplicates::dupIgnore);
  LNGInvalidConnections = InvalidConnectionsGerman();
  BeforeModel =
      std::make_unique<TModelListener>(TListenerIdentity::IBeforeObjectModelListener, [this] { ModelBeforeChange(); });
  AfterModel =
      std::make_unique<TModelListener>(TListenerIdentity::IAfterObjectModelListener, [this] { ModelAfterChange(); });
  // The model gets plain pointers while the diagram owns the listeners, so the destructor has to
  // take them out of the model before they die.
  Model->AddListener(BeforeModel.get());
  Model->AddListener(AfterModel.get());
  ClearDiagram();
}

// The listeners go first so that no model change reaches a half-destroyed diagram. The canvas then
// forgets its boxes before they are deleted, and the frame goes last: as it holds the canvas and
// the boxes on it, deleting it earlier would leave BoxNames pointing at freed boxes.
TRtfdDiagram::~TRtfdDiagram() {
  Model->RemoveListener(BeforeModel.get());
  Model->RemoveListener(AfterModel.get());
  if (FPackage)
    FPackage->RemoveListener(this);
  FPackage = nullptr;
  Panel->ClearManagedObjects();
  for (int i = 0; i < BoxNames.Count(); ++i)
    delete BoxNames.ObjectAs<TRtfdBox>(i);
  BoxNames.Clear();
  // The frame holds the canvas; it must leave the model while the model still lives.
  delete Frame;
}

// ---- model listening ----

void TRtfdDiagram::ModelBeforeChange() {
  // Detaching here also leaves FPackage null, which is what makes InitFromModel choose a package
  // again after the change.
  SetPackage(nullptr);
  ClearDiagram();
}

void TRtfdDiagram::ModelAfterChange() { InitFromModel(); }

// The diagram itself listens only for changes within a package; changes of the whole model come in
// through BeforeModel and AfterModel.
bool TRtfdDiagram::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterUnitPackageListener; }

// Other kinds of children are ignored, and nothing happens when AddBoxForEntity returns null, for
// instance because the name already has a box.
void TRtfdDiagram::AddChild(TModelEntity *, TModelEntity *NewChild) {
  if (dynamic_cast<TClass *>(NewChild) || dynamic_cast<TInterface *>(NewChild) || dynamic_cast<TObjekt *>(NewChild))
    // A class added on its own goes where nothing stands yet, until the command that added it
    // lays out what it added (LayOutAdded).
    if (TRtfdBox *box = AddBoxForEntity(NewChild)) {
      box->move(FreeSpot(box->size(), box));
      Added.append(box);
      Panel->RecalcSize();
    }
}

// ---- boxes ----

TRtfdBox *TRtfdDiagram::FindBox(const QString &name) const {
  const int i = BoxNames.IndexOf(name); // sorted with case: a binary search
  return i >= 0 ? BoxNames.ObjectAs<TRtfdBox>(i) : nullptr;
}

// A class the model renamed (one of two of a name, which goes by its unit's name once the other
// unit is read) keeps its box, under its new name.
void TRtfdDiagram::RekeyRenamedBoxes() {
  // The boxes are collected first and put back after the loop, because inserting into the sorted
  // list would shift the indexes still to be visited. Running backwards keeps the remaining
  // indexes valid after each Delete.
  QList<TRtfdBox *> renamed;
  for (int i = BoxNames.Count() - 1; i >= 0; --i)
    if (auto *b = BoxNames.ObjectAs<TRtfdBox>(i); b->Entity && b->Entity->Name() != BoxNames[i]) {
      renamed.append(b);
      BoxNames.Delete(i);
    }
  for (TRtfdBox *b : std::as_const(renamed))
    BoxNames.AddObject(b->Entity->Name(), b);
}

// A box found under a name may belong to an entity that has since been renamed. If the box under
// TFoo now shows Unit1.TFoo, it is moved to that key and the second search finds nothing, so a
// caller can create a box for the other TFoo.
TRtfdBox *TRtfdDiagram::FindCurrentBox(const QString &name) {
  TRtfdBox *box = FindBox(name);
  if (box && box->Entity && box->Entity->Name() != name) {
    RekeyRenamedBoxes();
    box = FindBox(name);
  }
  return box;
}

// Does nothing when the names are equal, when NewName already has a box, when no box matches, or
// when the match shows an object. The box is sought in three steps, from the most to the least
// exact: by file and name, by its key, and by the entity's short name.
void TRtfdDiagram::RenameClass(const QString &OldName, const QString &NewName, const QString &file) {
  if (OldName == NewName || FindBox(NewName))
    return;
  int i = -1;
  // The file decides between two classes of the same name: only a classifier read from that file
  // matches, either as OldName or with a prefix, as in Unit1.TFoo for TFoo.
  for (int k = 0; !file.isEmpty() && i < 0 && k < BoxNames.Count(); ++k)
    if (const auto *c = dynamic_cast<const TClassifier *>(BoxNames.ObjectAs<TRtfdBox>(k)->Entity);
        c && c->Pathname == file && (c->Name() == OldName || c->Name().endsWith(QLatin1Char('.') + OldName)))
      i = k;
  if (i < 0)
    i = BoxNames.IndexOf(OldName);
  for (int k = 0; i < 0 && k < BoxNames.Count(); ++k)
    if (const TRtfdBox *b = BoxNames.ObjectAs<TRtfdBox>(k); b->Entity && b->Entity->ShortName() == OldName)
      i = k;
  if (i < 0)
    return;
  TRtfdBox *box = BoxNames.ObjectAs<TRtfdBox>(i);
  if (!box->Entity || dynamic_cast<TObjekt *>(box->Entity))
    return;
  const QString name = BoxNames[i];
  // The entry must go before the entity is renamed and come back afterwards, since the list is
  // sorted by the key and the key has to equal the entity's name.
  BoxNames.Delete(i);
  // A Java class keeps its package; a Pascal class named with its unit beside another of the old
  // name has none of the new name beside it (there is no box of it), as its next import will see.
  const auto *c = dynamic_cast<const TClassifier *>(box->Entity);
  const bool pascal = c && IsPascalFile(c->Pathname);
  // Outside Pascal only the tail of the key is replaced: for pack.Foo and Foo to Bar, the first 8
  // - 3 = 5 characters, pack. with its dot, are kept and give pack.Bar. In a Pascal file
  // Unit1.TFoo becomes plain TBar.
  box->Entity->SetName(pascal ? NewName : name.left(name.size() - OldName.size()) + NewName);
  BoxNames.AddObject(box->Entity->Name(), box);
  Panel->SetIsModified(true);
}

// A class whose path lies in the Java cache starts with viPrivate instead of viPublic. The test
// for an empty cache path is needed because every path contains the empty string. The box is
// entered in BoxNames here, but Panel learns of it only in AddBoxForEntity.
TRtfdBox *TRtfdDiagram::CreateBox(TModelEntity *E, int kind) {
  int minVis = viPublic;
  const QString cache = UMLConfig::JavaCache();
  if (auto *c = dynamic_cast<TClass *>(E); c && !cache.isEmpty() && c->Pathname.contains(cache))
    minVis = viPrivate;
  TRtfdBox *box = nullptr;
  switch (kind) {
  case bkClass:
    box = new TRtfdClass(Panel, E, Frame, minVis);
    break;
  case bkInterface:
    box = new TRtfdInterface(Panel, E, Frame, minVis);
    break;
  case bkObject:
    box = new TRtfdObject(Panel, E, Frame, minVis);
    break;
  default:
    box = new TRtfdUnitPackage(Panel, E, Frame, minVis);
    break;
  }
  BoxNames.AddObject(E->Name(), box);
  return box;
}

// Returns null when no box was made: for an invisible class, for a class, interface or object
// whose name already has a box, and for any other kind of entity. Callers must therefore check the
// result before they place the box.
TRtfdBox *TRtfdDiagram::AddBoxForEntity(TModelEntity *E) {
  TRtfdBox *box = nullptr;
  if (dynamic_cast<TUnitPackage *>(E))
    box = CreateBox(E, bkPackage);
  else if (dynamic_cast<TClass *>(E)) {
    // Looking through FindCurrentBox moves a renamed class's box to its new key first, so that its
    // old name is free for this class.
    if (E->IsVisible() && !FindCurrentBox(E->GetFullNameWithoutOuter()))
      box = CreateBox(E, bkClass);
  } else if (dynamic_cast<TInterface *>(E)) {
    if (!FindBox(E->GetFullname()))
      box = CreateBox(E, bkInterface);
  } else if (dynamic_cast<TObjekt *>(E)) {
    if (!FindBox(E->GetFullname()))
      box = CreateBox(E, bkObject);
  }
  if (box)
    Panel->AddManagedObject(box);
  return box;
}

void TRtfdDiagram::AddClassifierBoxes(TUnitPackage *U) {
  auto it = U->GetClassifiers();
  while (it->HasNext()) {
    TModelEntity *c = it->Next();
    // AddBoxForEntity tests visibility for classes only, so this check is what keeps invisible
    // interfaces and objects out.
    if (c->IsVisible())
      AddBoxForEntity(c);
  }
}

namespace {

// The canvas waits with drawing while its boxes change. Hiding it instead would take the focus
// out of it, and the scroll box would scroll to the box that got the focus.
void HoldDrawing(QWidget *panel) { panel->setUpdatesEnabled(false); }
// Holding and resuming is a switch and not a counter: the first resume turns drawing on again,
// even when an outer caller such as InitFromModel also holds it.
void ResumeDrawing(QWidget *panel) {
  panel->setUpdatesEnabled(true);
  panel->show();
}

} // namespace

void TRtfdDiagram::InitFromModel() {
  HoldDrawing(Panel);
  if (!FPackage) {
    TLogicPackage *root = Model->ModelRoot();
    SetPackage(root);
    // With exactly two packages under the root, the second one is shown; otherwise the root stays
    // selected and the boxes come from all its unit packages except the unknown one.
    if (root->Packages().size() == 2)
      SetPackage(static_cast<TAbstractPackage *>(root->Packages().at(1)));
  }
  ClearDiagram();
  if (auto *unit = dynamic_cast<TUnitPackage *>(FPackage)) {
    AddClassifierBoxes(unit);
  } else {
    for (TModelEntity *p : Model->ModelRoot()->Packages())
      if (auto *u = dynamic_cast<TUnitPackage *>(p); u && u != Model->UnknownPackage())
        AddClassifierBoxes(u);
  }
  DoLayout();
  Panel->RecalcSize();
  // DoLayout marks the canvas as modified, so this must follow it: building the diagram from the
  // model does not count as an edit.
  Panel->SetIsModified(false);
  ResumeDrawing(Panel);
  Panel->SetFocus();
}

void TRtfdDiagram::NotifyCurrentEntity() {
  TModelEntity *e = CurrentEntity();
  // Only entities of this diagram's model concern it.
  if (!e || e->GetRoot() != Model->ModelRoot())
    return;
  // Climbs the owners to the nearest package, which may be the entity itself.
  TModelEntity *p = e;
  while (p && !dynamic_cast<TAbstractPackage *>(p))
    p = p->Owner();
  if (auto *pkg = dynamic_cast<TAbstractPackage *>(p); pkg && pkg != FPackage)
    SetPackage(pkg);
  // Must come after SetPackage, which scrolls back to the corner and would undo the centring.
  if (dynamic_cast<TClass *>(e) || dynamic_cast<TInterface *>(e))
    ScreenCenterEntity(e);
}

void TRtfdDiagram::SetPackage(TAbstractPackage *Value) {
  // The registration is dropped from any kind of package, so none outlives the diagram.
  if (FPackage)
    FPackage->RemoveListener(this);
  TDiagramIntegrator::SetPackage(Value);
  // A null Value fails both casts, so passing null merely detaches the diagram from its package.
  if (dynamic_cast<TUnitPackage *>(Value) || dynamic_cast<TLogicPackage *>(Value))
    Value->AddListener(this);
  if (Frame && Frame->ScrollBox)
    SetScrollPositions(0, 0);
}

// The canvas drops its references before the boxes are deleted, and the names go last. The boxes
// are taken from the canvas's children and not from BoxNames, so one without an entry is deleted
// too. Only direct children are listed, because a box nested in another would be deleted twice.
void TRtfdDiagram::ClearDiagram() {
  Added.clear();
  if (!Panel)
    return;
  Panel->ClearManagedObjects();
  const QList<TRtfdBox *> boxes = Panel->findChildren<TRtfdBox *>(Qt::FindDirectChildrenOnly);
  qDeleteAll(boxes);
  BoxNames.Clear();
}

void TRtfdDiagram::DoLayout() {
  if (BoxNames.Count() == 0)
    return;
  HoldDrawing(Panel);
  {
    std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Panel));
    try {
      layout->Execute();
    } catch (...) {
      // Without this a failing layout would leave the canvas with its drawing switched off.
      ResumeDrawing(Panel);
      throw;
    }
  }
  ResumeDrawing(Panel);
  Panel->SetIsModified(true);
  Panel->RecalcSize();
  Panel->ShowAll();
  // Comes after RecalcSize because a scroll bar limits a value to its current range, which depends
  // on the canvas size.
  ShowBoxes();
}

// After a whole layout the view starts at the canvas's corner, unless no box begins there: the
// layout centres its layers over the widest one, which can leave the corner empty for pages. Then
// the view goes to the box nearest the corner, so that the diagram opens on its boxes.
void TRtfdDiagram::ShowBoxes() {
  const QRect corner(QPoint(0, 0), Frame->ScrollBox->viewport()->size());
  const QWidget *nearest = nullptr;
  for (const QWidget *w : Panel->GetManagedObjects()) {
    if (!IsVisibleFlag(w))
      continue;
    if (corner.contains(w->pos())) {
      SetScrollPositions(0, 0);
      return;
    }
    // Nearness is x + y, with the smaller y deciding a tie. A box at (100, 200) with sum 300 beats
    // one at (300, 10) with sum 310, and the view then scrolls to 80 across and 180 down.
    if (!nearest || std::pair(w->x() + w->y(), w->y()) < std::pair(nearest->x() + nearest->y(), nearest->y()))
      nearest = w;
  }
  constexpr int margin = 20;
  if (nearest)
    SetScrollPositions(std::max(0, nearest->y() - margin), std::max(0, nearest->x() - margin));
}

// The added boxes are laid out as a diagram of their own, by the same layout and with its gaps,
// while the others are hidden from it; then the block goes beside the boxes that stand: below
// them when a connection joins it to them (the layers run downwards), else to their right. The
// boxes that stand keep their places.
void TRtfdDiagram::LayOutAdded() {
  QList<QWidget *> fresh;
  // Skips boxes that were deleted since they were added (their pointer has become null), those
  // listed twice, and those no longer managed or visible.
  for (const QPointer<TRtfdBox> &b : std::as_const(Added))
    if (b && !fresh.contains(b.data()) && Panel->FindManagedControl(b) && IsVisibleFlag(b))
      fresh.append(b);
  Added.clear();
  if (fresh.isEmpty())
    return;
  // This has to be gathered before the standing boxes are hidden below, as it takes only visible
  // ones.
  QList<QWidget *> standing;
  QRect occupied;
  for (QWidget *w : Panel->GetManagedObjects())
    if (!fresh.contains(w) && IsVisibleFlag(w)) {
      standing.append(w);
      // a box's self connection reaches beyond it
      occupied |= w->geometry().adjusted(0, 0, Panel->getRecursivXEnlarge(w), Panel->getRecursivYEnlarge(w));
    }
  if (standing.isEmpty()) {
    DoLayout();
    return;
  }
  bool joined = false;
  // A connection joins the two groups when exactly one of its ends is a new box; one between two
  // new or two standing boxes does not count.
  for (const TConnection *c : Panel->GetConnections())
    joined = joined || (fresh.contains(c->FFrom) != fresh.contains(c->FTo));
  // Hiding the box that has the focus would pass the focus on, so it is remembered and given back
  // once the boxes are shown again.
  QWidget *focused = QApplication::focusWidget();
  HoldDrawing(Panel);
  for (QWidget *w : std::as_const(standing))
    w->hide();
  {
    std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Panel));
    layout->Execute(); // a failure is logged and moves nothing
  }
  for (QWidget *w : std::as_const(standing))
    w->show();
  if (focused)
    focused->setFocus();
  QRect block;
  for (QWidget *w : std::as_const(fresh))
    block |= w->geometry();
  // The layout leaves its margins left of and above its boxes: the gaps of its rows and layers.
  const int gapX = block.left() > 0 ? block.left() : 20, gapY = block.top() > 0 ? block.top() : 40;
  // The + 1 is there because right() and bottom() of a QRect name the last pixel inside. With
  // occupied at (40, 40) sized 300 x 200, the block at (20, 40) and gaps 20 and 40, a joined block
  // shifts by (20, 240) and starts at y 280, 40 below the old boxes. An unjoined one shifts by
  // (340, 0) and starts at x 360.
  const QPoint shift = joined ? QPoint(occupied.left() - block.left(), occupied.bottom() + 1 + gapY - block.top())
                              : QPoint(occupied.right() + 1 + gapX - block.left(), occupied.top() - block.top());
  for (QWidget *w : std::as_const(fresh))
    w->move(w->pos() + shift);
  ResumeDrawing(Panel);
  Panel->SetIsModified(true);
  Panel->RecalcSize();
  Panel->ShowAll();
  // The user sees where the added classes went.
  Frame->ScrollBox->ensureWidgetVisible(*std::min_element(fresh.cbegin(), fresh.cend(), [](QWidget *a, QWidget *b) {
    // Picks the topmost new box, and the leftmost of those at equal height. The list cannot be
    // empty here, as the method has returned earlier in that case.
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  }));
}

// ---- display settings ----

QList<TRtfdBox *> TRtfdDiagram::TargetBoxes(bool allAlways) const {
  QList<QWidget *> controls = allAlways ? QList<QWidget *>() : Panel->GetSelectedControls();
  // The fallback to all controls depends on the selection, not on the boxes in it: if only other
  // controls are selected, the result is empty.
  if (controls.isEmpty())
    controls = Panel->GetManagedObjects();
  QList<TRtfdBox *> boxes;
  for (QWidget *w : controls)
    if (auto *b = qobject_cast<TRtfdBox *>(w))
      boxes.append(b);
  return boxes;
}

// The function passed in reports whether it altered the box, and only then is the diagram marked
// as modified.
template <class F> void TRtfdDiagram::ApplyToBoxes(bool allAlways, F change) {
  HoldDrawing(Panel);
  for (TRtfdBox *b : TargetBoxes(allAlways))
    if (change(b))
      Panel->SetIsModified(true);
  Panel->RecalcSize();
  ResumeDrawing(Panel);
}

// Boxes that already have the value are passed over, so choosing the current setting again leaves
// the diagram unmodified. With skipObjects, object boxes keep what they have.
template <class Get, class Set> void TRtfdDiagram::SetOnBoxes(int Value, Get get, Set set, bool skipObjects) {
  ApplyToBoxes(false, [=](TRtfdBox *b) {
    if ((b->*get)() == Value || (skipObjects && IsObjectBox(b)))
      return false;
    (b->*set)(Value);
    return true;
  });
}

void TRtfdDiagram::SetVisibilityFilter(int Value) {
  SetOnBoxes(Value, &TRtfdBox::MinVisibility, &TRtfdBox::SetMinVisibility);
  TDiagramIntegrator::SetVisibilityFilter(Value);
}

void TRtfdDiagram::SetShowView(int Value) {
  // Applies to all boxes whatever is selected. Values other than 0 and 1 leave the visibility as
  // it is, and the diagram is marked as modified once afterwards in each case.
  ApplyToBoxes(true, [Value](TRtfdBox *b) {
    if (Value == 0)
      b->SetMinVisibility(viPrivate);
    else if (Value == 1)
      b->SetMinVisibility(viPublished);
    return false;
  });
  Panel->SetIsModified(true);
  TDiagramIntegrator::SetShowView(Value);
}

void TRtfdDiagram::SetShowParameter(int Value) {
  SetOnBoxes(Value, &TRtfdBox::ShowParameter, &TRtfdBox::SetShowParameter);
  TDiagramIntegrator::SetShowParameter(Value);
}

void TRtfdDiagram::SetSortOrder(int Value) {
  SetOnBoxes(Value, &TRtfdBox::SortOrder, &TRtfdBox::SetSortOrder);
  TDiagramIntegrator::SetSortOrder(Value);
}

void TRtfdDiagram::SetShowIcons(int Value) {
  SetOnBoxes(Value, &TRtfdBox::ShowIcons, &TRtfdBox::SetShowIcons, UMLSettings().ObjectsWithoutVisibility);
  TDiagramIntegrator::SetShowIcons(Value);
}

void TRtfdDiagram::SetConnections(int Value) {
  if (Value != FShowConnections)
    Panel->SetConnections(Value);
  TDiagramIntegrator::SetConnections(Value);
}

void TRtfdDiagram::SetFont(const QFont &aFont) {
  TDiagramIntegrator::SetFont(aFont);
  for (TRtfdBox *b : TargetBoxes()) {
    // Caught per box, so that one box that fails does not keep the others from getting the font.
    try {
      b->setFont(aFont);
      if (auto *c = qobject_cast<TRtfdCommentBox *>(b); c && c->TrMemo)
        c->TrMemo->setFont(aFont);
    } catch (const std::exception &e) {
      LogExceptionSilent(e, QStringLiteral("TRtfdDiagram.SetFont ") + QString::fromUtf8(e.what()));
    }
  }
  Panel->setFont(aFont);
}

// The first selected control speaks for the selection; FFont counts only when nothing is selected.
QFont TRtfdDiagram::GetFont() {
  if (QWidget *w = Panel ? Panel->GetFirstSelected() : nullptr)
    return w->font();
  return FFont;
}

// ---- geometry and painting ----

void TRtfdDiagram::GetDiagramSize(int &W, int &H) { Panel->GetDiagramSize(W, H); }

TRect TRtfdDiagram::GetSelectedRect() { return Panel->GetSelectedRect(); }

// The background bitmap is taken off for the painting and put back at the end. SelectedOnly
// without a selection paints the whole diagram, while painting the whole diagram clears the user's
// selection.
void TRtfdDiagram::PaintTo(QPainter &painter, int X, int Y, bool SelectedOnly) {
  const QPixmap *back = Panel->BackBitmap();
  Panel->SetBackBitmap(nullptr);
  if (!SelectedOnly)
    Panel->ClearSelection(false);
  else if (Panel->HasSelectedControls())
    Panel->SetSelectedOnly(true);
  int w = 0, h = 0;
  Panel->GetDiagramSize(w, h);
  // Rendering reaches no further than the widget, so a canvas smaller than its diagram is enlarged
  // first; it keeps the new size afterwards.
  if (Panel->width() < w || Panel->height() < h)
    Panel->resize(std::max(Panel->width(), w), std::max(Panel->height(), h));
  Panel->render(&painter, QPoint(X, Y), QRegion(0, 0, w, h), QWidget::DrawChildren);
  Panel->SetSelectedOnly(false);
  Panel->SetBackBitmap(back);
}

void TRtfdDiagram::PaintPartTo(QPainter &painter, const QRect &Part) {
  // As PaintTo, with the part as the region rendered: the boxes outside it are not painted.
  const QPixmap *back = Panel->BackBitmap();
  Panel->SetBackBitmap(nullptr);
  Panel->ClearSelection(false);
  int w = 0, h = 0;
  Panel->GetDiagramSize(w, h);
  if (Panel->width() < w || Panel->height() < h)
    Panel->resize(std::max(Panel->width(), w), std::max(Panel->height(), h));
  // The part is cut to the diagram: for a diagram of 600 x 800, a part at (500, 300) sized 200 x
  // 100 leaves a region 100 x 100.
  Panel->render(&painter, QPoint(0, 0), QRegion(QRect(0, 0, w, h) & Part), QWidget::DrawChildren);
  Panel->SetBackBitmap(back);
}

// The caller frees the list. Each line gives left, top, right and bottom, so a box at (10, 20)
// sized 100 x 50 becomes 10,20,110,70, with its entity attached.
StringList *TRtfdDiagram::GetClickAreas() {
  auto *areas = new StringList;
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
    areas->AddObject(
        QStringLiteral("%1,%2,%3,%4").arg(b->x()).arg(b->y()).arg(b->x() + b->width()).arg(b->y() + b->height()),
        b->Entity);
  }
  return areas;
}

void TRtfdDiagram::ScreenCenterEntity(TModelEntity *E) {
  for (int i = 0; i < BoxNames.Count(); ++i)
    if (auto *b = BoxNames.ObjectAs<TRtfdBox>(i); b->Entity == E) {
      Frame->ScrollBox->ensureWidgetVisible(b);
      return;
    }
}

void TRtfdDiagram::RefreshBoxesOf(const QList<TModelEntity *> &Entities) {
  // The entity is compared as well as the name, because the box found may belong to another entity
  // of the same name.
  for (TModelEntity *e : Entities)
    if (TRtfdBox *box = FindCurrentBox(e->Name()); box && box->Entity == e)
      box->RefreshEntities();
}

void TRtfdDiagram::RefreshDiagram() {
  HoldDrawing(Panel);
  for (int i = 0; i < BoxNames.Count(); ++i)
    BoxNames.ObjectAs<TRtfdBox>(i)->RefreshEntities();
  Panel->RecalcSize();
  Panel->ShowAll();
  ResumeDrawing(Panel);
}

QHash<QString, QRect> TRtfdDiagram::BoxBounds() const {
  QHash<QString, QRect> bounds;
  for (int i = 0; i < BoxNames.Count(); ++i)
    bounds.insert(BoxNames.at(i), BoxNames.ObjectAs<TRtfdBox>(i)->geometry());
  return bounds;
}

// Expects the result of BoxBounds taken before the boxes changed. Boxes without an entry there,
// such as new or rekeyed ones, are skipped.
bool TRtfdDiagram::PushAsideGrown(const QHash<QString, QRect> &before) {
  bool moved = false;
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *box = BoxNames.ObjectAs<TRtfdBox>(i);
    const auto was = before.constFind(BoxNames.at(i));
    // PushAside stands before the || so that it runs for each grown box even after an earlier one
    // has moved something. It gets the box's present position with its former size.
    if (was != before.cend() && (box->width() > was->width() || box->height() > was->height()))
      moved = Panel->PushAside(box, QRect(box->pos(), was->size())) || moved;
  }
  return moved;
}

void TRtfdDiagram::RecalcPanelSize() { Panel->RecalcSize(); }

void TRtfdDiagram::UnSelectAllElements() {
  if (Panel)
    Panel->ClearSelection(true);
}

void TRtfdDiagram::SelectAssociation() { Panel->SelectAssociation(); }

void TRtfdDiagram::SetLanguage(const StringList &Sprache) {
  // Read before the frame takes its texts: it reads further sections, which may be what
  // Sprache refers to.
  const QString v = Sprache.Values(QStringLiteral("LNGInvalidConnections"));
  LNGInvalidConnections = v.isEmpty() ? InvalidConnectionsGerman() : v;
  Frame->SetLanguage(Sprache);
}

bool TRtfdDiagram::hasSelectedControl() { return Panel->GetFirstSelected() != nullptr; }

bool TRtfdDiagram::hasSelectedConnection() { return Panel->HasSelectedConnection(); }

void TRtfdDiagram::ScrollPositions(int &vertical, int &horizontal) const {
  vertical = Frame->ScrollBox->verticalScrollBar()->value();
  horizontal = Frame->ScrollBox->horizontalScrollBar()->value();
}

void TRtfdDiagram::SetScrollPositions(int vertical, int horizontal) {
  Frame->ScrollBox->verticalScrollBar()->setValue(vertical);
  Frame->ScrollBox->horizontalScrollBar()->setValue(horizontal);
}

void TRtfdDiagram::Lock(bool b) {
  for (int i = 0; i < BoxNames.Count(); ++i)
    BoxNames.ObjectAs<TRtfdBox>(i)->Lock(b);
}

void TRtfdDiagram::ChangeStyle() {
  Frame->ChangeStyle(UMLConfig::IsDark());
  Panel->ChangeStyle();
  for (int i = 0; i < BoxNames.Count(); ++i)
    BoxNames.ObjectAs<TRtfdBox>(i)->ChangeStyle();
}

// ---- queries ----

QString TRtfdDiagram::getSourcePath() {
  // The result lists each folder once, with forward slashes and a trailing one: C:\a\X.pas,
  // C:\a\Y.pas and D:\b\Z.pas give C:/a/;D:/b/.
  if (!Model->ModelRoot())
    return QString();
  QStringList folders;
  const StringList &files = Model->ModelRoot()->Files;
  for (int i = 0; i < files.Count(); ++i) {
    QString f = files[i];
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = f.left(f.lastIndexOf(QLatin1Char('/')) + 1);
    if (!folders.contains(folder))
      folders.append(folder);
  }
  return folders.join(QLatin1Char(';'));
}

// Gives one entry per class or interface box, so a file with two classes shown appears twice.
// Boxes without an entry in BoxNames and files in the Java cache are left out, and the extension
// always becomes .pas.
QList<std::pair<QString, TRtfdBox *>> TRtfdDiagram::SourceFilesOf(const QList<QWidget *> &L) const {
  QList<std::pair<QString, TRtfdBox *>> out;
  const QString cache = UMLConfig::JavaCache();
  for (QWidget *w : L) {
    auto *b = qobject_cast<TRtfdBox *>(w);
    if (!b || !(IsClassBox(b) || IsInterfaceBox(b)) || !FindBox(b->Entity->Name()))
      continue;
    const QString path = ChangeFileExt(b->GetPathname(), QStringLiteral(".pas"));
    if (cache.isEmpty() || !path.contains(cache))
      out.append({path, b});
  }
  return out;
}

StringList *TRtfdDiagram::getFilesFromList(const QList<QWidget *> &L) {
  auto *files = new StringList;
  for (const auto &[path, box] : SourceFilesOf(L))
    files->Add(path);
  return files;
}

StringList *TRtfdDiagram::getFilesAndPackagesFromList(const QList<QWidget *> &L) {
  auto *lines = new StringList;
  for (const auto &[path, box] : SourceFilesOf(L))
    lines->Add(path + QLatin1Char('|') + box->Entity->GetPackage());
  return lines;
}

StringList *TRtfdDiagram::getFilesAndPackages(bool Selected) {
  QList<QWidget *> L = Selected ? Panel->GetSelectedControls() : QList<QWidget *>();
  if (L.isEmpty())
    L = Panel->GetManagedObjects();
  return getFilesAndPackagesFromList(L);
}

QString TRtfdDiagram::getAllPathnames() {
  std::unique_ptr<StringList> files(getFilesFromList(Panel->GetManagedObjects()));
  return files->Text();
}

// The boxes are searched in the order of their names, not of their places, and the first class
// that is not abstract and has a procedure called exactly main wins. An empty result means there
// is none, which hasClassWithMain of the window relies on.
QString TRtfdDiagram::getFileWithMain() {
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
    auto *c = IsClassBox(b) ? dynamic_cast<TClass *>(b->Entity) : nullptr;
    if (!c || c->IsAbstract())
      continue;
    auto ops = c->GetOperations();
    while (ops->HasNext()) {
      auto *o = static_cast<TOperation *>(ops->Next());
      if (o->OperationType() == otProcedure && o->Name() == QLatin1String("main"))
        return c->Pathname;
    }
  }
  return QString();
}

// --- the linked sequence diagram ---

void TRtfdDiagram::ShowMethodEntered(const QString &aMethodname, const QString &From, const QString &_To,
                                     const QString &Parameter) {
  // Without a linked window, or with one that is no call recorder, the cast gives null and the
  // call is dropped; the two methods below work the same way.
  if (auto *r = dynamic_cast<ICallRecorder *>(SequenceForm.data()))
    r->MethodEntered(aMethodname, From, _To, Parameter);
}

void TRtfdDiagram::ShowMethodExited(const QString &aMethodname, const QString &From, const QString &_To,
                                    const QString &Result) {
  if (auto *r = dynamic_cast<ICallRecorder *>(SequenceForm.data()))
    r->MethodExited(aMethodname, From, _To, Result);
}

void TRtfdDiagram::ShowObjectDeleted(const QString &From, const QString &_To) {
  if (auto *r = dynamic_cast<ICallRecorder *>(SequenceForm.data()))
    r->ObjectDelete(From, _To);
}
