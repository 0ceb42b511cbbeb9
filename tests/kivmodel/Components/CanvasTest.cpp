// The canvas: managed boxes, connections and their numbering, alignment, sizes, hit tests,
// comment boxes and the layout run on the canvas.
#include "DiagramFixture.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "platform/Dialogs.h"
#include "util/SilentLog.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFocusEvent>
#include <QCoreApplication>
#include <cmath>
#include <functional>

using namespace kiv;

class CanvasTest : public DiagramFixture {
protected:
  TRtfdClass *Box(const QString &name, int x, int y) {
    auto *b = Show<TRtfdClass>(AddClass(name));
    b->move(x, y);
    return b;
  }
};

TEST_F(CanvasTest, AddingBoxesGrowsTheCanvasOnce) {
  Canvas->resize(300, 200);
  auto *inside = new TRtfdClass(Canvas.get(), AddClass("TIn"), &Frame, 0);
  inside->move(10, 10);
  EXPECT_EQ(Canvas->AddManagedObject(inside), inside);
  EXPECT_EQ(Canvas->size(), QSize(300, 200));
  auto *outside = new TRtfdClass(Canvas.get(), AddClass("TOut"), &Frame, 0);
  outside->move(400, 300);
  Canvas->AddManagedObject(outside);
  EXPECT_EQ(Canvas->width(), 400 + outside->width() + 50);
  EXPECT_EQ(Canvas->height(), 300 + outside->height() + 50);
  EXPECT_EQ(Canvas->AddManagedObject(inside), nullptr);
  EXPECT_EQ(Canvas->GetManagedObjects().size(), 2);
}

TEST_F(CanvasTest, ConnectObjectsByKind) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0);
  Canvas->ConnectObjects(a, b, asInheritends);
  Canvas->ConnectObjects(a, b, asInheritends); // the same kind in the same direction: nothing
  EXPECT_EQ(Canvas->ConnectionCount(), 1);
  Canvas->ConnectObjects(b, a, asInheritends);
  EXPECT_EQ(Canvas->ConnectionCount(), 2);
  Canvas->ConnectObjects(a, a, asAssociation1);
  ASSERT_EQ(Canvas->ConnectionCount(), 3);
  EXPECT_EQ(Canvas->getConnection(2)->RecursivCorner, 1);
  EXPECT_TRUE(Canvas->getConnection(2)->isRecursiv);
  EXPECT_EQ(Canvas->getConnection(0)->ConnectStyle, csNormal);
  // A box that the canvas does not manage is never connected.
  TRtfdClass stranger(Canvas.get(), AddClass("TX"), &Frame, 0);
  Canvas->ConnectObjects(a, &stranger, asAssociation2);
  EXPECT_EQ(Canvas->ConnectionCount(), 3);
  EXPECT_EQ(Canvas->HaveConnection(b, a), 0);
  EXPECT_EQ(Canvas->HaveConnection(b, a, asInheritends), 1);
  EXPECT_EQ(Canvas->CountConnections(a, b), 2);
}

TEST_F(CanvasTest, ParallelConnectionsAreNumberedInListOrder) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0), *c = Box("TC", 0, 300);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->ConnectObjects(b, a, asAssociation1);
  Canvas->ConnectObjects(a, c, asAssociation1);
  Canvas->ConnectObjects(a, b, asAssociation2);
  Canvas->NumberParallelConnections();
  const int expected[4][2] = {{0, 2}, {1, 2}, {0, 0}, {2, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Canvas->getConnection(i)->parallelindex, expected[i][0]) << i;
    EXPECT_EQ(Canvas->getConnection(i)->parallelcount, expected[i][1]) << i;
  }
  // Three lines between a and b: -24, 0, +24 around the centre line.
  Canvas->getConnection(0)->Recalc();
  Canvas->getConnection(1)->Recalc();
  EXPECT_EQ(Canvas->getConnection(0)->FromCenter.y() - Canvas->getConnection(1)->FromCenter.y(), -24);
}

