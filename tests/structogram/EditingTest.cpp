// In-place editing with its keys, and the popup menu's commands.
#include "StructogramWindowSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWindow>

namespace {
void Click(TListImage *p, QPoint at) {
  QTest::mousePress(p, Qt::LeftButton, {}, at);
  QTest::mouseRelease(p, Qt::LeftButton, {}, at);
}
} // namespace

// An element selected without its editor (as after a right click or a drag): keys open it.
TEST_F(StructogramTest, KeysOpenTheEditorAndEveryEndTakesTheTextOver) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = w->ImageOf(a);
  QTest::mousePress(p, Qt::RightButton, {}, Mid(Chain(a)[0]->rct));
  if (QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
    open->close();
  ASSERT_EQ(w->curElement, Chain(a)[0]);
  ASSERT_FALSE(w->Editing());
  QTest::keyClick(w, Qt::Key_X);
  ASSERT_TRUE(w->Editing());
  EXPECT_EQ(w->EditMemo->toPlainText(), "a = 1x");
  QTest::keyClicks(w->EditMemo, "y");
  // A click on the scroll box's background ends the edit.
  QTest::mouseClick(w->ScrollCanvas, Qt::LeftButton, {},
                    QPoint(w->ScrollCanvas->width() - 5, w->ScrollCanvas->height() - 5));
  EXPECT_FALSE(w->Editing());
  EXPECT_EQ(Chain(a)[0]->text, "a = 1xy");
  EXPECT_TRUE(w->Modified());

  // Backspace and F2 open the editor without changing the text; an unchanged text still marks
  // the document modified.
  for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_F2}) {
    w->CloseEdit(true);
    w->SetModified(false);
    w->curElement = Chain(a)[1];
    QTest::keyClick(w, key);
    ASSERT_TRUE(w->Editing()) << key;
    EXPECT_EQ(w->EditMemo->toPlainText(), "b = 2");
    QTest::mousePress(p, Qt::LeftButton, {}, Mid(Chain(a)[0]->rct));
    EXPECT_FALSE(w->Editing());
    QTest::mouseRelease(p, Qt::LeftButton, {}, Mid(Chain(a)[0]->rct));
    EXPECT_EQ(Chain(a)[1]->text, "b = 2");
    EXPECT_TRUE(w->Modified());
  }

  // Insert pastes into the editor; Delete cuts its selection.
  QApplication::clipboard()->setText("zz");
  ASSERT_EQ(w->EditMemoElement, Chain(a)[0]);
  w->EditMemo->moveCursor(QTextCursor::End);
  QTest::keyClick(w->EditMemo, Qt::Key_Insert);
  EXPECT_EQ(w->EditMemo->toPlainText(), "a = 1xyzz");
  w->EditMemo->selectAll();
  QTest::keyRelease(w->EditMemo, Qt::Key_Delete);
  EXPECT_EQ(QApplication::clipboard()->text(), "a = 1xyzz");
  w->CloseEdit(true);
}

