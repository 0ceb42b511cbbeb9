// The ".uml" file: what the typical request writes, reading it back, and the byte-identical
// round trip.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "platform/IniFile.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

using namespace kiv;

namespace {

// Gives the number behind the first "key=" line, so "Y=140" gives 140 for the key "Y". The "="
// belongs to the match, which keeps a key from matching a longer one that starts the same way.
// Text that is no number reads as 0.
int Value(const QStringList &lines, const QString &key) {
  for (const QString &l : lines)
    if (l.startsWith(key + QLatin1Char('=')))
      return l.mid(key.size() + 1).toInt();
  // A missing key fails the test without stopping it; the -1 only gives the caller something to go
  // on with.
  ADD_FAILURE() << "no key " << key.toStdString();
  return -1;
}

// A diagram file of the Shapes unit with the given [Connections] lines.
QByteArray ShapesFile(const QString &files, const QString &connections, const QString &diagram = QString()) {
  // The files argument holds one or more "FileN=" lines parted by CRLF but without a final one,
  // which is added here. The box positions are fixed: tests replace "X=20\r\nY=140" and
  // "X=300\r\nY=40" by their text, and a replace that finds nothing changes nothing, so these
  // literals must stay in step with those tests.
  QString t = QStringLiteral("[Files]\r\n") + files + QStringLiteral("\r\n") +
              QStringLiteral("[Box:  - TCircle]\r\nX=20\r\nY=140\r\n\r\n[Box:  - TShape]\r\nX=300\r\nY=40\r\n\r\n");
  // A given diagram text replaces the default font lines altogether, so a test that passes one has
  // to name the font itself if it wants one.
  t += QStringLiteral("[Diagram]\r\n") +
       (diagram.isEmpty() ? QStringLiteral("Fontname=Segoe UI\r\nFontsize=11\r\n") : diagram) + QStringLiteral("\r\n");
  // Without connections the section is left out, not written empty.
  if (!connections.isEmpty())
    t += QStringLiteral("[Connections]\r\n") + connections + QStringLiteral("\r\n");
  // The file starts with the UTF-8 byte order mark, as a saved diagram does.
  return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UMLFileTest : public UMLTest {};

// Saves once more after Typical, because Typical's own save comes before the layout and the
// positions checked here are those of the layout.
TEST_F(UMLFileTest, TypicalRequestWritesBoxesSettingsAndTheInheritance) {
  const QString pas = Fixture("Shapes.pas"), uml = Path("Shapes.uml");
  TFUMLForm *f = Typical({pas}, uml);
  f->Save(false);
  const QByteArray file = Read(uml);
  ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
  // Equal counts mean that each line feed belongs to a CRLF pair.
  EXPECT_EQ(file.count('\n'), file.count("\r\n"));
  EXPECT_TRUE(file.endsWith("\r\n\r\n"));
  // The boxes stand in the order of their names, TCircle before TShape, while the outline below
  // starts with TShape.
  EXPECT_EQ(Sections(file), (QStringList{"Files", "Box:  - TCircle", "Box:  - TShape", "Diagram", "Connections"}));
  EXPECT_EQ(Section(file, "Files"), QStringList{"File0=" + pas});
  EXPECT_EQ(Section(file, "Diagram"),
            (QStringList{"comments=0", "OffsetX=0", "OffsetY=0", "Visibility=0", "ShowParameter=4", "SortOrder=0",
                         "ShowIcons=1", "ShowConnections=0", "Fontname=Segoe UI", "Fontsize=12"}));
  // The fields are parted by "#": first the box the line starts from, then the one it leads to,
  // then the kind. The fifth is the relation's text, the seventh the corner of a recursive line,
  // and the ninth is -1 for an edited connection and 0 for a derived one.
  EXPECT_EQ(Section(file, "Connections"), QStringList{"V0=TCircle#TShape#Inheritends####0#0#0###0#0"});
  const QStringList shape = Section(file, "Box:  - TShape"), circle = Section(file, "Box:  - TCircle");
  EXPECT_EQ(shape, (QStringList{"X=20", "Y=40", "MinVis=0", "ShowParameter=4", "SortOrder=0", "ShowIcons=1",
                                "FontSize=12", "FontName=Segoe UI"}));
  // The parent lies at Y=40, so the child has to start below the parent's lower edge, with a gap.
  EXPECT_GT(Value(circle, "Y"), 40 + Box(f, "TShape")->height());
  EXPECT_FALSE(f->Modified());
  // The outline has both classes at its top level.
  ASSERT_EQ(f->TVFileStructure->topLevelItemCount(), 2);
  EXPECT_EQ(f->TVFileStructure->topLevelItem(0)->text(0), "TShape");
}

TEST_F(UMLFileTest, OpeningAndSavingAnUnchangedDiagramGivesTheSameBytes) {
  const QString pas = Fixture("Shapes.pas"), uml = Path("Shapes.uml");
  TFUMLForm *f = Typical({pas}, uml);
  // A place picked by hand, so that the reopened diagram can only have it from the file.
  Box(f, "TCircle")->move(333, 222);
  View(f)->AddCommentBox();
  auto *note = qobject_cast<TRtfdCommentBox *>(View(f)->FindBox("Comment: 2"));
  ASSERT_TRUE(note);
  note->TrMemo->setPlainText("first line\nsecond line");
  // A connection the user drew after the derived ones.
  TConnectionAttributes drawn;
  // The isEdited mark is what keeps this connection in the file; a composition without it is
  // dropped on loading, as the test of edited connections shows.
  drawn.ArrowStyle = asComposition1;
  drawn.Relation = QStringLiteral("has");
  drawn.isEdited = true;
  View(f)->Panel->ConnectObjects(Box(f, "TShape"), Box(f, "TCircle"), drawn);
  f->Save(false);
  // A window section of the file is carried over as it stands.
  QFile out(uml);
  // Appending works because a saved file ends with a blank line, so the new section starts
  // cleanly.
  ASSERT_TRUE(out.open(QIODevice::Append));
  out.write("[Window]\r\nLeft=12\r\nTop=34\r\n\r\n");
  out.close();
  // This save has to take the window section over from the file on disk, since the section was
  // added behind the form's back. Only its result is the reference for the comparison at the end.
  f->Save(false);
  const QByteArray first = Read(uml);
  ASSERT_EQ(Section(first, "Window"), (QStringList{"Left=12", "Top=34"}));
  // A line break inside a comment is stored as "_;_", which keeps the text on one INI line.
  ASSERT_EQ(Section(first, "Comment: 2").filter("Comment=").value(0), "Comment=first line_;_second line");
  // One is the derived inheritance, the other the drawn composition.
  ASSERT_EQ(Section(first, "Connections").size(), 2);

  TFUMLForm *g = OpenUML(uml);
  EXPECT_FALSE(g->Modified());
  auto *again = qobject_cast<TRtfdCommentBox *>(View(g)->FindBox("Comment: 2"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->TrMemo->toPlainText(), "first line\nsecond line");
  EXPECT_EQ(Box(g, "TCircle")->pos(), QPoint(333, 222));
  g->Save(false);
  EXPECT_EQ(Read(uml), first);
}

TEST_F(UMLFileTest, EditedConnectionSurvivesAndUneditedOnesAreDerivedAgain) {
  Fixture("Shapes.pas");
  // V0 and V2 have 0 in the ninth field and are unedited; V1 has -1 there and is edited. The
  // source yields the inheritance again but not the composition of V2, so V2 is gone after saving.
  const QString uml =
      Write("Shapes.uml", ShapesFile("File0=Shapes.pas", "V0=TCircle#TShape#Inheritends####0#0#0###0#0\r\n"
                                                         "V1=TShape#TCircle#Association#1#knows#*#0#0#-1###0#0\r\n"
                                                         "V2=TShape#TCircle#Composition####0#0#0###0#0\r\n"));
  TFUMLForm *f = OpenUML(uml);
  // The position comes from the file; opening does not lay the boxes out anew.
  EXPECT_EQ(Box(f, "TShape")->pos(), QPoint(300, 40));
  f->Save(false);
  const QByteArray file = Read(uml);
  // The edited connection now comes first and the derived one follows it, both numbered afresh
  // from V0.
  EXPECT_EQ(Section(file, "Connections"), (QStringList{"V0=TShape#TCircle#Association#1#knows#*#0#0#-1###0#0",
                                                       "V1=TCircle#TShape#Inheritends####0#0#0###0#0"}));
  // The relative entry was found beside the diagram and is written whole.
  EXPECT_EQ(Section(file, "Files"), QStringList{"File0=" + Path("Shapes.pas")});
}

TEST_F(UMLFileTest, FileListKeepsEveryKindOfExistingFileUpToTheFirstGap) {
  Fixture("Shapes.pas");
  QDir().mkpath(Path("sub"));
  Write("sub/Other.java", "class Other {}\n");
  Write("Late.pas", "unit Late;\ninterface\ntype TLate = class end;\nimplementation\nend.\n");
  // File2 does not exist and is passed over without ending the list. File3 differs from File0 only
  // in case and adds no entry. File4 is absent, and this gap ends the list, so File5 is not read
  // although Late.pas exists.
  const QString uml = Write("Mixed.uml", ShapesFile("File0=Shapes.pas\r\nFile1=sub\\Other.java\r\nFile2=Missing.pas\r\n"
                                                    "File3=shapes.PAS\r\nFile5=Late.pas",
                                                    QString()));
  TFUMLForm *f = OpenUML(uml);
  const StringList &files = f->MainModul->Model()->ModelRoot()->Files;
  QStringList kept = files.toQStringList();
  // Sorted because the order in the model is not what this check is about.
  kept.sort();
  EXPECT_EQ(kept, (QStringList{Path("Shapes.pas"), Path("sub/Other.java")}));
  EXPECT_FALSE(Box(f, "TLate"));
  f->Save(false);
  // The kept files are numbered without gaps, with whole paths and forward slashes.
  EXPECT_EQ(Section(Read(uml), "Files"),
            (QStringList{"File0=" + Path("Shapes.pas"), "File1=" + Path("sub/Other.java")}));
}

TEST_F(UMLFileTest, OneSourceUnderManySpellingsIsReadOnce) {
  // This test needs a file system that tells upper from lower case: u.pas and U.pas are two files
  // with different classes, and both must be kept.
  Write("u.pas", "unit u;\ninterface\ntype\n  TU = class\n    x: Integer;\n    procedure Run;\n  end;\n"
                 "implementation\nprocedure TU.Run;\nbegin\nend;\nend.\n");
  Write("U.pas", "unit U;\ninterface\ntype\n  TBig = class\n    y: Integer;\n  end;\nimplementation\nend.\n");
  // The link leads to u.pas and must count as that file, not as a third one.
  ASSERT_TRUE(QFile::link(Path("u.pas"), Path("link.pas")));
  QString files;
  const QStringList spellings{"u.pas",        "./u.pas",  "//u.pas", Path("u.pas"), dir.path() + "//./u.pas",
                              "sub/../u.pas", "link.pas", "U.pas"};
  // Writes File0 to File7 without a gap, since a gap would end the list early.
  for (int i = 0; i < spellings.size(); ++i)
    files += QStringLiteral("File%1=%2\r\n").arg(i).arg(spellings[i]);
  const QString uml = Write("Spellings.uml", ("[Files]\r\n" + files +
                                              "\r\n[Box:  - TU]\r\nX=20\r\nY=20\r\n\r\n[Box:  - TBig]\r\nX=300\r\n"
                                              "Y=20\r\n\r\n[Diagram]\r\nFontname=Segoe UI\r\nFontsize=11\r\n\r\n")
                                                 .toUtf8());
  TFUMLForm *f = OpenUML(uml);
  QStringList kept = f->MainModul->Model()->ModelRoot()->Files.toQStringList();
  kept.sort();
  // Eight entries come down to two files: U.pas, and u.pas under its own name instead of the
  // link's.
  EXPECT_EQ(kept, (QStringList{Path("U.pas"), Path("u.pas")}));
  ASSERT_TRUE(Box(f, "TU"));
  ASSERT_TRUE(Box(f, "TBig"));
  const auto *tu = dynamic_cast<const TClassifier *>(Box(f, "TU")->Entity);
  ASSERT_TRUE(tu);
  EXPECT_EQ(tu->Features().size(), 2); // x and Run, once each
}

// Source files whose names the INI text cannot hold as they stand (a line break, a tab, a blank
// at the end, a backslash, a name that looks encoded) are stored so that they read back: the
// class keeps its box when the diagram is opened again and saved again.
TEST_F(UMLFileTest, EveryFileNameReadsBackAsItWasStored) {
  // The names are legal on Unix file systems, where a backslash is an ordinary character and no
  // folder separator. The position in the list matters: plain.pas is the seventh, and the last
  // check reads d7.uml.
  const char *const names[] = {"new\nline.pas", "tab\there.pas", "blank .pas", "back\\slash.pas",
                               "file:odd.pas",  "100%.pas",      "plain.pas"};
  int n = 0;
  for (const char *name : names) {
    SCOPED_TRACE(name);
    // The running number gives each name its own class, unit and diagram file, so no round finds
    // anything left by the one before.
    const QString cls = QStringLiteral("TC%1").arg(++n), uml = Path(QStringLiteral("d%1.uml").arg(n));
    const QString pas = Write(QString::fromUtf8(name), ("unit u" + QByteArray::number(n) + ";\ninterface\ntype\n  " +
                                                        cls.toUtf8() + " = class\n  end;\nimplementation\nend.\n"));
    ASSERT_TRUE(QFileInfo::exists(pas));
    TFUMLForm *f = Typical({pas}, uml);
    ASSERT_TRUE(Box(f, cls));
    f->Save(false);
    const QStringList files = Section(Read(uml), "Files");
    // One source must give exactly one entry, whatever its name holds.
    ASSERT_EQ(files.size(), 1) << Read(uml).toStdString();
    EXPECT_TRUE(files[0].startsWith("File0="));
    // Both windows are opened before the loop body runs, so both read the file that f saved. Each
    // then writes it back.
    for (TFUMLForm *g : {OpenUML(uml), OpenUML(uml)}) {
      EXPECT_EQ(g->MainModul->Model()->ModelRoot()->Files.toQStringList(), QStringList{pas});
      ASSERT_TRUE(Box(g, cls));
      g->Save(false);
    }
    // The stored line must be the same after two more saves; encoding an already encoded name
    // again would change it.
    EXPECT_EQ(Section(Read(uml), "Files"), files);
  }
  // A plain name is written as it stands, as older files have it.
  EXPECT_EQ(Section(Read(Path("d7.uml")), "Files"), QStringList{"File0=" + Path("plain.pas")});
}

TEST_F(UMLFileTest, AUnitTheProgramOfTheDiagramUsesIsReadOnce) {
  const QString unit = Write("figures.pas", "unit figures;\ninterface\ntype\n"
                                            "  TFigure = class\n  private\n    FName: string;\n"
                                            "  public\n    procedure Draw;\n  end;\n"
                                            "implementation\nprocedure TFigure.Draw;\nbegin\nend;\nend.\n");
  // The program's name sorts first, so the saved file, too, reads it before the unit.
  const QString program = Write("app.pas", "program app;\nuses\n  figures;\nvar f: TFigure;\n"
                                           "begin\n  f := TFigure.Create;\nend.\n");
  // With the unit first, the program's uses clause meets a unit that was already read; with the
  // program first, the clause leads to the unit before its own entry does.
  for (const QStringList &order : {QStringList{unit, program}, QStringList{program, unit}}) {
    SCOPED_TRACE(QFileInfo(order.first()).fileName().toStdString());
    // The braced list is evaluated from left to right, so Typical has saved app.uml before OpenUML
    // reads it.
    for (TFUMLForm *f : {Typical(order, Path("app.uml")), OpenUML(Path("app.uml"))}) {
      ASSERT_TRUE(Box(f, "TFigure"));
      const auto *figure = dynamic_cast<const TClassifier *>(Box(f, "TFigure")->Entity);
      ASSERT_TRUE(figure);
      EXPECT_EQ(figure->Features().size(), 2); // FName and Draw, once each
      // The class belongs to the file that declares it, also where the program led to it.
      EXPECT_EQ(Box(f, "TFigure")->GetPathname(), unit);
    }
  }
}

TEST_F(UMLFileTest, MalformedConnectionDataIsReadWithDefaultsAndReportedOnce) {
  Fixture("Shapes.pas");
  // Each line has one bad field: V0 the corner "x", V1 "maybe" in the eighth field, V2 the kind
  // 99. All three are marked as edited, so they are kept and can be checked.
  const QString uml =
      Write("Bad.uml", ShapesFile("File0=Shapes.pas", "V0=TShape#TCircle#Association##a##x#0#-1###0#0\r\n"
                                                      "V1=TCircle#TShape#Aggregation##b##0#maybe#-1###0#0\r\n"
                                                      "V2=TShape#TShape#99##c##1#0#-1###0#0\r\n"));
  // The answer must be queued before opening, because the message appears while the file is
  // loaded.
  dialogs.AnswerMessage(mrOk);
  TFUMLForm *f = OpenUML(uml);
  // Three bad lines give a single message, which names the file.
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(uml)) << dialogs.questions[0].text.toStdString();
  // Relation, kind and corner are run together: "b30" is relation b, kind 3, corner 0. The filter
  // on isEdited leaves out the inheritance derived from the source.
  QStringList relations;
  for (TConnection *c : View(f)->Panel->GetConnections())
    if (c->isEdited)
      relations << c->Relation + QString::number(int(c->ArrowStyle)) + QString::number(c->RecursivCorner);
  // Corner x reads as 0; the unknown kind 99 as the undirected association.
  EXPECT_EQ(relations, (QStringList{"a00", "b30", "c01"}));
}

// The report of malformed connection data speaks the interface's language.
TEST_F(UMLFileTest, TheMalformedConnectionsReportIsInTheInterfacesLanguage) {
  Fixture("Shapes.pas");
  const QString uml =
      Write("Bad.uml", ShapesFile("File0=Shapes.pas", "V0=TShape#TCircle#Association##a##x#0#-1###0#0\r\n"));
  InEveryLanguage([&](const char *, const QString &language) {
    // German has no language file here, so its text stands in the test. For the other languages
    // the default is empty, so a missing key shows up in the check below instead of passing
    // unnoticed.
    const QString expected = !language.isEmpty()
                                 ? IniFile(language).ReadString("UML-Popup", "LNGInvalidConnections", QString())
                                 : QStringLiteral("%s: fehlerhafte Angaben in [Connections] wurden durch "
                                                  "Vorgaben ersetzt.");
    ASSERT_FALSE(expected.isEmpty());
    // The recorder lives through all the languages; without clearing it the count of one would
    // fail from the second language on.
    dialogs.questions.clear();
    dialogs.AnswerMessage(mrOk);
    OpenUML(uml);
    ASSERT_EQ(dialogs.questions.size(), 1);
    // The copy is needed because replace changes the string in place and expected is const.
    EXPECT_EQ(dialogs.questions[0].text.toStdString(), QString(expected).replace("%s", uml).toStdString());
    // The windows of one language are destroyed before the next one is set.
    forms.clear();
  });
}

TEST_F(UMLFileTest, ScrollPositionsAndFontComeBackAsStored) {
  Fixture("Shapes.pas");
  QByteArray text = ShapesFile("File0=Shapes.pas", QString(),
                               "OffsetX=120\r\nOffsetY=80\r\nFontname=MS Sans Serif\r\nFontsize=9\r\n");
  // Moves TShape far outside the 900 by 700 window. Without a canvas larger than the view the
  // scroll bars would have no range and could not take 120 and 80.
  text.replace("X=300\r\nY=40", "X=3000\r\nY=2500");
  const QString uml = Write("Far.uml", text);
  TFUMLForm *f = OpenUML(uml);
  QScrollArea *area = nullptr;
  // The panel is not a direct child of the scroll area, which puts its viewport in between, so the
  // search climbs the parents.
  for (QWidget *w = View(f)->Panel->parentWidget(); w && !area; w = w->parentWidget())
    area = qobject_cast<QScrollArea *>(w);
  ASSERT_TRUE(area);
  // "OffsetX" is the vertical position, "OffsetY" the horizontal one.
  EXPECT_EQ(area->verticalScrollBar()->value(), 120);
  EXPECT_EQ(area->horizontalScrollBar()->value(), 80);
  // The family MS Sans Serif is replaced by Segoe UI on loading, while the size 9 is kept.
  EXPECT_EQ(View(f)->GetFont().family(), "Segoe UI");
  EXPECT_EQ(View(f)->GetFont().pointSize(), 9);
  f->Save(false);
  const QStringList d = Section(Read(uml), "Diagram");
  EXPECT_TRUE(d.contains("OffsetX=120") && d.contains("OffsetY=80")) << d.join(' ').toStdString();
}

TEST_F(UMLFileTest, AFailedSaveKeepsTheWindowModifiedAndItsLayout) {
  const QString pas = Fixture("Shapes.pas");
  TFUMLForm *f = Typical({pas}, Path("Shapes.uml"));
  // The folder "missing" is never created, so the file cannot be opened for writing.
  f->Pathname = Path("missing/Shapes.uml");
  Box(f, "TCircle")->move(333, 222);
  f->SetModified(true);
  // Two answers are queued although one message is expected, so that a second message would be
  // counted below.
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  f->Save(false);
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(f->Modified());
  // Redrawing does not read back a file it could not write.
  f->Refresh();
  EXPECT_EQ(Box(f, "TCircle")->pos(), QPoint(333, 222));
  EXPECT_TRUE(f->Modified());
}

// Every comment section is a box of its own; a file of very many of them (damaged, or made by a
// script) opens at once with the first ones, and reading it costs in proportion to its size.
TEST_F(UMLFileTest, AFileOfVeryManyCommentsOpensAtOnceWithTheFirstOnes) {
  Fixture("Shapes.pas");
  QByteArray text = ShapesFile("File0=Shapes.pas", QString());
  // The largest 32-bit number comes first in the file, ahead of the sections numbered from 1.
  text += "[Comment: 2147483647]\r\nComment=largest\r\n\r\n";
  const int sections = 100000;
  // The remainders keep the stored positions within 900 by 700, so the number of comments is what
  // strains the loader, not the size of the canvas.
  for (int i = 1; i <= sections; ++i)
    text += QStringLiteral("[Comment: %1]\r\nX=%2\r\nY=%3\r\nW=150\r\nH=100\r\nComment=note %1\r\n\r\n")
                .arg(i)
                .arg(i % 900)
                .arg(i % 700)
                .toUtf8();
  const QString uml = Write("Many.uml", text);
  TFUMLForm *f = NewForm(uml);
  f->MainModul->LoadUML(uml); // unbounded, 10,000 sections took 18 s and 100,000 never ended
  // Counts only comment boxes, since the two class boxes are managed by the same panel.
  int comments = 0;
  for (QWidget *w : View(f)->Panel->GetManagedObjects())
    comments += qobject_cast<TRtfdCommentBox *>(w) != nullptr;
  EXPECT_EQ(comments, TRtfdDiagram::MaxCommentBoxes);
  EXPECT_TRUE(Box(f, "TShape") && Box(f, "TCircle"));
  auto *first = qobject_cast<TRtfdCommentBox *>(Box(f, "Comment: 1"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->TrMemo->toPlainText(), "note 1");
  // For i = 1 both remainders are 1, which gives the place (1, 1).
  EXPECT_EQ(first->geometry(), QRect(1, 1, 150, 100));
  // A new comment's number follows the largest, also the largest integer, without wrapping.
  View(f)->AddCommentBox();
  // Two classes, the comments up to the limit, and the one just added: the limit holds for
  // reading, not for adding by hand.
  EXPECT_EQ(View(f)->BoxNames.Count(), 2 + TRtfdDiagram::MaxCommentBoxes + 1);
  // The added box took 2147483648, so the next free name is one higher.
  EXPECT_EQ(View(f)->getCommentBoxName(), "Comment: 2147483649");
}

// A damaged file: modes, font sizes and positions out of every range. The diagram opens with the
// nearest valid values or the defaults, every box on the canvas, and writes those back.
TEST_F(UMLFileTest, OutOfRangeValuesReadAsTheNearestValidOnes) {
  Fixture("Shapes.pas");
  // A connection of TCircle with itself, marked as edited so that it is kept, with the corner 77.
  QByteArray text = ShapesFile("File0=Shapes.pas", "V0=TCircle#TCircle#Association##self##77#0#-1###0#0\r\n",
                               "ShowConnections=99\r\nVisibility=-1\r\nShowParameter=2147483647\r\n"
                               "SortOrder=9\r\nShowIcons=-7\r\nFontname=Segoe UI\r\nFontsize=2147483647\r\n");
  // The circle gets values mostly below the ranges and the shape values mostly above them, so both
  // ends are tested.
  text.replace("X=20\r\nY=140", "X=2147483647\r\nY=-50\r\nMinVis=-7\r\nShowParameter=-7\r\nShowIcons=2147483647\r\n"
                                "SortOrder=-1\r\nFontSize=-7");
  text.replace("X=300\r\nY=40", "X=-2147483648\r\nY=2147483647\r\nMinVis=2147483647\r\nFontSize=2147483647");
  text += "[Comment: 1]\r\nX=-100\r\nY=2147483647\r\nW=-5\r\nH=2147483647\r\nFontSize=0\r\nComment=c\r\n";
  const QString uml = Write("Damaged.uml", text);
  TFUMLForm *f = OpenUML(uml);
  TRtfdDiagram *v = View(f);
  kiv::TRtfdBox *circle = Box(f, "TCircle"), *shape = Box(f, "TShape"), *comment = Box(f, "Comment: 1");
  ASSERT_TRUE(circle && shape && comment);
  // Modes go to the nearer end of their range: 99 becomes 2 for ShowConnections, -7 becomes 0 for
  // ShowIcons. The diagram's font size is cut to 144. The sizes -7 and 0 of single boxes do not go
  // to a lower end but take the diagram's size, hence 144 there too.
  const struct {
    const char *what;
    int actual, expected;
  } cases[] = {
      {"ShowConnections", v->ShowConnections(), 2},
      {"ShowParameter", v->ShowParameter(), 4},
      {"SortOrder", v->SortOrder(), 2},
      {"ShowIcons", v->ShowIcons(), 0},
      {"Fontsize", v->GetFont().pointSize(), 144},
      {"circle MinVis", circle->MinVisibility(), 0},
      {"circle ShowParameter", circle->ShowParameter(), 0},
      {"circle ShowIcons", circle->ShowIcons(), 2},
      {"circle SortOrder", circle->SortOrder(), 0},
      {"circle FontSize", circle->font().pointSize(), 144}, // the diagram font's size
      {"shape MinVis", shape->MinVisibility(), 4},
      {"shape FontSize", shape->font().pointSize(), 144},
      {"comment FontSize", comment->font().pointSize(), 144},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.what;
  // Boxes must lie inside the panel as a whole, since a part beyond its edge could not be scrolled
  // to.
  for (kiv::TRtfdBox *b : {circle, shape, comment}) {
    EXPECT_GE(b->x(), 0);
    EXPECT_GE(b->y(), 0);
    EXPECT_TRUE(v->Panel->rect().contains(b->geometry())) << b->Entity->Name().toStdString();
  }
  // a canvas that a widget can hold, and so be scrolled and painted
  EXPECT_LT(v->Panel->width(), QWIDGETSIZE_MAX);
  EXPECT_LT(v->Panel->height(), QWIDGETSIZE_MAX);
  EXPECT_GT(comment->width(), 0);
  // Unlike the modes, the corner 77 falls back to the default 0 and not to the nearest valid
  // corner.
  for (TConnection *c : v->Panel->GetConnections())
    EXPECT_EQ(c->RecursivCorner, 0);

  f->Save(false);
  const QByteArray saved = Read(uml);
  const QStringList d = Section(saved, "Diagram");
  for (const char *line : {"ShowConnections=2", "Visibility=0", "ShowParameter=4", "SortOrder=2", "ShowIcons=0"})
    EXPECT_TRUE(d.contains(line)) << line << " in " << d.join(' ').toStdString();
  const QStringList c = Section(saved, "Box:  - TCircle");
  EXPECT_TRUE(c.contains("MinVis=0") && c.contains("ShowIcons=2") && c.contains("Y=0")) << c.join(' ').toStdString();
  // The extreme number was given for modes, sizes and positions alike, so a single search shows
  // that none of them was written back.
  EXPECT_FALSE(saved.contains("2147483647"));
}
