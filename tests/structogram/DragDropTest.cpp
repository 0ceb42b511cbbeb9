// Dragging with the mouse: cutting elements out, pulling new ones from the tool bar, the drop
// places and marks, the waste bin and the fit rules of puzzle mode.
#include "StructogramWindowSupport.h"

#include "structogram/TFStructogramHelpers.h"
#include "structogram/ElementPlaces.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QWindow>

namespace {
TListImage *Picture(TFStructogram *w, const TStrList *d) { return w->ImageOf(d); }
} // namespace

TEST_F(StructogramTest, ADragStartsOnlyAfterMoreThanFivePixels) {
  TFStructogram *w = FromPascal("a := 1; b := 2; c := 3;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = Picture(w, a);
  const QPoint start = Mid(Chain(a)[1]->rct);
  QTest::mousePress(p, Qt::LeftButton, {}, start);
  QTest::mouseMove(p, start + QPoint(3, 2));
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_FALSE(w->IsMoving);
  QTest::mouseMove(p, start + QPoint(4, 2));
  // The second element and all that follow it are cut out into one loose diagram.
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(Texts(a), QStringList{"a = 1"});
  TStrList *piece = w->Doc.Diagrams.last();
  EXPECT_EQ(piece->Kind, kList);
  EXPECT_EQ(Texts(piece), (QStringList{"b = 2", "c = 3"}));
  EXPECT_FALSE(w->Modified()) << "cutting out alone does not change the document";
  // The drag goes on with the piece: it follows the mouse.
  const QPoint before = piece->ImagePos;
  QTest::mouseMove(p, start + QPoint(104, 52));
  EXPECT_EQ(piece->ImagePos, before + QPoint(100, 50));
  EXPECT_TRUE(w->Modified());
  QTest::mouseRelease(p, Qt::LeftButton, {}, start + QPoint(104, 52));
  EXPECT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(w->Separating, 0);
}

TEST_F(StructogramTest, AnElementPulledFromTheToolBarIsDroppedWhereTheMarkShows) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = Picture(w, a);
  QToolButton *button = Button(w, w->TBwhile);
  ASSERT_NE(button, nullptr);
  // The lower half of the first statement means "after it"; the drag's point stands 30 pixels
  // right of the mouse, where the element was taken from the button.
  const QPoint target = Mid(Chain(a)[0]->rct, 4) - QPoint(30, 0);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  TStrList *piece = w->Doc.Diagrams.last();
  EXPECT_EQ(Chain(piece).first()->Kind, kWhile);
  EXPECT_EQ(Chain(piece).first()->text, "wiederhole solange ");
  const QPoint end = At(p, target, button);
  QTest::mouseMove(button, QPoint(5, 5) + (end - QPoint(5, 5)) / 2);
  QTest::mouseMove(button, end);
  EXPECT_EQ(w->CurInsert, 1);
  EXPECT_GE(p->DropMark.Top, 0) << "the drop mark shows";
  QTest::mouseRelease(button, Qt::LeftButton, {}, end);
  ASSERT_EQ(w->Doc.Diagrams.size(), 1);
  const QList<TStrElement *> chain = Chain(a);
  ASSERT_EQ(chain.size(), 3);
  EXPECT_EQ(chain[1]->Kind, kWhile);
  EXPECT_EQ(chain[1]->list, a);
  EXPECT_TRUE(w->Modified());
  EXPECT_LT(p->DropMark.Top, 0);
}

