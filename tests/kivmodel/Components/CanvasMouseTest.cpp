// The canvas under the mouse and the keyboard, driven with QTest inside its scroll box: the
// drag threshold, Ctrl toggling, the rubber band, the canvas's edges, growing and scrolling,
// popups by target, double clicks, the wheel and the Delete key.
#include "DiagramFixture.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "platform/Dialogs.h"
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using namespace kiv;

namespace {

class TDeletingView : public IConnectPanelView {
public:
  void ClassEditSelectedDiagramElements(QWidget *box) override { Edited << box; }
  void DeleteSelectedControls() override {
    ++Deletes;
    Canvas->DeleteSelectedControls();
  }
  TKivConnectPanel *Canvas = nullptr;
  QList<QWidget *> Edited;
  int Deletes = 0;
};

class TFakeDialog : public IAssociationDialog {
public:
  void init(bool, TConnection *c, int) override { Edited = c; }
  int ShowModal() override { return ++Shown, mrCancel; }
  TConnectionAttributes *getConnectionAttributes() override { return new TConnectionAttributes; }
  TConnection *Edited = nullptr;
  int Shown = 0;
};

} // namespace

class CanvasMouseTest : public DiagramFixture {
protected:
  void SetUp() override {
    DiagramFixture::SetUp();
    Scroll = std::make_unique<QScrollArea>();
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->resize(400, 300);
    Scroll->setWidget(Canvas.get());
    Canvas->resize(800, 600);
    View.Canvas = Canvas.get();
    Canvas->View = &View;
    Canvas->AssociationDialog = &Dialog;
    Scroll->show();
  }
  void TearDown() override {
    for (QMenu *m : Menus)
      delete m;
    Scroll->takeWidget();
    DiagramFixture::TearDown();
    Scroll.reset();
  }
  TRtfdClass *Box(const char *name, int x, int y) {
    auto *b = Show<TRtfdClass>(AddClass(QString::fromLatin1(name)));
    b->move(x, y);
    return b;
  }
  QMenu *Menu() { return Menus.emplace_back(new QMenu); }
  // A point of the canvas on the middle of a straight connection.
  QPoint OnConnection(int i) {
    TConnection *c = Canvas->getConnection(i);
    c->Recalc();
    return (c->FromP + c->ToP) / 2;
  }
  void Press(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(Canvas.get(), b, m, p);
  }
  // Presses on a box, at a point of the box.
  void PressOn(QWidget *box, QPoint local = {10, 10}, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(box, Qt::LeftButton, m, local);
  }
  // Moves with the buttons held since the press, in canvas coordinates.
  void MoveTo(QPoint p) { QTest::mouseMove(Canvas.get(), p); }
  void Move(QWidget *w, QPoint p) { QTest::mouseMove(w, p); }
  void Release(QWidget *w, QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(w, b, {}, p); }
  void Click(QWidget *w, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(w, Qt::LeftButton, m, p);
    QTest::mouseRelease(w, Qt::LeftButton, m, p);
  }

  std::unique_ptr<QScrollArea> Scroll;
  TDeletingView View;
  TFakeDialog Dialog;
  std::vector<QMenu *> Menus;
};

TEST_F(CanvasMouseTest, ABoxMovesOnlyBeyondFivePixelsAndThenByTheWholeDistance) {
  auto *a = Box("TA", 100, 100);
  PressOn(a);        // the canvas point (110, 110)
  Move(a, {13, 12}); // 3 right, 2 down: a sum of 5
  EXPECT_EQ(a->pos(), QPoint(100, 100));
  EXPECT_FALSE(Canvas->IsModified());
  Move(a, {14, 12}); // the sum is 6
  EXPECT_EQ(a->pos(), QPoint(104, 102));
  EXPECT_TRUE(Canvas->IsMoving());
  // Dragging, every further pixel counts.
  MoveTo({113, 112});
  EXPECT_EQ(a->pos(), QPoint(103, 102));
  Release(Canvas.get(), {113, 112});
  EXPECT_FALSE(Canvas->IsMoving());
  EXPECT_TRUE(Canvas->IsModified());
  EXPECT_TRUE(a->Selected());
}

