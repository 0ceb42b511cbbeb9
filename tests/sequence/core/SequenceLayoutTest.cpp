// The layout from the font size: sizes, activation levels, y positions, lifeline tops and
// heights, the pairing of calls and returns, the gaps between lifelines, and new names.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace sequence;

namespace {

// Lifelines A, B, C ... at 20, 170, 320 ... and the messages "A -> B | t" given as lines.
void Build(TSequenceDiagram &d, int lifelines, const QStringList &messages) {
  // The letter and the position both follow from the index: 0 gives "A | 20", 1 gives "B | 170". A
  // message may name a lifeline beyond this count, which is then added for it.
  for (int i = 0; i < lifelines; ++i)
    d.AddLifeline(QString(QChar(u'A' + i)) + QStringLiteral(" | ") + QString::number(20 + 150 * i));
  for (const QString &m : messages)
    d.AddConnection(m);
  // Activation levels, y positions and pairings are results of this step, so it has to run after
  // the last message was added.
  d.CalculateDiagram();
}

QList<int> YPositions(const TSequenceDiagram &d) {
  QList<int> ys;
  for (const auto &m : d.Messages())
    ys << m->YPos;
  return ys;
}

// The return of each message by its definition: the first later return from the receiver back
// to the sender, one level deeper for a self message.
int ReturnByDefinition(const TSequenceDiagram &d, int i) {
  // A plain search over all later messages, kept simple so that it can judge the pairing done by
  // the diagram. It compares activation levels and therefore needs a calculated diagram.
  const TMessage *p = d.Message(i);
  if (p->ArrowStyle == TArrowStyle::casNew)
    return -1;
  for (int j = i + 1; j < d.MessageCount(); ++j) {
    const TMessage *q = d.Message(j);
    // For a self message both ends are the same lifeline, so the ends alone cannot tell nested
    // calls apart. A self call sent from level 1 is answered by a return that starts at level 2.
    if (q->ArrowStyle == TArrowStyle::casReturn && q->From == p->To && q->To == p->From &&
        (!p->isRecursiv() || q->FromActivation == p->FromActivation + 1))
      return j;
  }
  return -1;
}

} // namespace

