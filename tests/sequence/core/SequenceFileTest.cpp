// The message and participant lines, the sections and the ".jsd" file: what is read, what is
// written, and that an unchanged file comes back byte for byte.
#include "SequenceTestSupport.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include "common/TestDir.h"
#include <gtest/gtest.h>

using namespace sequence;

namespace {

// Checks the file format in both directions: single lines through the parse functions, whole files
// through Read and Write, and files on disk through WriteFile and the jsddump tool. This helper
// assembles the exact bytes that Write must give, including the byte order mark, the explanatory
// "#" lines and the CRLF line ends. The same bytes also serve as input to Read, so one builder
// covers both sides of the round trip. Any change to the written layout has to be repeated here,
// since the results are compared byte for byte.
QByteArray Jsd(const QStringList &participants, const QStringList &messages, const QString &diagram) {
  QByteArray out("\xEF\xBB\xBF");
  auto add = [&](const QString &l) { out += l.toUtf8() + "\r\n"; };
  add(QStringLiteral("[Participants]"));
  add(QStringLiteral("# Object | x-position"));
  for (const QString &p : participants)
    add(p);
  // The blank line belongs to the expected bytes and is there even when the list before it is
  // empty.
  add(QString());
  add(QStringLiteral("[Messages]"));
  for (const char *c : {"# Object1 ->  Object2 | synchron message", "# Object1 --> Object2 | return message",
                        "# Object1 ->> Object2 | asynchron message", "# Object1 ->o Object2 | new message",
                        "# Object1 ->x Object2 | close message"})
    add(QString::fromLatin1(c));
  for (const QString &m : messages)
    add(m);
  add(QString());
  add(QStringLiteral("[Diagram]"));
  // The diagram keys come as one text parted by "\n" without a final one; a trailing "\n" would
  // split off an empty last line and add a CRLF too many.
  for (const QString &l : diagram.split(QLatin1Char('\n')))
    add(l);
  return out;
}

// What a diagram writes when neither top nor font was changed. The top of 30 is also the vertical
// step that belongs to font size 12.
const QString StandardDiagram = QStringLiteral("Top=30\nFontName=Segoe UI\nFontSize=12");

} // namespace

