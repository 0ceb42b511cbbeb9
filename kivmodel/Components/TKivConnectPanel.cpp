/*
 * Keeps the boxes and connections of a diagram canvas and handles their selection, linking,
 * alignment, sizing and painting. Boxes stand in a list with an index by widget beside it; the
 * order of the connection list gives the connections their numbers, their precedence in hit tests
 * and their parallel index. EditParallelConnections() merely marks that numbering as stale.
 * Painting and hit testing then run NumberParallelConnections() before SpreadConnectionEnds(),
 * which needs its result. Painting goes on to compute the shapes in PlacedShapes(), where the
 * texts are placed together, and hands each shape to its connection to draw.
 */
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "platform/Dialogs.h"
#include <QAbstractScrollArea>
#include <QCursor>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace kiv {

namespace {
// Null until one is set, so whoever asks for it has to test.
IAssociationDialog *sharedDialog = nullptr;
}

IAssociationDialog *SharedAssociationDialog() { return sharedDialog; }
void SetSharedAssociationDialog(IAssociationDialog *dialog) { sharedDialog = dialog; }

void TManagedObject::SetSelected(bool Value) {
  // A hidden box keeps its selection state, whichever way it is asked to change.
  if (!Control || !IsVisibleFlag(Control) || Value == FSelected)
    return;
  FSelected = Value;
  if (auto *box = qobject_cast<TRtfdBox *>(Control))
    box->SetSelected(Value);
}

TRect TManagedObject::SelectedBoundsRect() const {
  TRect r = TRect::FromQRect(Control->geometry());
  if (FSelected) {
    const int m = TKivConnectPanel::MarkerSize;
    r = {r.Left - m, r.Top - m, r.Right + m, r.Bottom + m};
  }
  return r;
}

TKivConnectPanel::TKivConnectPanel(QWidget *AOwner) : QWidget(AOwner), UMLForm(AOwner) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  ChangeStyle();
}

TKivConnectPanel::~TKivConnectPanel() {
  TempHidden.clear();
  ClearManagedObjects();
}

bool TKivConnectPanel::BoxVisible(const QWidget *w) const { return w && IsVisibleFlag(w); }

bool TKivConnectPanel::ConnectionShown(const TConnection *c) const {
  return c->Visible && BoxVisible(c->FFrom) && BoxVisible(c->FTo);
}

// ---- managed boxes ----

void TKivConnectPanel::ClearManagedObjects() {
  // Connections hold plain pointers to the box widgets, and TempHidden and FManagedIndex hold
  // plain pointers to the entries of FManagedObjects, so these must all be emptied together.
  FConnections.clear();
  TempHidden.clear();
  FManagedObjects.clear();
  FManagedIndex.clear();
  setGeometry(0, 0, 0, 0);
  // Set directly, so that clearing the canvas does not emit Modified() as SetIsModified would.
  FIsModified = false;
}

QWidget *TKivConnectPanel::AddManagedObject(QWidget *AObject) {
  const QRect g = AObject->geometry();
  // The canvas grows to hold the box with 50 pixels to spare: a box at x 400 that is 120 wide
  // makes a canvas of width 500 grow to 570. It never shrinks here.
  if (width() < g.x() + g.width())
    resize(g.x() + g.width() + 50, height());
  if (height() < g.y() + g.height())
    resize(width(), g.y() + g.height() + 50);
  if (AObject->parentWidget() != this)
    AObject->setParent(this);
  // Qt hides a widget when its parent changes, so show() has to come after setParent().
  AObject->show();
  AObject->installEventFilter(this);
  // Null tells the caller that the box was managed already; it has still been resized for, shown
  // and filtered by then.
  if (FindManagedControl(AObject))
    return nullptr;
  auto m = std::make_unique<TManagedObject>();
  m->Control = AObject;
  FManagedIndex.insert(AObject, m.get());
  FManagedObjects.push_back(std::move(m));
  return AObject;
}

TManagedObject *TKivConnectPanel::FindManagedControl(const QWidget *AControl) const {
  return FManagedIndex.value(AControl, nullptr);
}

QWidget *TKivConnectPanel::GetFirstManaged() const {
  return FManagedObjects.empty() ? nullptr : FManagedObjects.front()->Control;
}

QList<QWidget *> TKivConnectPanel::GetManagedObjects() const {
  QList<QWidget *> out;
  for (const auto &m : FManagedObjects)
    out.append(m->Control);
  return out;
}

QWidget *TKivConnectPanel::GetFirstSelected() const {
  for (const auto &m : FManagedObjects)
    if (m->Selected())
      return m->Control;
  return nullptr;
}

QList<QWidget *> TKivConnectPanel::GetSelectedControls() const {
  QList<QWidget *> out;
  for (const auto &m : FManagedObjects)
    if (m->Selected())
      out.append(m->Control);
  return out;
}

int TKivConnectPanel::CountSelectedControls() const {
  return int(std::count_if(FManagedObjects.begin(), FManagedObjects.end(), [](auto &m) { return m->Selected(); }));
}

void TKivConnectPanel::DeleteSelectedControls() {
  // One pass over boxes and connections, however many boxes go.
  QSet<const QWidget *> gone;
  for (const auto &m : FManagedObjects)
    if (m->Selected()) {
      gone.insert(m->Control);
      // TempHidden and the index hold plain pointers to the entry, so it must leave them before
      // the erase below frees it.
      TempHidden.removeAll(m.get());
      FManagedIndex.remove(m->Control);
    }
  if (!gone.isEmpty()) {
    // A connection goes when either of its boxes goes, as it would otherwise point to a box no
    // longer managed.
    std::erase_if(FConnections, [&gone](const auto &c) { return gone.contains(c->FFrom) || gone.contains(c->FTo); });
    std::erase_if(FManagedObjects, [&gone](const auto &m) { return gone.contains(m->Control); });
    SetIsModified(true);
  }
  EditParallelConnections();
  RecalcSize();
  ClearSelection(true);
}

