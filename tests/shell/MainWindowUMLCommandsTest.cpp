// The main window's UML items and commands on the active class diagram: their enabling, printing, the options confirmed
// and a comment under a style.
#include "MainWindowUMLSupport.h"
#include "uml/UMLCommands.h"
#include "common/WhenModal.h"

#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "editor/TStyledMemo.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "uml/TRtfdDiagram.h"
#include "editor/TSynEditEx.h"
#include "util/widgets/Controls.h"
#include "uml/UMLCommandIds.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include "uml/core/UMLTag.h"

// The main window's UML items and their tool buttons are slots the class diagram's kind fills:
// each runs the command the kind registered for its id and is enabled as the kind says.
TEST_F(MainWindowUMLTest, TheUMLItemsRunAndEnableAsTheDiagramKindSays) {
  const TDocumentKind original = *DocumentKinds().ByTag(TagUML);
  struct Restore {
    TDocumentKind kind;
    ~Restore() { DocumentKinds().Register(kind); }
  } restore{original};
  QStringList ran;
  bool enabled = true;
  TDocumentKind kind = original;
  kind.Commands.clear();
  const struct {
    TCommand id;
    QAction *item;
  } filled[] = {{UMLCommand::NewComment, java->Menus.ItemOf(UMLCommand::NewComment)},
                {UMLCommand::DiagramFromOpenFiles, java->Menus.ButtonOf(UMLCommand::DiagramFromOpenFiles)},
                {UMLCommand::NewClass, java->Menus.ButtonOf(UMLCommand::NewClass)},
                {UMLCommand::ClassOpen, java->Menus.ItemOf(UMLCommand::ClassOpen)}};
  for (const auto &slot : filled) {
    TKindCommand c;
    c.Id = slot.id;
    c.Run = [&ran, slot](TFFormular *from) { ran << slot.item->objectName() + (from ? "+doc" : ""); };
    c.Enabled = [&enabled] { return enabled; };
    kind.Commands << c;
  }
  DocumentKinds().Register(kind);
  for (bool on : {true, false}) {
    enabled = on;
    java->UpdateMenuItems();
    for (const auto &slot : filled)
      EXPECT_EQ(slot.item->isEnabled(), on) << slot.item->objectName().toStdString();
  }
  enabled = true;
  java->UpdateMenuItems();
  for (const auto &slot : filled)
    slot.item->trigger();
  EXPECT_EQ(ran, (QStringList{"MINewComment", "TBDiagramFromOpenFiles", "TBClass", "MIClassOpen"}));
  EXPECT_EQ(UMLWindows(), 0); // nothing but the kind's commands ran
}

