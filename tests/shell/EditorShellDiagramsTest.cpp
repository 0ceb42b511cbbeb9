// Diagrams made from and beside the main window's source editors: class diagrams, structograms, sequence diagrams and
// the Pascal written from them.
#include "EditorShellSupport.h"
#include "uml/UMLCommands.h"

#include "platform/ScriptedDialogs.h"
#include "editor/TFObjectGenerator.h"
#include "structogram/TFStructogram.h"
#include "sequence/TFSequenceForm.h"
#include "sequence/core/TSequenceDiagram.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"
#include "uml/TAFrameDiagram.h"
#include "uml/UMLCommandIds.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

// The tests turn source text into diagrams and diagrams into text or Pascal, then compare the open
// windows, the tabs and the files written beside the source. A window is looked up by its path and
// a type mark: "%U%" for class diagrams, "%S%" for structograms and "%Q%" for sequence diagrams.
// Tests that work with sequence diagrams register that kind first. Questions to the user are
// answered by a ScriptedDialogs object, whose answers have to be queued before the command that
// asks.
TEST_F(EditorShellTest, ClassInUMLWindowMakesASavedDiagramOfTheFilesClasses) {
  const QString pas = File(QStringLiteral("Shapes.pas"), "unit Shapes;\ninterface\ntype\n  TShape = class\n  end;\n"
                                                         "implementation\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  ScriptedDialogs dialogs;
  java->EditorForm->TBClassOpen->trigger();
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
  const QString uml = files.filePath(QStringLiteral("Shapes.uml"));
  EXPECT_NE(java->GibTDIFensterTyp(uml, QStringLiteral("%U%")), nullptr);
  QFile f(uml);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("TShape"));
  EXPECT_EQ(java->Menus.MIReopen->actions().first()->text(), QStringLiteral("&1 ") + uml);
}