void TKivConnectPanel::CloseEdit() {
  for (const auto &m : FManagedObjects)
    if (auto *box = qobject_cast<TRtfdBox *>(m->Control))
      box->CloseEdit();
}

void TKivConnectPanel::EditBox(QWidget *Control) {
  if (View)
    View->ClassEditSelectedDiagramElements(Control);
}

// ---- selection ----

void TKivConnectPanel::ClearSelection(bool WithShowAll) {
  for (const auto &m : FManagedObjects)
    m->SetSelected(false);
  for (const auto &c : FConnections)
    c->Selected = false;
  if (WithShowAll)
    ShowAll();
  emit SelectionChanged();
}

// Does the work of ClearSelection for the visible boxes, but answers whether anything changed
// instead of emitting SelectionChanged().
bool TKivConnectPanel::SelectionChangedOnClear() {
  bool changed = false;
  // SetSelected refuses a hidden box. Without the visibility test such a box would be reported as
  // changed each time.
  for (const auto &m : FManagedObjects)
    if (m->Selected() && BoxVisible(m->Control)) {
      m->SetSelected(false);
      changed = true;
    }
  for (const auto &c : FConnections)
    if (c->Selected) {
      c->Selected = false;
      changed = true;
    }
  if (changed)
    update();
  return changed;
}

void TKivConnectPanel::SelectInRect(TRect R) {
  // A rectangle dragged up or to the left arrives with its edges reversed.
  if (R.Left > R.Right)
    std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom)
    std::swap(R.Top, R.Bottom);
  const QRect q = R.ToQRect();
  for (const auto &m : FManagedObjects) {
    const QRect g = m->Control->geometry();
    // The intersection equals the box only when the box lies wholly inside. Boxes selected before
    // stay selected, so a caller who wants a fresh selection must clear it first.
    if (BoxVisible(m->Control) && q.intersected(g) == g)
      m->SetSelected(true);
  }
  emit SelectionChanged();
}

// ---- connections ----

void TKivConnectPanel::ConnectObjects(QWidget *Src, QWidget *Dst, const TConnectionAttributes &Attributes) {
  if (!FindManagedControl(Src) || !FindManagedControl(Dst))
    return;
  auto c = std::make_unique<TConnection>(Src, Dst, Attributes, this);
  if (UMLSettings().RoleHidesAttribute)
    c->CheckRoleHidesAttribute(Attributes);
  FConnections.push_back(std::move(c));
  EditParallelConnections();
}

void TKivConnectPanel::ConnectObjects(QWidget *Src, QWidget *Dst, TkivConnectionArrowStyle Arrow) {
  // This form refuses a second connection with the same start, end and arrow. The form taking
  // attributes adds duplicates, which are then numbered as parallel lines.
  if (!FindManagedControl(Src) || !FindManagedControl(Dst) || HaveConnection(Src, Dst, Arrow) != -1)
    return;
  TConnectionAttributes a;
  a.ArrowStyle = Arrow;
  a.ConnectStyle = ArrowToConnect(Arrow);
  if (Src == Dst)
    a.RecursivCorner = 1;
  // With 0 a new connection is shown, with 1 only if both boxes are of the same widget class, and
  // with any other value it is hidden.
  if (FShowConnections == 0)
    a.Visible = true;
  else if (FShowConnections == 1)
    a.Visible = Src->metaObject() == Dst->metaObject();
  else
    a.Visible = false;
  // Connections to notes count as edited, so DeleteNotEditedConnections() spares them.
  a.isEdited = Arrow == asComment;
  ConnectObjects(Src, Dst, a);
  ClearSelection(false);
}

// Direction does not matter here, and of several connections the first in the list is answered.
// The form with an arrow below compares the direction as well.
int TKivConnectPanel::HaveConnection(const QWidget *Src, const QWidget *Dest) const {
  for (size_t i = 0; i < FConnections.size(); ++i) {
    const auto &c = FConnections[i];
    if ((c->FFrom == Src && c->FTo == Dest) || (c->FFrom == Dest && c->FTo == Src))
      return int(i);
  }
  return -1;
}

int TKivConnectPanel::HaveConnection(const QWidget *Src, const QWidget *Dest, TkivConnectionArrowStyle Arrow) const {
  for (size_t i = 0; i < FConnections.size(); ++i) {
    const auto &c = FConnections[i];
    if (c->FFrom == Src && c->FTo == Dest && c->ArrowStyle == Arrow)
      return int(i);
  }
  return -1;
}

int TKivConnectPanel::CountConnections(const QWidget *Src, const QWidget *Dest) const {
  return int(std::count_if(FConnections.begin(), FConnections.end(), [&](const auto &c) {
    return (c->FFrom == Src && c->FTo == Dest) || (c->FFrom == Dest && c->FTo == Src);
  }));
}

TConnection *TKivConnectPanel::getRecursivConnection(const QWidget *Src) const {
  int i = HaveConnection(Src, Src);
  return i < 0 ? nullptr : FConnections[i].get();
}

// An index out of range gives null, so the -1 of HaveConnection and of the hit test may be passed
// straight in.
TConnection *TKivConnectPanel::getConnection(int i) const {
  return i >= 0 && i < int(FConnections.size()) ? FConnections[i].get() : nullptr;
}