TEST_F(StructogramTest, ADoWhileIsTakenOneLineLowerThanTheOtherElements) {
  TFStructogram *w = NewWindow();
  int y[2];
  QAction *buttons[2] = {w->TBStatement, w->TBDoWhile};
  for (int i = 0; i < 2; ++i) {
    QToolButton *b = Button(w, buttons[i]);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    y[i] = w->MousePos.y();
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
  }
  EXPECT_EQ(y[1] - y[0], w->getAlgorithm()->LineHeight);
  // A click on a button leaves the new element beside the tool bar; a right click makes none.
  EXPECT_EQ(w->Doc.Diagrams.size(), 3);
  QTest::mousePress(Button(w, w->TBIf), Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(Button(w, w->TBIf), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(w->Doc.Diagrams.size(), 3);
}

TEST_F(StructogramTest, ADiagramReleasedOverTheToolPanelIsDeleted) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  // Even the algorithm goes into the waste bin.
  TListImage *p = Picture(w, a);
  Drag(p, Mid(a->rct), w->TrashImage, QPoint(5, 5));
  EXPECT_TRUE(w->Doc.Diagrams.isEmpty());
  EXPECT_TRUE(w->Images.isEmpty());
  EXPECT_EQ(w->getAlgorithm(), nullptr);
  // Its picture goes later; until then it takes no events.
  QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(p, QPoint(50, 50));
  QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(w->Images.isEmpty());
}

TEST_F(StructogramTest, TheFirstElementOfABranchLeavesAnEmptyStatement) {
  TFStructogram *w = FromPascal("if x then begin a := 1; b := 2 end else c := 3;");
  TStrAlgorithm *a = w->getAlgorithm();
  auto *i = static_cast<TStrIf *>(Chain(a).first());
  TStrElement *first = i->then_elem->next;
  ASSERT_EQ(first->text, "a = 1");
  Drag(Picture(w, a), Mid(first->rct), Picture(w, a), Mid(first->rct) + QPoint(200, 200));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(i->then_elem->next->text, "");
  EXPECT_EQ(i->then_elem->next->next, nullptr);
  EXPECT_EQ(Texts(w->Doc.Diagrams.last()), (QStringList{"a = 1", "b = 2"}));
  // The first element of a loose diagram moves the whole diagram.
  TStrList *piece = w->Doc.Diagrams.last();
  const QPoint pos = piece->ImagePos;
  Drag(Picture(w, piece), Mid(Chain(piece).first()->rct), Picture(w, piece),
       Mid(Chain(piece).first()->rct) + QPoint(40, 300));
  EXPECT_EQ(piece->ImagePos, pos + QPoint(40, 300));
  EXPECT_EQ(Texts(piece), (QStringList{"a = 1", "b = 2"}));
}

TEST_F(StructogramTest, ThePlaceOfADropFollowsThePointOnTheTarget) {
  // On an element with text the upper half is before and the lower half after; on an empty one
  // the upper and lower quarters are before and after and the middle half replaces it.
  struct Case {
    int element;
    double at; // share of the element's height
    int insert;
    QStringList result;
  };
  const Case cases[] = {
      {1, 0.3, -1, {"a = 1", "p", "b = 2", ""}},
      {1, 0.7, 1, {"a = 1", "b = 2", "p", ""}},
      {2,
       0.15,
       1,
       {"a = 1", "b = 2", "p", ""}}, // the top quarter stands for the predecessor {2, 0.5, 0, {"a = 1", "b = 2", "p"}},
      {2, 0.9, 1, {"a = 1", "b = 2", "", "p"}},
  };
  for (const Case &c : cases) {
    const int n = int(&c - cases);
    TFStructogram *w = FromPascal("a := 1; b := 2;", QStringLiteral("case%1.jsg").arg(n));
    TStrAlgorithm *a = w->getAlgorithm();
    a->insert(Chain(a).last(), new TStrStatement(a));
    w->SetFontSize(0); // lays every diagram out again
    TListImage *p = w->ImageOf(a);
    QToolButton *button = Button(w, w->TBStatement);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    Chain(w->Doc.Diagrams.last()).first()->text = "p";
    const TRect r = Chain(a)[c.element]->rct;
    const QPoint target((r.Left + r.Right) / 2 - 30, r.Top + int(r.Height() * c.at));
    const QPoint end = At(p, target, button);
    QTest::mouseMove(button, end / 2);
    QTest::mouseMove(button, end);
    EXPECT_EQ(w->CurInsert, c.insert) << n;
    QTest::mouseRelease(button, Qt::LeftButton, {}, end);
    EXPECT_EQ(Texts(a), c.result) << n;
    EXPECT_EQ(w->Doc.Diagrams.size(), 1) << n;
  }
}

TEST_F(StructogramTest, ALooseDiagramTooFarBelowADiagramIsNotDropped) {
  TFStructogram *w = FromPascal("a := 1;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = w->ImageOf(a);
  QToolButton *button = Button(w, w->TBStatement);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  // Within 30 pixels of the picture, but more than a line below its last element.
  const TRect last = Chain(a).last()->rct;
  const int below = std::min(last.Bottom + a->LineHeight + 2, a->PictureSize().height() + 25);
  ASSERT_GE(below, last.Bottom + a->LineHeight);
  const QPoint end = At(p, QPoint(last.Left + 10 - 30, below), button);
  QTest::mouseMove(button, end / 2);
  QTest::mouseMove(button, end);
  QTest::mouseRelease(button, Qt::LeftButton, {}, end);
  EXPECT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(Texts(a), QStringList{"a = 1"});
}

TEST_F(StructogramTest, AnAlgorithmIsNeverDroppedIntoAnotherDiagram) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  QToolButton *button = Button(w, w->TBAlgorithm);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  TStrList *second = w->Doc.Diagrams.last();
  EXPECT_EQ(second->Kind, kAlgorithm);
  const QPoint end = At(w->ImageOf(a), Mid(Chain(a)[0]->rct) - QPoint(30, 0), button);
  QTest::mouseMove(button, end / 2);
  QTest::mouseMove(button, end);
  EXPECT_LT(w->ImageOf(a)->DropMark.Top, 0);
  QTest::mouseRelease(button, Qt::LeftButton, {}, end);
  EXPECT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(Texts(a), (QStringList{"a = 1", "b = 2"}));
}

TEST_F(StructogramTest, PuzzleModeCutsOneElementAndDropsOnlyPiecesThatFit) {
  // Statements wider than a loose diagram's own title, so that a piece can fit its place.
  TFStructogram *w = FromPascal("a := 1; b := summe + zahl * 2000; c := 3;");
  w->MIPuzzleClick();
  ASSERT_EQ(w->PuzzleMode(), 1);
  TStrAlgorithm *a = w->getAlgorithm();
  const TRect place = Chain(a)[1]->rct;
  Drag(w->ImageOf(a), Mid(place), w->ImageOf(a), Mid(place) + QPoint(300, 200));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  // Only the one element went; an empty statement of its size keeps its place.
  EXPECT_EQ(Texts(a), (QStringList{"a = 1", "", "c = 3"}));
  EXPECT_EQ(Chain(a)[1]->rct, place);
  TStrList *piece = w->Doc.Diagrams.last();
  EXPECT_EQ(Texts(piece), QStringList{"b = summe + zahl * 2000"});
  EXPECT_EQ(piece->rctList.Width(), place.Width());
  EXPECT_EQ(piece->rctList.Height(), place.Height());

  // Over a text element (no replace) nothing fits; over the placeholder it does.
  TListImage *pp = w->ImageOf(piece);
  const QPoint grab = Mid(Chain(piece).first()->rct);
  Drag(pp, grab, w->ImageOf(a), Mid(Chain(a)[2]->rct) + QPoint(0, -2));
  EXPECT_EQ(w->Doc.Diagrams.size(), 2);
  Drag(pp, grab, w->ImageOf(a), Mid(Chain(a)[1]->rct));
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_EQ(Texts(a), (QStringList{"a = 1", "b = summe + zahl * 2000", "c = 3"}));
}

TEST(StructogramFit, PuzzleModesCompareSizesAndRefuseListHeads) {
  TStrList d(0, QFont());
  d.rctList = {0, 0, 100, 30};
  TStrList holder(0, QFont());
  TStrStatement same(&holder), wider(&holder), taller(&holder), narrower(&holder), lower(&holder), wide(&holder),
      tall(&holder);
  same.rct = {10, 10, 110, 40};
  wider.rct = {10, 10, 111, 40};
  taller.rct = {10, 10, 110, 41};
  narrower.rct = {10, 10, 109, 40};
  lower.rct = {10, 10, 110, 39};
  wide.rct = {10, 10, 112, 40};
  tall.rct = {10, 10, 110, 42};
  TStrListHead head(&holder, &same, true);
  head.rct = same.rct;
  struct Case {
    int mode;
    const TStrElement *target;
    int insert;
    bool fits;
  };
  const Case cases[] = {
      {0, &wider, 1, true},
      {0, &head, 0, true},
      {1, &same, 0, true},
      {1, &same, 1, false},
      {1, &wide, 0, false},
      {1, &tall, 0, false},
      {2, &tall, 1, true},
      {2, &wide, 0, false},
      {3, &wide, 1, true},
      {4, &tall, -1, true},
      {2, &head, 0, false},
      {3, &head, 1, false},
      // the one pixel that the layout's rounding leaves between places of one size
      {1, &wider, 0, true},
      {1, &taller, 0, true},
      {1, &narrower, 0, true},
      {1, &lower, 0, true},
      {2, &wider, 1, true},
      {2, &narrower, -1, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ElementPlaces::FitsIn(&d, c.target, c.mode, c.insert), c.fits) << c.mode << " " << (&c - cases);
}

TEST_F(StructogramTest, ADragThroughTheWindowSystemKeepsGoingToThePressedButton) {
  // The events enter through the top-level window, so Qt's own mouse grab decides who gets the
  // moves, as with a real mouse.
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  QWindow *window = host.window.windowHandle();
  ASSERT_NE(window, nullptr);
  QToolButton *button = Button(w, w->TBStatement);
  const QPoint press = button->mapTo(&host.window, QPoint(5, 5));
  const QPoint end = w->ImageOf(a)->mapTo(&host.window, Mid(Chain(a)[0]->rct, 4) - QPoint(30, 0));
  QTest::mousePress(window, Qt::LeftButton, {}, press);
  QTest::mouseMove(window, (press + end) / 2);
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_EQ(Texts(a), (QStringList{"a = 1", "", "b = 2"}));
  // A piece cut out goes on with the drag although the press went to the algorithm's picture.
  const QPoint from = w->ImageOf(a)->mapTo(&host.window, Mid(Chain(a)[2]->rct));
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, from + QPoint(10, 10));
  QTest::mouseMove(window, from + QPoint(300, 200));
  QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(300, 200));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  EXPECT_EQ(Texts(w->Doc.Diagrams.last()), QStringList{"b = 2"});
  EXPECT_GT(w->Doc.Diagrams.last()->ImagePos.y(), a->ImagePos.y() + a->PictureSize().height());
}