TEST(SequenceSizes, FollowTheFontSizeWithHalvesToEven) {
  struct Case {
    int size, distX, distY, activation, minWidth, minHeight, padding, head, half, minDist;
  };
  // The values scale from those at size 12, and halves go to the even neighbour. At size 9 the
  // distance is 30 x 9 / 12 = 22.5 and becomes 22, while the head length of 7.5 becomes 8. At size
  // 6 the activation width of 3.5 becomes 4.
  const Case cases[] = {{12, 30, 30, 7, 60, 30, 20, 10, 4, 20},
                        {9, 22, 22, 5, 45, 22, 15, 8, 3, 15},
                        {6, 15, 15, 4, 30, 15, 10, 5, 2, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    const TSizes z = TSizes::ForFontSize(c.size);
    EXPECT_EQ(z.DistX, c.distX);
    EXPECT_EQ(z.DistY, c.distY);
    EXPECT_EQ(z.ActivationWidth, c.activation);
    EXPECT_EQ(z.MinWidth, c.minWidth);
    EXPECT_EQ(z.MinHeight, c.minHeight);
    EXPECT_EQ(z.Padding, c.padding);
    EXPECT_EQ(z.HeadLength, c.head);
    EXPECT_EQ(z.HeadHalfWidth, c.half);
    EXPECT_EQ(z.minDist, c.minDist);
    EXPECT_EQ(z.LifeLinesTop, c.distY);
  }
}

TEST(SequenceLayout, MessagesStepDownFromBelowTheHeads) {
  TDiagramFixture f;
  Build(f.diagram, 3, {QStringLiteral("A -> B | a"), QStringLiteral("B -> C | b"), QStringLiteral("C --> B | c")});
  EXPECT_EQ(f.diagram.MaxHeadHeight, 60);
  // The first message lies at 30 for the top, plus 60 for the heads, plus one step of 30, which is
  // 120. Each further one is a step lower.
  EXPECT_EQ(YPositions(f.diagram), QList<int>({120, 150, 180}));
  TDiagramFixture self;
  Build(self.diagram, 2, {QStringLiteral("A -> B | a"), QStringLiteral("B -> B | b"), QStringLiteral("B --> A | c")});
  // The self message takes one and a half steps, 45 instead of 30, so the message after it moves
  // from 180 to 195.
  EXPECT_EQ(YPositions(self.diagram), QList<int>({120, 150, 195}));
  // every lifeline that is neither created nor closed reaches to the last y
  for (const TParticipant *p : self.diagram.LifeLines()) {
    EXPECT_EQ(p->Top, 30);
    EXPECT_EQ(p->Height, 225);
  }
  // The canvas ends where the lifelines do: 30 + 225 = 255.
  EXPECT_EQ(self.diagram.CanvasHeight, 255);
}

TEST(SequenceLayout, ActivationLevelsOfCallsReturnsAndSelfMessages) {
  TDiagramFixture f;
  Build(f.diagram, 3,
        {QStringLiteral("A -> B | call"), QStringLiteral("A -> B | again"), QStringLiteral("B -> B | self"),
         QStringLiteral("B --> B | back"), QStringLiteral("B --> A | ret"), QStringLiteral("A ->o C | neu")});
  struct Level {
    int from, to;
  };
  // The second call finds B already active and adds no level. The self call goes from 1 to 2 and
  // its return back from 2 to 1. A creation arrives at level 0, because the new object is not yet
  // active.
  const Level levels[] = {{1, 1}, {1, 1}, {1, 2}, {2, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.diagram.Message(i)->FromActivation, levels[i].from);
    EXPECT_EQ(f.diagram.Message(i)->ToActivation, levels[i].to);
  }
  // One return to A is enough to end B's activation, although A called it twice.
  EXPECT_EQ(f.diagram.LifeLines()[1]->Activation, 0);
}

TEST(SequenceLayout, CreatedAndClosedLifelines) {
  TDiagramFixture f;
  // Only A and B are set up beforehand; C comes into being through the creation message and so
  // takes index 2.
  Build(f.diagram, 2,
        {QStringLiteral("A -> B | a"), QStringLiteral("A ->o C | neu"), QStringLiteral("C -> B | x"),
         QStringLiteral("A ->x B | zu")});
  const TParticipant *b = f.diagram.LifeLines()[1], *c = f.diagram.LifeLines()[2];
  const TMessage *creation = f.diagram.Message(1), *after = f.diagram.Message(2), *close = f.diagram.Message(3);
  EXPECT_EQ(creation->YPos, 150);
  // the head is centred on its creation message and the line ends with the first lifeline's
  EXPECT_EQ(c->Top, 150 - c->HeadHeight / 2);
  const TParticipant *a = f.diagram.LifeLines()[0];
  EXPECT_EQ(c->Bottom(), a->Bottom());
  // a message sent right after its sender's creation is pushed below the created head
  EXPECT_GT(after->YPos, creation->YPos + c->HeadHeight / 2 + 16 - 1);
  // Without the push the message would lie at 180. With a head 36 high the bound above is 150 + 18
  // + 15 = 183, and going down from 180 in half steps of 15 the first position past it is 195.
  EXPECT_EQ((after->YPos - 180) % 15, 0);
  // a closed lifeline ends 10 pixels above its close message
  EXPECT_EQ(b->Bottom(), close->YPos - 10);
}

TEST(SequenceLayout, ReturnsArePairedAsTheirDefinitionSays) {
  TDiagramFixture f;
  Build(f.diagram, 4, {});
  // The fixed seed starts the generator in the same state in each run, so a failure can be
  // repeated.
  std::mt19937 random(24);
  // Returns are listed twice to make up about a third of the messages; with fewer of them, few
  // calls would find a partner.
  const TArrowStyle kinds[] = {TArrowStyle::casSynchron,  TArrowStyle::casReturn, TArrowStyle::casReturn,
                               TArrowStyle::casAsynchron, TArrowStyle::casNew,    TArrowStyle::casClose};
  const auto &l = f.diagram.LifeLines();
  // Sender and receiver are drawn independently, so about a quarter are self messages, which
  // exercises the comparison by level.
  for (int i = 0; i < 400; ++i)
    f.diagram.InsertMessage(l[random() % 4], l[random() % 4], kinds[random() % 6], QStringLiteral("m"));
  f.diagram.CalculateDiagram();
  int paired = 0;
  for (int i = 0; i < f.diagram.MessageCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.diagram.Message(i)->Return, ReturnByDefinition(f.diagram, i));
    paired += f.diagram.Message(i)->Return >= 0;
  }
  // Guards against an empty success: if neither side paired anything, all the comparisons above
  // would agree on -1.
  EXPECT_GT(paired, 50);
}

