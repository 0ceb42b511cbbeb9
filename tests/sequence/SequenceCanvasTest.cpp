// The canvas with the mouse and keys: selecting, dragging, the rubber band, deleting messages,
// the popups, the message dialog, the wheel, and what is painted.
#include "SequenceWindowSupport.h"
#include "sequence/TConnection.h"
#include "sequence/TFConnectForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace sequence;

namespace {

const QStringList Lifelines = {QStringLiteral("A | 20"), QStringLiteral("B | 200"), QStringLiteral("C | 380")};

struct TCanvasFixture : TWindowFixture {
  TSequencePanel *panel = nullptr;
  explicit TCanvasFixture(const QStringList &messages = {QStringLiteral("A -> B | call"),
                                                         QStringLiteral("B -> B | self"),
                                                         QStringLiteral("B --> A | back")}) {
    Open(JsdFile(Lifelines, messages));
    panel = form->SequencePanel;
  }
  void Press(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(panel, b, m, p);
  }
  void Move(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, panel->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &e);
  }
  void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(panel, b, {}, p); }
  void Drag(QPoint from, QList<QPoint> steps, Qt::KeyboardModifiers m = {}) {
    Press(from, m);
    for (QPoint s : steps)
      Move(s);
    Release(steps.isEmpty() ? from : steps.last());
  }
  QPoint OnMessage(int i) {
    const TMessage *m = D().Message(i);
    return QPoint((m->From->Left + m->From->Width / 2 + m->To->Left + m->To->Width / 2) / 2, m->YPos);
  }
  QList<int> Lefts() {
    QList<int> l;
    for (const TParticipant *p : D().LifeLines())
      l << p->Left;
    return l;
  }
};

// Answers the message dialog: records what it listed and picks a kind and a text.
struct TDialogAnswer {
  int runs = 0;
  QStringList listed;
  int result = QDialog::Accepted;
  int row = 0;
  QString text;
  bool setText = false;
  TDialogAnswer() {
    TFConnectForm::RunHook = [this](TFConnectForm &d) {
      ++runs;
      listed.clear();
      for (int i = 0; i < d.LBConnections->count(); ++i)
        listed << d.LBConnections->item(i)->text();
      d.LBConnections->setCurrentRow(row);
      if (setText)
        d.ERelation->setText(text);
      return result;
    };
  }
  ~TDialogAnswer() { TFConnectForm::RunHook = nullptr; }
};

} // namespace

TEST(SequenceCanvas, DraggingMovesSelectedLifelinesAlongTheDominantAxis) {
  TCanvasFixture f;
  const int y = f.D().Message(2)->YPos + 40; // below the messages, on B's line
  // a small move does nothing, the sixth pixel does; a diagonal one stays horizontal
  f.Drag(f.OnLine(1, y),
         {f.OnLine(1, y) + QPoint(3, 0), f.OnLine(1, y) + QPoint(5, 0), f.OnLine(1, y) + QPoint(30, 9)});
  EXPECT_EQ(f.Lefts(), QList<int>({20, 230, 380}));
  EXPECT_TRUE(f.form->Modified());
  // a horizontal drag stops where it would pass the left edge
  f.Drag(f.OnLine(0, y), {f.OnLine(0, y) - QPoint(20, 0), f.OnLine(0, y) - QPoint(30, 0)});
  EXPECT_EQ(f.D().LifeLines()[0]->Left, 0);
}

