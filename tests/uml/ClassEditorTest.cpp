// The class editor window on a source editor: the tree of classes, the pages a selection shows,
// applying the pages into the editor's text, input checks, and its runs from the main window's
// class-editor queue.
#include "UMLTestSupport.h"

#include "config/TRadioGroup.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "shell/TFJava.h"
#include "uml/TFClassEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const char *const TwoClasses = "unit Shapes;\n"
                               "\n"
                               "interface\n"
                               "\n"
                               "type\n"
                               "  IDrawable = interface\n"
                               "    procedure Paint;\n"
                               "  end;\n"
                               "\n"
                               "  TShape = class\n"
                               "  private\n"
                               "    aCount: integer;\n"
                               "  public\n"
                               "    procedure Draw;\n"
                               "  end;\n"
                               "\n"
                               "implementation\n"
                               "\n"
                               "procedure TShape.Draw;\n"
                               "begin\n"
                               "  writeln(aCount);\n"
                               "end;\n"
                               "\n"
                               "end.\n";

} // namespace

class ClassEditorTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    editor = std::make_unique<TFEditForm>();
    editor->Open(Write("Shapes.pas", TwoClasses), QString());
    classEditor = std::make_unique<TFClassEditor>();
    ASSERT_TRUE(classEditor->CreateTreeView(editor.get(), nullptr));
  }
  void TearDown() override {
    classEditor.reset();
    editor.reset();
    UMLTest::TearDown();
  }
  QString Text() const { return editor->Editor->Text(); }
  QTreeWidgetItem *Top(int i) const { return classEditor->TreeView->topLevelItem(i); }
  void Select(QTreeWidgetItem *node) { classEditor->TreeView->setCurrentItem(node); }
  QStringList Children(QTreeWidgetItem *folder) const {
    QStringList l;
    for (int i = 0; i < folder->childCount(); ++i)
      l << folder->child(i)->text(0);
    return l;
  }

  std::unique_ptr<TFEditForm> editor;
  std::unique_ptr<TFClassEditor> classEditor;
};

TEST_F(ClassEditorTest, TheTreeShowsEveryClassWithItsMembers) {
  QTreeWidget *tree = classEditor->TreeView;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(Top(0)->text(0), "IDrawable");
  EXPECT_EQ(Top(1)->text(0), "TShape");
  EXPECT_EQ(Children(Top(1)), QStringList({"Attribute", "Methoden"}));
  EXPECT_EQ(Children(Top(1)->child(0)), QStringList({"aCount: integer"}));
  EXPECT_EQ(Children(Top(1)->child(1)), QStringList({"Draw"}));
  EXPECT_EQ(Children(Top(0)->child(1)), QStringList({"Paint"}));
  // The attributes folder of the class added last is selected, and its page shown.
  EXPECT_EQ(tree->currentItem(), Top(1)->child(0));
  EXPECT_EQ(classEditor->PageControl->currentWidget(), classEditor->TSAttributes);
  EXPECT_EQ(classEditor->EClass->text(), "TShape");
}

TEST_F(ClassEditorTest, SelectingNodesFillsThePages) {
  Select(Top(1)->child(0)->child(0));
  EXPECT_EQ(classEditor->EAttributeName->text(), "aCount");
  EXPECT_EQ(classEditor->CBAttributeType->currentText(), "integer");
  EXPECT_EQ(classEditor->RGAttributeAccess->ItemIndex(), 0);
  EXPECT_FALSE(classEditor->CBgetMethod->isChecked());
  Select(Top(1)->child(1)->child(0));
  EXPECT_EQ(classEditor->PageControl->currentWidget(), classEditor->TSMethods);
  EXPECT_EQ(classEditor->CBMethodname->currentText(), "Draw");
  EXPECT_EQ(classEditor->RGMethodKind->ItemIndex(), 1);
  EXPECT_EQ(classEditor->RGMethodAccess->ItemIndex(), 2);
  // An interface: the switch offers the class, and the class-only controls go.
  Select(Top(0));
  EXPECT_EQ(classEditor->PageControl->currentWidget(), classEditor->TSClass);
  EXPECT_EQ(classEditor->BInterface->text(), "Klasse");
  EXPECT_TRUE(classEditor->CBKlasseAbstract->isHidden());
  EXPECT_EQ(classEditor->RGMethodKind->Items(), QStringList({"Prozedur", "Funktion"}));
  Select(Top(1));
  EXPECT_EQ(classEditor->BInterface->text(), "Interface");
  EXPECT_EQ(classEditor->RGMethodKind->Items().size(), 3);
}