QList<TConnection *> TKivConnectPanel::GetConnections() const {
  QList<TConnection *> out;
  for (const auto &c : FConnections)
    out.append(c.get());
  return out;
}

// Neither form of SetConnection repaints; the caller has to, as DoConnection does through
// ShowAll().
void TKivConnectPanel::SetConnection(int i, const TConnectionAttributes &Attributes) {
  if (TConnection *c = getConnection(i))
    c->SetAttributes(Attributes);
}

void TKivConnectPanel::SetConnection(int i, TkivConnectionArrowStyle Arrow) {
  if (TConnection *c = getConnection(i))
    c->SetArrow(Arrow);
}

void TKivConnectPanel::SetSelectedConnection(const TConnectionAttributes &Attributes) {
  for (const auto &c : FConnections)
    if (c->Selected) {
      // Has to come before SetAttributes, which overwrites the old roles needed to show their
      // attributes again.
      if (UMLSettings().RoleHidesAttribute)
        c->CheckRoleHidesAttribute(Attributes);
      c->SetAttributes(Attributes);
    }
}

TConnection *TKivConnectPanel::GetSelectedConnection() const {
  for (const auto &c : FConnections)
    if (c->Selected)
      return c.get();
  return nullptr;
}

int TKivConnectPanel::GetClickedConnectionNr(QPoint canvasPoint) {
  // The hit test must see the same geometry as painting, so numbers and shifts are brought up to
  // date first. The shifts depend on the numbers, which fixes the order. Where lines cross, the
  // first in the list wins.
  NumberParallelConnections();
  SpreadConnectionEnds();
  for (size_t i = 0; i < FConnections.size(); ++i)
    if (FConnections[i]->IsClicked(canvasPoint))
      return int(i);
  return -1;
}

int TKivConnectPanel::GetClickedConnectionNr() { return GetClickedConnectionNr(mapFromGlobal(QCursor::pos())); }

TConnection *TKivConnectPanel::GetClickedConnection() { return getConnection(GetClickedConnectionNr()); }

void TKivConnectPanel::TurnConnection(int i) {
  if (TConnection *c = getConnection(i))
    c->Turn();
  update();
}

// Does not mark the numbering of parallel lines as stale; both callers here follow with
// EditParallelConnections(). Connections behind the deleted one move down by one number.
void TKivConnectPanel::DeleteConnection(int i) {
  if (i < 0 || i >= int(FConnections.size()))
    return;
  FConnections.erase(FConnections.begin() + i);
  update();
}

void TKivConnectPanel::DeleteSelectedConnection() {
  // Counts down because a deletion shifts the numbers above it, which have been dealt with by
  // then.
  for (int i = int(FConnections.size()) - 1; i >= 0; --i)
    if (FConnections[i]->Selected) {
      DeleteConnection(i);
      SetIsModified(true);
    }
  EditParallelConnections();
}

void TKivConnectPanel::DeleteConnections() {
  FConnections.clear();
  update();
}

void TKivConnectPanel::DeleteNotEditedConnections() {
  std::erase_if(FConnections, [](const auto &c) { return !c->isEdited; });
  EditParallelConnections();
}

void TKivConnectPanel::DeleteObjectConnections() {
  std::erase_if(FConnections, [](const auto &c) {
    // Both ends must be object boxes; a connection between an object and any other kind of box
    // stays.
    return qobject_cast<TRtfdObject *>(c->FFrom) && qobject_cast<TRtfdObject *>(c->FTo);
  });
  EditParallelConnections();
}

void TKivConnectPanel::setRecursiv(QPoint screenPoint, int pos) {
  // The point comes in screen coordinates, while the hit test works in those of the canvas.
  int i = GetClickedConnectionNr(mapFromGlobal(screenPoint));
  if (i < 0)
    return;
  FConnections[i]->setRecursivPosition(pos);
  update();
}

// The widest reach on each side counts, not the sum over the loops: loops reaching 30 and 50 to
// the right and 20 to the left give 50 + 20 = 70. Recalc() comes first because the stored extents
// may be older than the box's present size or texts.
int TKivConnectPanel::getRecursivXEnlarge(const QWidget *Control) {
  int e = 0, d = 0;
  for (const auto &c : FConnections)
    if (c->isRecursiv && (c->FFrom == Control || c->FTo == Control)) {
      c->Recalc();
      e = std::max(e, c->XEnlarge);
      d = std::max(d, c->XDecrease);
    }
  return e + d;
}

int TKivConnectPanel::getRecursivYEnlarge(const QWidget *Control) {
  int e = 0, d = 0;
  for (const auto &c : FConnections)
    if (c->isRecursiv && (c->FFrom == Control || c->FTo == Control)) {
      c->Recalc();
      e = std::max(e, c->YEnlarge);
      d = std::max(d, c->YDecrease);
    }
  return e + d;
}

// Looks at the first self connection only, unlike getRecursivXEnlarge, which goes through them
// all.
int TKivConnectPanel::getRecursivXDecrease(const QWidget *Control) {
  TConnection *c = getRecursivConnection(Control);
  if (!c)
    return 0;
  c->Recalc();
  return c->XDecrease;
}

int TKivConnectPanel::getRecursivYDecrease(const QWidget *Control) {
  TConnection *c = getRecursivConnection(Control);
  if (!c)
    return 0;
  c->Recalc();
  return c->YDecrease;
}