TEST(SequenceCanvas, ALifelineDroppedOntoAnotherKeepsTheOrderAndTheGap) {
  const int gap = TSizes::ForFontSize(12).minDist;
  auto names = [](TCanvasFixture &f) {
    QStringList n;
    for (const TParticipant *p : f.D().LifeLines())
      n << p->Participant;
    return n;
  };
  auto apart = [&](TCanvasFixture &f) {
    const auto &l = f.D().LifeLines();
    for (size_t i = 1; i < l.size(); ++i)
      EXPECT_GE(l[i]->Left, l[i - 1]->Left + l[i - 1]->Width + gap) << i;
  };
  {
    // A dropped just right of B's left edge: B, then A pushed clear of it, then C
    TCanvasFixture f;
    const int y = f.D().Message(2)->YPos + 40;
    const int by = f.D().LifeLines()[1]->Left - f.D().LifeLines()[0]->Left + 5;
    f.Drag(f.OnLine(0, y), {f.OnLine(0, y) + QPoint(100, 0), f.OnLine(0, y) + QPoint(by, 0)});
    EXPECT_EQ(names(f), QStringList({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(f.D().LifeLines()[0]->Left, 200);
    EXPECT_TRUE(f.D().LifeLines()[0]->First);
    apart(f);
    // the lifelines on the canvas stand where the diagram has them
    for (const TParticipant *p : f.D().LifeLines())
      EXPECT_EQ(f.panel->LifeLineAt(QPoint(p->Left + p->Width / 2, y))->P, p);
  }
  {
    // C dropped onto B from the right keeps its place behind B
    TCanvasFixture f;
    const int y = f.D().Message(2)->YPos + 40;
    f.Drag(f.OnLine(2, y), {f.OnLine(2, y) - QPoint(100, 0), f.OnLine(2, y) - QPoint(170, 0)});
    EXPECT_EQ(names(f), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    apart(f);
  }
  {
    // a drag that leaves room changes nothing else
    TCanvasFixture f;
    const int y = f.D().Message(2)->YPos + 40;
    f.Drag(f.OnLine(2, y), {f.OnLine(2, y) + QPoint(40, 0)});
    EXPECT_EQ(f.Lefts(), QList<int>({20, 200, 420}));
  }
}

TEST(SequenceCanvas, AVerticalDragMovesTheDiagramOncePerStepAndNeverAboveTwenty) {
  TCanvasFixture f;
  const int y = f.D().Message(2)->YPos + 40;
  f.Press(f.OnLine(0, y));
  f.Release(f.OnLine(0, y));
  // two lifelines selected: the diagram still moves by the mouse's step
  f.Drag(f.OnLine(1, y), {f.OnLine(1, y) + QPoint(0, 30)}, Qt::ControlModifier);
  ASSERT_EQ(f.panel->CountSelectedControls(), 2);
  for (const TParticipant *p : f.D().LifeLines())
    EXPECT_EQ(p->Top, 60);
  EXPECT_EQ(f.D().Message(0)->YPos, 150);
  f.Drag(f.OnLine(1, y + 30), {f.OnLine(1, y + 30) - QPoint(0, 50)});
  EXPECT_EQ(f.D().LifeLines()[0]->Top, 60);
  f.Drag(f.OnLine(1, y + 30), {f.OnLine(1, y + 30) - QPoint(0, 40)});
  EXPECT_EQ(f.D().LifeLines()[0]->Top, 20);
}

TEST(SequenceCanvas, CtrlClicksAndTheRubberBandSelect) {
  TCanvasFixture f;
  const int y = f.D().Message(2)->YPos + 40;
  f.Press(f.OnLine(0, y));
  f.Release(f.OnLine(0, y));
  f.Press(f.OnLine(2, y), Qt::ControlModifier);
  f.Release(f.OnLine(2, y));
  EXPECT_EQ(f.panel->CountSelectedControls(), 2);
  f.Press(f.OnLine(0, y), Qt::ControlModifier);
  f.Release(f.OnLine(0, y));
  EXPECT_EQ(f.panel->GetSelectedControls(), QList<TLifeLine *>({f.L(2)}));
  // a band that covers B wholly and C partly selects B alone
  const QRect b = f.L(1)->geometry(), c = f.L(2)->geometry();
  const QPoint from(b.left() - 5, 5), to(c.left() + 10, b.bottom() + 5);
  f.Drag(from, {QPoint(from.x(), to.y()), to});
  EXPECT_EQ(f.panel->GetSelectedControls(), QList<TLifeLine *>({f.L(1)}));
}

TEST(SequenceCanvas, TheDeleteKeyRemovesTheSelectedMessageOnly) {
  TCanvasFixture f;
  f.Press(f.OnMessage(0));
  f.Release(f.OnMessage(0));
  f.Press(f.OnMessage(2));
  f.Release(f.OnMessage(2));
  EXPECT_FALSE(f.D().Message(0)->Selected);
  EXPECT_TRUE(f.D().Message(2)->Selected);
  QTest::keyClick(f.panel, Qt::Key_Delete);
  ASSERT_EQ(f.D().MessageCount(), 2);
  EXPECT_EQ(f.D().Message(1)->Message, QStringLiteral("self"));
  EXPECT_EQ(f.D().LifeLines().size(), 3u);
}

TEST(SequenceCanvas, MessagesAreHitWithinTenPixels) {
  TCanvasFixture f;
  const QPoint on = f.OnMessage(0);
  for (int dy : {-10, 10}) {
    EXPECT_EQ(f.panel->MessageAt(on + QPoint(0, dy)), f.D().Message(0)) << dy;
  }
  for (int dy : {-11, 11}) {
    EXPECT_EQ(f.panel->MessageAt(on + QPoint(0, dy)), nullptr) << dy;
  }
}

TEST(SequenceCanvas, TheMessagePopupOffersCreationAndCloseOnlyBetweenTwoLifelines) {
  TCanvasFixture f;
  const TMessage *self = f.D().Message(1);
  const QPoint onSelf(self->From->Left + self->From->Width / 2 + 20, self->YPos);
  ASSERT_EQ(f.panel->MessageAt(onSelf), self);
  f.Press(onSelf, {}, Qt::RightButton);
  f.Release(onSelf, Qt::RightButton);
  EXPECT_FALSE(f.form->MessageItems[3]->isVisible());
  EXPECT_FALSE(f.form->MessageItems[4]->isVisible());
  f.form->PopupMenuConnection->hide();
  f.Press(f.OnMessage(0), {}, Qt::RightButton);
  f.Release(f.OnMessage(0), Qt::RightButton);
  EXPECT_TRUE(f.form->MessageItems[3]->isVisible());
  f.form->PopupMenuConnection->hide();
  // the popup's kinds change the selected message; a return turns it
  f.form->MessageItems[2]->trigger();
  EXPECT_EQ(f.D().Message(0)->ArrowStyle, TArrowStyle::casReturn);
  EXPECT_EQ(f.D().Message(0)->From->Participant, QStringLiteral("B"));
}

TEST(SequenceCanvas, TheMessageDialogListsTheKindsAMessageCanHave) {
  TCanvasFixture f;
  TDialogAnswer answer;
  answer.row = 4;
  answer.text = QStringLiteral("   ");
  answer.setText = true;
  const TMessage *self = f.D().Message(1);
  f.D().Message(1)->Selected = true;
  f.panel->SelectConnection();
  EXPECT_EQ(answer.listed.size(), 3);
  f.D().Message(1)->Selected = false;
  // a double click on a message opens the dialog for it; "Schließen" without text takes the
  // configured close text
  QTest::mouseDClick(f.panel, Qt::LeftButton, {}, f.OnMessage(0));
  EXPECT_EQ(answer.runs, 2);
  EXPECT_EQ(answer.listed,
            QStringList({QStringLiteral("Synchron"), QStringLiteral("Asynchon"), QStringLiteral("Rückgabe"),
                         QStringLiteral("Erzeugen"), QStringLiteral("Schließen")}));
  EXPECT_EQ(f.D().Message(0)->ArrowStyle, TArrowStyle::casClose);
  EXPECT_EQ(f.D().Message(0)->Message, QStringLiteral("schliessen"));
  EXPECT_TRUE(f.D().LifeLines()[1]->Closed);
  EXPECT_EQ(self->ArrowStyle, TArrowStyle::casSynchron);
}

TEST(SequenceCanvas, ConnectWithAsksForANewMessageAtThePopupHeight) {
  TCanvasFixture f;
  TDialogAnswer answer;
  answer.row = 1;
  answer.text = QStringLiteral("melde");
  answer.setText = true;
  f.D().LifeLines()[0]->Selected = true;
  f.form->PopupAtYPos = f.D().Message(1)->YPos - 3;
  f.form->ConnectLifeLines(2);
  ASSERT_EQ(f.D().MessageCount(), 4);
  const TMessage *m = f.D().Message(1);
  EXPECT_EQ(m->ArrowStyle, TArrowStyle::casAsynchron);
  EXPECT_EQ(m->Message, QStringLiteral("melde"));
  EXPECT_EQ(m->To->Participant, QStringLiteral("C"));
  EXPECT_EQ(f.panel->CountSelectedControls(), 0);
  // with three lifelines selected nothing is asked and nothing made
  for (TParticipant *p : f.D().LifeLines())
    p->Selected = true;
  f.form->ConnectLifeLines(1);
  EXPECT_EQ(answer.runs, 1);
  EXPECT_EQ(f.D().MessageCount(), 4);
}

TEST(SequenceCanvas, OneWheelNotchScrolls120Pixels) {
  TCanvasFixture f(QStringList(200, QStringLiteral("A -> B | x")));
  QScrollBar *v = f.form->SequenceScrollbox->verticalScrollBar();
  ASSERT_GT(v->maximum(), 240);
  QWheelEvent e(QPointF(50, 50), f.panel->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(f.panel, &e);
  EXPECT_EQ(v->value(), 120);
}

TEST(SequenceCanvas, BarsShowOnlyForCallsThatReturn) {
  TCanvasFixture f(
      {QStringLiteral("A -> B | call"), QStringLiteral("B --> A | back"), QStringLiteral("A -> C | open")});
  const QImage image = f.form->DiagramImage();
  const QColor yellow(255, 255, 0);
  const TMessage *call = f.D().Message(0), *back = f.D().Message(1), *open = f.D().Message(2);
  const QPoint b = f.OnLine(1, (call->YPos + back->YPos) / 2), c = f.OnLine(2, open->YPos + 5);
  EXPECT_EQ(image.pixelColor(b), yellow);
  EXPECT_NE(image.pixelColor(c), yellow);
  // the first lifeline carries one bar over the whole conversation
  EXPECT_EQ(image.pixelColor(f.OnLine(0, open->YPos - 1)), yellow);
  // two lifelines at the same x: the message between them is not drawn
  TCanvasFixture same({QStringLiteral("A -> B | call")});
  same.D().LifeLines()[1]->Left = same.D().LifeLines()[0]->Left;
  same.form->DiagramImage();
  EXPECT_TRUE(same.D().Message(0)->TextRect.isEmpty());
}

TEST(SequenceCanvas, ACreationMessageEndsAtTheEdgeOfTheHeadThatFacesItsSender) {
  // B creates C to its right and D to its left: both arrowheads stand outside the new heads.
  TCanvasFixture f({QStringLiteral("B ->o C | neu"), QStringLiteral("B ->o D | neu")});
  f.D().LifeLines()[0]->Left = 400;        // A moves out of the way
  f.D().LifeLines()[1]->Left = 200;        // B
  f.D().LifeLines()[2]->Left = 380;        // C
  ASSERT_EQ(f.D().LifeLines().size(), 4u); // reading the message made D
  TParticipant *d = f.D().LifeLines()[3];
  ASSERT_TRUE(d->Created);
  d->Left = 20;
  f.D().CalculateDiagram();
  const QImage image = f.form->DiagramImage();
  const TSizes z = TSizes::ForFontSize(12);
  const TParticipant *c = f.D().LifeLines()[2];
  const int toC = f.D().Message(0)->YPos, toD = f.D().Message(1)->YPos;
  auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
  // a filled head is black above and below the line, a line alone is not
  EXPECT_TRUE(black(c->Left - z.HeadLength / 2, toC - 1));
  EXPECT_TRUE(black(c->Left - z.HeadLength / 2, toC + 1));
  EXPECT_TRUE(black(d->Left + d->Width + z.HeadLength / 2, toD - 1));
  EXPECT_TRUE(black(d->Left + d->Width + z.HeadLength / 2, toD + 1));
}

TEST(SequenceCanvas, PaintingInStripsGivesTheWholePicture) {
  // Lines and bars are cut to the painted area; the pieces must join without a seam.
  TCanvasFixture f({QStringLiteral("A -> B | call"), QStringLiteral("B -> C | deeper"), QStringLiteral("C -> C | self"),
                    QStringLiteral("C --> C | s"), QStringLiteral("C --> B | r"), QStringLiteral("B --> A | back")});
  int width = 0, height = 0;
  f.panel->GetDiagramSize(width, height);
  auto paint = [&](int top, int h) {
    QImage image(width, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    f.panel->PaintTo(p, QRect(0, top, width, h));
    return image;
  };
  const QImage whole = paint(0, height);
  for (int split : {101, f.D().Message(2)->YPos + 3, height - 37}) {
    SCOPED_TRACE(split);
    const QImage upper = paint(0, split), lower = paint(split, height - split);
    QImage joined(width, height, QImage::Format_RGB32);
    QPainter p(&joined);
    p.drawImage(0, 0, upper);
    p.drawImage(0, split, lower);
    p.end();
    EXPECT_TRUE(joined == whole);
  }
}

TEST(SequenceCanvas, TheMessageDialogOpensBesideTheMessageItEdits) {
  TCanvasFixture f;
  TDialogAnswer answer;
  answer.result = QDialog::Rejected;
  QList<QPoint> anchors;
  auto run = TFConnectForm::RunHook;
  TFConnectForm::RunHook = [&](TFConnectForm &d) {
    anchors << d.Anchor;
    return run(d);
  };
  // wherever on the message the double click falls, the dialog opens at the message's left end
  const TMessage *call = f.D().Message(0), *self = f.D().Message(1), *back = f.D().Message(2);
  const int aLine = f.OnLine(0, 0).x(), bLine = f.OnLine(1, 0).x();
  for (QPoint at : {f.OnMessage(0), f.OnMessage(0) + QPoint(40, 3), f.OnMessage(2) - QPoint(30, 0)}) {
    f.panel->ClearSelection(false);
    QTest::mouseDClick(f.panel, Qt::LeftButton, {}, at);
  }
  f.panel->ClearSelection(false);
  f.D().Message(1)->Selected = true;
  f.panel->SelectConnection();
  ASSERT_EQ(anchors.size(), 4);
  EXPECT_EQ(anchors[0], f.panel->mapToGlobal(QPoint(aLine, call->YPos)));
  EXPECT_EQ(anchors[1], anchors[0]);
  EXPECT_EQ(anchors[2], f.panel->mapToGlobal(QPoint(aLine, back->YPos)));
  EXPECT_EQ(anchors[3], f.panel->mapToGlobal(QPoint(bLine, self->YPos + TSizes::ForFontSize(12).DistY / 2)));
  // a new message has no message to stand beside: the mouse decides
  EXPECT_TRUE(ConnectForm()->Anchor.isNull());
  f.panel->ClearSelection(false);
  f.D().LifeLines()[0]->Selected = true;
  f.panel->ConnectBoxesAt(f.panel->GetSelectedControls()[0], nullptr, 0);
  ASSERT_EQ(anchors.size(), 5);
  EXPECT_TRUE(anchors[4].isNull());
}

TEST(SequenceCanvas, TheMessageDialogOpensNearTheMouseInsideTheMainWindow) {
  const QSize dialog(317, 207), main(1000, 700);
  EXPECT_EQ(TFConnectForm::Placement(QPoint(100, 100), dialog, main), QPoint(125, 125));
  // near the bottom right corner it stays 25 pixels inside
  EXPECT_EQ(TFConnectForm::Placement(QPoint(950, 650), dialog, main), QPoint(1000 - 317 - 25, 700 - 207 - 25));
}

// An arrow ends at the edge of the bar it points at, or on the line itself where no bar is
// drawn: a call that is never answered gives no bar and no gap, and so does a call sent from
// such a lifeline.
TEST(SequenceCanvas, ArrowsMeetTheBarOrTheLineTheyPointAt) {
  TCanvasFixture f({QStringLiteral("A -> B | compute(x)"), QStringLiteral("B -> C | load()"),
                    QStringLiteral("C --> B | data"), QStringLiteral("B ->> C | notify")});
  const QImage image = f.form->DiagramImage();
  const TSizes z = TSizes::ForFontSize(12);
  const int cA = f.OnLine(0, 0).x(), cB = f.OnLine(1, 0).x(), cC = f.OnLine(2, 0).x();
  const TMessage *compute = f.D().Message(0), *load = f.D().Message(1), *data = f.D().Message(2),
                 *notify = f.D().Message(3);
  auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
  // from A's bar (the first lifeline's) to B's line, with its filled head at the line
  EXPECT_TRUE(black(cA + z.ActivationWidth + 2, compute->YPos));
  EXPECT_TRUE(black(cB - 2, compute->YPos));
  EXPECT_TRUE(black(cB - z.HeadLength / 2, compute->YPos - 1));
  EXPECT_TRUE(black(cB - z.HeadLength / 2, compute->YPos + 1));
  // from B's line, which has no bar, to the edge of C's bar: load() is answered by data
  EXPECT_TRUE(black(cB + 2, load->YPos));
  EXPECT_TRUE(black(cC - z.ActivationWidth - 2, load->YPos));
  EXPECT_TRUE(black(cC - z.ActivationWidth - z.HeadLength / 2, load->YPos + 1)) << "the head, outside the bar";
  EXPECT_EQ(image.pixelColor(cC - z.ActivationWidth + 2, load->YPos + 2), QColor(255, 255, 0)) << "the bar";
  // the answer leaves C's bar and comes back to B's line; notify runs from line to line
  EXPECT_TRUE(IsClicked(*data, QPoint(cC - z.ActivationWidth - 1, data->YPos), z));
  EXPECT_FALSE(IsClicked(*data, QPoint(cC - z.ActivationWidth + 1, data->YPos), z));
  EXPECT_TRUE(IsClicked(*data, QPoint(cB + 1, data->YPos), z));
  EXPECT_TRUE(IsClicked(*notify, QPoint(cB + 1, notify->YPos), z));
  EXPECT_TRUE(IsClicked(*notify, QPoint(cC - 1, notify->YPos), z));
  EXPECT_TRUE(black(cC - 2, notify->YPos));
}

// A message text never runs over the lifeline beside its sender: the lifelines move right to
// make room, the ones further right with them, when a file places them too close and when a
// text grows in place.
TEST(SequenceCanvas, MessageTextsKeepClearOfTheNeighbouringLifeline) {
  TWindowFixture f;
  f.Open(
      JsdFile({QStringLiteral("A | 20"), QStringLiteral("B | 100"), QStringLiteral("C | 400")},
              {QStringLiteral("A -> B | compute(x)"), QStringLiteral("C -> B | back"), QStringLiteral("B -> B | x")}));
  const TSizes z = TSizes::ForFontSize(12);
  const auto clear = [&] {
    f.form->DiagramImage();
    for (const auto &mp : f.D().Messages()) {
      const TMessage &m = *mp;
      if (m.isRecursiv())
        continue;
      const bool rightwards = m.From->CentreX() < m.To->CentreX();
      // the neighbour on the text's side is the receiver here
      if (rightwards)
        EXPECT_LT(m.TextRect.right(), m.To->CentreX() - z.ActivationWidth) << m.Message.toStdString();
      else
        EXPECT_GT(m.TextRect.left(), m.To->CentreX() + z.ActivationWidth) << m.Message.toStdString();
    }
  };
  clear();
  const TParticipant *b = f.D().LifeLines()[1], *c = f.D().LifeLines()[2];
  EXPECT_GT(b->Left, 100);
  const int gap = c->Left - b->Left;
  // a longer text in place pushes B, and C keeps its distance
  f.form->EditMessage(f.D().Message(0));
  f.form->EMessage->setText(QStringLiteral("computeEverythingThatIsLeft(x, y, z)"));
  f.form->EndInlineEdit(true);
  clear();
  EXPECT_EQ(c->Left - b->Left, gap);
  // room enough: nothing moves
  const int left = c->Left;
  f.form->EditMessage(f.D().Message(1));
  f.form->EMessage->setText(QStringLiteral("ok"));
  f.form->EndInlineEdit(true);
  f.form->DiagramImage();
  EXPECT_EQ(c->Left, left);
}

// An actor's name stands under its figure, so that two actors are told apart.
TEST(SequenceCanvas, AnActorsNameIsDrawnUnderItsFigure) {
  TWindowFixture f;
  f.Open(JsdFile({QStringLiteral("Actor1 | 20"), QStringLiteral("Actor2 | 200")},
                 {QStringLiteral("Actor1 -> Actor2 | hi")}));
  QList<QImage> bands;
  for (int i = 0; i < 2; ++i) {
    TLifeLine *l = f.L(i);
    const TParticipant *p = l->P;
    ASSERT_TRUE(p->IsActor());
    const int top = p->FigureHeight() + kActorNameGap;
    ASSERT_GE(p->HeadHeight, top + p->TextHeight);
    const QImage shown = l->grab().toImage();
    const QImage band = shown.copy(0, top, p->Width, p->TextHeight);
    int dark = 0, left = p->Width, right = 0;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x)
        if (x != p->Width / 2 && qGray(band.pixel(x, y)) < 128) {
          ++dark;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_GT(dark, 30) << i;
    // centred under the figure
    EXPECT_LE(std::abs((left + right) / 2 - p->Width / 2), 3) << i;
    bands << band;
  }
  EXPECT_NE(bands[0], bands[1]);
  // the messages start below the names
  EXPECT_GT(f.D().Message(0)->YPos, f.D().LifeLines()[0]->Top + f.D().LifeLines()[0]->HeadHeight);
}

// No message's text lies under a lifeline's head, whichever message follows the creation of a
// lifeline: a self message of the created one or of its creator, a call or a return.
TEST(SequenceCanvas, EveryMessageTextStaysClearOfTheHeads) {
  const QStringList cases[] = {
      {QStringLiteral("A ->o C | neu"), QStringLiteral("C -> C | selbst")},
      {QStringLiteral("A ->o C | neu"), QStringLiteral("A -> A | selbst")},
      {QStringLiteral("A ->o B | neu"), QStringLiteral("B -> B | zaehle"), QStringLiteral("B --> B | 3")},
      {QStringLiteral("A ->o B | neu"), QStringLiteral("B -> A | hallo")},
      {QStringLiteral("A ->o B | neu"), QStringLiteral("A -> B | rufe"),
       QStringLiteral("B -> B | ein langer Selbstaufruf(x, y)")},
      {QStringLiteral("A -> B | call"), QStringLiteral("B ->o C | erzeuge"), QStringLiteral("C -> C | init"),
       QStringLiteral("C --> B | fertig")},
      {QStringLiteral("A ->o B | neu"), QStringLiteral("B ->o C | neu"), QStringLiteral("C -> C | s"),
       QStringLiteral("B -> B | t")},
  };
  for (const QStringList &messages : cases) {
    SCOPED_TRACE(messages.join(QStringLiteral("; ")).toStdString());
    TWindowFixture f;
    f.Open(JsdFile(Lifelines, messages));
    f.form->SequencePanel->grab(); // paints, so that every text has its place
    for (int i = 0; i < f.D().MessageCount(); ++i) {
      const TMessage *m = f.D().Message(i);
      ASSERT_FALSE(m->TextRect.isEmpty()) << i;
      for (const TParticipant *p : f.D().LifeLines()) {
        const QRect head(p->Left, p->Top, p->Width, p->HeadHeight);
        EXPECT_FALSE(m->TextRect.intersects(head))
            << qPrintable(m->Message) << " under the head of " << qPrintable(p->Participant);
      }
    }
  }
}