// Without a default printer (a fresh desktop has none) "Drucken" of a diagram opens the print
// dialog, which offers a PDF file; no message blocks it.
TEST_F(MainWindowUMLTest, PrintingWithoutADefaultPrinterOpensThePrintDialog) {
  if (HasDefaultPrinter())
    GTEST_SKIP() << "this machine has a default printer";
  java->Open(Write("A.pas", UnitA));
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  ASSERT_TRUE(UMLCommands::ActiveDiagram());
  QString shown;
  WhenModal([&](QWidget *w) {
    shown = QString::fromLatin1(w->metaObject()->className());
    qobject_cast<QDialog *>(w)->reject();
  });
  java->Menus.MIPrint->trigger();
  EXPECT_EQ(shown, QStringLiteral("QPrintDialog"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(MainWindowUMLTest, TheUMLMenuActsOnTheActiveDiagram) {
  const QString pas = Write("Draw.pas", DrawUnit);
  java->Open(pas);
  EXPECT_FALSE(java->Menus.ItemOf(UMLCommand::NewComment)->isEnabled());
  UMLCommands::OpenInDiagram(pas);
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(u);
  java->UpdateMenuItems();
  for (QAction *a : {java->Menus.ItemOf(UMLCommand::NewComment), java->Menus.ItemOf(UMLCommand::NewLayout),
                     java->Menus.ItemOf(UMLCommand::Refresh), java->Menus.ItemOf(UMLCommand::SaveAsPicture)})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  java->Menus.ItemOf(UMLCommand::NewComment)->trigger();
  EXPECT_TRUE(View(u)->FindBox("Comment: 2"));
  java->Menus.ItemOf(UMLCommand::NewComment)->trigger();
  EXPECT_TRUE(View(u)->FindBox("Comment: 3"));
  u->Save(false);
  ASSERT_FALSE(u->Modified());
  java->Menus.ItemOf(UMLCommand::NewLayout)->trigger();
  EXPECT_TRUE(u->Modified());
}

// Once the last document is closed, whichever way, nothing is left to save or to edit: the menu
// says so at once.
TEST_F(MainWindowUMLTest, SaveAndTheClassCommandsAreOffOnceTheLastDocumentIsClosed) {
  const QString pas = Write("Draw.pas", DrawUnit);
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "after an edit" : "unmodified");
    java->Open(pas);
    UMLCommands::OpenInDiagram(pas);
    TFUMLForm *u = UMLCommands::ActiveDiagram();
    ASSERT_TRUE(u);
    if (modified)
      u->SetModified(true);
    java->UpdateMenuItems();
    ASSERT_TRUE(java->Menus.MISave->isEnabled());
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo); // the edit is given up
    for (int guard = 0; guard < 5 && !java->TDIFormsList.isEmpty(); ++guard)
      java->MICloseClick();
    QApplication::processEvents();
    ASSERT_TRUE(java->TDIFormsList.isEmpty());
    for (QAction *a :
         {java->Menus.MISave, java->Menus.TBSave, java->Menus.MISaveAs, java->Menus.MIClose,
          java->Menus.ItemOf(UMLCommand::ClassEditor), java->Menus.ItemOf(UMLCommand::NewComment),
          java->Menus.ItemOf(UMLCommand::CreateSequencediagram), java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  }
}

// The configuration confirmed while a structogram is in front hands the options to the diagram
// behind it: the structogram stays in front, an unmodified diagram stays unmodified and its file
// unwritten, a modified one stays modified.
TEST_F(MainWindowUMLTest, ConfirmedOptionsLeaveTheActiveWindowAndTheDiagramsStateAlone) {
  UMLCommands::OpenInDiagram(Write("A.pas", UnitA));
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  ASSERT_FALSE(u->Modified());
  const QByteArray saved = Read(Path("A.uml"));
  java->StructogramFromText("begin\n  x := 1;\nend.\n", Path("S.jsg"));
  TFFormular *front = java->getActiveForm();
  ASSERT_TRUE(front && front != u);
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified" : "unmodified");
    u->SetModified(modified);
    java->SetActiveDocument(front);
    front->OpenWindow();
    QApplication::processEvents();
    u->SetOptions();
    QApplication::processEvents();
    EXPECT_EQ(java->getActiveForm(), front);
    EXPECT_EQ(java->getSelectedTabForm(), front);
    EXPECT_EQ(u->Modified(), modified);
    EXPECT_TRUE(Box(u, "TA"));
    if (!modified) {
      EXPECT_EQ(Read(Path("A.uml")), saved);
    }
  }
}

// A comment box holds its text in a styled memo: under a GUI style the style hook reaches it, and
// it keeps the note's colour while enabled.
TEST_F(MainWindowUMLTest, ACommentKeepsItsColoursUnderAStyle) {
  TSynEdit::StyleProvider = [] {
    TSynEdit::StyleColors c;
    c.SystemStyle = false;
    c.Edit = QColor(30, 30, 30);
    return c;
  };
  RegisterStyleHooks();
  struct Reset {
    ~Reset() {
      UnregisterStyleHooks();
      TSynEdit::StyleProvider = nullptr;
    }
  } reset;
  UMLCommands::OpenInDiagram(Write("A.pas", UnitA));
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  u->TBCommentClick();
  auto *note = qobject_cast<kiv::TRtfdCommentBox *>(View(u)->FindBox("Comment: 2"));
  ASSERT_TRUE(note);
  QApplication::processEvents();
  TStyleHookColor *hook = StyleHookOf(note->TrMemo);
  ASSERT_NE(hook, nullptr);
  const QColor paper = TColorToQColor(UMLSettings().CommentColor);
  EXPECT_EQ(hook->Brush(), paper);
  EXPECT_EQ(note->TrMemo->palette().color(QPalette::Active, QPalette::Base), paper);
}
