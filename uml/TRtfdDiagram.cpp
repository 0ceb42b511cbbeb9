#include "document/ICallRecorder.h"
#include "uml/TRtfdDiagram.h"

#include "document/IDocumentHost.h"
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
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TFUMLForm.h"
#include "uml/TModelListener.h"
#include "uml/UMLCommands.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"
#include "util/widgets/WaitCursor.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace kiv;

namespace {

enum BoxKind { bkClass, bkInterface, bkObject, bkPackage };

bool IsClassBox(const QWidget *w) { return qobject_cast<const TRtfdClass *>(w) != nullptr; }
bool IsInterfaceBox(const QWidget *w) { return qobject_cast<const TRtfdInterface *>(w) != nullptr; }
bool IsObjectBox(const QWidget *w) { return qobject_cast<const TRtfdObject *>(w) != nullptr; }

int Random50() { return int(QRandomGenerator::global()->bounded(50)); }

QString InvalidConnectionsGerman() {
  return QStringLiteral("%s: fehlerhafte Angaben in [Connections] wurden durch Vorgaben ersetzt.");
}

} // namespace

TDiagramIntegrator *TDiagramIntegrator::CreateDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback) {
  return new TRtfdDiagram(om, aParent, aFeedback);
}

TRtfdDiagram::TRtfdDiagram(TObjectModel *om, QWidget *aParent, ITeskarFeedback *aFeedback)
    : TDiagramIntegrator(om, aParent, aFeedback) {
  UMLForm = aParent ? dynamic_cast<TFUMLForm *>(aParent->parentWidget()) : nullptr;
  if (!UMLForm)
    throw Exception(QStringLiteral("Invalid class typecast: the class diagram needs a UML window"));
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
  BoxNames.setSorted(true);
  BoxNames.setCaseSensitive(true);
  BoxNames.setDuplicates(TDuplicates::dupIgnore);
  LNGInvalidConnections = InvalidConnectionsGerman();
  BeforeModel =
      std::make_unique<TModelListener>(TListenerIdentity::IBeforeObjectModelListener, [this] { ModelBeforeChange(); });
  AfterModel =
      std::make_unique<TModelListener>(TListenerIdentity::IAfterObjectModelListener, [this] { ModelAfterChange(); });
  Model->AddListener(BeforeModel.get());
  Model->AddListener(AfterModel.get());
  ClearDiagram();
}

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
  SetPackage(nullptr);
  ClearDiagram();
}

void TRtfdDiagram::ModelAfterChange() { InitFromModel(); }

bool TRtfdDiagram::Supports(TListenerIdentity id) const { return id == TListenerIdentity::IAfterUnitPackageListener; }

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

void TRtfdDiagram::RenameClass(const QString &OldName, const QString &NewName, const QString &file) {
  if (OldName == NewName || FindBox(NewName))
    return;
  int i = -1;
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
  BoxNames.Delete(i);
  // A Java class keeps its package; a Pascal class named with its unit beside another of the old
  // name has none of the new name beside it (there is no box of it), as its next import will see.
  const auto *c = dynamic_cast<const TClassifier *>(box->Entity);
  const bool pascal = c && IsPascalFile(c->Pathname);
  box->Entity->SetName(pascal ? NewName : name.left(name.size() - OldName.size()) + NewName);
  BoxNames.AddObject(box->Entity->Name(), box);
  Panel->SetIsModified(true);
}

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

TRtfdBox *TRtfdDiagram::AddBoxForEntity(TModelEntity *E) {
  TRtfdBox *box = nullptr;
  if (dynamic_cast<TUnitPackage *>(E))
    box = CreateBox(E, bkPackage);
  else if (dynamic_cast<TClass *>(E)) {
    if (E->IsVisible() && !FindBox(E->GetFullNameWithoutOuter()))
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
    if (c->IsVisible())
      AddBoxForEntity(c);
  }
}