TEST_F(CanvasTest, AlignCentresHorizontally) {
  auto *a = Box("TA", 10, 0), *b = Box("TB", 200, 200);
  a->resize(100, a->height());
  b->resize(50, b->height());
  Canvas->FindManagedControl(a)->SetSelected(true);
  Canvas->FindManagedControl(b)->SetSelected(true);
  Canvas->DoAlign(2);
  EXPECT_EQ(a->x(), 80);
  EXPECT_EQ(b->x(), 105);
  Canvas->DoAlign(6);
  EXPECT_EQ(a->y() + a->height(), b->y() + b->height());
}

// A grown box moves the boxes it now covers or comes closer to than a new layout's gaps (20 in a
// row, 40 between layers): one below it down, one right of it to the right, and whatever they
// then come close to follows; a box that overlapped it already stays, and so does one that stood
// close and is still not covered.
TEST_F(CanvasTest, AGrownBoxPushesWhatItNowCovers) {
  auto *grown = Box("TGrown", 0, 0), *below = Box("TBelow", 0, 120), *further = Box("TFurther", 0, 240);
  auto *right = Box("TRight", 200, 0), *overlapped = Box("TOverlapped", 100, 60);
  for (QWidget *w : {grown, below, further, right, overlapped})
    w->resize(150, 100);
  const QRect before = grown->geometry();
  grown->resize(250, 200);
  EXPECT_TRUE(Canvas->PushAside(grown, before));
  EXPECT_EQ(below->pos(), QPoint(0, 240));   // the grown bottom + 40
  EXPECT_EQ(further->pos(), QPoint(0, 380)); // pushed on by the one below
  EXPECT_EQ(right->pos(), QPoint(270, 0));   // the grown right edge + 20
  EXPECT_EQ(overlapped->pos(), QPoint(100, 60));
  EXPECT_TRUE(Canvas->IsModified());
  // Nothing covered: nothing moves.
  EXPECT_FALSE(Canvas->PushAside(further, further->geometry()));
}

// Pushed boxes end at the gaps of a new layout, however close they stood: a box 12 px below one
// that grows over it, and one 5 px beside it, which it comes within 20 px of.
TEST_F(CanvasTest, APushedBoxEndsAtTheLayoutsGaps) {
  struct Case {
    QPoint at;
    QSize grownTo;
    QPoint after;
  } cases[] = {
      {{0, 112}, {150, 200}, {0, 240}}, // covered: 200 + 40 below
      {{155, 0}, {160, 100}, {180, 0}}, // 5 px apart, now nearer than 20: 160 + 20 beside
      {{0, 112}, {200, 100}, {0, 112}}, // stood 12 px below, grew sideways: stays
      {{400, 0}, {200, 100}, {400, 0}}, // far enough: stays
  };
  int n = 0;
  for (const Case &c : cases) {
    ++n;
    auto *grown = Box(QStringLiteral("TGrown%1").arg(n), 0, 0),
         *other = Box(QStringLiteral("TOther%1").arg(n), c.at.x(), c.at.y());
    grown->resize(150, 100);
    other->resize(150, 100);
    const QRect before = grown->geometry();
    grown->resize(c.grownTo);
    Canvas->PushAside(grown, before);
    EXPECT_EQ(other->pos(), c.after) << c.at.x() << "," << c.at.y();
    Canvas->ClearManagedObjects();
  }
}

// An inheritance line and an association that would end at one place of a box meet it apart, so
// that their heads do not lie on each other; lines without a figure there keep their ends.
TEST_F(CanvasTest, LinesEndingAtOnePlaceAreSpreadAlongTheSide) {
  auto *target = Box("TTarget", 200, 0), *child = Box("TChild", 205, 300), *user = Box("TUser", 255, 500);
  target->resize(200, 60);
  Canvas->ConnectObjects(child, target, asInheritends);
  Canvas->ConnectObjects(user, target, asAssociation2);
  Canvas->SpreadConnectionEnds();
  const TConnectionShape a = Canvas->getConnection(0)->Shape(), b = Canvas->getConnection(1)->Shape();
  ASSERT_TRUE(a.drawn && b.drawn);
  EXPECT_EQ(a.ToPEnd, 4);
  EXPECT_EQ(b.ToPEnd, 4);
  EXPECT_GE(std::abs(a.ToP.x() - b.ToP.x()), 24);
  // Both moved, about the place where they met: the inheritance to the left, as it stood.
  EXPECT_LT(a.ToP.x(), b.ToP.x());
  const TStraightEnds raw = StraightEnds(TConnection::getBoundsRect(child), TConnection::getBoundsRect(target), 0, 0);
  EXPECT_LT(a.ToP.x(), raw.ToP.x());
  // Without figures at that box nothing moves.
  Canvas->getConnection(0)->SetArrow(asAssociation1);
  Canvas->getConnection(1)->SetArrow(asAggregation1);
  Canvas->SpreadConnectionEnds();
  EXPECT_EQ(Canvas->getConnection(0)->ToShift, 0);
  EXPECT_EQ(Canvas->getConnection(1)->ToShift, 0);
}