TEST_F(CanvasMouseTest, SeveralSelectedBoxesMoveTogetherAtOnce) {
  auto *a = Box("TA", 100, 100), *b = Box("TB", 400, 100), *c = Box("TC", 100, 300);
  Click(a, {10, 10});
  Click(b, {10, 10}, Qt::ControlModifier);
  PressOn(a);
  Move(a, {11, 10});
  EXPECT_EQ(a->pos(), QPoint(101, 100));
  EXPECT_EQ(b->pos(), QPoint(401, 100));
  EXPECT_EQ(c->pos(), QPoint(100, 300));
}

TEST_F(CanvasMouseTest, ClicksSelectAndCtrlToggles) {
  auto *a = Box("TA", 100, 100), *b = Box("TB", 400, 100);
  struct Step {
    QWidget *box;
    Qt::KeyboardModifiers mods;
    bool a, b;
  } steps[] = {
      {a, {}, true, false},                  // a plain click selects the box alone
      {b, Qt::ControlModifier, true, true},  // Ctrl adds an unselected box
      {a, Qt::ControlModifier, false, true}, // Ctrl on a selected box deselects it, keeps the other
      {a, {}, true, false},                  // a plain click on an unselected box: it alone
  };
  int n = 0;
  for (const Step &s : steps) {
    Click(s.box, {10, 10}, s.mods);
    EXPECT_EQ(a->Selected(), s.a) << n;
    EXPECT_EQ(b->Selected(), s.b) << n;
    ++n;
  }
  // A press on the empty canvas clears the selection.
  Click(Canvas.get(), {700, 500});
  EXPECT_FALSE(Canvas->HasSelectedControls());
}

TEST_F(CanvasMouseTest, ClicksSelectConnectionsAndCtrlToggles) {
  auto *a = Box("TA", 0, 100), *b = Box("TB", 500, 100);
  Canvas->ConnectObjects(a, b, asAssociation1);
  const QPoint on = OnConnection(0);
  Click(a, {10, 10});
  Click(Canvas.get(), on);
  EXPECT_TRUE(Canvas->getConnection(0)->Selected);
  EXPECT_FALSE(a->Selected()); // without Ctrl the rest is deselected
  Click(Canvas.get(), on, Qt::ControlModifier);
  EXPECT_FALSE(Canvas->getConnection(0)->Selected);
}

TEST_F(CanvasMouseTest, RubberBandSelectsTheBoxesWhollyInsideEitherWay) {
  auto *a = Box("TA", 100, 100), *b = Box("TB", 300, 100), *c = Box("TC", 100, 400);
  const QRect ga = a->geometry(), gb = b->geometry();
  // From above left of a to a point inside b: b only partly inside.
  const QPoint from = ga.topLeft() - QPoint(10, 10), to(gb.left() + 20, ga.bottom() + 20);
  for (auto [start, end] : {std::pair{from, to}, std::pair{to, from}}) {
    Canvas->ClearSelection(false);
    Press(start);
    EXPECT_TRUE(Canvas->IsRectSelecting());
    Move(Canvas.get(), (start + end) / 2);
    Move(Canvas.get(), end);
    EXPECT_EQ(Canvas->SelectRect(), (TRect{start.x(), start.y(), end.x(), end.y()}));
    Release(Canvas.get(), end);
    EXPECT_FALSE(Canvas->IsRectSelecting());
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_FALSE(c->Selected());
    // The band never moves a box.
    EXPECT_EQ(a->geometry(), ga);
  }
}

TEST_F(CanvasMouseTest, NoBoxLeavesTheCanvasAtTheLeftOrTop) {
  struct Case {
    const char *name;
    QPoint start, drag, expected;
  } cases[] = {
      {"TLeft", {3, 4}, {-10, 2}, {3, 6}},     // the left edge would pass 0: only the vertical part moves
      {"TTop", {3, 4}, {6, -10}, {9, 4}},      // the top edge would pass 0
      {"TBoth", {10, 10}, {-10, -10}, {0, 0}}, // exactly to the edges
  };
  for (const Case &k : cases) {
    auto *box = Box(k.name, k.start.x(), k.start.y());
    const QPoint grip = k.start + QPoint(20, 20);
    Press(grip);
    MoveTo(grip + k.drag);
    Release(Canvas.get(), grip + k.drag);
    EXPECT_EQ(box->pos(), k.expected) << k.name;
    Canvas->FindManagedControl(box)->SetSelected(false);
    box->hide();
  }
}