TEST_F(StructogramTest, ADiagramReleasedAboveTheScrollBoxLandsAtItsTop) {
  TFStructogram *w = FromPascal("a := 1;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = w->ImageOf(a);
  const QPoint from = Mid(a->rct);
  const QPoint above = w->mapToGlobal(QPoint(400, -20));
  QTest::mousePress(p, Qt::LeftButton, {}, from);
  QTest::mouseMove(p, p->mapFromGlobal(above));
  QTest::mouseRelease(p, Qt::LeftButton, {}, p->mapFromGlobal(above));
  EXPECT_EQ(a->ImagePos.y(), 0);
  EXPECT_EQ(p->y(), 0);
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
}

// A drag ends where the mouse is released, however few moves it had: the piece cut out on the
// first move is dropped at the release point.
TEST_F(StructogramTest, AQuickDragIsDroppedWhereTheMouseIsReleased) {
  for (int moves : {1, 2}) {
    TFStructogram *w = FromPascal("a := 1; b := 2; c := 3;", QStringLiteral("Q%1.jsg").arg(moves));
    TStrAlgorithm *a = w->getAlgorithm();
    TListImage *p = Picture(w, a);
    const QPoint from = Mid(Chain(a)[2]->rct);
    const QPoint to = Mid(Chain(a)[0]->rct, -3); // the upper half of the first: before it
    QTest::mousePress(p, Qt::LeftButton, {}, from);
    for (int i = 1; i <= moves; ++i)
      QTest::mouseMove(p, from + (to - from) * i / moves);
    QTest::mouseRelease(p, Qt::LeftButton, {}, to);
    EXPECT_EQ(w->Doc.Diagrams.size(), 1) << moves << " moves: no loose piece is left";
    EXPECT_EQ(Texts(a), (QStringList{"c = 3", "a = 1", "b = 2"})) << moves;
    EXPECT_EQ(w->Separating, 0);
  }
}

// The popup opens on a right press, whose release the menu takes: the next drag by a diagram's
// title still moves the whole diagram.
TEST_F(StructogramTest, AfterARightClickADragByTheTitleMovesTheWholeDiagram) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = Picture(w, a);
  QTest::mousePress(p, Qt::RightButton, {}, Mid(Chain(a)[1]->rct));
  w->StructoPopupMenu->hide(); // the menu took the release
  const QPoint title(a->rct.Left + 20, a->rct.Top + a->LineHeight / 2);
  const QPoint before = a->ImagePos;
  // The points are taken on the screen, since the picture moves under the mouse.
  const QPoint start = p->mapToGlobal(title);
  QTest::mousePress(p, Qt::LeftButton, {}, title);
  QTest::mouseMove(p, p->mapFromGlobal(start + QPoint(20, -30)));
  QTest::mouseMove(p, p->mapFromGlobal(start + QPoint(40, -60)));
  QTest::mouseRelease(p, Qt::LeftButton, {}, p->mapFromGlobal(start + QPoint(40, -60)));
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_EQ(Texts(a), (QStringList{"a = 1", "b = 2"}));
  EXPECT_EQ(a->ImagePos, before + QPoint(40, -60));
}