void TKivConnectPanel::SelectAssociation() {
  TConnection *conn = GetSelectedConnection();
  const int n = CountSelectedControls();
  IAssociationDialog *dialog = Dialog();
  // A selected connection is edited whatever boxes are selected. Without one, a single box is
  // joined to itself and two boxes are joined to each other.
  if (!dialog || !(conn || n == 1 || n == 2))
    return;
  dialog->init(false, conn, n);
  const int result = dialog->ShowModal();
  if (result == mrOk) {
    // The attributes belong to this method once handed over, and may be null.
    std::unique_ptr<TConnectionAttributes> a(dialog->getConnectionAttributes());
    if (a) {
      if (conn) {
        // Applies to every selected connection, although the dialog was opened with the first one.
        SetSelectedConnection(*a);
      } else {
        // The list follows the order in which boxes were added, not the order of selection, so the
        // box added earlier becomes the start.
        QList<QWidget *> sel = GetSelectedControls();
        if (n == 1)
          ConnectObjects(sel[0], sel[0], *a);
        else
          ConnectObjects(sel[0], sel[1], *a);
      }
    }
  } else if (result == mrYes) {
    for (size_t i = 0; i < FConnections.size(); ++i)
      if (FConnections[i]->Selected)
        TurnConnection(int(i));
  } else if (result == mrNo) {
    DeleteSelectedConnection();
  }
  update();
  ShowAll();
  SetIsModified(true);
}

void TKivConnectPanel::ConnectBoxes(QWidget *Src, QWidget *Dest) {
  const int n = CountSelectedControls();
  if (n != 1 && n != 2)
    return;
  if (IAssociationDialog *dialog = Dialog()) {
    dialog->init(false, nullptr, n);
    // For a note the dialog is set up but not shown: its attributes are taken as they are and
    // given the comment arrow.
    if (qobject_cast<TRtfdCommentBox *>(Dest)) {
      std::unique_ptr<TConnectionAttributes> a(dialog->getConnectionAttributes());
      if (a) {
        a->ArrowStyle = asComment;
        a->ConnectStyle = ArrowToConnect(asComment);
        ConnectObjects(Src, Dest, *a);
      }
    } else if (dialog->ShowModal() == mrOk) {
      std::unique_ptr<TConnectionAttributes> a(dialog->getConnectionAttributes());
      // With a single box selected the connection becomes a loop on Src, whatever Dest is.
      if (a)
        ConnectObjects(Src, n == 1 ? Src : Dest, *a);
    }
  }
  ClearSelection(true);
  SetIsModified(true);
}

void TKivConnectPanel::DoConnection(int Item) {
  int a = -1;
  // The loop runs on to the end, so with several connections selected the last one is taken.
  for (size_t i = 0; i < FConnections.size(); ++i)
    if (FConnections[i]->Selected)
      a = int(i);
  if (a < 0)
    return;
  // Items 0 to 9 are the arrow values themselves, so 7 sets asInheritends. The arrow with value
  // 10, asComment, cannot be set this way, as item 10 opens the dialog. Items outside 0 to 11
  // delete the connection.
  if (Item >= 0 && Item <= 9)
    SetConnection(a, TkivConnectionArrowStyle(Item));
  else if (Item == 10)
    SelectAssociation();
  else if (Item == 11)
    TurnConnection(a);
  else {
    DeleteConnection(a);
    EditParallelConnections();
  }
  ShowAll();
  SetIsModified(true);
}

void TKivConnectPanel::DoAlign(int Item) {
  QList<QWidget *> sel = GetSelectedControls();
  if (sel.isEmpty())
    return;
  // The common bounds are taken before any box moves, so the outcome does not depend on the order
  // of the boxes. Items 1 to 3 align left, centre and right, 4 to 6 top, middle and bottom. Boxes
  // 100 wide at x 10 and 60 wide at x 200 give L 10 and R 260; item 2 centres both on 135 and
  // moves them to 85 and 105.
  int L = INT_MAX, R = INT_MIN, T = INT_MAX, B = INT_MIN;
  for (QWidget *w : sel) {
    L = std::min(L, w->x());
    R = std::max(R, w->x() + w->width());
    T = std::min(T, w->y());
    B = std::max(B, w->y() + w->height());
  }
  for (QWidget *w : sel) {
    switch (Item) {
    case 1:
      w->move(L, w->y());
      break;
    case 2:
      w->move((R + L) / 2 - w->width() / 2, w->y());
      break;
    case 3:
      w->move(R - w->width(), w->y());
      break;
    case 4:
      w->move(w->x(), T);
      break;
    case 5:
      w->move(w->x(), (B + T) / 2 - w->height() / 2);
      break;
    case 6:
      w->move(w->x(), B - w->height());
      break;
    default:
      break;
    }
  }
  update();
}