namespace {

// The canvas waits with drawing while its boxes change. Hiding it instead would take the focus
// out of it, and the scroll box would scroll to the box that got the focus.
void HoldDrawing(QWidget *panel) { panel->setUpdatesEnabled(false); }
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
  Panel->SetIsModified(false);
  ResumeDrawing(Panel);
  Panel->SetFocus();
}

void TRtfdDiagram::NotifyCurrentEntity() {
  TModelEntity *e = CurrentEntity();
  // Only entities of this diagram's model concern it.
  if (!e || e->GetRoot() != Model->ModelRoot())
    return;
  TModelEntity *p = e;
  while (p && !dynamic_cast<TAbstractPackage *>(p))
    p = p->Owner();
  if (auto *pkg = dynamic_cast<TAbstractPackage *>(p); pkg && pkg != FPackage)
    SetPackage(pkg);
  if (dynamic_cast<TClass *>(e) || dynamic_cast<TInterface *>(e))
    ScreenCenterEntity(e);
}

void TRtfdDiagram::SetPackage(TAbstractPackage *Value) {
  // The registration is dropped from any kind of package, so none outlives the diagram.
  if (FPackage)
    FPackage->RemoveListener(this);
  TDiagramIntegrator::SetPackage(Value);
  if (dynamic_cast<TUnitPackage *>(Value) || dynamic_cast<TLogicPackage *>(Value))
    Value->AddListener(this);
  if (Frame && Frame->ScrollBox)
    SetScrollPositions(0, 0);
}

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
      ResumeDrawing(Panel);
      throw;
    }
  }
  ResumeDrawing(Panel);
  Panel->SetIsModified(true);
  Panel->RecalcSize();
  Panel->ShowAll();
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
  for (const QPointer<TRtfdBox> &b : std::as_const(Added))
    if (b && !fresh.contains(b.data()) && Panel->FindManagedControl(b) && IsVisibleFlag(b))
      fresh.append(b);
  Added.clear();
  if (fresh.isEmpty())
    return;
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
  for (const TConnection *c : Panel->GetConnections())
    joined = joined || (fresh.contains(c->FFrom) != fresh.contains(c->FTo));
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
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  }));
}

// ---- display settings ----

QList<TRtfdBox *> TRtfdDiagram::TargetBoxes(bool allAlways) const {
  QList<QWidget *> controls = allAlways ? QList<QWidget *>() : Panel->GetSelectedControls();
  if (controls.isEmpty())
    controls = Panel->GetManagedObjects();
  QList<TRtfdBox *> boxes;
  for (QWidget *w : controls)
    if (auto *b = qobject_cast<TRtfdBox *>(w))
      boxes.append(b);
  return boxes;
}

template <class F> void TRtfdDiagram::ApplyToBoxes(bool allAlways, F change) {
  HoldDrawing(Panel);
  for (TRtfdBox *b : TargetBoxes(allAlways))
    if (change(b))
      Panel->SetIsModified(true);
  Panel->RecalcSize();
  ResumeDrawing(Panel);
}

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

QFont TRtfdDiagram::GetFont() {
  if (QWidget *w = Panel ? Panel->GetFirstSelected() : nullptr)
    return w->font();
  return FFont;
}

// ---- geometry and painting ----

void TRtfdDiagram::GetDiagramSize(int &W, int &H) { Panel->GetDiagramSize(W, H); }

TRect TRtfdDiagram::GetSelectedRect() { return Panel->GetSelectedRect(); }

void TRtfdDiagram::PaintTo(QPainter &painter, int X, int Y, bool SelectedOnly) {
  const QPixmap *back = Panel->BackBitmap();
  Panel->SetBackBitmap(nullptr);
  if (!SelectedOnly)
    Panel->ClearSelection(false);
  else if (Panel->HasSelectedControls())
    Panel->SetSelectedOnly(true);
  int w = 0, h = 0;
  Panel->GetDiagramSize(w, h);
  if (Panel->width() < w || Panel->height() < h)
    Panel->resize(std::max(Panel->width(), w), std::max(Panel->height(), h));
  Panel->render(&painter, QPoint(X, Y), QRegion(0, 0, w, h), QWidget::DrawChildren);
  Panel->SetSelectedOnly(false);
  Panel->SetBackBitmap(back);
}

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

