// The class editor window on a text in memory: the tree of classes, the pages a selection shows,
// applying the pages into the text, and the input checks.
#include "UMLTestSupport.h"

#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "config/TRadioGroup.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsModel.h"
#include "util/TLineBuffer.h"
#include "editor/core/TLineOperations.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "uml/TFClassEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Drives the class editor against a small Pascal unit held in a line buffer. The fixture parses
// that text into an object model and gives the editor callbacks to parse again, to ask whether the
// text is read-only and to mark it modified. The tests select tree nodes, fill in the page
// controls and call the handlers or type keys, then judge the outcome by the text, the tree and
// the recorded questions. The later tests that stand outside the fixture build the editor with no
// text behind it, to check that its choices survive in the settings and that its labels fit in
// every language.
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

// The order of the members matters: ops holds the addresses of text and model, and the editor
// holds callbacks into the fixture, so the editor comes last and goes first.
class ClassEditorTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    text.SetText(QString::fromUtf8(TwoClasses));
    // Cleared so that a later Modified() can only come from what the test itself did.
    text.SetModified(false);
    // The model has to hold the classes before CreateTreeView runs, as the tree is built from it.
    Parse();
    TClassEditorTarget target;
    target.Lines = &ops;
    target.Parse = [this] { Parse(); };
    target.ReadOnly = [this] { return readOnly; };
    target.Modified = [this] { text.MarkModified(); };
    classEditor = std::make_unique<TFClassEditor>();
    // A failed assertion in SetUp keeps the test body from running, so no test works on an editor
    // without its tree.
    ASSERT_TRUE(classEditor->CreateTreeView(target, nullptr));
  }
  void TearDown() override {
    // The callbacks capture this fixture, so the editor is destroyed while everything they reach
    // still exists.
    classEditor.reset();
    UMLTest::TearDown();
  }
  void Parse() {
    // The editor calls this again through its target, so the model starts empty each time instead
    // of gathering the classes of earlier texts.
    model.Clear();
    TDelphiParser parser;
    // The parser gets the buffer's present text as a stream, so unsaved edits are what it sees; no
    // Shapes.pas has to exist on disk.
    parser.ParseStream(TFileProvider::TextStream(text.Text()), model.ModelRoot(), &model, Path("Shapes.pas"), false,
                       true);
  }
  QString Text() const { return text.Text(QStringLiteral("\n")); }
  QTreeWidgetItem *Top(int i) const { return classEditor->TreeView->topLevelItem(i); }
  // Goes through the tree's current item, so the editor reacts as it does to the user's choice.
  // Choosing the node that is current already signals no change, so a test that wants a page
  // filled again must visit another node in between.
  void Select(QTreeWidgetItem *node) { classEditor->TreeView->setCurrentItem(node); }
  // The texts come in tree order, so comparing them with a list checks the order and the number of
  // children as well.
  QStringList Children(QTreeWidgetItem *folder) const {
    QStringList l;
    for (int i = 0; i < folder->childCount(); ++i)
      l << folder->child(i)->text(0);
    return l;
  }

  TLineBuffer text;
  TObjectModel model;
  TLineOperations ops{&text, &model};
  // The ReadOnly callback reads this at each call, so a test can flip it after the editor has been
  // built.
  bool readOnly = false;
  std::unique_ptr<TFClassEditor> classEditor;
};