bool TKivConnectPanel::PushAside(QWidget *grown, const QRect &before) {
  // A box that the grown one now comes closer to than a new layout's gaps moves off to those
  // gaps. One that it overlapped already stays, as the user placed it, and so does one that
  // stood that close already and is still not overlapped.
  const auto padded = [](const QRect &r) { return r.adjusted(-LayoutGapX, -LayoutGapY, LayoutGapX, LayoutGapY); };
  // The grown box is left out, so it keeps its place even when the chain leads back to it. Hidden
  // boxes neither move nor push.
  QList<QWidget *> boxes;
  for (const auto &m : FManagedObjects)
    if (m->Control != grown && BoxVisible(m->Control))
      boxes.append(m->Control);
  // Each box that moves pushes on from its own former place; every push moves a box away from
  // the one that pushes, so the chain ends. The bound only guards against the unforeseen.
  QList<std::pair<QWidget *, QRect>> pushers{{grown, before}};
  bool moved = false;
  for (int step = 0; !pushers.isEmpty() && step < 4 * (boxes.size() + 1); ++step) {
    // The present place is read when the pusher's turn comes, so it includes any push the box got
    // while waiting.
    const auto [pusher, was] = pushers.takeFirst();
    const QRect now = pusher->geometry();
    for (QWidget *w : boxes) {
      const QRect r = w->geometry();
      if (w == pusher || !r.intersects(padded(now)) || r.intersects(was) ||
          (r.intersects(padded(was)) && !r.intersects(now)))
        continue;
      const QRect old = r;
      // The side is judged by the pusher's former place, as the grown one may already cover the
      // box. After a pusher that stood at 0, 0 with size 100 x 50, a box at 120, 30 goes right,
      // while boxes at 120, 60 and at 40, 70 go down.
      if (r.left() >= was.left() + was.width() && r.top() < was.top() + was.height())
        w->move(now.left() + now.width() + LayoutGapX, r.top());
      else
        w->move(r.left(), now.top() + now.height() + LayoutGapY);
      // A box pushed more than once is queued each time with the place it has just left.
      pushers.append({w, old});
      moved = true;
    }
  }
  if (moved) {
    RecalcSize();
    SetIsModified(true);
    update();
  }
  return moved;
}

void TKivConnectPanel::EditParallelConnections() {
  // The next paint, hit test or ShowAll() does the numbering, so a series of changes costs one
  // pass over the connections.
  FParallelDirty = true;
  update();
}

void TKivConnectPanel::SpreadConnectionEnds() {
  // Two figures are 20 pixels wide: their ends stand at least this far apart along the side.
  constexpr int apart = 24;
  // One end of a connection on a side of a box; pos is its coordinate along that side, and figure
  // tells whether a head or diamond is drawn there.
  struct End {
    TConnection *c;
    bool from;
    int pos;
    bool figure;
  };
  QHash<QPair<const QWidget *, int>, QList<End>> sides;
  for (const auto &cp : FConnections) {
    TConnection *c = cp.get();
    // Shifts start from 0 and are worked out from the unshifted places each time, so repeated
    // calls give the same result instead of drifting. A connection skipped below keeps 0.
    c->FromShift = c->ToShift = 0;
    if (c->isRecursiv || !ConnectionShown(c))
      continue;
    const TStraightEnds e = StraightEnds(TConnection::getBoundsRect(c->FFrom), TConnection::getBoundsRect(c->FTo),
                                         c->parallelindex, c->parallelcount);
    // Where the boxes touch or no side is known, there is nothing to spread the end along.
    if (e.touching || e.FromPStart == sideNone || e.ToPEnd == sideNone)
      continue;
    // On the top and bottom sides a place is an x, on the left and right sides a y.
    const auto along = [](QPoint p, int side) { return side == 2 || side == 4 ? p.x() : p.y(); };
    const TkivConnectionArrowStyle k = c->ArrowStyle;
    sides[{c->FFrom, e.FromPStart}].append({c, true, along(e.FromP, e.FromPStart), ArrowStartLength(k) > 0});
    sides[{c->FTo, e.ToPEnd}].append({c, false, along(e.ToP, e.ToPEnd), ArrowHeadLength(k) > 0});
  }
  for (QList<End> &ends : sides) {
    if (ends.size() < 2)
      continue;
    // Ends at the same place keep the order of the connection list, so they do not change places
    // from one paint to the next.
    std::stable_sort(ends.begin(), ends.end(), [](const End &a, const End &b) { return a.pos < b.pos; });
    // Runs of ends that crowd each other are set apart about where they were: each run keeps
    // the mean of its places, its members their order.
    struct Run {
      int first, last;
      double start;
    };
    // One figure of the two is enough to demand the distance. Two plain ends need none and may
    // meet at one point.
    const auto gap = [&ends](int i) { return ends[i].figure || ends[i + 1].figure ? apart : 0; };
    QList<Run> runs;
    for (int i = 0; i < ends.size(); ++i) {
      runs.append({i, i, double(ends[i].pos)});
      while (runs.size() > 1) {
        Run &a = runs[runs.size() - 2], &b = runs.last();
        // Walks from the start of the earlier run to the place of its last end, which must leave
        // room for one more gap before the next run begins.
        double end = a.start;
        for (int j = a.first; j < a.last; ++j)
          end += gap(j);
        if (end + gap(a.last) <= b.start)
          break;
        // Merged: the start that keeps the mean of the raw places.
        double sum = 0, offset = 0;
        // Each place is taken back by the gaps before it, and the average of these is the start.
        // Figures at 100 and 110 give (100 + 86) / 2 = 93, so they come to stand at 93 and 117,
        // still around 105, with shifts of -7 and 7.
        for (int j = a.first; j <= b.last; ++j) {
          sum += ends[j].pos - offset;
          if (j < b.last)
            offset += gap(j);
        }
        a.last = b.last;
        a.start = sum / (a.last - a.first + 1);
        // The merged run may begin farther back than its first part did and reach the run before
        // it, so the loop compares again.
        runs.removeLast();
      }
    }
    for (const Run &r : runs) {
      double at = r.start;
      for (int j = r.first; j <= r.last; ++j) {
        // Only the shift is rounded; the running place stays exact, so rounding errors do not add
        // up along a run.
        const int shift = int(std::lround(at - ends[j].pos));
        (ends[j].from ? ends[j].c->FromShift : ends[j].c->ToShift) = shift;
        if (j < r.last)
          at += gap(j);
      }
    }
  }
}