bool TRtfdDiagram::PushAsideGrown(const QHash<QString, QRect> &before) {
  bool moved = false;
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *box = BoxNames.ObjectAs<TRtfdBox>(i);
    const auto was = before.constFind(BoxNames.at(i));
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

// ---- connections derived from the model ----

void TRtfdDiagram::Connect(QWidget *Src, QWidget *Dst, TkivConnectionArrowStyle Arrow) {
  Panel->ConnectObjects(Src, Dst, Arrow);
}

void TRtfdDiagram::ResolveClass(TRtfdBox *S) {
  auto *C = static_cast<TClass *>(S->Entity);
  if (C->Ancestor())
    if (TRtfdBox *D = FindBox(C->Ancestor()->GetFullname()))
      Connect(S, D, asInheritends);
  auto implemented = C->GetImplements();
  while (implemented->HasNext())
    if (TRtfdBox *D = FindBox(implemented->Next()->GetFullname()))
      Connect(S, D, asImplements);
  if (const qsizetype dollar = C->Name().indexOf(QLatin1Char('$')); dollar >= 0)
    if (TRtfdBox *D = FindBox(C->Name().left(dollar)))
      Connect(D, S, asAssociation2);
  const QString package = C->GetPackage();
  bool anyConnected = false;
  auto attributes = C->GetAttributes();
  while (attributes->HasNext()) {
    auto *A = dynamic_cast<TAttribute *>(attributes->Next());
    TClassifier *T = A ? A->TypeClassifier() : nullptr;
    if (!T)
      continue;
    if (T == C->Ancestor() && FindBox(T->Name())) {
      A->SetConnected(true);
      anyConnected = true;
      continue;
    }
    const QString typeName = T->GetFullname();
    if (IsSimpleTypeOrString(typeName))
      continue;
    TTypeKind kind;
    TRtfdBox *D = TypeBox(typeName, package, kind);
    if (D && kind != TTypeKind::Plain) {
      // A generic's argument or an array's element: the attribute holds many of them.
      if (kind == TTypeKind::Array || D->Entity->Name() == GetGenericPart(typeName)) {
        if (Panel->HaveConnection(S, D) == -1)
          Connect(S, D, asAggregation1);
        else
          BothWays(S, D);
      }
    } else if (D) {
      if (Panel->HaveConnection(S, D) == -1)
        Connect(S, D, asAssociation2);
      else
        BothWays(S, D);
    }
    if (D && Panel->HaveConnection(S, D) >= 0 && D->Entity->IsVisible()) {
      A->SetConnected(true);
      anyConnected = true;
    }
  }
  if (anyConnected)
    S->RefreshEntities();
}

// Two classes that hold attributes of each other's type, one of them maybe many: one line with
// a head at each end, whichever of the two the derivation met first.
void TRtfdDiagram::BothWays(TRtfdBox *S, TRtfdBox *D) {
  if (const int back = Panel->HaveConnection(D, S, asAssociation2); back >= 0)
    Panel->SetConnection(back, asAssociation3);
  else if (const int many = Panel->HaveConnection(D, S, asAggregation1);
           many >= 0 && D != S && !Panel->getConnection(many)->isEdited)
    Panel->SetConnection(many, asAssociation3);
}

TRtfdBox *TRtfdDiagram::FindBoxInPackage(const QString &name, const QString &package) const {
  // A type named without its package may be a class of the class's own package.
  TRtfdBox *D = FindBox(name);
  if (!D && !name.contains(QLatin1Char('.')) && !package.isEmpty())
    D = FindBox(package + QLatin1Char('.') + name);
  return D;
}

TRtfdBox *TRtfdDiagram::TypeBox(const QString &typeName, const QString &package, TTypeKind &kind) const {
  if (const QString generic = GetGenericPart(typeName); !generic.isEmpty()) {
    kind = TTypeKind::Generic;
    return FindBox(generic);
  }
  if (typeName.contains(QLatin1String("[]"))) {
    kind = TTypeKind::Array;
    return FindBoxInPackage(CutAtBracketOrEllipsis(typeName), package);
  }
  kind = TTypeKind::Plain;
  return FindBoxInPackage(typeName, package);
}

// A bold attribute stands for the connection to the box of its type; once that box is gone the
// attribute is a plain one again.
void TRtfdDiagram::UnmarkLostRelations() {
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *S = BoxNames.ObjectAs<TRtfdBox>(i);
    if (!IsClassBox(S))
      continue;
    auto *C = static_cast<TClass *>(S->Entity);
    bool changed = false;
    auto attributes = C->GetAttributes();
    while (attributes->HasNext()) {
      auto *A = dynamic_cast<TAttribute *>(attributes->Next());
      if (!A || !A->Connected())
        continue;
      TClassifier *T = A->TypeClassifier();
      TRtfdBox *D = nullptr;
      if (T && T == C->Ancestor()) {
        D = FindBox(T->Name());
      } else if (T) {
        TTypeKind kind;
        D = TypeBox(T->GetFullname(), C->GetPackage(), kind);
      }
      if (!D || (D != S && Panel->HaveConnection(S, D) < 0)) {
        A->SetConnected(false);
        changed = true;
      }
    }
    if (changed)
      S->RefreshEntities();
  }
}