TEST_F(ClassEditorTest, ApplyingTheAttributesPageWritesIntoTheEditor) {
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->CBgetMethod->setChecked(true);
  classEditor->CBsetMethod->setChecked(false);
  classEditor->BAttributeChangeClick();
  EXPECT_TRUE(Text().contains("    aSize: integer;"));
  EXPECT_TRUE(Text().contains("    function getASize: integer;"));
  EXPECT_TRUE(Text().contains("  function TShape.getASize: integer;"));
  EXPECT_TRUE(editor->GetModified());
  EXPECT_EQ(classEditor->TreeView->currentItem()->text(0), "aSize: integer");
  EXPECT_EQ(Children(Top(1)->child(1)), QStringList({"Draw", "getASize: integer"}));
  // A second attribute of the name is refused with a message.
  dialogs.AnswerMessage(mrOk);
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  classEditor->CBAttributeType->setEditText("real");
  const QString before = Text();
  classEditor->BAttributeChangeClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, "aSize existiert schon");
  EXPECT_EQ(Text(), before);
}

TEST_F(ClassEditorTest, InvalidInputStopsTheApply) {
  Select(Top(1)->child(0));
  const QString before = Text();
  classEditor->EAttributeName->setText("1x y");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(classEditor->EAttributeName->text(), "xy"); // shown first, written at the next apply
  EXPECT_EQ(classEditor->EAttributeName->cursorPosition(), 2);
  EXPECT_EQ(Text(), before);
  for (const char *type : {"TList<>", "array["}) {
    classEditor->CBAttributeType->setEditText(type);
    classEditor->BAttributeChangeClick();
    EXPECT_EQ(Text(), before) << type;
  }
  classEditor->EAttributeName->setText("private");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(Text(), before);
}

TEST_F(ClassEditorTest, ApplyingTheMethodsPageWritesAndDeletes) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Move");
  classEditor->RGMethodKind->setItemIndex(1);
  classEditor->LBParams->addItem("dx: integer");
  classEditor->BMethodChangeClick();
  EXPECT_TRUE(Text().contains("    procedure Move(dx: integer);"));
  EXPECT_TRUE(Text().contains("  procedure TShape.Move(dx: integer);"));
  EXPECT_EQ(classEditor->TreeView->currentItem()->text(0), "Move(dx: integer)");
  // The new method holds nothing of the user's: deleted without a question.
  classEditor->BMethodDeleteClick();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_FALSE(Text().contains("Move"));
  // Draw holds code: the question comes, and No keeps it.
  Select(Top(1)->child(1)->child(0));
  dialogs.AnswerMessage(mrNo);
  classEditor->BMethodDeleteClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith("Die Methode Draw enthält Quellcode."));
  EXPECT_TRUE(Text().contains("procedure TShape.Draw;"));
}

TEST_F(ClassEditorTest, ChoosingAReturnTypeMakesAFunction) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Area");
  classEditor->CBMethodType->setFocus();
  QTest::keyClicks(classEditor->CBMethodType, "real");
  EXPECT_EQ(classEditor->RGMethodKind->ItemIndex(), 2);
  // Typing alone applies nothing.
  EXPECT_FALSE(Text().contains("Area"));
  QTest::keyClick(classEditor->CBMethodname, Qt::Key_Return);
  EXPECT_TRUE(Text().contains("    function Area: real;"));
  EXPECT_TRUE(Text().contains("    result:= 0;"));
}