// The right press that opens the popup leaves no drag behind: the popup takes the release, and a
// drag on the empty canvas afterwards moves no diagram, whichever way the popup closed.
TEST_F(StructogramTest, NoPressSurvivesThePopupSoADragOnTheEmptyCanvasMovesNothing) {
  for (bool escape : {true, false}) {
    TFStructogram *w = FromPascal("a := 1; b := 2;", escape ? QStringLiteral("Esc.jsg") : QStringLiteral("Hide.jsg"));
    TStrAlgorithm *a = w->getAlgorithm();
    TListImage *p = Picture(w, a);
    const QPoint before = a->ImagePos;
    QTest::mousePress(p, Qt::RightButton, {}, Mid(Chain(a)[1]->rct));
    ASSERT_TRUE(w->StructoPopupMenu->isVisible());
    if (escape)
      QTest::keyClick(w->StructoPopupMenu, Qt::Key_Escape);
    else
      w->StructoPopupMenu->hide();
    QCoreApplication::processEvents();
    // Far from every diagram, on the scroll box's own area.
    QWidget *canvas = w->ScrollCanvas;
    const QPoint from = At(p, QPoint(a->rctList.Right + 300, a->rctList.Bottom + 200), canvas);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
      QTest::mouseMove(canvas, from + QPoint(40 * i, 30 * i));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(160, 120));
    EXPECT_EQ(a->ImagePos, before) << (escape ? "Escape" : "hidden");
    EXPECT_EQ(w->Doc.Diagrams.size(), 1);
    EXPECT_EQ(Texts(a), (QStringList{"a = 1", "b = 2"}));
    EXPECT_FALSE(w->Modified());
    EXPECT_FALSE(w->IsMoving);
    EXPECT_EQ(w->Separating, 0);
  }
}