TEST_F(CanvasMouseTest, ABoxWithASelfLoopStopsWhereItsLoopWouldLeave) {
  auto *box = Box("TSelf", 60, 60);
  Canvas->ConnectObjects(box, box, asAssociation1);
  Canvas->getConnection(0)->setRecursivPosition(2); // upper left: the loop reaches left and up
  const int xd = Canvas->getRecursivXDecrease(box), yd = Canvas->getRecursivYDecrease(box);
  ASSERT_GT(xd, 0);
  ASSERT_GT(yd, 0);
  Press({80, 80});
  MoveTo({80 - (60 - xd), 80 - (60 - yd)}); // exactly to where the loop touches the edges
  EXPECT_EQ(box->pos(), QPoint(xd, yd));
  MoveTo({79 - (60 - xd), 79 - (60 - yd)}); // one more pixel up and left: it stays
  EXPECT_EQ(box->pos(), QPoint(xd, yd));
}

TEST_F(CanvasMouseTest, DraggingPastTheEdgeGrowsTheCanvasBy50AndScrolls) {
  auto *box = Box("TFar", 200, 100);
  Canvas->resize(400, 250);
  ASSERT_EQ(Scroll->horizontalScrollBar()->value(), 0);
  const QPoint cursor(300, 300);
  QCursor::setPos(cursor);
  Press({210, 110});
  MoveTo({250, 110}); // the drag starts inside the visible part
  MoveTo({410, 110});
  EXPECT_EQ(box->x(), 400);
  EXPECT_EQ(Canvas->width(), 400 + box->width() + TKivConnectPanel::GrowthMargin);
  EXPECT_EQ(Canvas->height(), 250);
  // The scroll box follows so the moved box stays in view, and the cursor moves back by as
  // much, over the same point of the diagram.
  const int scrolled = Scroll->horizontalScrollBar()->value();
  EXPECT_GT(scrolled, 0);
  EXPECT_TRUE(Canvas->VisiblePart().contains(box->geometry()));
  EXPECT_EQ(Scroll->verticalScrollBar()->value(), 0);
  EXPECT_EQ(QCursor::pos(), cursor - QPoint(scrolled, 0));
  // The display reports the cursor again over the same point of the diagram: no jump.
  MoveTo({410, 110});
  EXPECT_EQ(box->x(), 400);
  Release(Canvas.get(), {410, 110});
}

TEST_F(CanvasMouseTest, WhereTheCursorCannotBeMovedThePressPointFollowsTheScroll) {
  auto *box = Box("TFar", 200, 100);
  Canvas->resize(400, 250);
  const auto saved = TKivConnectPanel::MoveCursor;
  TKivConnectPanel::MoveCursor = [](QPoint) { return false; };
  // The cursor stays where the user holds it on the screen; the diagram scrolls under it, so the
  // display reports it at the screen point plus the scroll.
  const auto screen = [&](int x) { return QPoint(x + Scroll->horizontalScrollBar()->value(), 110); };
  Press(screen(210));
  MoveTo(screen(250));
  MoveTo(screen(410));
  EXPECT_EQ(box->x(), 400);
  ASSERT_GT(Scroll->horizontalScrollBar()->value(), 0);
  MoveTo(screen(410)); // the same place on the screen after the scroll: no jump
  EXPECT_EQ(box->x(), 400);
  MoveTo(screen(412));
  EXPECT_EQ(box->x(), 402);
  Release(Canvas.get(), screen(412));
  TKivConnectPanel::MoveCursor = saved;
}

TEST_F(CanvasMouseTest, ALoneCommentBoxResizesByItsHandleAndMovesWithOthers) {
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  note->setGeometry(100, 100, 150, 100);
  auto *a = Box("TA", 400, 100);
  const TRect handle = note->panels[3]; // lower right
  const QPoint grip(handle.Left + 2, handle.Top + 2);
  PressOn(note, grip);
  MoveTo(note->mapTo(Canvas.get(), grip) + QPoint(20, 10));
  EXPECT_EQ(note->geometry(), QRect(100, 100, 170, 110));
  Release(Canvas.get(), {0, 0});
  // Together with another box the note moves like any box, whatever lies under the mouse.
  Click(a, {10, 10}, Qt::ControlModifier);
  const QPoint start = note->mapTo(Canvas.get(), grip);
  PressOn(note, grip);
  MoveTo(start + QPoint(20, 10));
  EXPECT_EQ(note->geometry(), QRect(120, 110, 170, 110));
  EXPECT_EQ(a->pos(), QPoint(420, 110));
}