// The line from a class to its comment ends at the note's edge, not at the margin the box keeps
// around the note for its handles.
TEST_F(CanvasTest, ACommentLineReachesTheNote) {
  auto *a = Box("TA", 0, 100);
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  note->setGeometry(400, 100 + a->height() / 2 - 50, 150, 100);
  Canvas->ConnectObjects(a, note, asComment);
  const TConnectionShape s = Canvas->getConnection(0)->Shape();
  ASSERT_TRUE(s.drawn);
  EXPECT_EQ(s.ToP.x(), 400 + TKivConnectPanel::MarkerSize - 1); // just left of the note
  EXPECT_EQ(s.ToPEnd, 3);
}

TEST_F(CanvasTest, SizesAndSelectedRect) {
  QWidget parent;
  parent.resize(500, 400);
  Canvas->setParent(&parent);
  Canvas->RecalcSize();
  EXPECT_EQ(Canvas->size(), QSize(496, 396));
  EXPECT_EQ(Canvas->GetSelectedRect(), TRect());
  int w = 0, h = 0;
  Canvas->GetDiagramSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
  auto *a = Box("TA", 600, 500);
  Canvas->RecalcSize();
  EXPECT_EQ(Canvas->width(), 600 + a->width() + 30);
  Canvas->GetDiagramSize(w, h);
  EXPECT_EQ(w, 600 + a->width() + 10);
  // A self loop at the upper right reaches beyond the box.
  Canvas->ConnectObjects(a, a, asAssociation1);
  Canvas->FindManagedControl(a)->SetSelected(true);
  TRect r = Canvas->GetSelectedRect();
  EXPECT_EQ(r.Right, 600 + a->width() + 10);
  EXPECT_EQ(r.Top, 500 - 10);
  Canvas->setParent(nullptr);
}