namespace {
// The element of a chain or of its nested chains that holds the text.
TStrElement *WithText(TStrElement *first, const QString &text) {
  for (TStrElement *e = first; e; e = e->next) {
    if (e->text == text && e->Kind != kListHead)
      return e;
    for (TStrListHead *h : e->Lists())
      if (TStrElement *found = WithText(h->next, text))
        return found;
  }
  return nullptr;
}
} // namespace

TEST_F(StructogramTest, APuzzlePieceFitsBackIntoThePlaceItCameFrom) {
  // Pieces of every nesting, narrow and wide, with places widened by their neighbours: each one
  // taken out and put back gives the solution.
  struct Case {
    const char *source, *piece;
  };
  const Case cases[] = {
      {"if x > 0 then a := 1 else b := 2;", "a = 1"},
      {"if x > 0 then a := 1 else b := 2;", "b = 2"},
      {"if x > 0 then begin a := 1; c := 3 end else b := 2;", "c = 3"},
      {"if ok then summe := summe + zahl * 2000 else b := 2;", "summe = summe + zahl * 2000"},
      {"while i < 10 do begin i := i + 1; j := j * 2 end;", "j = j * 2"},
      {"repeat i := i + 1 until i > 5;", "i = i + 1"},
      {"for i := 1 to 10 do s := s + i;", "s = s + i"},
      {"case k of 1: a := 1; 2: b := 2; else c := 3 end;", "b = 2"},
      {"a := 1; b := summe + zahl * 2000; c := 3;", "b = summe + zahl * 2000"},
      {"a := 1; b := 2; c := 3;", "b = 2"},
      {"if summe_der_zahlen > grenze_der_summe then a := 1 else b := 2;", "a = 1"},
      {"if summe_der_zahlen > grenze_der_summe then a := 1 else b := 2;", "b = 2"},
      {"if ok then a := summe + zahl * 2000 + 17 else b := 2;", "b = 2"},
      {"if ok then begin if x then a := summe + 17 else q := 1 end else b := 2;", "q = 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    TFStructogram *w = FromPascal(QString::fromUtf8(c.source));
    w->MIPuzzleClick();
    ASSERT_EQ(w->PuzzleMode(), 1);
    TStrAlgorithm *a = w->getAlgorithm();
    TStrElement *e = WithText(a->next, QString::fromUtf8(c.piece));
    ASSERT_NE(e, nullptr);
    const TRect place = e->rct;
    Drag(w->ImageOf(a), Mid(place), w->ImageOf(a), QPoint(place.Left + 20, 0) + QPoint(0, a->rctList.Bottom + 200));
    ASSERT_EQ(w->Doc.Diagrams.size(), 2);
    TStrList *piece = w->Doc.Diagrams.last();
    TStrElement *hole = WithText(a->next, QString());
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->rct, place);
    EXPECT_EQ(piece->getWidth(), place.Width()) << "the piece's picture is its elements'";
    Drag(w->ImageOf(piece), Mid(Chain(piece).first()->rct), w->ImageOf(a), Mid(hole->rct));
    EXPECT_EQ(w->Doc.Diagrams.size(), 1);
    EXPECT_EQ(a->asString().toStdString(), w->Doc.Solution.toStdString());
    delete w;
  }
}