// The diagram "Klasse öffnen" makes from the editor is laid out and has its connections by the
// time it is first written: a subclass stands below its base, the file lists both lines.
TEST_F(EditorShellTest, ClassInUMLWindowSavesALaidOutDiagramWithItsConnections) {
  // The source holds one relation of each sort: TTier has a field of type TFutter, and THund
  // descends from TTier.
  const QString pas = File(QStringLiteral("Tiere.pas"), "unit Tiere;\ninterface\ntype\n"
                                                        "  TFutter = class\n  end;\n"
                                                        "  TTier = class\n  public\n    Futter: TFutter;\n  end;\n"
                                                        "  THund = class(TTier)\n  end;\n"
                                                        "implementation\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  ScriptedDialogs dialogs;
  java->EditorForm->TBClassOpen->trigger();
  // The file is read straight after the command, with no save in between, so it shows the state of
  // the first write.
  QFile f(files.filePath(QStringLiteral("Tiere.uml")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QMap<QString, QMap<QString, QString>> ini;
  QString section;
  // A small ini reader: a line in brackets starts a section, so "[Connections]" gives
  // "Connections". Other lines are split at their first "=", which leaves further ones in the
  // value. Lines without "=" or without a key are skipped.
  for (const QByteArray &raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      section = line.mid(1, line.size() - 2);
    } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
      ini[section][line.left(eq)] = line.mid(eq + 1);
    }
  }
  // Y grows downwards, so the box with the larger value stands lower in the diagram.
  const auto y = [&](const char *box) { return ini[QStringLiteral("Box:  - ") + box].value("Y").toInt(); };
  EXPECT_GT(y("THund"), y("TTier")); // inheritance runs upwards
  const QStringList lines = ini["Connections"].values();
  // A connection's value begins with its two classes, separated by "#", the subclass before its
  // base. Only this beginning is compared, so the remaining fields may change without breaking the
  // test.
  const auto has = [&](const char *start) {
    for (const QString &l : lines)
      if (l.startsWith(QLatin1String(start)))
        return true;
    return false;
  };
  EXPECT_TRUE(has("THund#TTier#Inheritends#")) << lines.join(u' ').toStdString();
  EXPECT_TRUE(has("TTier#TFutter#")) << lines.join(u' ').toStdString();
}

TEST_F(EditorShellTest, TheSelectedPascalTextBecomesTheStructogramBesideTheFile) {
  const QString a = File(QStringLiteral("gen.pas"), "begin\n  x := 1;\n  y := 2\nend.\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setSelection(1, 0, 2, 8);
  e->MICreateStructogram->trigger();
  // The diagram takes the folder and base name of its source, so gen.pas gives gen.jsg.
  const QString jsg = files.filePath(QStringLiteral("gen.jsg"));
  TFFormular *s = java->GibTDIFensterTyp(jsg, QStringLiteral("%S%"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(java->getActiveForm(), s);
  QFile f(jsg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // The structogram's file writes an assignment with "=", so "x := 1" has to be looked for as "x =
  // 1".
  EXPECT_TRUE(text.contains("x = 1")) << text.constData();
  EXPECT_TRUE(text.contains("y = 2")) << text.constData();
}

namespace {

// The sample starts with the three bytes of the UTF-8 byte order mark and uses CRLF line ends.
// Tests rely on both: one cuts off the mark with mid(3) and finds its insertion point by
// "bezahle\r\n". It holds two participants and one message, and the lines with "#" are comments.
const QByteArray SequenceFile =
    "\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\nActor1 | 20\r\nKasse | 200\r\n\r\n[Messages]\r\n"
    "# Object1 ->  Object2 | synchron message\r\n# Object1 --> Object2 | return message\r\n"
    "# Object1 ->> Object2 | asynchron message\r\n# Object1 ->o Object2 | new message\r\n"
    "# Object1 ->x Object2 | close message\r\nActor1 -> Kasse | bezahle\r\n\r\n[Diagram]\r\nTop=30\r\n"
    "FontName=Segoe UI\r\nFontSize=12\r\n";

// Opens the diagram file and its text beside it ("Als Text"): the diagram, the text's editor in
// front.
TFSequenceForm *OpenWithText(TFJava *java, const QString &path) {
  if (!java->Open(path))
    return nullptr;
  // The pointer is taken before the text is opened, because the text's editor then becomes the
  // active child. It is null when the active child is no sequence diagram, and callers check for
  // that.
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  if (s)
    s->MIPopupAsTextClick();
  return s;
}

} // namespace

TEST_F(EditorShellTest, SequenceDiagramsOpenByTheirExtensionOnce) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  ASSERT_TRUE(java->Open(d));
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Pathname, d);
  EXPECT_EQ(TabPaths(), QStringList{d});
  // Opening a file that already has a window returns false, although nothing failed, and adds no
  // second window.
  EXPECT_FALSE(java->Open(d));
  EXPECT_EQ(java->TDIFormsList.size(), 1);
  // a file that cannot be read leaves no window behind
  ScriptedDialogs dialogs;
  // The message about the bad file is answered in advance. Events are processed before the windows
  // are counted, so one that closes through the queue is gone by then.
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(File(QStringLiteral("bad.jsd"), "[Diagram]\r\nFontSize=0\r\n")));
  QApplication::processEvents();
  EXPECT_EQ(java->TDIFormsList.size(), 1);
}

// The diagram and an editor of its file are open side by side under one path, so path alone does
// not tell them apart. The test follows the pair through a second request for the text, a save of
// the edited text and the closing of the diagram.
TEST_F(EditorShellTest, ADiagramSavedAsTextIsReadAgain) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  // The QPointer becomes null if the window is destroyed. The check after the save uses this to
  // show that the same diagram window is still there.
  QPointer<TFSequenceForm> s = OpenWithText(java, d);
  ASSERT_TRUE(s);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Pathname, d);
  EXPECT_EQ(java->ActiveTDIChild, e);
  // The text's tab reads differently from the diagram's.
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(s->Number)), QStringLiteral("kasse.jsd"));
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(e->Number)), QStringLiteral("kasse.jsd (Text)"));
  // So do their entries of the window menu.
  EXPECT_EQ(WindowEntries(), (QStringList{"&1 " + d, "&2 " + d + " (Text)"}));
  // Back in the diagram, a second "Als Text" brings the same text window to the front.
  const qsizetype windows = java->TDIFormsList.size();
  // The diagram is brought to the front again first, so that the next check shows the command
  // switching back to the text.
  s->OpenWindow();
  ASSERT_EQ(java->ActiveTDIChild, s.data());
  s->MIPopupAsTextClick();
  EXPECT_EQ(java->ActiveTDIChild, e);
  EXPECT_EQ(java->TDIFormsList.size(), windows);
  e->Editor->setText(
      QString::fromUtf8(SequenceFile.mid(3))
          .replace(QStringLiteral("bezahle\r\n"), QStringLiteral("bezahle\r\nKasse --> Actor1 | quittung\r\n")));
  e->SetModified(true);
  // Saving the text must make the open diagram read its file again. It had one message, and the
  // added "Kasse --> Actor1 | quittung" becomes the second, at index 1.
  ASSERT_TRUE(java->DoSave(e, false));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Diagram->MessageCount(), 2);
  EXPECT_EQ(s->Diagram->Message(1)->Message, QStringLiteral("quittung"));
  // The mark goes with the diagram.
  s->Close();
  QApplication::processEvents();
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(e->Number)), QStringLiteral("kasse.jsd"));
}