TEST_F(ClassEditorTest, TheTreeShowsEveryClassWithItsMembers) {
  QTreeWidget *tree = classEditor->TreeView;
  // Asserted first, because topLevelItem returns null for an index out of range and the lines
  // below would follow it. The classes stand in the order of the unit: the interface is Top(0),
  // TShape is Top(1).
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(Top(0)->text(0), "IDrawable");
  EXPECT_EQ(Top(1)->text(0), "TShape");
  // The other tests rely on these positions: child(0) of a class is its attributes folder,
  // child(1) its methods folder.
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
  // The access index follows the section of the declaration: aCount stands under private and gives
  // 0, Draw below stands under public and gives 2.
  EXPECT_EQ(classEditor->RGAttributeAccess->ItemIndex(), 0);
  EXPECT_FALSE(classEditor->CBgetMethod->isChecked());
  Select(Top(1)->child(1)->child(0));
  EXPECT_EQ(classEditor->PageControl->currentWidget(), classEditor->TSMethods);
  EXPECT_EQ(classEditor->CBMethodname->currentText(), "Draw");
  // For a class, 1 is the procedure and 2 the function. An interface has one kind less in front,
  // so there the same index 1 means the function.
  EXPECT_EQ(classEditor->RGMethodKind->ItemIndex(), 1);
  EXPECT_EQ(classEditor->RGMethodAccess->ItemIndex(), 2);
  // The class's attributes are offered as parameters.
  EXPECT_EQ(classEditor->CBParameter->findText("aCount: integer"), 0);
  // The prompt stays in the field although aCount is in the list, so no parameter is chosen until
  // the user picks one.
  EXPECT_EQ(classEditor->CBParameter->currentText(), "Attribut wählen");
  // An interface: the switch offers the class, and the class-only controls go.
  Select(Top(0));
  EXPECT_EQ(classEditor->PageControl->currentWidget(), classEditor->TSClass);
  EXPECT_EQ(classEditor->BInterface->text(), "Klasse");
  EXPECT_TRUE(classEditor->CBKlasseAbstract->isHidden());
  EXPECT_EQ(classEditor->RGMethodKind->Items(), QStringList({"Prozedur", "Funktion"}));
  // Going back to a class has to undo what the interface did to the page: the button's text and
  // the third method kind return.
  Select(Top(1));
  EXPECT_EQ(classEditor->BInterface->text(), "Interface");
  EXPECT_EQ(classEditor->RGMethodKind->Items().size(), 3);
}

TEST_F(ClassEditorTest, ApplyingTheAttributesPageWritesIntoTheEditor) {
  // With the folder selected rather than an attribute, the apply adds a new attribute and leaves
  // aCount alone.
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  classEditor->CBAttributeType->setEditText("integer");
  // Asks for a getter along with the attribute. Its name is "get" and the attribute's name with a
  // capital first letter: aSize gives getASize, declared in the class and given a body in the
  // implementation part.
  classEditor->CBgetMethod->setChecked(true);
  classEditor->CBsetMethod->setChecked(false);
  classEditor->BAttributeChangeClick();
  EXPECT_TRUE(Text().contains("    aSize: integer;"));
  EXPECT_TRUE(Text().contains("    function getASize: integer;"));
  EXPECT_TRUE(Text().contains("  function TShape.getASize: integer;"));
  EXPECT_TRUE(text.Modified());
  // The tree has taken in the new text by now, and the selection has moved from the folder to the
  // attribute just written.
  EXPECT_EQ(classEditor->TreeView->currentItem()->text(0), "aSize: integer");
  EXPECT_EQ(Children(Top(1)->child(1)), QStringList({"Draw", "getASize: integer"}));
  // A second attribute of the name is refused with a message.
  dialogs.AnswerMessage(mrOk);
  // The last apply left aSize selected, so the folder is chosen again to make this one an addition
  // too.
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  // The type differs from the first aSize, which shows that the name alone decides about the
  // refusal.
  classEditor->CBAttributeType->setEditText("real");
  const QString before = Text();
  classEditor->BAttributeChangeClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, "aSize existiert schon");
  EXPECT_EQ(Text(), before);
}

TEST_F(ClassEditorTest, InvalidInputStopsTheApply) {
  Select(Top(1)->child(0));
  // Taken once and compared after each of the four applies below, so a change made by an early one
  // would show in the later checks too.
  const QString before = Text();
  // The leading digit and the blank are dropped, which leaves "xy". This apply only puts the
  // corrected name in the field, with the cursor behind its two letters, and stops there.
  classEditor->EAttributeName->setText("1x y");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(classEditor->EAttributeName->text(), "xy"); // shown first, written at the next apply
  EXPECT_EQ(classEditor->EAttributeName->cursorPosition(), 2);
  EXPECT_EQ(Text(), before);
  // The name field still holds the valid "xy", so it is the type that stops these applies: one has
  // an empty type argument, the other an unclosed bracket.
  for (const char *type : {"TList<>", "array["}) {
    classEditor->CBAttributeType->setEditText(type);
    classEditor->BAttributeChangeClick();
    EXPECT_EQ(Text(), before) << type;
  }
  // Well formed as a name, but a word of the language, so it is refused although the type is valid
  // again.
  classEditor->EAttributeName->setText("private");
  classEditor->CBAttributeType->setEditText("integer");
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(Text(), before);
}