void TRtfdDiagram::ResolveAssociations() {
  Panel->DeleteNotEditedConnections();
  Panel->DeleteObjectConnections();
  for (int i = 0; i < BoxNames.Count(); ++i) {
    auto *box = BoxNames.ObjectAs<TRtfdBox>(i);
    if (IsClassBox(box)) {
      ResolveClass(box);
    } else if (IsInterfaceBox(box)) {
      auto *I = static_cast<TInterface *>(box->Entity);
      if (I->Ancestor())
        if (TRtfdBox *D = FindBox(I->Ancestor()->GetFullname()))
          Connect(box, D, asInheritends);
    } else if (auto *pb = qobject_cast<TRtfdUnitPackage *>(box); pb && pb->P) {
      auto deps = pb->P->GetUnitDependencies();
      while (deps->HasNext()) {
        auto *dep = static_cast<TUnitDependency *>(deps->Next());
        if (dep->Visibility() == viPublic && dep->myPackage)
          if (TRtfdBox *D = FindBox(dep->myPackage->GetFullname()))
            Connect(box, D, asAssociation2);
      }
    }
  }
  Panel->ShowAll();
}

// ---- queries ----

QString TRtfdDiagram::getSourcePath() {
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

// ---- commands ----

void TRtfdDiagram::DeleteSelectedControls() {
  const QList<QWidget *> selected = Panel->GetSelectedControls();
  if (selected.isEmpty())
    return;
  StringList &files = Model->ModelRoot()->Files;
  QList<QWidget *> toFree;
  for (QWidget *w : selected) {
    auto *box = qobject_cast<TRtfdBox *>(w);
    if (!box)
      continue;
    if (IsClassBox(box) || IsInterfaceBox(box)) {
      // The file leaves the diagram only when no box that stays comes from it.
      const QString p = box->GetPathname();
      int index = -1;
      for (int i = 0; i < files.Count() && index < 0; ++i)
        if (files[i].compare(p, Qt::CaseInsensitive) == 0)
          index = i;
      if (index >= 0) {
        bool kept = false;
        for (QWidget *other : Panel->GetManagedObjects()) {
          auto *ob = qobject_cast<TRtfdBox *>(other);
          kept = kept ||
                 (ob && !selected.contains(other) && (IsClassBox(ob) || IsInterfaceBox(ob)) && ob->GetPathname() == p);
        }
        if (!kept)
          files.Delete(index);
      }
    }
    // Every deleted box leaves the registry and is freed; the canvas forgets it first.
    const int i = BoxNames.IndexOfObject(box);
    if (i >= 0)
      BoxNames.Delete(i);
    toFree.append(box);
  }
  Panel->DeleteSelectedControls();
  qDeleteAll(toFree);
  UnmarkLostRelations();
}

void TRtfdDiagram::ClassEditSelectedDiagramElements() {
  QWidget *w = Panel->GetFirstSelected();
  if (!w)
    w = Panel->GetFirstManaged();
  if (w)
    ClassEditSelectedDiagramElements(w);
}

void TRtfdDiagram::ClassEditSelectedDiagramElements(QWidget *C) {
  auto *box = qobject_cast<TRtfdBox *>(C);
  if (!box)
    return;
  QString p;
  if ((IsClassBox(box) || IsInterfaceBox(box)) && FindBox(box->Entity->GetFullname()))
    p = ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"));
  IDocumentHost *host = DocumentHost();
  if (!p.isEmpty() && !p.startsWith(UMLConfig::TempDir()) && QFileInfo(p).isFile()) {
    if (TFFormular *editor = GibTDIFensterTyp(*host, p, QStringLiteral("%E%")); editor && editor->Modified())
      host->DoSave(editor, false);
    if (GetActiveFormTag(*host) == TFFormular::TagUML) {
      ClassToEdit = box->Entity->Name();
      UMLCommands::EditClass(p, QStringLiteral("Refresh"), qobject_cast<TFUMLForm *>(host->ActiveDocument()));
    }
  }
  Panel->ClearSelection(true);
}

void TRtfdDiagram::SourceEditSelectedDiagramElements(QWidget *C) {
  Panel->ClearSelection(true);
  auto *box = qobject_cast<TRtfdBox *>(C);
  if (box && FindBox(box->Entity->GetFullname()))
    ShowFile(ChangeFileExt(box->GetPathname(), QStringLiteral(".pas")));
}

void TRtfdDiagram::SourceEditSelectedDiagramElements() {
  QList<QWidget *> L = Panel->GetSelectedControls();
  if (L.isEmpty())
    L = Panel->GetManagedObjects();
  for (QWidget *w : L)
    if (IsClassBox(w) || IsInterfaceBox(w))
      ShowFile(static_cast<TRtfdBox *>(w)->GetPathname());
}

bool TRtfdDiagram::hasEditableClass() {
  QWidget *w = Panel->GetFirstSelected();
  if (!w)
    w = Panel->GetFirstManaged();
  auto *box = qobject_cast<TRtfdClass *>(w);
  if (!box || !FindBox(box->Entity->GetFullname()))
    return false;
  const QString p = ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"));
  return !p.isEmpty() && !UMLConfig::PathForSystemClass(p) && QFileInfo(p).isFile();
}

QString TRtfdDiagram::getCommentBoxName() const {
  qint64 m = 1; // a number read from a file may be the largest integer; the next one follows it
  for (int i = 0; i < BoxNames.Count(); ++i) {
    const QString key = BoxNames.at(i);
    if (!key.startsWith(QLatin1String("Comment: ")))
      continue;
    bool ok = false;
    const qint64 n = key.mid(8, 255).trimmed().toLongLong(&ok);
    if (ok && n >= m)
      m = n;
  }
  return QStringLiteral("Comment: %1").arg(m + 1);
}

QPoint TRtfdDiagram::FreeSpot(QSize size, const QWidget *placed) const {
  // What the scroll box shows, also beyond the canvas, which grows to take the comment.
  QRect visible = Panel->VisiblePart();
  if (QAbstractScrollArea *area = Panel->ScrollBox())
    visible = QRect(Panel->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
  const int margin = 10;
  QList<QRect> taken;
  int bottom = 0; // of every box, seen or not
  for (QWidget *w : Panel->GetManagedObjects())
    if (w != placed && IsVisibleFlag(w)) {
      bottom = std::max(bottom, w->geometry().bottom());
      if (w->geometry().intersects(visible))
        taken.append(w->geometry().adjusted(-margin, -margin, margin, margin));
    }
  // Row by row from the top left, jumping past each box in the way.
  for (int y = visible.top() + 2 * margin; y + size.height() <= visible.bottom(); y += margin) {
    int x = visible.left() + 2 * margin;
    while (x + size.width() <= visible.right()) {
      const QRect candidate(QPoint(x, y), size);
      auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRect &r) { return r.intersects(candidate); });
      if (hit == taken.end())
        return candidate.topLeft();
      x = hit->right() + 1;
    }
  }
  // No free place in sight: a box goes below all the others, a comment to the top left of the
  // visible part, where it is seen at least.
  if (placed)
    return QPoint(visible.left() + 2 * margin, bottom + 3 * margin);
  return visible.topLeft() + QPoint(50 + Random50(), 50 + Random50());
}