TEST_F(StructogramTest, APuzzlePieceFitsEveryEmptyPlaceOfItsSize) {
  // The branches of one alternative, widened by its condition, differ by the pixel of the
  // halving; either piece goes into either place.
  TFStructogram *w = FromPascal("if summe_der_zahlen > grenze_der_summe then a := 1 else b := 2;");
  w->MIPuzzleClick();
  TStrAlgorithm *a = w->getAlgorithm();
  auto *i = static_cast<TStrIf *>(Chain(a).first());
  for (TStrListHead *branch : {i->then_elem, i->else_elem}) {
    const TRect place = branch->next->rct;
    Drag(w->ImageOf(a), Mid(place), w->ImageOf(a), QPoint(place.Left, a->rctList.Bottom + 150));
  }
  ASSERT_EQ(w->Doc.Diagrams.size(), 3);
  ASSERT_EQ(i->then_elem->next->text, "");
  ASSERT_EQ(i->else_elem->next->text, "");
  // The piece of the else branch into the then branch's place, and the other the other way.
  const auto pieceOf = [w](const QString &text) {
    for (TStrList *d : w->Doc.Diagrams)
      if (d->Kind == kList && d->next && d->next->text == text)
        return d;
    return static_cast<TStrList *>(nullptr);
  };
  for (const auto &[text, branch] :
       {std::pair{QStringLiteral("b = 2"), i->then_elem}, {QStringLiteral("a = 1"), i->else_elem}}) {
    TStrList *piece = pieceOf(text);
    ASSERT_NE(piece, nullptr);
    Drag(w->ImageOf(piece), Mid(piece->next->rct), w->ImageOf(a), Mid(branch->next->rct));
  }
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_EQ(i->then_elem->next->text, "b = 2");
  EXPECT_EQ(i->else_elem->next->text, "a = 1");
}