TEST_F(CanvasMouseTest, ASelectedCommentShowsItsHandlesAndLeavesNoMarkWhenMovedAndLetGo) {
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  note->setGeometry(100, 100, 150, 100);
  const QPoint margin(40, 4); // inside the box, on no handle and not in the memo
  auto handlesShown = [&](bool shown) {
    const QImage image = note->grab().toImage();
    for (const TRect &h : note->panels) {
      const QPoint c(h.Left + 1, h.Top + 1); // off the note's outline
      EXPECT_EQ(image.pixelColor(c) == QColor(Qt::black), shown) << c.x() << "," << c.y();
    }
    // the corner where other boxes show their marker stays as the handle has it
    EXPECT_EQ(image.pixelColor(note->width() - 2, note->height() - 2) == QColor(Qt::black), shown);
  };
  handlesShown(false);
  PressOn(note, margin);
  MoveTo(note->mapTo(Canvas.get(), margin) + QPoint(30, 0));
  MoveTo(note->mapTo(Canvas.get(), margin) + QPoint(30, 20));
  Release(Canvas.get(), note->mapTo(Canvas.get(), margin));
  EXPECT_NE(note->pos(), QPoint(100, 100));
  handlesShown(true);
  Canvas->ClearSelection(true);
  handlesShown(false);
}

TEST_F(CanvasMouseTest, RightClicksOpenTheMenuOfTheirTarget) {
  auto *a = Box("TA", 0, 100), *b = Box("TB", 500, 100);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->PopupMenuWindow = Menu();
  Canvas->PopupMenuConnection = Menu();
  Canvas->PopupMenuAlign = Menu();
  a->PopupMenu = Menu();
  auto rightClick = [&](QWidget *w, QPoint p) {
    QTest::mousePress(w, Qt::RightButton, {}, p);
    QTest::mouseRelease(w, Qt::RightButton, {}, p);
  };
  auto shown = [&]() {
    QMenu *open = nullptr;
    for (QMenu *m : {Canvas->PopupMenuWindow, Canvas->PopupMenuConnection, Canvas->PopupMenuAlign, a->PopupMenu})
      if (m->isVisible()) {
        EXPECT_EQ(open, nullptr) << "two menus open";
        open = m;
        m->hide();
      }
    return open;
  };
  rightClick(Canvas.get(), {300, 250});
  EXPECT_EQ(shown(), Canvas->PopupMenuWindow);
  rightClick(Canvas.get(), {300, 500}); // outside the visible part: no menu
  EXPECT_EQ(shown(), nullptr);
  rightClick(Canvas.get(), OnConnection(0));
  EXPECT_EQ(shown(), Canvas->PopupMenuConnection);
  rightClick(a, {10, 10});
  EXPECT_EQ(shown(), a->PopupMenu);
  EXPECT_TRUE(a->Selected());
  // With two boxes selected the align menu opens at the press, and the release opens no other.
  Click(b, {10, 10}, Qt::ControlModifier);
  rightClick(a, {10, 10});
  EXPECT_EQ(shown(), Canvas->PopupMenuAlign);
  // A box without a menu opens nothing.
  Canvas->ClearSelection(false);
  rightClick(b, {10, 10});
  EXPECT_EQ(shown(), nullptr);
}

TEST_F(CanvasMouseTest, DoubleClicksEditTheBoxOrTheConnection) {
  auto *a = Box("TA", 0, 100), *b = Box("TB", 500, 100);
  Canvas->ConnectObjects(a, b, asAssociation1);
  // As Qt delivers it: press, release, press, double click, release.
  auto doubleClick = [](QWidget *w, QPoint p) {
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
  };
  doubleClick(a, {10, 10});
  EXPECT_EQ(View.Edited, QList<QWidget *>{a});
  EXPECT_FALSE(a->Selected());
  // The press after a double click is handled as any.
  Click(a, {10, 10});
  EXPECT_TRUE(a->Selected());
  doubleClick(Canvas.get(), OnConnection(0));
  EXPECT_EQ(Dialog.Shown, 1);
  EXPECT_EQ(Dialog.Edited, Canvas->getConnection(0));
  // On the empty canvas nothing opens.
  doubleClick(Canvas.get(), {300, 500});
  EXPECT_EQ(Dialog.Shown, 1);
}