// The picture of the diagram reaches over every box with its self loops: for each shown box as
// far as its loops reach beyond it (the largest reach to each side, added up), wherever the
// loops sit, with texts or without, one or several at a box; a hidden box and its loop count
// for nothing. Asking does not move a loop, and asking again gives the same size.
TEST_F(CanvasTest, TheDiagramSizeReachesOverTheSelfLoopsOfEveryShownBox) {
  struct TCase {
    const char *name;
    int columns, rows;
    // The loops of the box at grid index i: the corners they sit at (none: no loop).
    std::function<QList<int>(int)> loops;
    bool withTexts = false;
    int hidden = -1; // the grid index of a box that is hidden
  };
  const TCase cases[] = {
      {"no loops", 3, 2, [](int) { return QList<int>{}; }},
      {"one loop at the last box, upper right", 3, 2, [](int i) { return i == 5 ? QList<int>{1} : QList<int>{}; }},
      {"one loop at the last box, each corner", 1, 4, [](int i) { return QList<int>{i + 1}; }},
      {"loops at every box, the corners in turn", 5, 5, [](int i) { return QList<int>{i % 4 + 1}; }},
      {"two loops at one box", 2, 2,
       [](int i) {
         return i == 3 ? QList<int>{1, 3} : QList<int>{};
       }},
      {"loops with texts", 3, 3, [](int i) { return QList<int>{(i * 3) % 4 + 1}; }, true},
      {"the last box hidden with its loop", 3, 2, [](int i) { return i == 5 ? QList<int>{2} : QList<int>{}; }, false,
       5},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    Canvas = std::make_unique<TKivConnectPanel>();
    Canvas->resize(800, 600);
    QList<TRtfdClass *> boxes;
    for (int i = 0; i < c.columns * c.rows; ++i)
      boxes << Box(QStringLiteral("TBox%1").arg(i), 40 + (i % c.columns) * 260, 40 + (i / c.columns) * 220);
    for (int i = 0; i < boxes.size(); ++i)
      for (int corner : c.loops(i)) {
        TConnectionAttributes a;
        a.ArrowStyle = corner % 2 ? asAssociation1 : asAggregation1;
        if (c.withTexts) {
          a.RoleA = QStringLiteral("next%1").arg(i);
          a.MultiplicityA = QStringLiteral("0..*");
          a.Relation = QStringLiteral("follows");
        }
        const int before = Canvas->ConnectionCount();
        Canvas->ConnectObjects(boxes[i], boxes[i], a);
        ASSERT_EQ(Canvas->ConnectionCount(), before + 1);
        Canvas->getConnection(before)->setRecursivPosition(corner);
      }
    if (c.hidden >= 0)
      boxes[c.hidden]->hide();
    int w = 0, h = 0;
    Canvas->GetDiagramSize(w, h);
    // Each shown box with the reach of its loops, as the canvas tells it box by box.
    int wantW = 300, wantH = 150;
    for (TRtfdClass *b : boxes) {
      if (b->isHidden())
        continue;
      wantW = std::max(wantW, b->x() + b->width() + Canvas->getRecursivXEnlarge(b) + 10);
      wantH = std::max(wantH, b->y() + b->height() + Canvas->getRecursivYEnlarge(b) + 10);
    }
    EXPECT_EQ(w, wantW);
    EXPECT_EQ(h, wantH);
    // Every shown loop lies inside the picture.
    QList<std::array<QPoint, 5>> points;
    for (int i = 0; i < Canvas->ConnectionCount(); ++i) {
      TConnection *loop = Canvas->getConnection(i);
      points << loop->pl;
      if (loop->FFrom->isHidden())
        continue;
      const TRect r = loop->getBoundsRecursivRect(loop->FFrom);
      EXPECT_LE(r.Right + 10, w) << i;
      EXPECT_LE(r.Bottom + 10, h) << i;
    }
    int w2 = 0, h2 = 0;
    Canvas->GetDiagramSize(w2, h2);
    EXPECT_EQ(QSize(w2, h2), QSize(w, h));
    for (int i = 0; i < Canvas->ConnectionCount(); ++i)
      EXPECT_EQ(Canvas->getConnection(i)->pl, points[i]) << "asking moved loop " << i;
  }
}

TEST_F(CanvasTest, ConnectionDisplayMode) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0);
  TInterface *i = Unit->MakeInterface("IC", QString());
  Unit->AddInterface(i);
  auto *ib = Show<TRtfdInterface>(i);
  ib->move(0, 300);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->SetConnections(1);
  EXPECT_FALSE(Canvas->getConnection(0)->Visible);
  Canvas->ConnectObjects(b, a, asAssociation2);
  Canvas->ConnectObjects(a, ib, asImplements);
  EXPECT_TRUE(Canvas->getConnection(1)->Visible);
  EXPECT_FALSE(Canvas->getConnection(2)->Visible);
}

TEST_F(CanvasTest, ClickedConnection) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0), *c = Box("TC", 0, 300);
  c->move(a->x() + a->width(), 0); // touching a: never drawn, never hit
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->ConnectObjects(a, c, asAssociation1);
  TConnection *ab = Canvas->getConnection(0);
  ab->Recalc();
  const QPoint mid((ab->FromP.x() + ab->ToP.x()) / 2, ab->FromP.y());
  // Box c lies in the way of a-b, but c is a box, not a line; the a-b line is hit beside it.
  EXPECT_EQ(Canvas->GetClickedConnectionNr(mid + QPoint(0, 9)), 0);
  EXPECT_EQ(Canvas->GetClickedConnectionNr(mid + QPoint(0, 40)), -1);
  EXPECT_FALSE(Canvas->getConnection(1)->IsClicked(QPoint(a->x() + a->width(), 10)));
  Canvas->getConnection(0)->Visible = false;
  EXPECT_EQ(Canvas->GetClickedConnectionNr(mid), -1);
  // A line to a hidden box is not drawn, so it takes no clicks either.
  Canvas->getConnection(0)->Visible = true;
  Canvas->SetShowObjectDiagram(true);
  EXPECT_EQ(Canvas->GetClickedConnectionNr(mid + QPoint(0, 9)), -1);
  Canvas->SetShowObjectDiagram(false);
  EXPECT_EQ(Canvas->GetClickedConnectionNr(mid + QPoint(0, 9)), 0);
}