void TRtfdDiagram::AddCommentBox() {
  const QString name = getCommentBoxName();
  auto *box = new TRtfdCommentBox(Panel, name, Frame, viPublic, TKivConnectPanel::MarkerSize);
  box->setGeometry(QRect(FreeSpot(QSize(150, 100)), QSize(150, 100)));
  box->setFont(GetFont());
  box->TrMemo->setFont(box->font());
  BoxNames.AddObject(name, box);
  Panel->AddManagedObject(box);
  box->raise();
  Panel->SetIsModified(true);
  box->TrMemo->setFocus(); // the user's first keys are the comment's
}

void TRtfdDiagram::AddCommentBoxTo(QWidget *aControl) {
  if (!IsClassBox(aControl))
    return;
  const QString name = getCommentBoxName();
  auto *box = new TRtfdCommentBox(Panel, name, Frame, viPublic, TKivConnectPanel::MarkerSize);
  box->setGeometry(aControl->x() + aControl->width() + 100 + Random50(), aControl->y() + Random50(), 150, 100);
  box->setFont(GetFont());
  box->TrMemo->setFont(box->font());
  BoxNames.AddObject(name, box);
  Panel->AddManagedObject(box);
  Panel->SetIsModified(true);
  Panel->ConnectObjects(aControl, box, asComment);
  box->TrMemo->setFocus();
}