// The diagram's own save is no change from outside for its text: the text shows what was written
// without a question; a text with edits of its own keeps them.
TEST_F(EditorShellTest, ADiagramsOwnSaveIsNoOutsideChangeForItsText) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  QPointer<TFSequenceForm> s = OpenWithText(java, d);
  ASSERT_TRUE(s);
  QPointer<TFEditForm> e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->Pathname, d);
  // Both rounds use the same two windows, and their order matters: the second leaves the text
  // modified, so the round with an unchanged text has to come first.
  for (bool textEdited : {false, true}) {
    SCOPED_TRACE(textEdited ? "text edited" : "text unchanged");
    if (textEdited) {
      e->Editor->setText(e->Editor->text() + QStringLiteral("# mine\r\n"));
      e->SetModified(true);
    }
    const QString before = e->Editor->text();
    s->OpenWindow();
    // Adding an actor modifies the diagram, so the save below writes something new to the file
    // they share.
    s->TBActorClick();
    ASSERT_TRUE(s->Modified());
    ScriptedDialogs dialogs;
    // A "no" is ready in case a question comes up. With an unchanged text none may be asked, which
    // the empty list of questions shows.
    dialogs.AnswerMessage(mrNo);
    ASSERT_TRUE(java->DoSave(s, false));
    QFile file(d);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The byte order mark is dropped here and carriage returns are dropped on both sides below, so
    // only the content is compared.
    const QString written = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF));
    e->OpenWindow();
    // The age check is called directly instead of waiting for its timer. The second call shows
    // that the first left nothing behind that would still be reported.
    java->EditorAgeTimerTimer();
    java->EditorAgeTimerTimer();
    ASSERT_TRUE(e);
    if (!textEdited) {
      EXPECT_TRUE(dialogs.questions.isEmpty()) << qPrintable(dialogs.questions.value(0).text);
      EXPECT_EQ(e->Editor->text().remove(u'\r'), QString(written).remove(u'\r'));
      EXPECT_FALSE(e->Modified());
    } else {
      EXPECT_EQ(e->Editor->text(), before);
      EXPECT_TRUE(e->Modified());
    }
  }
}

TEST_F(EditorShellTest, ANewSequenceDiagramIsNamedBySaveAs) {
  RegisterSequenceKind();
  ScriptedDialogs dialogs;
  // An empty path stands for a cancelled dialog, after which no window may remain.
  dialogs.AnswerSave(QString());
  java->MINewSequencediagramClick();
  QApplication::processEvents();
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  const QString d = files.filePath(QStringLiteral("neu.jsd"));
  dialogs.AnswerSave(d);
  // The tool button has to ask for the name just as the menu command did. Once named, the diagram
  // is written at once, so it is unmodified and its file exists.
  java->Menus.TBSequence->trigger();
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Pathname, d);
  EXPECT_FALSE(s->Modified());
  EXPECT_TRUE(QFileInfo::exists(d));
  EXPECT_EQ(TabPaths(), QStringList{d});
}