TEST_F(CanvasMouseTest, TheWheelScrollsVerticallyByItsDelta) {
  Canvas->resize(800, 2000);
  Scroll->verticalScrollBar()->setValue(300);
  auto wheel = [&](QPoint delta) {
    QWheelEvent e(QPointF(50, 50), Canvas->mapToGlobal(QPointF(50, 50)), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Canvas.get(), &e);
    EXPECT_TRUE(e.isAccepted());
  };
  wheel({0, 120});
  EXPECT_EQ(Scroll->verticalScrollBar()->value(), 180);
  wheel({0, -240});
  EXPECT_EQ(Scroll->verticalScrollBar()->value(), 420);
  wheel({120, 0}); // no horizontal scrolling
  EXPECT_EQ(Scroll->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(Scroll->verticalScrollBar()->value(), 420);
}

TEST_F(CanvasMouseTest, DeleteRemovesTheSelectedBoxesAndConnections) {
  auto *a = Box("TA", 0, 100), *b = Box("TB", 500, 100), *c = Box("TC", 0, 400), *d = Box("TD", 500, 400);
  Canvas->ConnectObjects(a, b, asAssociation1);
  Canvas->ConnectObjects(c, d, asAssociation1);
  Canvas->ConnectObjects(a, c, asAssociation1);
  // A connection alone.
  Click(Canvas.get(), OnConnection(1));
  QTest::keyClick(Canvas.get(), Qt::Key_Delete);
  ASSERT_EQ(Canvas->ConnectionCount(), 2);
  EXPECT_EQ(Canvas->getConnection(1)->FTo, c);
  EXPECT_TRUE(Canvas->IsModified());
  // A box and a connection that does not touch it: both go, and the box's own connection.
  Click(b, {10, 10});
  Click(Canvas.get(), OnConnection(1), Qt::ControlModifier);
  ASSERT_TRUE(Canvas->getConnection(1)->Selected);
  QTest::keyClick(Canvas.get(), Qt::Key_Delete);
  EXPECT_EQ(View.Deletes, 2);
  EXPECT_EQ(Canvas->ConnectionCount(), 0);
  EXPECT_EQ(Canvas->GetManagedObjects(), (QList<QWidget *>{a, c, d}));
  // Other keys delete nothing.
  Click(a, {10, 10});
  QTest::keyClick(Canvas.get(), Qt::Key_Backspace);
  EXPECT_EQ(Canvas->GetManagedObjects().size(), 3);
}

TEST_F(CanvasMouseTest, EventsThroughTheWindowSystemReachTheCanvasFromTheBoxes) {
  // The way a display delivers them: the pressed box holds the mouse, and a double click comes
  // after its second press.
  auto *a = Box("TA", 100, 60), *b = Box("TB", 300, 60);
  QWindow *window = Scroll->windowHandle();
  ASSERT_TRUE(window);
  const auto at = [&](QWidget *w, QPoint p) { return w->mapTo(Scroll->window(), p); };
  const QPoint grip = at(a, {10, 10});
  QTest::mousePress(window, Qt::LeftButton, {}, grip);
  QTest::mouseMove(window, grip + QPoint(30, 20));
  QTest::mouseMove(window, grip + QPoint(40, 25));
  QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(40, 25));
  EXPECT_EQ(a->pos(), QPoint(140, 85));
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(Canvas->IsModified());
  // Ctrl adds b; a plain press on empty canvas and a band around b selects b alone.
  QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, at(b, {10, 10}));
  EXPECT_TRUE(a->Selected() && b->Selected());
  const QPoint from = at(Canvas.get(), b->geometry().topLeft() - QPoint(5, 5));
  const QPoint to = at(Canvas.get(), b->geometry().bottomRight() + QPoint(5, 5));
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_FALSE(a->Selected());
  EXPECT_TRUE(b->Selected());
  // A double click edits the box, and the next click selects as any.
  QTest::mouseDClick(window, Qt::LeftButton, {}, at(a, {10, 10}));
  EXPECT_EQ(View.Edited, QList<QWidget *>{a});
  QTest::mouseClick(window, Qt::LeftButton, {}, at(a, {10, 10}));
  EXPECT_TRUE(a->Selected());
}