TEST(SequenceLayout, GapsWidenToTheTextsBetweenTheLifelines) {
  TDiagramFixture f;
  // Forty characters at 7 pixels each make the 280 pixels checked below, far more than the 150
  // between the positions that were set up.
  Build(f.diagram, 3, {QStringLiteral("A -> B | ") + QString(40, u'x'), QStringLiteral("B --> A | ok")});
  // Changing the size spaces the lifelines anew; the calculation in Build leaves their left edges
  // where they were given.
  f.diagram.SetFontSize(+1);
  const auto &l = f.diagram.LifeLines();
  // 280 pixels of text between A and B; B and C keep the smallest gap
  EXPECT_GE(l[1]->Left + l[1]->Width / 2 - (l[0]->Left + l[0]->Width / 2), 280);
  // Read from the diagram after the change, because the smallest distance follows the font size.
  const int minDist = f.diagram.Sizes().minDist;
  EXPECT_EQ(l[2]->Left + l[2]->Width / 2 - (l[1]->Left + l[1]->Width / 2),
            l[1]->Width / 2 + 2 * minDist + l[2]->Width / 2);
  // The leftmost lifeline is the anchor: it keeps its place, and the others move relative to it.
  EXPECT_EQ(l[0]->Left, 20);
}

TEST(SequenceLayout, NewLayoutSortsAndHoldsTheSmallestSize) {
  TDiagramFixture f;
  Build(f.diagram, 2, {QStringLiteral("A -> B | a")});
  QFont small = f.diagram.Font();
  small.setPointSize(6);
  f.diagram.SetFont(small);
  TParticipant *a = f.diagram.LifeLines()[0];
  // Moves A past B, which stands at 170, so that sorting has to swap the two.
  a->Left = 500;
  f.diagram.NewLayout();
  // The new layout raises a size of 6 to the lower limit of 7.
  EXPECT_EQ(f.diagram.Font().pointSize(), 7);
  EXPECT_EQ(f.diagram.LifeLines()[1], a);
  EXPECT_TRUE(f.diagram.LifeLines()[0]->First);
  // The mark belongs to the place, not to the object: after sorting it has to leave A and go to B.
  EXPECT_FALSE(a->First);
}

TEST(SequenceLayout, EqualPositionsKeepTheirOrder) {
  TDiagramFixture f;
  Build(f.diagram, 0, {});
  for (const char *n : {"C | 50", "A | 10", "B | 50", "D | 10"})
    f.diagram.AddLifeline(QString::fromLatin1(n));
  // A and D share position 10, C and B share 50. Each pair must stay in the order it was added,
  // which a sort that is not stable would not guarantee.
  f.diagram.SortLifeLines();
  QString order;
  for (const TParticipant *p : f.diagram.LifeLines())
    order += p->Participant;
  EXPECT_EQ(order, QStringLiteral("ADCB"));
}

TEST(SequenceLifelines, HeadsOfBoxesActorsAndNamesOverSeveralLines) {
  TDiagramFixture f;
  TParticipant *box = f.diagram.AddLifeline(QStringLiteral("Kunde"));
  TParticipant *three = f.diagram.AddLifeline(QStringLiteral("x"));
  f.diagram.RenameParticipant(three, QStringLiteral("eins\r\nzweiundzwanzig\r\ndrei"));
  TParticipant *actor = f.diagram.AddLifeline(QStringLiteral("Actor7"));
  TParticipant *lower = f.diagram.AddLifeline(QStringLiteral("actor"));
  // A name of this form is taken as an object's identity, so Participant stays empty, and asking
  // for it again finds the same lifeline instead of adding another.
  TParticipant *identity = f.diagram.FindOrAddLifeLine(QStringLiteral("p@1a2b"));
  // the text width starts at the smallest width, so a short name gets it plus the padding
  EXPECT_EQ(box->Width, 80);
  EXPECT_EQ(box->HeadHeight, 36);
  // The widest line counts: "zweiundzwanzig" has 14 characters of 7 pixels, plus the padding of
  // 20. The height counts all three lines of 16, plus the same padding.
  EXPECT_EQ(three->Width, 7 * 14 + 20);
  EXPECT_EQ(three->HeadHeight, 3 * 16 + 20);
  EXPECT_TRUE(actor->IsActor());
  // the figure, round(16 x 0.7 x 3.145), then the name under it
  EXPECT_EQ(actor->FigureHeight(), 35);
  EXPECT_EQ(actor->HeadHeight, 35 + kActorNameGap + 16);
  // The comparison respects case: "Actor7" is drawn as a figure, "actor" as a box.
  EXPECT_FALSE(lower->IsActor());
  EXPECT_EQ(identity->Participant, QString());
  EXPECT_EQ(f.diagram.FindOrAddLifeLine(QStringLiteral("p@1a2b")), identity);
  // placed right of the others, with the smallest gap
  EXPECT_EQ(identity->Left, lower->Right() + 20);
}