// A click into an element opens its text for typing as F2 does, the caret where the click went:
// what is typed next goes there. A drag, a right click and a click in puzzle mode open nothing.
TEST_F(StructogramTest, AClickIntoAnElementsTextOpensItForTyping) {
  TFStructogram *w = FromPascal("abcdefghijklmnop := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  TListImage *p = w->ImageOf(a);
  TStrElement *first = Chain(a)[0];
  const QString text = first->text;
  const QFontMetrics metrics(first->list->Font());
  struct Case {
    const char *where;
    int x;               // in the picture
    int lowest, highest; // where the caret may stand
  } cases[] = {
      {"before the text", first->textPos.x() - 2, 0, 0},
      {"in the middle", first->textPos.x() + metrics.horizontalAdvance(text.left(8)), 7, 9},
      {"behind the text", first->rct.Right - 3, int(text.size()), int(text.size())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    w->CloseEdit(true);
    const QPoint at(c.x, (first->rct.Top + first->rct.Bottom) / 2);
    QTest::mousePress(p, Qt::LeftButton, {}, at);
    EXPECT_FALSE(w->Editing()) << "the press alone only selects";
    QTest::mouseRelease(p, Qt::LeftButton, {}, at);
    ASSERT_TRUE(w->Editing());
    EXPECT_EQ(w->EditMemoElement, first);
    EXPECT_EQ(QApplication::focusWidget(), w->EditMemo);
    const int caret = w->EditMemo->textCursor().position();
    EXPECT_GE(caret, c.lowest);
    EXPECT_LE(caret, c.highest);
    QTest::keyClicks(QApplication::focusWidget(), "Q");
    EXPECT_EQ(w->EditMemo->toPlainText(), QString(text).insert(caret, u'Q'));
    w->EditMemo->setPlainText(text);
  }
  w->CloseEdit(true);
  // The second element's click moves the editing there; the first keeps its text.
  Click(p, Mid(Chain(a)[1]->rct));
  EXPECT_EQ(w->EditMemoElement, Chain(a)[1]);
  EXPECT_EQ(first->text, text);
  w->CloseEdit(true);

  // Nothing opens on a right click or a drag.
  QTest::mousePress(p, Qt::RightButton, {}, Mid(Chain(a)[1]->rct));
  if (QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
    open->close();
  QTest::mouseRelease(p, Qt::RightButton, {}, Mid(Chain(a)[1]->rct));
  EXPECT_FALSE(w->Editing());
  const QPoint title = a->textPos + QPoint(3, 3);
  QTest::mousePress(p, Qt::LeftButton, {}, title);
  QTest::mouseMove(p, title + QPoint(40, 30));
  QTest::mouseRelease(p, Qt::LeftButton, {}, title + QPoint(40, 30));
  EXPECT_FALSE(w->Editing());
}

TEST_F(StructogramTest, TheEditorLiesOverTheElementsText) {
  TFStructogram *w = FromPascal("if x > 0 then a := 1; case k of 1: a := 2; end; repeat a := 3 until a > 9;");
  TStrAlgorithm *a = w->getAlgorithm();
  const QList<TStrElement *> chain = Chain(a);
  ASSERT_EQ(chain.size(), 3);
  TListImage *p = w->ImageOf(a);
  const auto origin = [&](int x, int y) { return p->mapTo(w, QPoint(x, y)); };

  w->DoEdit(chain[0], QString());
  EXPECT_EQ(w->EditMemo->pos(), origin(chain[0]->textPos.x() - 5, chain[0]->rct.Top));
  EXPECT_EQ(w->EditMemo->width(), a->getWidthOfLines(chain[0]->text) + 10);
  w->CloseEdit(true);

  w->DoEdit(chain[1], QString());
  EXPECT_GE(w->EditMemo->width(), 100);
  w->CloseEdit(true);

  auto *r = static_cast<TStrRepeat *>(chain[2]);
  w->DoEdit(r, QString());
  EXPECT_EQ(w->EditMemo->pos(), origin(r->rct.Left, r->do_elem->rct.Bottom));
  EXPECT_EQ(w->EditMemo->width(), r->rct.Width() + 1);
  w->CloseEdit(true);
}

TEST_F(StructogramTest, PressingAnotherDiagramLaysOutTheEditedOne) {
  TFStructogram *w = FromPascal("a := 1;");
  TStrAlgorithm *a = w->getAlgorithm();
  w->curElement = Chain(a)[0];
  w->MICopyClick();
  TStrList *copy = w->Doc.Diagrams.last();
  const int width = a->rct.Width();
  w->DoEdit(Chain(a)[0], " + a very long addition to the statement");
  QTest::mousePress(w->ImageOf(copy), Qt::LeftButton, {}, Mid(Chain(copy)[0]->rct));
  EXPECT_FALSE(w->Editing());
  EXPECT_GT(a->rct.Width(), width);
  EXPECT_EQ(w->ImageOf(a)->width(), a->PictureSize().width());
}

TEST_F(StructogramTest, DeleteAndCopyWorkOnElementsAndWholeDiagrams) {
  TFStructogram *w = FromPascal("a := 1; b := 2; c := 3;");
  TStrAlgorithm *a = w->getAlgorithm();
  // "Kopieren" on any element duplicates its whole diagram 30 pixels right and below.
  w->curElement = Chain(a)[2];
  w->MICopyClick();
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  TStrList *copy = w->Doc.Diagrams.last();
  EXPECT_EQ(copy->Kind, kAlgorithm);
  EXPECT_EQ(copy->ImagePos, a->ImagePos + QPoint(30, 30));
  EXPECT_EQ(Texts(copy), Texts(a));
  // An element goes alone; the algorithm's title takes the whole algorithm.
  w->curElement = Chain(copy)[1];
  w->MIDeleteClick();
  EXPECT_EQ(Texts(copy), (QStringList{"a = 1", "c = 3"}));
  w->curElement = copy;
  w->MIDeleteClick();
  ASSERT_EQ(w->Doc.Diagrams.size(), 1);

  // Cut out a loose diagram; its first element, and its own area above it, stand for it.
  for (bool title : {false, true}) {
    const TRect r = Chain(a)[1]->rct;
    QTest::mousePress(w->ImageOf(a), Qt::LeftButton, {}, Mid(r));
    QTest::mouseMove(w->ImageOf(a), Mid(r) + QPoint(100, 100));
    QTest::mouseRelease(w->ImageOf(a), Qt::LeftButton, {}, Mid(r) + QPoint(200, 200));
    ASSERT_EQ(w->Doc.Diagrams.size(), 2);
    TStrList *piece = w->Doc.Diagrams.last();
    w->curElement = title ? static_cast<TStrElement *>(piece) : Chain(piece).first();
    w->MIDeleteClick();
    EXPECT_EQ(w->Doc.Diagrams.size(), 1) << title;
    EXPECT_EQ(w->curList, nullptr);
    a->insert(a->Last(), new TStrStatement(a));
    w->SetFontSize(0);
  }
}

TEST_F(StructogramTest, CasesAreAddedBeforeTheDefaultAndDeletedUnderTheMouse) {
  config->CaseCount = 3;
  TFStructogram *w = NewWindow();
  TStrAlgorithm *a = w->getAlgorithm();
  QToolButton *button = Button(w, w->TBSwitch);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  TStrList *d = w->Doc.Diagrams.last();
  const QPoint end = At(w->ImageOf(a), Mid(Chain(a)[0]->rct) - QPoint(30, 0), button);
  QTest::mouseMove(button, end / 2);
  QTest::mouseMove(button, end);
  QTest::mouseRelease(button, Qt::LeftButton, {}, end);
  ASSERT_EQ(w->Doc.Diagrams.size(), 1) << "the switch replaces the empty statement";
  Q_UNUSED(d);
  auto *sw = static_cast<TStrSwitch *>(Chain(a)[0]);
  ASSERT_EQ(sw->Kind, kSwitch);
  ASSERT_EQ(sw->case_elems.size(), 3);
  TListImage *p = w->ImageOf(a);

  // The popup over a case's element offers the switch's commands.
  const TRect second = sw->case_elems[1]->rct;
  QTest::mousePress(p, Qt::RightButton, {}, QPoint(second.Left + 3, second.Bottom - 3));
  w->StructoPopupMenu->hide();
  QTest::mouseRelease(p, Qt::RightButton, {}, QPoint(second.Left + 3, second.Bottom - 3));
  EXPECT_EQ(w->curElement, sw);
  EXPECT_TRUE(w->MIAddCase->isVisible());
  EXPECT_TRUE(w->MIDeleteCase->isVisible());
  TStrListHead *other = sw->case_elems.last();
  w->MIAddCaseClick();
  ASSERT_EQ(sw->case_elems.size(), 4);
  EXPECT_EQ(sw->case_elems.last(), other);
  EXPECT_EQ(other->Label()->text, "sonst");

  TStrListHead *first = sw->case_elems[0], *third = sw->case_elems[2];
  const TRect r = sw->case_elems[1]->rct;
  w->MousePos = QPoint(r.Left + 2, r.Bottom - 2);
  w->MIDeleteCaseClick();
  ASSERT_EQ(sw->case_elems.size(), 3);
  EXPECT_EQ(sw->case_elems[0], first);
  EXPECT_EQ(sw->case_elems[1], third);
  w->MIDeleteCaseClick();
  w->StructoPopupMenuPopup();
  EXPECT_EQ(sw->case_elems.size(), 2);
  EXPECT_FALSE(w->MIDeleteCase->isVisible()) << "two cases stay";
  w->MIDeleteCaseClick();
  EXPECT_EQ(sw->case_elems.size(), 2);
  EXPECT_TRUE(w->Modified());

  // The case line switches in every diagram without marking the document.
  w->SetModified(false);
  const bool line = a->SwitchWithCaseLine;
  w->MISwitchWithCaseLineClick();
  EXPECT_NE(a->SwitchWithCaseLine, line);
  EXPECT_FALSE(w->Modified());
}

TEST_F(StructogramTest, TheDataTypeItemsFollowTheSetting) {
  TFStructogram *w = NewWindow();
  w->MISetDatatype(w->MIInt);
  EXPECT_EQ(config->StructoDatatype, "integer");
  w->StructoPopupMenuPopup();
  EXPECT_TRUE(w->MIInt->isChecked());
  EXPECT_FALSE(w->MIDouble->isChecked());
}

TEST_F(StructogramTest, ADoubleClickOpensTheEditorOnTheElement) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  TStrAlgorithm *a = w->getAlgorithm();
  QWindow *window = host.window.windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = w->ImageOf(a)->mapTo(&host.window, Mid(Chain(a)[1]->rct));
  QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  ASSERT_TRUE(w->Editing());
  EXPECT_EQ(w->EditMemoElement, Chain(a)[1]);
  EXPECT_EQ(w->EditMemo->toPlainText(), "b = 2");
  // Typing after a click reaches the clicked element, with the keyboard where it is.
  w->CloseEdit(true);
  auto *elsewhere = new QLineEdit(&host.window); // a control of the main window had the keyboard
  elsewhere->show();
  elsewhere->setFocus();
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
  QTest::keyClick(window, Qt::Key_Z);
  ASSERT_TRUE(w->Editing());
  EXPECT_EQ(w->EditMemo->toPlainText(), "b = 2z");
  // The next press closes the editor as usual.
  QTest::mousePress(window, Qt::LeftButton, {}, w->ImageOf(a)->mapTo(&host.window, Mid(Chain(a)[0]->rct)));
  EXPECT_FALSE(w->Editing());
  EXPECT_EQ(Chain(a)[1]->text, "b = 2z");
  EXPECT_EQ(w->Doc.Diagrams.size(), 1);
}