TEST_F(CanvasTest, DeletingSelectedBoxesTakesTheirConnections) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0), *c = Box("TC", 0, 300);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->ConnectObjects(b, c, asAssociation1);
  Canvas->ConnectObjects(a, c, asAssociation1);
  Canvas->FindManagedControl(b)->SetSelected(true);
  EXPECT_TRUE(b->Selected());
  Canvas->DeleteSelectedControls();
  EXPECT_EQ(Canvas->ConnectionCount(), 1);
  EXPECT_EQ(Canvas->GetManagedObjects().size(), 2);
  EXPECT_TRUE(Canvas->IsModified());
  EXPECT_FALSE(Canvas->HasSelectedControls());
}

TEST_F(CanvasTest, TurnAndSetAttributes) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0);
  Canvas->ConnectObjects(a, b, asInheritends);
  Canvas->ConnectObjects(a, a, asComposition1);
  TConnection *inh = Canvas->getConnection(0), *self = Canvas->getConnection(1);
  Canvas->TurnConnection(0);
  EXPECT_EQ(inh->FFrom, b);
  EXPECT_TRUE(inh->isEdited);
  self->Turn();
  EXPECT_TRUE(self->isTurned);
  TConnectionAttributes attrs;
  attrs.ArrowStyle = asAggregation1;
  attrs.RecursivCorner = 0;
  self->setRecursivPosition(3);
  self->SetAttributes(attrs);
  EXPECT_EQ(self->RecursivCorner, 3);
  EXPECT_EQ(self->ArrowStyle, asAggregation1);
  EXPECT_TRUE(self->isTurned); // not touched by SetAttributes
}

TEST_F(CanvasTest, RoleHidesAttribute) {
  UMLSettings().RoleHidesAttribute = true;
  TClass *owner = AddClass("TOwner");
  TClass *item = AddClass("TItem");
  TAttribute *items = item->AddAttribute("items", Integer);
  auto *a = Show<TRtfdClass>(owner), *b = Show<TRtfdClass>(item);
  b->move(400, 0);
  TConnectionAttributes attrs;
  attrs.ArrowStyle = asAssociation2;
  attrs.RoleA = "items[]";
  Canvas->ConnectObjects(a, b, attrs);
  EXPECT_TRUE(items->Hidden());
  EXPECT_EQ(b->Children().size(), 1u);
  attrs.RoleA = "other";
  Canvas->getConnection(0)->Selected = true;
  Canvas->SetSelectedConnection(attrs);
  EXPECT_FALSE(items->Hidden());
}

TEST_F(CanvasTest, CommentBoxHandles) {
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  note->setGeometry(100, 100, 150, 100);
  note->ResizeMemo();
  EXPECT_EQ(note->TrMemo->geometry(), QRect(16, 16, 150 - 32 - 3 - 5, 100 - 32 - 3));
  const QPoint origin = note->mapToGlobal(QPoint(0, 0));
  // Inside: the box moves and keeps its size.
  note->CommentMouseMove(origin + QPoint(60, 50), origin + QPoint(70, 55));
  EXPECT_EQ(note->geometry(), QRect(110, 105, 150, 100));
  // The left middle handle shrinks from the left and keeps the right edge.
  const QPoint o2 = note->mapToGlobal(QPoint(0, 0));
  const TRect left = note->panels[6];
  note->CommentMouseMove(o2 + QPoint(left.Left + 1, left.Top + 1), o2 + QPoint(left.Left + 31, left.Top + 1));
  EXPECT_EQ(note->x(), 140);
  EXPECT_EQ(note->x() + note->width(), 260);
  // It never shrinks below its minimum size.
  const QPoint o3 = note->mapToGlobal(QPoint(0, 0));
  const TRect br = note->panels[3];
  note->CommentMouseMove(o3 + QPoint(br.Left, br.Top), o3 + QPoint(br.Left - 500, br.Top - 500));
  EXPECT_EQ(note->size(), QSize(TRtfdCommentBox::MinWidth, TRtfdCommentBox::MinHeight));
  EXPECT_EQ(note->x(), 140);
  EXPECT_EQ(note->GetPathname(), QString());
  EXPECT_EQ(note->Entity->Name(), "Comment: 2");
}