TEST_F(ClassEditorTest, ApplyingTheMethodsPageWritesAndDeletes) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Move");
  classEditor->RGMethodKind->setItemIndex(1);
  // Each row of this list becomes a parameter between the parentheses, in the declaration as well
  // as in the body's heading.
  classEditor->LBParams->addItem("dx: integer");
  classEditor->BMethodChangeClick();
  EXPECT_TRUE(Text().contains("    procedure Move(dx: integer);"));
  EXPECT_TRUE(Text().contains("  procedure TShape.Move(dx: integer);"));
  EXPECT_EQ(classEditor->TreeView->currentItem()->text(0), "Move(dx: integer)");
  // The new method holds nothing of the user's: deleted without a question.
  classEditor->BMethodDeleteClick();
  // The delete worked on Move without a new selection, because the apply had left the new method
  // as the current node.
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_FALSE(Text().contains("Move"));
  // Draw holds code: the question comes, and No keeps it.
  Select(Top(1)->child(1)->child(0));
  // The answer has to be waiting before the click, since the handler asks while it runs.
  dialogs.AnswerMessage(mrNo);
  classEditor->BMethodDeleteClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith("Die Methode Draw enthält Quellcode."));
  EXPECT_TRUE(Text().contains("procedure TShape.Draw;"));
}

TEST_F(ClassEditorTest, ChoosingAReturnTypeMakesAFunction) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Area");
  // Typed as the focus delivers the keys: into the combo's line edit.
  QTest::keyClicks(classEditor->CBMethodType->lineEdit(), "real");
  // Index 2 is the function: typing a return type switches the kind by itself.
  EXPECT_EQ(classEditor->RGMethodKind->ItemIndex(), 2);
  // Typing alone applies nothing.
  EXPECT_FALSE(Text().contains("Area"));
  QTest::keyClick(classEditor->CBMethodname->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(Text().contains("    function Area: real;"));
  // The new body returns a value that fits its type, here 0 for real.
  EXPECT_TRUE(Text().contains("    result:= 0;"));
  EXPECT_TRUE(dialogs.questions.isEmpty()); // applied once
}

TEST_F(ClassEditorTest, TheClassPageRenamesOnceTheNameIsTyped) {
  Select(Top(1));
  // With the whole name selected, the first key replaces it: the field goes from TShape to T, and
  // the next keys make TForm of it.
  classEditor->EClass->selectAll();
  QTest::keyClicks(classEditor->EClass, "T");
  // No rename through the prefixes on the way: "T" would take every other T of the unit along.
  EXPECT_TRUE(Text().contains("TShape = class"));
  QTest::keyClicks(classEditor->EClass, "Form");
  // Return is what starts the rename, which then reaches the class declaration, the heading of
  // Draw's body and the tree.
  QTest::keyClick(classEditor->EClass, Qt::Key_Return);
  EXPECT_TRUE(Text().contains("TForm = class"));
  EXPECT_TRUE(Text().contains("procedure TForm.Draw;"));
  EXPECT_EQ(Top(1)->text(0), "TForm");
  EXPECT_EQ(classEditor->TreeView->currentItem(), Top(1));
}

TEST_F(ClassEditorTest, DroppingAMethodOnAnotherMovesIt) {
  Select(Top(1)->child(1));
  classEditor->CBMethodname->setEditText("Clear");
  classEditor->BMethodChangeClick();
  // Fetched after the apply, as the tree's nodes may have been replaced by it.
  QTreeWidgetItem *methods = Top(1)->child(1);
  ASSERT_EQ(Children(methods), QStringList({"Draw", "Clear"}));
  // The first argument is the node dropped on, here the methods folder, and the second the node
  // dragged, here Clear. Clear lands in front of Draw.
  classEditor->MoveNode(methods, methods->child(1));
  EXPECT_EQ(Children(Top(1)->child(1)), QStringList({"Clear", "Draw"}));
  // The bodies in the implementation part change places too, not only the declarations in the
  // class.
  EXPECT_LT(Text().indexOf("procedure TShape.Clear;"), Text().indexOf("procedure TShape.Draw;"));
}