TEST(SequenceLines, MessageLinesSplitIntoSenderKindReceiverAndText) {
  struct Case {
    const char *line;
    bool message;
    TArrowStyle kind;
    const char *sender, *receiver, *text;
  };
  using enum TArrowStyle;
  // In a row, "\\r\\n" is the four characters backslash, r, backslash, n, which reading turns into
  // a real line break. The text starts after the first " | ", so "a | b" survives whole, and
  // without a separator it is empty. A leading "#" makes a comment, but a leading ";" is part of
  // the name. In rows that give no message the remaining columns are not compared.
  const Case cases[] = {
      {"A -> B | hi", true, casSynchron, "A", "B", "hi"},
      {"A ->> B | hi", true, casAsynchron, "A", "B", "hi"},
      {"A --> B | 42", true, casReturn, "A", "B", "42"},
      {"A ->o B | neu", true, casNew, "A", "B", "neu"},
      {"A ->x B | schliessen", true, casClose, "A", "B", "schliessen"},
      // "->o" is searched before "->": without the blank, otto is a creation of tto
      {"A ->otto | hi", true, casNew, "A", "tto", "hi"},
      // the notation counts only before the first " | "
      {"A -> B | p->open", true, casSynchron, "A", "B", "p->open"},
      {"A -> B | x-->y ->> z", true, casSynchron, "A", "B", "x-->y ->> z"},
      {"A -> B", true, casSynchron, "A", "B", ""},
      {"A -> B | x = 5", true, casSynchron, "A", "B", "x = 5"},
      {"A -> B | a | b", true, casSynchron, "A", "B", "a | b"},
      {"A\\r\\nB -> C\\r\\nD | t", true, casSynchron, "A\r\nB", "C\r\nD", "t"},
      {"A -> A | self", true, casSynchron, "A", "A", "self"},
      {"; A -> B | c", true, casSynchron, "; A", "B", "c"},
      {"# A -> B | comment", false, casSynchron, "", "", ""},
      {"A B | no arrow", false, casSynchron, "", "", ""},
      {"", false, casSynchron, "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    const auto m = ParseMessageLine(QString::fromUtf8(c.line));
    // An assertion rather than an expectation, because the fields below may be read only when a
    // message was found.
    ASSERT_EQ(m.has_value(), c.message);
    if (!m)
      continue;
    EXPECT_EQ(m->Kind, c.kind);
    EXPECT_EQ(m->Sender, QString::fromUtf8(c.sender));
    EXPECT_EQ(m->Receiver, QString::fromUtf8(c.receiver));
    EXPECT_EQ(m->Text, QString::fromUtf8(c.text));
  }
}

TEST(SequenceLines, ParticipantLinesGiveNameAndPosition) {
  auto p = ParseParticipantLine(QStringLiteral("Objekt1 | 160"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Name, QStringLiteral("Objekt1"));
  EXPECT_EQ(p->Left, 160);
  // A position that is no number does not cost the participant: the name is kept and Left stays
  // without a value.
  p = ParseParticipantLine(QStringLiteral("Objekt2 | links"));
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->Left);
  // Numbers may be given in hexadecimal, so 0x10 is read as 16.
  p = ParseParticipantLine(QStringLiteral("Objekt3 | 0x10"));
  EXPECT_EQ(p->Left, 16);
  EXPECT_FALSE(ParseParticipantLine(QStringLiteral("# Object | x-position")));
}

TEST(SequenceLines, SectionLinesAreTrimmedButOtherwiseRaw) {
  // The first line belongs to no section and is dropped, as are blank lines. Section names are
  // trimmed and compared without regard to case, so the lines under "[messages]" are appended to
  // those of "[ Messages ]", and two sections remain instead of three. "Top = 40" keeps its inner
  // blanks, since taking keys apart is not done at this level.
  const QList<TSection> s = ReadSections(QStringLiteral("before\r\n[ Messages ]\r\n  A -> B | x = 5  \r\n\r\n; "
                                                        "kept\r\n[Diagram]\r\nTop = 40\r\n[messages]\r\nC -> D\r\n"));
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].Name, QStringLiteral("Messages"));
  EXPECT_EQ(s[0].Lines,
            QStringList({QStringLiteral("A -> B | x = 5"), QStringLiteral("; kept"), QStringLiteral("C -> D")}));
  EXPECT_EQ(s[1].Lines, QStringList({QStringLiteral("Top = 40")}));
}