TEST_F(CanvasTest, LayoutPlacesAncestorsAboveAndClassesAboveInterfaces) {
  TClass *base = AddClass("TBase");
  TClass *derived = AddClass("TDerived");
  TInterface *intf = Unit->MakeInterface("IRun", QString());
  Unit->AddInterface(intf);
  auto *b = Show<TRtfdClass>(base), *d = Show<TRtfdClass>(derived);
  auto *i = Show<TRtfdInterface>(intf);
  Canvas->ConnectObjects(d, b, asInheritends);
  Canvas->ConnectObjects(d, i, asImplements);
  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
  layout->Execute();
  EXPECT_LT(b->y(), d->y());
  EXPECT_LT(d->y(), i->y());
  EXPECT_EQ(b->y(), 40);
  EXPECT_EQ(b->property("Tag").toInt() >= 0, true);
}

namespace {
class TRecordingLog : public ISilentLog {
public:
  void LogExceptionSilent(const QString &message, const QString &place) override { Places << place; }
  void LogSilent(const QString &) override {}
  QStringList Places;
};
} // namespace

TEST_F(CanvasTest, FailedLayoutMovesNothingAndIsLogged) {
  TClass *k = AddClass("TK");
  TObjekt *o = Unit->AddObject("k99999999999999999999", k);
  auto *box = Show<TRtfdObject>(o);
  box->move(33, 44);
  TRecordingLog log;
  SetSilentLog(&log);
  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
  layout->Execute();
  SetSilentLog(nullptr);
  EXPECT_EQ(box->pos(), QPoint(33, 44));
  EXPECT_EQ(log.Places, QStringList{"TSugiyamaLayout.Execute"});
}

namespace {
class TRecordingView : public IConnectPanelView {
public:
  void ClassEditSelectedDiagramElements(QWidget *box) override { Edited << box; }
  void DeleteSelectedControls() override {}
  QList<QWidget *> Edited;
};
} // namespace

TEST_F(CanvasTest, DoubleClickEditsTheClassOrItsTypeBinding) {
  TRecordingView view;
  Canvas->View = &view;
  UMLSettings().ShowClassparameterSeparately = true;
  auto *generic = Show<TRtfdClass>(AddClass("TList<T>"));
  auto *plain = Box("TPlain", 400, 0);
  plain->DoDblClick(QPoint(10, 10));
  EXPECT_EQ(view.Edited, QList<QWidget *>{plain});
  // Inside the strip at the upper right the binding editor opens instead.
  generic->DoDblClick(QPoint(generic->width() - 5, 2));
  EXPECT_EQ(view.Edited.size(), 1);
  QLineEdit *edit = generic->TypeBindingEdit();
  ASSERT_TRUE(edit);
  EXPECT_FALSE(edit->isHidden());
  EXPECT_EQ(edit->text(), "T: ");
  edit->setText("T: integer");
  Canvas->CloseEdit();
  EXPECT_TRUE(edit->isHidden());
  EXPECT_EQ(generic->TypeBinding(), "integer");
  EXPECT_TRUE(Canvas->IsModified());
  generic->DoDblClick(QPoint(10, generic->height() - 8));
  EXPECT_EQ(view.Edited.size(), 2);
}

TEST_F(CanvasTest, FocusInASelectedCommentClearsTheSelection) {
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  auto *a = Box("TA", 400, 0);
  Canvas->FindManagedControl(a)->SetSelected(true);
  Canvas->FindManagedControl(note)->SetSelected(true);
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(note->TrMemo, &in);
  EXPECT_FALSE(Canvas->HasSelectedControls());
}

