// Call recording: each report adds one message between the participants, creating lifelines in
// order of first mention, and lays the diagram out anew.
#include "SequenceTestSupport.h"
#include "config/store/TMemorySettings.h"
#include "sequence/core/TCallRecording.h"

#include <gtest/gtest.h>

using namespace sequence;

namespace {

// Feeds a TCallRecording the texts of entry, exit and deletion reports and checks the messages and
// lifelines that appear in the diagram. Each fixture starts with an empty diagram, and its
// settings are constructed before the recording and destroyed after it. The switches are changed
// on an existing fixture, because a report reads them when it arrives. Most tests go through the
// Report methods; a few call the single steps directly and look at the fields that one step leaves
// for the next.
struct TRecordingFixture : TDiagramFixture {
  TScopedMemorySettings settings; // the switches the recording reads
  TCallRecording recording{diagram};

  QStringList Names() const {
    QStringList n;
    // An identity such as "p@1" is held in InternalName while Participant stays empty, so the
    // fallback gives each lifeline the name it was reported with.
    for (const TParticipant *p : diagram.LifeLines())
      n << (p->Participant.isEmpty() ? p->InternalName : p->Participant);
    return n;
  }
  // Null on an empty diagram, so a test can assert on it before reading the message's fields.
  const TMessage *Last() const {
    return diagram.MessageCount() ? diagram.Message(diagram.MessageCount() - 1) : nullptr;
  }
};

} // namespace