TEST_F(ClassEditorTest, ReadOnlyTextDisablesTheCommands) {
  readOnly = true;
  // The flag was flipped after SetUp, so the editor has to look at it again before its commands
  // can follow.
  classEditor->UpdateTreeView();
  EXPECT_FALSE(classEditor->ActionApply->isEnabled());
  EXPECT_FALSE(classEditor->BAttributeNew->isEnabled());
  const QString before = Text();
  Select(Top(1)->child(0));
  classEditor->EAttributeName->setText("aSize");
  classEditor->CBAttributeType->setEditText("integer");
  // Calls the handler directly, past the disabled controls, so the handler itself has to leave a
  // read-only text alone.
  classEditor->BAttributeChangeClick();
  EXPECT_EQ(Text(), before);
}

TEST(ClassEditorSettings, TheChoicesComeBackUnlessDefaultModifiersIsOn) {
  ConfigSandbox box;
  TFKonfiguration config(nullptr, {}, box.prog);
  FKonfiguration = &config;
  config.WriteBoolU("UML", "DefaultModifiers", false);
  {
    TFClassEditor c;
    // Each of the five values differs from what the second half of the test finds as the default
    // (0, on, off, 1, 2), so a choice that was not stored cannot pass by chance.
    c.RGAttributeAccess->setItemIndex(2);
    c.CBgetMethod->setChecked(false);
    c.CBsetMethod->setChecked(true);
    c.RGMethodKind->setItemIndex(0);
    c.RGMethodAccess->setItemIndex(1);
    c.SaveWindow();
  }
  // Builds a new editor for each check, so nothing is carried over except through the settings.
  // The events are processed after show() so that what showing sets off is done before the check
  // looks.
  const auto shown = [](const std::function<void(TFClassEditor &)> &check) {
    TFClassEditor c;
    c.show();
    QApplication::processEvents();
    check(c);
  };
  shown([](TFClassEditor &c) {
    EXPECT_EQ(c.RGAttributeAccess->ItemIndex(), 2);
    EXPECT_FALSE(c.CBgetMethod->isChecked());
    EXPECT_TRUE(c.CBsetMethod->isChecked());
    EXPECT_EQ(c.RGMethodKind->ItemIndex(), 0);
    EXPECT_EQ(c.RGMethodAccess->ItemIndex(), 1);
  });
  // The saved choices are still in the store, but with this option on the editor starts from its
  // defaults.
  config.WriteBoolU("UML", "DefaultModifiers", true);
  shown([](TFClassEditor &c) {
    EXPECT_EQ(c.RGAttributeAccess->ItemIndex(), 0);
    EXPECT_TRUE(c.CBgetMethod->isChecked());
    EXPECT_FALSE(c.CBsetMethod->isChecked());
    EXPECT_EQ(c.RGMethodKind->ItemIndex(), 1);
    EXPECT_EQ(c.RGMethodAccess->ItemIndex(), 2);
  });
  // The global points to a local object and must be cleared before that object goes; the next test
  // also asserts that it is null.
  FKonfiguration = nullptr;
}