namespace {
class TFakeAssociationDialog : public IAssociationDialog {
public:
  void init(bool, TConnection *c, int n) override { Inits << n; }
  int ShowModal() override { return ++Shown, Result; }
  TConnectionAttributes *getConnectionAttributes() override {
    auto *a = new TConnectionAttributes;
    a->ArrowStyle = asComposition1;
    a->Relation = "owns";
    return a;
  }
  int Result = mrOk, Shown = 0;
  QList<int> Inits;
};
} // namespace

TEST_F(CanvasTest, AssociationDialogOnSelectedBoxes) {
  TFakeAssociationDialog dialog;
  Canvas->AssociationDialog = &dialog;
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0), *c = Box("TC", 0, 300);
  for (QWidget *w : {a, b, c})
    Canvas->FindManagedControl(w)->SetSelected(true);
  Canvas->SelectAssociation(); // three boxes: nothing
  EXPECT_EQ(dialog.Shown, 0);
  EXPECT_FALSE(Canvas->IsModified());
  Canvas->FindManagedControl(c)->SetSelected(false);
  Canvas->SelectAssociation();
  ASSERT_EQ(Canvas->ConnectionCount(), 1);
  EXPECT_EQ(Canvas->getConnection(0)->FFrom, a);
  EXPECT_EQ(Canvas->getConnection(0)->ArrowStyle, asComposition1);
  EXPECT_EQ(Canvas->getConnection(0)->Relation, "owns");
  // Cancelling still marks the diagram modified.
  Canvas->SetIsModified(false);
  dialog.Result = mrCancel;
  Canvas->SelectAssociation();
  EXPECT_EQ(Canvas->ConnectionCount(), 1);
  EXPECT_TRUE(Canvas->IsModified());
}

TEST_F(CanvasTest, ConnectionMenuActsOnTheLastSelectedConnection) {
  auto *a = Box("TA", 0, 0), *b = Box("TB", 400, 0), *c = Box("TC", 0, 300);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->ConnectObjects(a, c, asAssociation1);
  Canvas->getConnection(0)->Selected = true;
  Canvas->getConnection(1)->Selected = true;
  Canvas->DoConnection(int(asInheritends));
  EXPECT_EQ(Canvas->getConnection(0)->ArrowStyle, asAssociation1);
  EXPECT_EQ(Canvas->getConnection(1)->ArrowStyle, asInheritends);
  EXPECT_EQ(Canvas->getConnection(1)->ConnectStyle, csNormal);
  Canvas->DoConnection(12);
  EXPECT_EQ(Canvas->ConnectionCount(), 1);
  EXPECT_EQ(Canvas->getConnection(0)->FTo, b);
  // A comment box as the target is connected without asking.
  TFakeAssociationDialog dialog;
  Canvas->AssociationDialog = &dialog;
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  Canvas->FindManagedControl(a)->SetSelected(true);
  Canvas->ConnectBoxes(a, note);
  EXPECT_EQ(dialog.Shown, 0);
  EXPECT_EQ(Canvas->getConnection(1)->ArrowStyle, asComment);
}

TEST_F(CanvasTest, CachedPictureLastsUntilTheNextRebuild) {
  TClass *k = AddClass("TCached");
  auto *box = Show<TRtfdClass>(k);
  box->makeBitmap();
  EXPECT_TRUE(box->BitmapOK());
  box->ChangeStyle();
  EXPECT_TRUE(box->BitmapOK());
  k->AddAttribute("a", Integer);
  EXPECT_FALSE(box->BitmapOK());
}

TEST_F(CanvasTest, RubberBandSelectsWholeBoxesEitherWay) {
  auto *a = Box("TA", 10, 10), *b = Box("TB", 300, 10);
  const QRect g = a->geometry();
  Canvas->SelectInRect({g.right() + 1, g.bottom() + 1, g.left(), g.top()}); // drawn backwards
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  Canvas->ClearSelection(false);
  Canvas->SelectInRect({0, 0, g.right(), g.bottom() + 1}); // one pixel short of a's right edge
  EXPECT_FALSE(a->Selected());
  // Painting only the selection hides the other boxes until it is switched off.
  Canvas->FindManagedControl(b)->SetSelected(true);
  Canvas->SetSelectedOnly(true);
  EXPECT_TRUE(a->isHidden());
  Canvas->SetSelectedOnly(false);
  EXPECT_FALSE(a->isHidden());
}