void TRtfdDiagram::PopMenuClassPopup() {
  QWidget *control = Frame->getPopMenuClass();
  Panel->ClearSelection(false);
  if (!control)
    return;
  if (TManagedObject *m = Panel->FindManagedControl(control))
    m->SetSelected(true);
  QMenu *menu = Frame->PopMenuClass();
  for (QAction *a : menu->actions())
    if (Tag(a) == 0) {
      menu->removeAction(a);
      if (a == Frame->N1)
        Frame->N1 = nullptr;
      delete a;
    }
  // The entries belong to their submenus, which free them.
  Frame->MIClassPopupOpenClass->clear();
  Frame->MIClassPopupConnect->clear();
  if (menu->actions().size() > 11) {
    auto *sep = new QAction(menu);
    sep->setSeparator(true);
    sep->setData(0);
    menu->insertAction(menu->actions().at(11), sep);
  }
  // "Verbinde mit": the classes, then the interfaces, each by full name without case.
  for (bool interfaces : {false, true}) {
    StringList names;
    names.setSorted(true);
    for (int i = 0; i < BoxNames.Count(); ++i) {
      auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
      if (interfaces ? IsInterfaceBox(b) : IsClassBox(b))
        names.Add(b->Entity->GetFullname());
    }
    for (const QString &n : names) {
      QAction *a = Frame->MIClassPopupConnect->addAction(n);
      a->setIcon(UMLIcon(TUMLImageList::UML, interfaces ? 16 : 0, UMLConfig::IsDark()));
      QObject::connect(a, &QAction::triggered, Frame, [this, a] { ConnectBoxes(a); });
    }
  }
  auto *box = qobject_cast<TRtfdBox *>(control);
  // "Öffne Klasse": the classes and interfaces the box names (its ancestor, its interfaces, the
  // types of its attributes) that have no box yet.
  if (box) {
    QList<TClassifier *> named;
    TClassifier *self = dynamic_cast<TClassifier *>(box->Entity);
    if (auto *c = dynamic_cast<TClass *>(self)) {
      named << c->Ancestor();
      for (IModelIteratorPtr it = c->GetImplements(); it->HasNext();)
        named << dynamic_cast<TClassifier *>(it->Next());
    } else if (auto *i = dynamic_cast<TInterface *>(self)) {
      named << i->Ancestor();
      for (IModelIteratorPtr it = i->GetExtends(); it->HasNext();)
        named << dynamic_cast<TClassifier *>(it->Next());
    }
    if (self)
      for (IModelIteratorPtr it = self->GetAttributes(); it->HasNext();)
        if (auto *a = dynamic_cast<TAttribute *>(it->Next()))
          named << a->TypeClassifier();
    StringList offered;
    for (TClassifier *n : named) {
      const bool kind = dynamic_cast<TClass *>(n) || dynamic_cast<TInterface *>(n);
      if (!kind || n == self || BoxNames.IndexOf(n->Name()) >= 0)
        continue;
      const QString caption = WithoutGenericAndEllipsis(n->GetFullname());
      if (caption.isEmpty() || offered.IndexOf(caption) >= 0)
        continue;
      offered.Add(caption);
      QAction *a = Frame->MIClassPopupOpenClass->addAction(caption);
      a->setIcon(UMLIcon(TUMLImageList::UML, dynamic_cast<TInterface *>(n) ? 16 : 0, UMLConfig::IsDark()));
      QObject::connect(a, &QAction::triggered, Frame, [this, a] { OpenClassOrInterface(a); });
    }
  }
  const bool exists = box && QFileInfo(ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"))).isFile();
  Frame->MIClassPopupClassEdit->setVisible(IsClassBox(control) && exists);
  Frame->MIClassPopupInterfaceEdit->setVisible(IsInterfaceBox(control) && exists);
  Frame->MIClassPopupOpenSource->setVisible(exists);
  Frame->MIClassPopupOpenClass->menuAction()->setVisible(!Frame->MIClassPopupOpenClass->actions().isEmpty());
  Frame->MIClassPopupConnect->menuAction()->setVisible(!Frame->MIClassPopupConnect->actions().isEmpty());
  Frame->MIClassPopupDelete->setText(IsClassBox(control) ? Frame->LNGDeleteClass : Frame->LNGDeleteInterface);
}

void TRtfdDiagram::PopMenuConnectionPopup() {
  const QPoint at = Frame->ConnectionMenuPoint.isNull() ? QCursor::pos() : Frame->ConnectionMenuPoint;
  TConnection *c = Panel->getConnection(Panel->GetClickedConnectionNr(Panel->mapFromGlobal(at)));
  if (!c)
    return;
  const QWidget *a = c->FFrom, *b = c->FTo;
  const bool E = (IsClassBox(a) && IsClassBox(b)) || (IsInterfaceBox(a) && IsInterfaceBox(b));
  const bool I = (IsClassBox(a) && IsInterfaceBox(b)) || (IsInterfaceBox(a) && IsClassBox(b));
  const bool O = (IsClassBox(a) && IsObjectBox(b)) || (IsObjectBox(a) && IsClassBox(b));
  for (QAction *item :
       {Frame->MIConnectionAssoziation, Frame->MIConnectionAssoziationArrow,
        Frame->MIConnectionAssoziationBidirectional, Frame->MIConnectionAggregation,
        Frame->MIConnectionAggregationArrow, Frame->MIConnectionComposition, Frame->MIConnectionCompositionArrow})
    item->setVisible(E);
  Frame->MIConnectionInheritance->setVisible(E && !c->isRecursiv);
  Frame->MIConnectionImplements->setVisible(I);
  Frame->MIConnectionInstanceOf->setVisible(O);
  Frame->MIConnectionRecursiv->menuAction()->setVisible(c->isRecursiv);
}

void TRtfdDiagram::ConnectBoxes(QAction *item) {
  QWidget *src = Panel->GetFirstSelected();
  TRtfdBox *dst = item ? FindBox(item->text()) : nullptr;
  if (!src || !dst)
    return;
  if (TManagedObject *m = Panel->FindManagedControl(dst))
    m->SetSelected(true);
  Panel->ConnectBoxes(src, dst);
}

void TRtfdDiagram::DoConnection(int tag) { Panel->DoConnection(tag); }
void TRtfdDiagram::DoAlign(int tag) { Panel->DoAlign(tag); }
void TRtfdDiagram::SetRecursiv(QPoint screenPoint, int pos) { Panel->setRecursiv(screenPoint, pos); }

namespace {

// Sets one box's display property when it differs; the canvas then shows everything again.
template <class Get, class Set> void ChangeBox(TKivConnectPanel *panel, QWidget *control, int mode, Get get, Set set) {
  auto *b = qobject_cast<TRtfdBox *>(control);
  if (!b || (b->*get)() == mode)
    return;
  (b->*set)(mode);
  panel->ShowAll();
  panel->SetIsModified(true);
}

} // namespace

void TRtfdDiagram::DoShowParameter(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::ShowParameter, &TRtfdBox::SetShowParameter);
}