TEST(CallRecording, MethodTextsBecomeMessageTexts) {
  struct Case {
    const char *method;
    bool parameters;
    TArrowStyle kind;
    const char *text;
  };
  // The brackets hold the reported values, not the types of the signature: "x" gives "getName(x)".
  // What stands before the first dot is cut off, so "Person.getName" leaves "getName" but
  // "a.b.Person.setAlter" leaves "b.Person.setAlter". "<init>" is replaced by the word for a
  // creation.
  const Case cases[] = {
      {"Person.getName()", true, TArrowStyle::casSynchron, "getName(x)"},
      {"Person.getName()", false, TArrowStyle::casSynchron, "getName"},
      {"a.b.Person.setAlter(int)", false, TArrowStyle::casSynchron, "b.Person.setAlter"},
      {"Person.<init>(String)", false, TArrowStyle::casNew, "neu"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    TRecordingFixture f;
    f.settings.Values.SDShowParameter = c.parameters;
    ASSERT_TRUE(f.recording.ReportMethodEntered(QString::fromLatin1(c.method), QStringLiteral("Actor"),
                                                QStringLiteral("p@12"), QStringLiteral("x")));
    ASSERT_TRUE(f.Last());
    EXPECT_EQ(f.Last()->ArrowStyle, c.kind);
    EXPECT_EQ(f.Last()->Message, QString::fromLatin1(c.text));
    // Index 1 is the receiver, since the sender is mentioned first and takes index 0.
    EXPECT_EQ(f.diagram.LifeLines()[1]->Created, c.kind == TArrowStyle::casNew);
  }
}

// The creation's word is the installed settings' own, read at each report; the German one while
// it is empty.
TEST(CallRecording, ACreationTakesTheInstalledWord) {
  TRecordingFixture f;
  const auto create = [&f] {
    f.recording.ReportMethodEntered(QStringLiteral("Person.<init>()"), QStringLiteral("Actor"), QStringLiteral("p@1"),
                                    QString());
    return f.Last() ? f.Last()->Message : QString();
  };
  // The empty parameter text leaves an empty pair of brackets after the word. Both calls name
  // "p@1", so the second adds a message to the lifeline that the first one created.
  EXPECT_EQ(create(), "neu()");
  f.settings.Values.SDNew = QStringLiteral("new");
  EXPECT_EQ(create(), "new()");
}

TEST(CallRecording, ReturnsCarryTheResultWithoutQuotes) {
  for (bool show : {true, false}) {
    TRecordingFixture f;
    f.settings.Values.SDShowReturn = show;
    f.recording.ReportMethodEntered(QStringLiteral("P.getName()"), QStringLiteral("Actor"), QStringLiteral("p"),
                                    QString());
    // The exit text carries the result before the comma and the method after it. The ends are
    // swapped against the entry, because the return runs from the called object back to the
    // caller.
    f.recording.ReportMethodExited(QStringLiteral("\"Anna\", P.getName()"), QStringLiteral("p"),
                                   QStringLiteral("Actor"), QStringLiteral("\"Anna\""));
    ASSERT_EQ(f.diagram.MessageCount(), 2);
    EXPECT_EQ(f.Last()->ArrowStyle, TArrowStyle::casReturn);
    // The switch removes only the text: the return arrow is added in both runs, which is why two
    // messages are expected above.
    EXPECT_EQ(f.Last()->Message, show ? QStringLiteral("Anna") : QString());
    EXPECT_EQ(f.Names(), QStringList({QStringLiteral("Actor"), QStringLiteral("p")}));
  }
  TRecordingFixture f;
  // "<void value>" stands for a method without a result and must not reach the diagram as text, so
  // aResult ends up empty while the method name is still taken.
  f.recording.MethodExited(QStringLiteral("<void value>, P.run()"));
  EXPECT_EQ(f.recording.aResult, QString());
  EXPECT_EQ(f.recording.aMessage, QStringLiteral("run"));
}

TEST(CallRecording, ConstructorReturnsAddNothingButLayOutAgain) {
  TRecordingFixture f;
  f.recording.ReportMethodEntered(QStringLiteral("P.<init>()"), QStringLiteral("Actor"), QStringLiteral("p"),
                                  QString());
  TParticipant *p = f.diagram.LifeLines()[1];
  // A position far to the right serves as a marker. Only a new layout can bring it back below 900,
  // so the check shows that the report laid the diagram out although it added no message.
  p->Left = 900;
  EXPECT_TRUE(f.recording.ReportMethodExited(QStringLiteral("P.<init>()"), QStringLiteral("p"), QStringLiteral("Actor"),
                                             QString()));
  EXPECT_EQ(f.diagram.MessageCount(), 1);
  EXPECT_LT(p->Left, 900);
}

TEST(CallRecording, CallsOfTheEntryToItselfShowOnlyWhenAsked) {
  TRecordingFixture f;
  // With both ends "Actor" and the switch off, the report returns false before anything is
  // created: neither a message nor a lifeline may remain.
  EXPECT_FALSE(f.recording.ReportMethodEntered(QStringLiteral("M.run()"), QStringLiteral("Actor"),
                                               QStringLiteral("Actor"), QString()));
  EXPECT_EQ(f.diagram.MessageCount(), 0);
  EXPECT_TRUE(f.diagram.LifeLines().empty());
  f.settings.Values.SDShowMainCall = true;
  EXPECT_TRUE(f.recording.ReportMethodEntered(QStringLiteral("M.run()"), QStringLiteral("Actor"),
                                              QStringLiteral("Actor"), QString()));
  EXPECT_TRUE(f.Last()->isRecursiv());
}

TEST(CallRecording, ParticipantsAppearInOrderOfFirstMention) {
  TRecordingFixture f;
  f.recording.ReportMethodEntered(QStringLiteral("A.a()"), QStringLiteral("Actor"), QStringLiteral("a@1"), QString());
  f.recording.ReportMethodEntered(QStringLiteral("B.b()"), QStringLiteral("a@1"), QStringLiteral("b@2"), QString());
  // Both ends are already known here, so the deletion adds a message but no third object.
  f.recording.ReportObjectDelete(QStringLiteral("a@1"), QStringLiteral("b@2"));
  EXPECT_EQ(f.Names(), QStringList({QStringLiteral("Actor"), QStringLiteral("a@1"), QStringLiteral("b@2")}));
  EXPECT_EQ(f.Last()->ArrowStyle, TArrowStyle::casClose);
  EXPECT_EQ(f.Last()->Message, QStringLiteral("schliessen"));
  EXPECT_TRUE(f.diagram.LifeLines()[2]->Closed);
  // Each left edge must lie strictly right of its neighbour's right edge, so lifelines may neither
  // overlap nor touch.
  for (size_t i = 1; i < f.diagram.LifeLines().size(); ++i)
    EXPECT_GT(f.diagram.LifeLines()[i]->Left, f.diagram.LifeLines()[i - 1]->Right());
}

TEST(CallRecording, SameEndsFallBackToTheActor) {
  TRecordingFixture f;
  // The entry or exit step comes first because it decides which end gives way when both are "p".
  // On an entry the sender becomes "Actor"; on an exit the receiver does.
  f.recording.MethodEntered(QStringLiteral("P.run()"));
  f.recording.makeFromParticipant(QStringLiteral("p"));
  f.recording.makeToParticipant(QStringLiteral("p"));
  EXPECT_EQ(f.recording.FromParticipant, QStringLiteral("Actor"));
  f.recording.MethodExited(QStringLiteral("P.run()"));
  // "main" is replaced by "Actor" even though the two ends differ.
  f.recording.makeFromParticipant(QStringLiteral("main"));
  EXPECT_EQ(f.recording.FromParticipant, QStringLiteral("Actor"));
  f.recording.makeFromParticipant(QStringLiteral("p"));
  f.recording.makeToParticipant(QStringLiteral("p"));
  EXPECT_EQ(f.recording.FromParticipant, QStringLiteral("p"));
  EXPECT_EQ(f.recording.ToParticipant, QStringLiteral("Actor"));
}

TEST(CallRecording, ParametersAndNamesAreFilledInLater) {
  TRecordingFixture f;
  f.settings.Values.SDShowParameter = true;
  f.recording.ReportMethodEntered(QStringLiteral("P.a(int)"), QStringLiteral("Actor"), QStringLiteral("p@1"),
                                  QStringLiteral("n, n"));
  f.recording.ReportMethodEntered(QStringLiteral("P.b(int)"), QStringLiteral("Actor"), QStringLiteral("p@1"),
                                  QStringLiteral("n"));
  f.recording.ReportMethodEntered(QStringLiteral("P.c(int)"), QStringLiteral("Actor"), QStringLiteral("p@1"),
                                  QStringLiteral("n"));
  // The values arrive after the calls were recorded, so existing messages are rewritten. One "n=5"
  // fills both messages whose whole parameter text is "n"; the list "n, n" is left as it was.
  f.recording.changeParameter({QStringLiteral("n=5")});
  EXPECT_EQ(f.diagram.Message(0)->Message, QStringLiteral("a(n, n)"));
  EXPECT_EQ(f.diagram.Message(1)->Message, QStringLiteral("b(5)"));
  EXPECT_EQ(f.diagram.Message(2)->Message, QStringLiteral("c(5)"));
  // The lifeline is found by its identity "p@1", and the readable name goes into Participant,
  // which was empty until then.
  f.recording.changeLifeLineName(QStringLiteral("p@1"), QStringLiteral("anna"));
  EXPECT_EQ(f.diagram.LifeLines()[1]->Participant, QStringLiteral("anna"));
}