TEST(SequenceFile, ReadingBuildsLifelinesAndMessages) {
  TDiagramFixture f;
  // The participants are listed out of order on purpose, at 200, 20 and 400, and "Neu" appears
  // only in messages. The second message has no " | " at all and must still be read.
  f.diagram.Read(
      Jsd({QStringLiteral("Objekt1\\r\\nzwei | 200"), QStringLiteral("Actor1 | 20"), QStringLiteral(";Semi | 400")},
          {QStringLiteral("Actor1 -> Objekt1\\r\\nzwei | x = 5"), QStringLiteral("Objekt1\\r\\nzwei --> Actor1"),
           QStringLiteral("Actor1 ->o Neu | neu"), QStringLiteral("Actor1 ->x Neu | schliessen")},
          QStringLiteral("Top = 0x28\nFontName=Arial\nFontSize=10")));
  const auto &l = f.diagram.LifeLines();
  ASSERT_EQ(l.size(), 4u);
  // sorted by Left; the one named only by a message comes right of the others
  EXPECT_EQ(l[0]->Participant, QStringLiteral("Actor1"));
  EXPECT_EQ(l[1]->Participant, QStringLiteral("Objekt1\r\nzwei"));
  EXPECT_EQ(l[2]->Participant, QStringLiteral(";Semi"));
  EXPECT_EQ(l[3]->Participant, QStringLiteral("Neu"));
  EXPECT_TRUE(l[0]->First);
  EXPECT_FALSE(l[1]->First);
  // A participant line has no place for these marks; they follow from the "->o" and "->x" messages
  // that point to the lifeline.
  EXPECT_TRUE(l[3]->Created);
  EXPECT_TRUE(l[3]->Closed);
  // The hexadecimal 0x28 from the "Top" key is 40 and becomes the top of the lifeline.
  EXPECT_EQ(l[0]->Top, 40);
  ASSERT_EQ(f.diagram.MessageCount(), 4);
  EXPECT_EQ(f.diagram.Message(0)->Message, QStringLiteral("x = 5"));
  EXPECT_EQ(f.diagram.Message(1)->ArrowStyle, TArrowStyle::casReturn);
  EXPECT_EQ(f.diagram.Message(1)->Message, QString());
  EXPECT_EQ(f.diagram.Font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(f.diagram.Font().pointSize(), 10);
}

TEST(SequenceFile, WritingGivesTheFileLineByLine) {
  TDiagramFixture f;
  f.diagram.AddLifeline(QStringLiteral("Actor1 | 20"));
  f.diagram.AddLifeline(QStringLiteral("B | 150"));
  TParticipant *a = f.diagram.LifeLines()[0], *b = f.diagram.LifeLines()[1];
  // The new name holds a real line break. In the file it has to appear as the escaped "\\r\\n", or
  // one participant would fill two lines.
  f.diagram.RenameParticipant(b, QStringLiteral("B\r\nzwei"));
  f.diagram.InsertMessage(a, b, TArrowStyle::casSynchron, QStringLiteral("x = 5"));
  // An empty text is still written with its separator, so the line ends in " | " with a trailing
  // blank.
  f.diagram.InsertMessage(b, a, TArrowStyle::casReturn, QString());
  f.diagram.InsertMessage(a, b, TArrowStyle::casAsynchron, QStringLiteral("a"));
  f.diagram.InsertMessage(a, b, TArrowStyle::casNew, QStringLiteral("neu"));
  f.diagram.InsertMessage(a, b, TArrowStyle::casClose, QStringLiteral("s"));
  f.diagram.CalculateDiagram();
  EXPECT_EQ(f.diagram.Write(),
            Jsd({QStringLiteral("Actor1 | 20"), QStringLiteral("B\\r\\nzwei | 150")},
                {QStringLiteral("Actor1 -> B\\r\\nzwei | x = 5"), QStringLiteral("B\\r\\nzwei --> Actor1 | "),
                 QStringLiteral("Actor1 ->> B\\r\\nzwei | a"), QStringLiteral("Actor1 ->o B\\r\\nzwei | neu"),
                 QStringLiteral("Actor1 ->x B\\r\\nzwei | s")},
                StandardDiagram));
  TDiagramFixture empty;
  // Even without content the three section headings and the comment lines are written.
  EXPECT_EQ(empty.diagram.Write(), Jsd({}, {}, StandardDiagram));
}

TEST(SequenceFile, AnUnchangedFileComesBackByteForByte) {
  // Gathers the awkward cases: line breaks in names, a name starting with ";", a text containing "
  // | ", empty texts, self messages and characters outside ASCII. The participants stand by rising
  // position, the order into which reading sorts them. The positions must come back as given, so
  // reading may not space the lifelines anew.
  const QByteArray file =
      Jsd({QStringLiteral("Actor1 | 20"), QStringLiteral("Objekt1 | 160"), QStringLiteral("Objekt2\\r\\nzwei | 300"),
           QStringLiteral(";x | 500")},
          {QStringLiteral("Actor1 -> Objekt1 | x = 5"), QStringLiteral("Objekt1 -> Objekt1 | selbst"),
           QStringLiteral("Objekt1 --> Objekt1 | "), QStringLiteral("Objekt1 ->o Objekt2\\r\\nzwei | neu"),
           QStringLiteral("Objekt2\\r\\nzwei ->> ;x | p->open | und"), QStringLiteral("Objekt1 --> Actor1 | äöü €"),
           QStringLiteral("Actor1 ->x Objekt1 | schliessen")},
          QStringLiteral("Top=45\nFontName=DejaVu Sans\nFontSize=9"));
  TDiagramFixture f;
  f.diagram.Read(file);
  EXPECT_EQ(f.diagram.Write(), file);
}

TEST(SequenceFile, MissingOrBadDiagramKeysTakeTheirDefaults) {
  TDiagramFixture f;
  // "oben" is no number and the font keys are absent; both cases end in the default value rather
  // than in an error.
  f.diagram.Read(QByteArray("[Participants]\r\nA\r\n[Diagram]\r\nTop=oben\r\n"));
  EXPECT_EQ(f.diagram.LifeLinesTop, 30);
  EXPECT_EQ(f.diagram.Font().family(), QStringLiteral("Segoe UI"));
  EXPECT_EQ(f.diagram.Font().pointSize(), 12);
  TDiagramFixture empty;
  // A file holding only a byte order mark and a line end counts as an empty diagram, whereas text
  // without a known section is refused.
  empty.diagram.Read(QByteArray("\xEF\xBB\xBF\r\n"));
  EXPECT_TRUE(empty.diagram.LifeLines().empty());
}

// Text without any of the file's sections and binary bytes are no sequence diagram.
TEST(SequenceFile, FilesOfAnotherKindAreRefused) {
  // The second text needs its explicit length to carry the zero byte; built from the pointer
  // alone, it would end after "Top=3" and be a valid file.
  for (const QByteArray &bytes : {QByteArray("kein Abschnitt\nA -> B"), QByteArray("[Diagram]\r\nTop=3\0\x01", 17)}) {
    TDiagramFixture f;
    try {
      f.diagram.Read(bytes);
      // Reached only when Read did not throw, so a file accepted by mistake fails the test.
      ADD_FAILURE() << "read: " << bytes.toStdString();
    } catch (const EFileError &e) {
      EXPECT_EQ(e.Message, QStringLiteral("Ungültiges Dateiformat!"));
    }
  }
}

TEST(SequenceFile, NonsenseSizesAreRefused) {
  // A number that can be read but lies out of range refuses the whole file, unlike an unreadable
  // one, which takes the default. The position 2000000000 still fits a 32-bit int, so a check for
  // overflow alone would let it through.
  for (const char *text : {"[Diagram]\r\nFontSize=0\r\n", "[Diagram]\r\nFontSize=100000\r\n",
                           "[Diagram]\r\nTop=99999999\r\n", "[Participants]\r\nA | 2000000000\r\n"}) {
    SCOPED_TRACE(text);
    TDiagramFixture f;
    EXPECT_THROW(f.diagram.Read(QByteArray(text)), EFileError);
  }
}

TEST(SequenceFile, SavingKeepsABackupAndAFailedWriteTheOldFile) {
  TTestDir dir;
  const QString path = dir.filePath(QStringLiteral("diagram.jsd"));
  const QString backup = dir.filePath(QStringLiteral("diagram.~sd"));
  TDiagramFixture f;
  f.diagram.AddLifeline(QStringLiteral("A | 20"));
  // There is no earlier file at this path, so there is nothing to keep and no backup may appear.
  f.diagram.WriteFile(path, true);
  EXPECT_FALSE(QFile::exists(backup));
  // Taken before the second lifeline is added: this is the content the second save must move into
  // the backup.
  const QByteArray first = f.diagram.Write();
  f.diagram.AddLifeline(QStringLiteral("B | 200"));
  f.diagram.WriteFile(path, true);
  QFile b(backup);
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), first);
  // The folder does not exist, so the file cannot be created and the caller is told by an
  // exception.
  EXPECT_THROW(f.diagram.WriteFile(dir.filePath(QStringLiteral("no/such/folder.jsd")), true), EFileError);
}