// The choices live in the installed settings' store, whoever installed it: settings read
// headless, without the configuration object, keep them as well, under the same keys.
TEST(ClassEditorSettings, TheChoicesComeBackFromAStoreWithoutTheConfigurationObject) {
  ConfigSandbox box;
  TSettingsModel settings;
  settings.OpenMachineStore({}, box.prog);
  settings.OpenUserStore();
  SetProgramSettings(&settings);
  // With a configuration object left over from another test, this one would not show that the
  // store alone is enough.
  ASSERT_EQ(FKonfiguration, nullptr);
  settings.WriteBoolU("UML", "DefaultModifiers", false);
  {
    TFClassEditor c;
    c.RGAttributeAccess->setItemIndex(1);
    c.CBgetMethod->setChecked(false);
    c.CBsetMethod->setChecked(true);
    c.RGMethodKind->setItemIndex(2);
    c.RGMethodAccess->setItemIndex(0);
    c.SaveWindow();
  }
  // The fallback passed to each read differs from the expected value, so a missing key fails the
  // check instead of passing as a default.
  EXPECT_EQ(settings.ReadIntegerU("ClassEditor", "RGAttributeAccess", -1), 1);
  EXPECT_FALSE(settings.ReadBoolU("ClassEditor", "CBGetMethod", true));
  EXPECT_TRUE(settings.ReadBoolU("ClassEditor", "CBSetMethod", false));
  EXPECT_EQ(settings.ReadIntegerU("ClassEditor", "RGMethodKind", -1), 2);
  EXPECT_EQ(settings.ReadIntegerU("ClassEditor", "RGMethodAccess", -1), 0);
  {
    TFClassEditor c;
    c.show();
    QApplication::processEvents();
    EXPECT_EQ(c.RGAttributeAccess->ItemIndex(), 1);
    EXPECT_FALSE(c.CBgetMethod->isChecked());
    EXPECT_TRUE(c.CBsetMethod->isChecked());
    EXPECT_EQ(c.RGMethodKind->ItemIndex(), 2);
    EXPECT_EQ(c.RGMethodAccess->ItemIndex(), 0);
  }
  // The installed settings are a local object, so they are withdrawn before it is destroyed.
  SetProgramSettings(nullptr);
}

TEST_F(ClassEditorTest, TheNamingOptionStartsNewNamesWithItsLetters) {
  ConfigSandbox box;
  TFKonfiguration config(nullptr, {}, box.prog);
  FKonfiguration = &config;
  config.AttributesAParametersP = true;
  classEditor->show();
  Select(Top(1)->child(1));
  EXPECT_EQ(classEditor->CBParamName->currentText(), "p");
  Select(Top(1)->child(1)->child(0));
  // The visit to Draw and the return to the folder make the attributes page fill again, now with
  // the option on.
  Select(Top(1)->child(0));
  EXPECT_EQ(classEditor->EAttributeName->text(), "a");
  // The cursor may be placed only after the selection has returned, so the test waits up to two
  // seconds for it to stand behind the "a".
  EXPECT_TRUE(QTest::qWaitFor([&] { return classEditor->EAttributeName->cursorPosition() == 1; }, 2000));
  // The suggestions turn an attribute's "a" into the parameter's "p".
  Select(Top(1)->child(1));
  EXPECT_GE(classEditor->CBParameter->findText("pCount: integer"), 0);
  // The editor belongs to the fixture and outlives config, so it is hidden while config still
  // exists, and the global is cleared after it.
  classEditor->hide();
  FKonfiguration = nullptr;
}

// In German and in every shipped language each label of the class editor shows its whole text
// and ends before the field it names, which keeps room to type in.
TEST(ClassEditorLanguages, EveryLabelShowsItsWholeTextBeforeItsField) {
  InEveryLanguage([](const char *file, const QString &) {
    TFClassEditor c;
    // Widths and positions mean something only once the window is shown and its layout events have
    // run.
    c.show();
    QApplication::processEvents();
    // Counted so that the test cannot pass by finding no label with a field at all.
    int labels = 0;
    for (QLabel *l : c.findChildren<QLabel *>()) {
      // The buddy is the field a label names; labels without one, or without text, have nothing to
      // compare.
      QWidget *field = l->buddy();
      if (!field || l->text().isEmpty())
        continue;
      ++labels;
      const std::string where = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"";
      // A label narrower than its size hint would cut its text off, which longer translations
      // bring about first.
      EXPECT_GE(l->width(), l->sizeHint().width()) << where;
      EXPECT_LT(l->geometry().right(), field->geometry().left()) << where;
      EXPECT_GE(field->width(), 40) << where;
    }
    EXPECT_GT(labels, 0) << file;
  });
}