void TKivConnectPanel::NumberParallelConnections() {
  if (!FParallelDirty)
    return;
  FParallelDirty = false;
  // Connections joining the same two boxes, in either direction, form a group: the first keeps
  // index 0, the others are numbered from 1 in list order, and all carry the group size - 1.
  QHash<QPair<const QWidget *, const QWidget *>, QList<TConnection *>> groups;
  for (const auto &c : FConnections) {
    // Hidden connections are numbered as well, so hiding one does not move the lines parallel to
    // it.
    c->parallelindex = c->parallelcount = 0;
    c->parallelvisited = c->parallelvisiting = false;
    const QWidget *a = c->FFrom, *b = c->FTo;
    // Ordering the pair gives both directions the same key. std::less orders pointers to unrelated
    // objects reliably, which a plain comparison does not promise.
    if (std::less<const QWidget *>()(b, a))
      std::swap(a, b);
    groups[qMakePair(a, b)].append(c.get());
  }
  for (const auto &group : std::as_const(groups)) {
    // Three connections between two boxes get the indices 0, 1 and 2 and the count 2; a single one
    // has 0 for both.
    const int n = int(group.size()) - 1;
    for (int i = 0; i <= n; ++i) {
      group[i]->parallelindex = i;
      group[i]->parallelcount = n;
      group[i]->parallelvisited = true;
    }
  }
  // The centres depend on the index and the count, so they are brought up to date once both are
  // known.
  for (const auto &c : FConnections)
    c->parallelCorrection();
}

void TKivConnectPanel::SetConnections(int Value) {
  // Kept for the connections added later, whose visibility ConnectObjects derives from it.
  FShowConnections = Value;
  for (const auto &c : FConnections)
    c->Visible = Value == 0;
  update();
  SetFocus();
}

// ---- diagram ----

void TKivConnectPanel::RecalcSize() {
  // The canvas fills its parent less 4 pixels, or takes 300 x 150 without one, and grows where a
  // visible child needs more: in a parent 800 wide it is 796 wide, but 930 with a box ending at
  // 900. It shrinks again once that box has gone.
  int w = 300, h = 150;
  if (QWidget *p = parentWidget()) {
    w = p->width() - 4;
    h = p->height() - 4;
  }
  for (QObject *o : children()) {
    auto *c = qobject_cast<QWidget *>(o);
    if (!c || !IsVisibleFlag(c))
      continue;
    w = std::max(w, c->x() + c->width() + 30);
    h = std::max(h, c->y() + c->height() + 30);
  }
  if (w != width() || h != height())
    setGeometry(x(), y(), w, h);
  // Emitted even when the size stays the same, as the boxes within may have moved.
  emit ContentChanged();
}

void TKivConnectPanel::GetDiagramSize(int &W, int &H) {
  // How far the self connections of each shown box reach beyond it, each loop computed once.
  struct TReach {
    int XEnlarge = 0, XDecrease = 0, YEnlarge = 0, YDecrease = 0;
  };
  QHash<const QWidget *, TReach> reach;
  for (const auto &c : FConnections) {
    if (!c->isRecursiv || !IsVisibleFlag(c->FFrom))
      continue;
    c->Recalc();
    TReach &r = reach[c->FFrom];
    r.XEnlarge = std::max(r.XEnlarge, c->XEnlarge);
    r.XDecrease = std::max(r.XDecrease, c->XDecrease);
    r.YEnlarge = std::max(r.YEnlarge, c->YEnlarge);
    r.YDecrease = std::max(r.YDecrease, c->YDecrease);
  }
  W = 300;
  H = 150;
  for (QObject *o : children()) {
    auto *c = qobject_cast<QWidget *>(o);
    if (!c || !IsVisibleFlag(c))
      continue;
    // A child without a loop gets a reach of zeros.
    const TReach r = reach.value(c);
    // The reach to the left is added at the right edge too, and that to the top at the bottom. A
    // box ending at 400 with a loop reaching 30 to the right and 20 to the left needs 460.
    W = std::max(W, c->x() + c->width() + r.XEnlarge + r.XDecrease + 10);
    H = std::max(H, c->y() + c->height() + r.YEnlarge + r.YDecrease + 10);
  }
}

TRect TKivConnectPanel::GetSelectedRect() {
  TRect out;
  // Without this flag the default rectangle would take part in the union. With nothing selected
  // that default is the answer.
  bool any = false;
  for (const auto &m : FManagedObjects) {
    if (!m->Selected())
      continue;
    TRect r = TRect::FromQRect(m->Control->geometry());
    int xd = 0, yd = 0, xe = 0, ye = 0;
    for (const auto &c : FConnections)
      if (c->isRecursiv && (c->FFrom == m->Control || c->FTo == m->Control)) {
        c->Recalc();
        xd = std::max(xd, c->XDecrease);
        yd = std::max(yd, c->YDecrease);
        xe = std::max(xe, c->XEnlarge);
        ye = std::max(ye, c->YEnlarge);
      }
    r = {r.Left - xd, r.Top - yd, r.Right + xe, r.Bottom + ye};
    if (!any) {
      out = r;
      any = true;
    } else {
      out = {std::min(out.Left, r.Left), std::min(out.Top, r.Top), std::max(out.Right, r.Right),
             std::max(out.Bottom, r.Bottom)};
    }
  }
  return out;
}