TEST_F(ClassEditorTest, TheClassPageRenamesLive) {
  Select(Top(1));
  classEditor->EClass->selectAll();
  QTest::keyClicks(classEditor->EClass, "TForm");
  EXPECT_TRUE(Text().contains("TForm = class"));
  EXPECT_TRUE(Text().contains("procedure TForm.Draw;"));
  EXPECT_EQ(Top(1)->text(0), "TForm");
  EXPECT_EQ(classEditor->TreeView->currentItem(), Top(1));
}

TEST_F(ClassEditorTest, DroppingAMethodOnAnotherMovesIt) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Clear");
  classEditor->BMethodChangeClick();
  QTreeWidgetItem *methods = Top(1)->child(1);
  ASSERT_EQ(Children(methods), QStringList({"Draw", "Clear"}));
  classEditor->MoveNode(methods, methods->child(1));
  EXPECT_EQ(Children(Top(1)->child(1)), QStringList({"Clear", "Draw"}));
  EXPECT_LT(Text().indexOf("procedure TShape.Clear;"), Text().indexOf("procedure TShape.Draw;"));
}

TEST_F(ClassEditorTest, ReadOnlyTextDisablesTheCommands) {
  editor->Editor->setReadOnly(true);
  classEditor->UpdateTreeView();
  EXPECT_FALSE(classEditor->ActionApply->isEnabled());
  EXPECT_FALSE(classEditor->BAttributeNew->isEnabled());
  const QString before = Text();
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(Text(), before);
}

// ---------------------------------------------------------------- from the main window

class ClassEditorInMainWindowTest : public UMLMainWindowTest {
protected:
  // Runs once the class editor is shown, then closes it.
  void WhenShown(std::function<void(TFClassEditor *)> act) {
    auto *timer = new QTimer(java);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, java, [timer, act] {
      if (FClassEditor && FClassEditor->isVisible()) {
        timer->stop();
        act(FClassEditor);
        FClassEditor->ActionClose->trigger();
        timer->deleteLater();
      }
    });
    timer->start();
  }
};

TEST_F(ClassEditorInMainWindowTest, TheQueueRunsTheClassEditorOnTheEditor) {
  const QString path = Write("Shapes.pas", TwoClasses);
  java->Open(path);
  int classes = -1;
  WhenShown([&classes](TFClassEditor *c) {
    classes = c->TreeView->topLevelItemCount();
    c->TreeView->setCurrentItem(c->TreeView->topLevelItem(1)->child(0));
    c->EAttributeName->setText("aSize");
    c->CBAttributeType->setEditText("integer");
    c->BAttributeChangeClick();
  });
  java->MIClassEditorClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return classes >= 0 && java->KlasseBearbeiten.isEmpty(); }, 10000));
  EXPECT_EQ(classes, 2);
  // The changed editor was saved when the class editor closed.
  EXPECT_TRUE(Read(path).contains("aSize: integer;"));
  EXPECT_TRUE(FClassEditor->TreeView->topLevelItemCount() == 0); // nothing kept of the use
}

TEST_F(ClassEditorInMainWindowTest, NewClassWritesTheSkeletonAndShowsItInADiagram) {
  const QString path = Path("UStack.pas");
  dialogs.AnswerSave(path);
  QStringList tree;
  WhenShown([&tree](TFClassEditor *c) {
    for (int i = 0; i < c->TreeView->topLevelItemCount(); ++i)
      tree << c->TreeView->topLevelItem(i)->text(0);
  });
  ASSERT_TRUE(java->TBClass->isEnabled());
  java->TBClass->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.isEmpty() && java->KlasseBearbeiten.isEmpty(); }, 10000));
  EXPECT_EQ(tree, QStringList({"TStack"}));
  const QByteArray text = Read(path).replace("\r\n", "\n");
  EXPECT_TRUE(text.startsWith("Unit UStack;\n\ninterface\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\n  TStack = class \n"));
  EXPECT_TRUE(text.contains("end. // end of TStack"));
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("UStack.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TStack"));
  // Cancelling the Save As makes nothing and queues nothing.
  dialogs.AnswerSave(QString());
  java->MINewUMLClass->trigger();
  EXPECT_TRUE(java->KlasseBearbeiten.isEmpty());
}