TEST_F(EditorShellTest, ASequenceDiagramBesideAUMLWindowRecordsItsCalls) {
  RegisterSequenceKind();
  const QString uml = files.filePath(QStringLiteral("Shop.uml"));
  TFUMLForm *u = UMLCommands::NewDiagram(uml, QString());
  ASSERT_NE(u, nullptr);
  // The sequence diagram command works on the class diagram in front, so that window is made the
  // active one before the menu states are read.
  u->Enter();
  const QString jsd = files.filePath(QStringLiteral("Shop.jsd"));
  // The target file is put there on purpose, so that the command has to ask before it writes.
  File(QStringLiteral("Shop.jsd"), SequenceFile);
  // an existing file is overwritten only after a yes
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  java->UpdateMenuItems();
  ASSERT_TRUE(java->Menus.ItemOf(UMLCommand::CreateSequencediagram)->isEnabled());
  java->Menus.ItemOf(UMLCommand::CreateSequencediagram)->trigger();
  EXPECT_EQ(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")), nullptr);
  dialogs.AnswerMessage(mrYes);
  java->Menus.ItemOf(UMLCommand::CreateSequencediagram)->trigger();
  QPointer<TFSequenceForm> s = qobject_cast<TFSequenceForm *>(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")));
  ASSERT_TRUE(s);
  // the new diagram is in front, and it is a document with its lifeline to save
  EXPECT_EQ(java->ActiveTDIChild, s);
  EXPECT_EQ(ShownDocument(), s);
  EXPECT_TRUE(s->Modified());
  java->UpdateMenuItems();
  // Save is enabled here because the new diagram is modified. This is also why the state is
  // updated after the check of Modified().
  ASSERT_TRUE(java->Menus.MISave->isEnabled());
  java->Menus.MISave->trigger();
  EXPECT_FALSE(s->Modified());
  QFile written(jsd);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("Actor"));
  // the class diagram's own popup does the same: it reuses the window and adds one more "Actor"
  u->OpenWindow();
  u->RtfdDiagram()->Frame->MIWindowPopupCreateSequencediagram->trigger();
  EXPECT_EQ(java->ActiveTDIChild, s);
  // The list holds the actor of the first command and the one just added, the new one last.
  ASSERT_EQ(s->Diagram->LifeLines().size(), 2u);
  EXPECT_EQ(s->Diagram->LifeLines()[1]->Participant, QStringLiteral("Actor"));
  // The class diagram keeps a link to its sequence window. Closing that window at the end must set
  // the link back to null.
  EXPECT_EQ(u->RtfdDiagram()->SequenceForm.data(), static_cast<QObject *>(s.data()));
  // the class diagram's reports become messages between participants made as they are named
  u->RtfdDiagram()->ShowMethodEntered(QStringLiteral("Kasse.<init>()"), QStringLiteral("Actor"), QStringLiteral("k@1"),
                                      QString());
  // The message shows the argument values in place of the parameter types: "zahle(int)" with "5"
  // becomes "zahle(5)".
  u->RtfdDiagram()->ShowMethodEntered(QStringLiteral("Kasse.zahle(int)"), QStringLiteral("Actor"),
                                      QStringLiteral("k@1"), QStringLiteral("5"));
  u->RtfdDiagram()->ShowMethodExited(QStringLiteral("true, Kasse.zahle(int)"), QStringLiteral("k@1"),
                                     QStringLiteral("Actor"), QStringLiteral("true"));
  u->RtfdDiagram()->ShowObjectDeleted(QStringLiteral("Actor"), QStringLiteral("k@1"));
  // Each of the four reports adds one message in the order of the calls: the creation at index 0,
  // the call at 1, its return at 2 and the deletion at 3.
  ASSERT_EQ(s->Diagram->MessageCount(), 4);
  EXPECT_EQ(s->Diagram->Message(1)->Message, QStringLiteral("zahle(5)"));
  EXPECT_EQ(s->Diagram->Message(2)->ArrowStyle, sequence::TArrowStyle::casReturn);
  // Only "k@1" is new beside the two actors. The later reports find it by name and add no further
  // lifeline.
  EXPECT_EQ(s->Diagram->LifeLines().size(), 3u);
  s->Close();
  EXPECT_EQ(u->RtfdDiagram()->SequenceForm.data(), nullptr);
}

TEST_F(EditorShellTest, TheEditorPopupMakesTheSequenceDiagramBesideItsFile) {
  RegisterSequenceKind();
  const QString pas = File(QStringLiteral("Kasse.pas"), "program Kasse;\nbegin\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  // No Kasse.jsd exists yet, so this first command creates it without having to ask about
  // overwriting.
  e->MICreateSequencediagram->trigger();
  const QString jsd = files.filePath(QStringLiteral("Kasse.jsd"));
  auto *s = qobject_cast<TFSequenceForm *>(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(java->ActiveTDIChild, s); // where the user goes on
  EXPECT_EQ(ShownDocument(), s);
  // the second time the open diagram is reused without a question
  ScriptedDialogs dialogs;
  // No answer is queued, and any question asked from here on would appear in the dialogs' list,
  // which has to stay empty.
  e->MICreateSequencediagram->trigger();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(TabPaths().count(jsd), 1);
}

TEST_F(EditorShellTest, GeneratedPascalFollowsTheConfiguredTemplateFiles) {
  RegisterStructogramKind();
  TFObjectGenerator generator;
  // A line with "#" names the control structure, and "|" marks where its condition goes. The
  // condition "a" therefore turns "solange | tue" into "solange a tue". These words are not
  // Pascal, so they can only have come from this file.
  const QString structures = File(QStringLiteral("cs.txt"), "#while\nsolange | tue\n\nende;\n");
  const QString program = File(QStringLiteral("prog.pas"), "program %NAME%;\n{$mode objfpc}\nbegin\nend.\n");
  config->WriteStringFile(QStringLiteral("Templates"), QStringLiteral("Controlstructures"), structures);
  config->WriteStringFile(QStringLiteral("Templates"), QStringLiteral("Program"), program);
  config->RegistryToModel(); // as a confirmed configuration dialog reads the settings
  // The text becomes a structogram named Loop.jsg, and the program generated from it later is
  // written beside it as Loop.pas.
  java->StructogramFromText(QStringLiteral("while a do b := 1;"), files.filePath(QStringLiteral("Loop.jsg")));
  // The window is found by its type in the list of open forms. Only one structogram is open, so
  // the search cannot meet a second.
  TFStructogram *s = nullptr;
  for (TFFormular *f : java->TDIFormsList)
    if (auto *st = qobject_cast<TFStructogram *>(f))
      s = st;
  ASSERT_NE(s, nullptr);
  s->MIGenerateProgramClick();
  QFile pascal(files.filePath(QStringLiteral("Loop.pas")));
  ASSERT_TRUE(pascal.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(pascal.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("solange a tue"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ende;"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("{$mode objfpc}"))) << text.toStdString();
  // another file takes effect at the next read of the settings
  QFile::remove(files.filePath(QStringLiteral("Loop.pas")));
  // The template is rewritten under the same path, so the stored setting stays valid and only the
  // content differs. With the condition "a" it now gives "while (a) do begin".
  File(QStringLiteral("cs.txt"), "#while\nwhile (|) do begin\n\nend;\n");
  config->RegistryToModel();
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes); // its editor is still open
  s->MIGenerateProgramClick();
  QFile again(files.filePath(QStringLiteral("Loop.pas")));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_TRUE(again.readAll().contains("while (a) do begin"));
}

TEST_F(EditorShellTest, CancellingTheNameOfANewDiagramChangesNothing) {
  // Three documents, each of them in front in turn: a new structogram or sequence diagram whose
  // name question is cancelled leaves the tabs and the one in front as they were.
  RegisterStructogramKind();
  RegisterSequenceKind();
  for (const char *name : {"a.pas", "b.pas", "c.pas"})
    ASSERT_TRUE(java->Open(File(QString::fromLatin1(name))));
  // This snapshot is what each round is compared with, and tabs[front] also tells which document
  // must be in front.
  const QStringList tabs = TabPaths();
  ScriptedDialogs dialogs;
  // Each of the two kinds is started by its menu item and by its tool button, with each of the
  // three tabs in front, which makes twelve rounds.
  for (QAction *command : {java->Menus.MINewStructogram, java->Menus.TBStructogram, java->Menus.MINewSequencediagram,
                           java->Menus.TBSequence})
    for (int front = 0; front < 3; ++front) {
      SCOPED_TRACE((command->objectName() + u' ' + QString::number(front)).toStdString());
      // Changing the tab switches the document as a click on it would. The events are processed so
      // that the switch is complete before the active form is noted.
      java->myTabBar->setCurrentIndex(front);
      QApplication::processEvents();
      TFFormular *active = java->getActiveForm();
      ASSERT_EQ(active->Pathname, tabs[front]);
      // One cancelled answer is queued for each round, because each command asks for a name once.
      dialogs.AnswerSave(QString());
      command->trigger();
      QApplication::processEvents();
      // The tab list, the tab index, the active form and the document shown are compared
      // separately, since one of them could move while the others stay.
      EXPECT_EQ(TabPaths(), tabs);
      EXPECT_EQ(java->myTabBar->currentIndex(), front);
      EXPECT_EQ(java->getActiveForm(), active);
      EXPECT_EQ(ShownDocument(), active);
    }
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}