TRect TKivConnectPanel::getClipRect() const {
  // Without boxes the left edge lies beyond the right one, which a caller can tell from a real
  // rectangle. Hidden boxes do count below, loops do not.
  if (FManagedObjects.empty())
    return {INT_MAX, 0, 0, 0};
  QRect u;
  for (const auto &m : FManagedObjects)
    u = u.united(m->Control->geometry());
  return TRect::FromQRect(u);
}

void TKivConnectPanel::SetSelectedOnly(bool Value) {
  // Asking twice for the selected boxes must stop here: a second pass would clear TempHidden, find
  // the others hidden already and lose track of which to show again.
  if (Value == FSelectedOnly)
    return;
  FSelectedOnly = Value;
  if (Value) {
    TempHidden.clear();
    // Only boxes visible until now are remembered, so one that was hidden before stays hidden when
    // the others return.
    for (const auto &m : FManagedObjects)
      if (!m->Selected() && BoxVisible(m->Control)) {
        m->Control->hide();
        TempHidden.append(m.get());
      }
  } else {
    for (TManagedObject *m : std::as_const(TempHidden))
      m->Control->show();
    TempHidden.clear();
  }
  update();
}

void TKivConnectPanel::SetIsModified(bool Value) {
  // Modified() is emitted on a change in either direction, and not for a value that is already
  // set.
  if (Value == FIsModified)
    return;
  FIsModified = Value;
  emit Modified();
}

void TKivConnectPanel::SetShowObjectDiagram(bool b) {
  for (const auto &m : FManagedObjects)
    if (qobject_cast<TRtfdClass *>(m->Control)) {
      if (b) {
        m->Control->hide();
      } else {
        // Changing the parent hides a widget, so show() comes second.
        m->Control->setParent(this);
        m->Control->show();
      }
    }
  update();
  SetFocus();
}

void TKivConnectPanel::SetFocus() {
  if (focusPolicy() == Qt::NoFocus || !UMLForm)
    return;
  // Taking the focus must not scroll the diagram.
  QAbstractScrollArea *area = nullptr;
  // A scroll area holds its contents in a viewport widget, so the search has to climb beyond the
  // direct parent.
  for (QWidget *p = parentWidget(); p && !area; p = p->parentWidget())
    area = qobject_cast<QAbstractScrollArea *>(p);
  int h = area ? area->horizontalScrollBar()->value() : 0, v = area ? area->verticalScrollBar()->value() : 0;
  setFocus(Qt::OtherFocusReason);
  if (area) {
    area->horizontalScrollBar()->setValue(h);
    area->verticalScrollBar()->setValue(v);
  }
}

// ---- painting ----

void TKivConnectPanel::TextTo(TDiagramPainter &painter) {
  for (const auto &m : FManagedObjects) {
    auto *box = qobject_cast<TRtfdCommentBox *>(m->Control);
    if (!box || !BoxVisible(box))
      continue;
    box->ResizeMemo();
    QPlainTextEdit *memo = box->TrMemo;
    painter.SetFont(memo->font());
    painter.SetBrush(UMLSettings().CommentColor);
    painter.SetFontColor(FGColor);
    // The memo's formatting rectangle and the text from its first visible line on.
    QRect fr = memo->contentsRect();
    const int margin = int(memo->document()->documentMargin());
    fr.adjust(margin, margin, -margin, -margin);
    QString text;
    const int firstLine = memo->verticalScrollBar()->value();
    // Blocks are joined by line breaks with none after the last, so the text gains no empty line
    // at its end.
    for (QTextBlock b = memo->document()->findBlockByNumber(firstLine); b.isValid(); b = b.next())
      text += b.text() + (b.next().isValid() ? QStringLiteral("\r\n") : QString());
    // The memo lies in the box and the box on the canvas, so both offsets are needed to reach
    // canvas coordinates.
    TRect r = TRect::FromQRect(fr.translated(memo->x() + box->x(), memo->y() + box->y()));
    painter.DrawText(r, text, dtWordBreak | dtEditControl | dtNoPrefix);
  }
}

void TKivConnectPanel::ShowAll() {
  NumberParallelConnections();
  for (const auto &m : FManagedObjects)
    if (BoxVisible(m->Control))
      m->Control->update();
  update();
}

void TKivConnectPanel::ShowAllIntersecting(const TRect &R) {
  const QRect q = R.ToQRect();
  for (const auto &m : FManagedObjects)
    if (BoxVisible(m->Control) && m->Control->geometry().intersects(q))
      m->Control->update();
}

void TKivConnectPanel::RedrawCuttedConnections() {
  for (const auto &c : FConnections) {
    if (!c->Cutted)
      continue;
    // Cleared before the visibility test, so a connection with a hidden box is not looked at again
    // next time.
    c->Cutted = false;
    if (!BoxVisible(c->FFrom) || !BoxVisible(c->FTo))
      continue;
    // Square is the outline kept when the connection was last drawn, so the boxes updated are
    // those that line crossed.
    for (const auto &m : FManagedObjects)
      if (BoxVisible(m->Control) && c->Square.intersects(TRect::FromQRect(m->Control->geometry())))
        m->Control->update();
  }
  update();
}

// Draws nothing itself: it asks for a repaint of the box's surroundings, and PaintDiagram() then
// sets the markers or leaves them out by the selection state.
void TKivConnectPanel::DrawMarkers(const TRect &r, bool show) {
  const int m = MarkerSize;
  update(QRect(r.Left - m, r.Top - m, r.Width() + 2 * m, r.Height() + 2 * m));
}

void TKivConnectPanel::ClearMarkerAndConnections(QWidget *aControl) {
  if (auto *box = qobject_cast<TRtfdBox *>(aControl))
    DrawMarkers(box->GetBoundsRect(), false);
  update();
}