TEST(SequenceLifelines, NewNamesTakeTheFirstFreeNumber) {
  struct Case {
    QStringList present;
    const char *actor, *object;
  };
  // The lowest free number wins, not the one after the highest: with Objekt1 and Objekt3 present
  // the next is Objekt2. Actors and objects are counted separately.
  const Case cases[] = {
      {{}, "Actor1", "Objekt1"},
      {{QStringLiteral("Actor1"), QStringLiteral("Actor2")}, "Actor3", "Objekt1"},
      // Actor10 begins with Actor1, so that counts as taken
      {{QStringLiteral("Actor10")}, "Actor2", "Objekt1"},
      {{QStringLiteral("Objekt1"), QStringLiteral("Objekt3")}, "Actor1", "Objekt2"},
  };
  for (const Case &c : cases) {
    TDiagramFixture f;
    for (const QString &n : c.present)
      f.diagram.AddLifeline(n);
    EXPECT_EQ(f.diagram.NewActorName(), QString::fromLatin1(c.actor));
    EXPECT_EQ(f.diagram.NewObjectName(), QString::fromLatin1(c.object));
  }
}

TEST(SequenceMessages, KindChangesTurnAndMarkTheReceiver) {
  TDiagramFixture f;
  Build(f.diagram, 2, {QStringLiteral("A -> B | a"), QStringLiteral("A -> A | s")});
  TParticipant *a = f.diagram.LifeLines()[0], *b = f.diagram.LifeLines()[1];
  TMessage *m = f.diagram.Message(0), *self = f.diagram.Message(1);
  f.diagram.SetArrow(m, TArrowStyle::casAsynchron);
  EXPECT_EQ(m->From, a);
  // A return runs against the call, so switching to it exchanges the ends, and switching back
  // restores them. Going from synchronous to asynchronous keeps the direction.
  f.diagram.SetArrow(m, TArrowStyle::casReturn);
  EXPECT_EQ(m->From, b);
  f.diagram.SetArrow(m, TArrowStyle::casAsynchron);
  EXPECT_EQ(m->From, a);
  f.diagram.SetArrow(m, TArrowStyle::casNew);
  EXPECT_TRUE(b->Created);
  // The receiver's marks follow the current kind, so the change has to take back Created as well
  // as set Closed.
  f.diagram.SetArrow(m, TArrowStyle::casClose);
  EXPECT_FALSE(b->Created);
  EXPECT_TRUE(b->Closed);
  // A lifeline cannot create itself, so the kind of a self message stays as it was while the new
  // text is still taken.
  f.diagram.SetAttributes(self, TArrowStyle::casNew, QStringLiteral("neu"));
  EXPECT_EQ(self->ArrowStyle, TArrowStyle::casSynchron);
  EXPECT_EQ(self->Message, QStringLiteral("neu"));
  EXPECT_FALSE(a->Created);
}

TEST(SequenceMessages, CreateObjectInsertsTheCreationAtTheClickedHeight) {
  TDiagramFixture empty;
  // Without a lifeline to send the creation there is nothing to insert, and the result is null.
  EXPECT_EQ(empty.diagram.CreateObject(nullptr, 100), nullptr);
  TDiagramFixture f;
  Build(f.diagram, 2, {QStringLiteral("A -> B | a"), QStringLiteral("B --> A | b")});
  TParticipant *a = f.diagram.LifeLines()[0];
  // The two messages lie at 120 and 150, so a click at 140 falls between them and the creation
  // takes index 1.
  TParticipant *p = f.diagram.CreateObject(a, 140);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Participant, QStringLiteral("Objekt1"));
  EXPECT_TRUE(p->Created);
  ASSERT_EQ(f.diagram.MessageCount(), 3);
  const TMessage *creation = f.diagram.Message(1);
  EXPECT_EQ(creation->ArrowStyle, TArrowStyle::casNew);
  EXPECT_EQ(creation->Message, QStringLiteral("neu"));
  EXPECT_EQ(creation->To, p);
  EXPECT_EQ(p->Top, creation->YPos - p->HeadHeight / 2);
}

TEST(SequenceMessages, DeletingALifelineTakesItsMessages) {
  TDiagramFixture f;
  Build(f.diagram, 3, {QStringLiteral("A -> B | a"), QStringLiteral("B -> C | b"), QStringLiteral("A -> C | c")});
  // B is an end of the first two messages, which must go with it so that no message points to a
  // deleted lifeline. Only the one from A to C remains.
  f.diagram.DeleteLifeLine(f.diagram.LifeLines()[1]);
  ASSERT_EQ(f.diagram.MessageCount(), 1);
  EXPECT_EQ(f.diagram.Message(0)->Message, QStringLiteral("c"));
  EXPECT_EQ(f.diagram.LifeLines().size(), 2u);
}