TEST_F(StructogramTest, TheElementDroppedFromTheToolBarTakesTheKeysTypedNext) {
  // Every kind of element, dropped after the first statement: the next key starts its text, in
  // the window that has the keyboard.
  for (QAction *TFStructogram::*tool :
       {&TFStructogram::TBStatement, &TFStructogram::TBIf, &TFStructogram::TBwhile, &TFStructogram::TBDoWhile,
        &TFStructogram::TBFor, &TFStructogram::TBSwitch, &TFStructogram::TBSubProgram}) {
    TFStructogram *w = FromPascal("a := 1; b := 2;");
    TStrAlgorithm *a = w->getAlgorithm();
    QToolButton *button = Button(w, w->*tool);
    SCOPED_TRACE(button->objectName().toStdString());
    const QPoint target = Mid(Chain(a)[0]->rct, 4) - QPoint(30, (w->*tool == w->TBDoWhile) ? a->LineHeight : 0);
    const QPoint end = At(w->ImageOf(a), target, button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(5, 5) + (end - QPoint(5, 5)) / 2);
    QTest::mouseMove(button, end);
    QTest::mouseRelease(button, Qt::LeftButton, {}, end);
    ASSERT_EQ(w->Doc.Diagrams.size(), 1);
    ASSERT_EQ(Chain(a).size(), 3);
    TStrElement *dropped = Chain(a)[1];
    EXPECT_EQ(w->curElement, dropped);
    QWidget *keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(w->isAncestorOf(keys));
    QTest::keyClicks(keys, "x");
    ASSERT_TRUE(w->Editing());
    EXPECT_EQ(w->EditMemoElement, dropped);
    EXPECT_TRUE(w->EditMemo->toPlainText().endsWith(u'x'));
    delete w;
  }
}

TEST_F(StructogramTest, ALoosePieceStaysInFrontOfTheAlgorithmThatIsClicked) {
  // A piece that fits nowhere lies loose over the algorithm; clicking the algorithm, by its title
  // or an element, hides it neither on the screen nor in the picture that print and export take.
  TFStructogram *w = FromPascal("a := 1; b := summe + zahl * 2000; c := 3;");
  w->MIPuzzleClick();
  TStrAlgorithm *a = w->getAlgorithm();
  const TRect place = Chain(a)[1]->rct;
  Drag(w->ImageOf(a), Mid(place), w->ImageOf(a), Mid(place) + QPoint(300, 200));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  TStrList *piece = w->Doc.Diagrams.last();
  TListImage *pp = w->ImageOf(piece);
  Drag(pp, Mid(Chain(piece).first()->rct), w->ImageOf(a), Mid(Chain(a)[2]->rct) + QPoint(20, -2));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2) << "the piece does not fit there";
  ASSERT_TRUE(StructogramWindow::PictureRect(pp).intersects(StructogramWindow::PictureRect(w->ImageOf(a))));
  const QImage before = w->getBitmap();
  const QObjectList &stack = w->ScrollCanvas->children();
  for (const QPoint click : {QPoint(10, 5), Mid(Chain(a)[0]->rct), Mid(Chain(a)[2]->rct)}) {
    QTest::mouseClick(w->ImageOf(a), Qt::LeftButton, {}, click);
    EXPECT_GT(stack.indexOf(pp), stack.indexOf(w->ImageOf(a)));
    EXPECT_TRUE(w->getBitmap() == before);
  }
  EXPECT_EQ(w->Doc.Diagrams.size(), 2);
}

TEST_F(StructogramTest, AnElementPulledFromTheToolBarInAPuzzleHasTheSizeOfItsText) {
  TFStructogram *w = FromPascal("a := 1;");
  w->MIPuzzleClick();
  ASSERT_EQ(w->PuzzleMode(), 1);
  QToolButton *b = Button(w, w->TBStatement);
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  const TStrList *piece = w->Doc.Diagrams.last();
  const TRect r = Chain(piece).first()->rct;
  EXPECT_EQ(r.Height(), piece->LineHeight);
  EXPECT_EQ(r.Width(), piece->getWidthOfLines(QString()));
  EXPECT_EQ(piece->rctList, r);
}