void TRtfdDiagram::DoShowVisibility(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::ShowIcons, &TRtfdBox::SetShowIcons);
}

void TRtfdDiagram::DoShowVisibilityFilter(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::MinVisibility, &TRtfdBox::SetMinVisibility);
}

void TRtfdDiagram::ShowInheritedMethodsFromSystemClasses(QWidget *C, bool ShowOrHide) {
  if (auto *b = qobject_cast<TRtfdBox *>(C)) {
    b->ShowInherited = ShowOrHide;
    b->RefreshEntities();
  }
  Panel->ClearSelection(true);
}

void TRtfdDiagram::OpenClassWithDialog() { DocumentHost()->TriggerCommand(TCommand::ClassOpen); }

void TRtfdDiagram::InsertClassWithDialog() {
  QString name;
  if (!Dialogs().InputQuery(QString(Frame->MIWindowPopupClassInsert->text()).remove(u'&'), Frame->LNGClassname, name,
                            Frame))
    return;
  name = name.trimmed();
  if (name.isEmpty())
    return;
  bool added = false;
  {
    WaitCursor wait;
    added = UMLForm->AddClassToProject(name);
  }
  if (!added)
    ErrorMsg(QString(Frame->LNGClassNotFound).replace(QStringLiteral("%s"), name));
}

void TRtfdDiagram::NewClass() { DocumentHost()->TriggerCommand(TCommand::NewUMLClass); }

void TRtfdDiagram::OpenClassOrInterface(QAction *item) {
  WaitCursor wait;
  if (item)
    UMLForm->AddClassToProject(item->text());
  Panel->ClearSelection(true);
}

void TRtfdDiagram::OpenClass(QWidget *C) {
  if (auto *o = qobject_cast<TRtfdObject *>(C))
    UMLForm->AddClassToProject(o->getClassname());
  Panel->ClearSelection(true);
}

// --- the linked sequence diagram ---

void TRtfdDiagram::ShowMethodEntered(const QString &aMethodname, const QString &From, const QString &_To,
                                     const QString &Parameter) {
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