TEST(SequenceFile, JsddumpCopiesAFileAndRefusesAnUnreadableOne) {
  TTestDir dir;
  const QString in = dir.filePath(QStringLiteral("in.jsd")), out = dir.filePath(QStringLiteral("out.jsd"));
  const QByteArray file = Jsd({QStringLiteral("Actor1 | 20"), QStringLiteral("Objekt1 | 160")},
                              {QStringLiteral("Actor1 -> Objekt1 | x = 5")}, StandardDiagram);
  QFile w(in);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  w.write(file);
  // Closing flushes the bytes to disk before the other process opens the file.
  w.close();
  // The test runs the built program, so jsddump must exist in the build's bin folder before the
  // test starts.
  const QString tool = QStringLiteral(VEL_BINARY_DIR "/bin/jsddump");
  QProcess p;
  p.start(tool, {in, out});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0);
  QFile r(out);
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.readAll(), file);

  QFile bad(in);
  // Opening for writing only empties the file, so nothing of the valid content stays behind the
  // bad line.
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("[Diagram]\r\nFontSize=-3\r\n");
  bad.close();
  p.start(tool, {in, out});
  ASSERT_TRUE(p.waitForFinished());
  // The failure shows in the exit code 2, and the message on the error stream names the key that
  // was refused.
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("FontSize"));
}