void TKivConnectPanel::ChangeStyle() {
  TStyleColors c = DiagramColors();
  BGColor = c.BG;
  FGColor = c.FG;
  // Canvas, connections and boxes each hold their own copy of the colours, so a new style must be
  // handed to them all.
  for (const auto &con : FConnections)
    con->ChangeStyle();
  for (const auto &m : FManagedObjects)
    if (auto *box = qobject_cast<TRtfdBox *>(m->Control))
      box->ChangeStyle();
  update();
}

QVector<TConnectionShape> TKivConnectPanel::PlacedShapes() const {
  // Sized before any pointer into it is taken, as growing it later would leave the pointers in
  // withTexts dangling. Places match FConnections by index; a connection that is not shown keeps a
  // default shape with drawn false.
  QVector<TConnectionShape> shapes(qsizetype(FConnections.size()));
  QVector<TConnectionShape *> withTexts;
  for (size_t i = 0; i < FConnections.size(); ++i) {
    const TConnection *c = FConnections[i].get();
    if (!ConnectionShown(c))
      continue;
    TConnectionShape &s = shapes[qsizetype(i)];
    s = c->Shape();
    if (s.drawn &&
        std::any_of(s.prims.cbegin(), s.prims.cend(), [](const TShapePrim &p) { return p.kind == TShapePrim::pkText; }))
      withTexts << &s;
  }
  if (!withTexts.isEmpty()) {
    // The texts stay inside the picture of the diagram: the boxes with the margin a picture
    // leaves, and the self connections with their texts.
    QVector<TRect> boxes;
    // Starts from the least size that GetDiagramSize() answers and grows to the right and
    // downwards only, so no text is placed left of or above the canvas.
    TRect area{0, 0, 300, 150};
    const auto reach = [&area](int right, int bottom) {
      area.Right = std::max(area.Right, right);
      area.Bottom = std::max(area.Bottom, bottom);
    };
    for (const auto &m : FManagedObjects)
      if (BoxVisible(m->Control)) {
        boxes << TRect::FromQRect(m->Control->geometry());
        reach(boxes.last().Right + 10, boxes.last().Bottom + 10);
      }
    for (const TConnectionShape &s : shapes)
      if (s.recursive) {
        // The unused point 0 stays at 0, 0 unless set and cannot widen an area that begins at 300
        // x 150.
        for (QPoint p : s.pl)
          reach(p.x() + 10, p.y() + 10);
        // The texts of a loop widen the area to where they already stand. Those of straight lines
        // do not, so they are moved inside it if they stick out.
        for (const TShapePrim &p : s.prims)
          if (p.kind == TShapePrim::pkText)
            reach(p.textRect.Right, p.textRect.Bottom);
      }
    // Writes the new text rectangles into the shapes through the pointers.
    FLabels.Place(withTexts, boxes, area);
  }
  return shapes;
}

void TKivConnectPanel::PaintDiagram(TDiagramPainter &painter, const QRect &area) {
  // The order matters: the spreading reads the parallel index, and the shapes computed below read
  // both the index and the shifts.
  NumberParallelConnections();
  SpreadConnectionEnds();
  if (FBackBitmap && !FBackBitmap->isNull())
    painter.Painter().fillRect(area, QBrush(*FBackBitmap));
  else
    painter.Painter().fillRect(area, TColorToQColor(BGColor));
  painter.SetFont(font());
  // The texts of all connections are placed together, however much of the canvas is painted.
  const QVector<TConnectionShape> shapes = PlacedShapes();
  // Later connections are painted over earlier ones, and each keeps the points of the shape it
  // draws.
  for (size_t i = 0; i < FConnections.size(); ++i)
    if (ConnectionShown(FConnections[i].get()))
      FConnections[i]->Draw(painter, shapes[qsizetype(i)], true);
  // The markers of selected boxes, just outside their corners.
  painter.SetBrush(FGColor);
  for (const auto &m : FManagedObjects) {
    auto *box = qobject_cast<TRtfdBox *>(m->Control);
    if (!m->Selected() || !box || !BoxVisible(box) || qobject_cast<TRtfdCommentBox *>(box))
      continue;
    // Boxes are child widgets and paint over the canvas, so the markers must lie outside them to
    // be seen. With a MarkerSize of 5, a box from 100, 100 to 200, 160 gets its first marker from
    // 95, 95 to 100, 100, touching the corner.
    TRect r = box->GetBoundsRect();
    const int s = MarkerSize;
    r = {r.Left - s, r.Top - s, r.Right + s, r.Bottom + s};
    for (TRect q :
         {TRect{r.Left, r.Top, r.Left + s, r.Top + s}, TRect{r.Right - s, r.Top, r.Right, r.Top + s},
          TRect{r.Right - s, r.Bottom - s, r.Right, r.Bottom}, TRect{r.Left, r.Bottom - s, r.Left + s, r.Bottom}})
      painter.FillRect(q);
  }
  painter.SetBrush(BGColor);
}

void TKivConnectPanel::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  TDiagramPainter painter(p);
  PaintDiagram(painter, event->rect());
  if (FIsRectSelecting) {
    // The rubber band inverts what it crosses, so it stays visible on any background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(192, 192, 192), 0));
    p.setBrush(Qt::NoBrush);
    // Works on a copy, so that FSelectRect keeps its direction while the edges are put in order
    // for drawing.
    TRect r = FSelectRect;
    if (r.Left > r.Right)
      std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
      std::swap(r.Top, r.Bottom);
    p.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
  }
}

} // namespace kiv
