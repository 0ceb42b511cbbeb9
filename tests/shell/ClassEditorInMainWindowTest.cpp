// The class editor run from the main window's class-editor queue on a source editor, and the
// new-class command that writes a class file and shows it in a diagram.
#include "UMLShellSupport.h"
#include "uml/UMLCommands.h"
#include "document/TDocumentKinds.h"

#include "compare/TFTextDiff.h"
#include "compare/TSynEditExDiff.h"
#include "editor/TFEditForm.h"
#include "editor/TFObjectGenerator.h"
#include "editor/TSynEditEx.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFClassEditor.h"
#include "uml/TRtfdDiagram.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include "common/TestDir.h"
#include "uml/UMLCommandIds.h"
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const char *const TwoClasses =
    "unit Shapes;\ninterface\ntype\n  IDrawable = interface\n    procedure Paint;\n  end;\n"
    "  TShape = class\n  private\n    aCount: integer;\n  public\n    procedure Draw;\n  end;\n"
    "implementation\nprocedure TShape.Draw;\nbegin\n  writeln(aCount);\nend;\nend.\n";

} // namespace

class ClassEditorInMainWindowTest : public UMLMainWindowTest {
protected:
  // Compiles the unit with the Free Pascal compiler, in its default mode unless a mode is given;
  // an empty answer means it compiled. Skips the test without the compiler.
  QString CompileError(const QString &path, const QStringList &options = {}) {
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
      return QStringLiteral("no fpc");
    TTestDir out;
    QProcess p;
    p.start(fpc, options + QStringList{QStringLiteral("-FU") + out.path(), path});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()) + QString::fromUtf8(Read(path));
  }
  static bool HaveFpc() { return !QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty(); }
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
  DocumentKinds().RunCommand(UMLCommand::ClassEditor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return classes >= 0 && ClassEditRequest().Pathname.isEmpty(); }, 10000));
  EXPECT_EQ(classes, 2);
  // The changed editor was saved when the class editor closed.
  EXPECT_TRUE(Read(path).contains("aSize: integer;"));
  EXPECT_TRUE(FClassEditor->TreeView->topLevelItemCount() == 0); // nothing kept of the use
}

// A Free Pascal unit (".pp") of ASCII alone with LF breaks: the class editor's lines take the
// file's line break, and a character beyond ASCII is written as UTF-8, the encoding of new files.
TEST_F(ClassEditorInMainWindowTest, InsertedLinesFollowTheFilesLineBreakAndEncoding) {
  const QString path = Write("shapes.pp", TwoClasses);
  java->Open(path);
  ASSERT_TRUE(java->EditorForm && java->EditorForm->isPascal());
  EXPECT_EQ(java->EditorForm->Document->Encoding, "UTF-8");
  java->UpdateMenuItems();
  ASSERT_TRUE(java->Menus.ItemOf(UMLCommand::ClassEditor)->isEnabled());
  WhenShown([](TFClassEditor *c) {
    c->TreeView->setCurrentItem(c->TreeView->topLevelItem(1)->child(0));
    c->EAttributeName->setText("aSize");
    c->CBAttributeType->setEditText("integer");
    c->CBgetMethod->setChecked(true);
    c->BAttributeChangeClick();
  });
  java->EditorForm->Editor->SetCaretXY(1, 1);
  java->EditorForm->Editor->insert(QStringLiteral("// Größe\n"));
  DocumentKinds().RunCommand(UMLCommand::ClassEditor);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && !FClassEditor->isVisible(); }, 10000));
  const QByteArray saved = Read(path);
  EXPECT_TRUE(saved.contains("aSize: integer;"));
  EXPECT_TRUE(saved.contains("result:= aSize;")) << saved.constData(); // the getter's body
  EXPECT_TRUE(saved.contains("// Gr\xC3\xB6\xC3\x9F"
                             "e\n"))
      << saved.constData();
  EXPECT_FALSE(saved.contains('\r'));
}

TEST_F(ClassEditorInMainWindowTest, NewClassWritesTheSkeletonAndShowsItInADiagram) {
  TFObjectGenerator generator; // the code templates write the class file
  const QString path = Path("UStack.pas");
  dialogs.AnswerSave(path);
  QStringList tree;
  WhenShown([&tree](TFClassEditor *c) {
    for (int i = 0; i < c->TreeView->topLevelItemCount(); ++i)
      tree << c->TreeView->topLevelItem(i)->text(0);
  });
  ASSERT_TRUE(java->Menus.ButtonOf(UMLCommand::NewClass)->isEnabled());
  java->Menus.ButtonOf(UMLCommand::NewClass)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.isEmpty() && ClassEditRequest().Pathname.isEmpty(); }, 10000));
  EXPECT_EQ(tree, QStringList({"TStack"}));
  const QByteArray text = Read(path).replace("\r\n", "\n");
  EXPECT_TRUE(text.startsWith("Unit UStack;\n\n{$mode objfpc}{$H+}\n\ninterface\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\n  TStack = class \n"));
  EXPECT_TRUE(text.contains("end. // end of TStack"));
  if (HaveFpc()) { // as written, with the compiler's default mode
    EXPECT_EQ(CompileError(path), QString());
  }
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("UStack.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TStack"));
  // Cancelling the Save As makes nothing and queues nothing.
  dialogs.AnswerSave(QString());
  java->Menus.ItemOf(UMLCommand::NewUMLClass)->trigger();
  EXPECT_TRUE(ClassEditRequest().Pathname.isEmpty());
}

// "Neue Klasse" over a diagram: while its file dialog and then the class editor are up, the main
// window draws, so neither the closed menu nor the dialog stays painted on it.
TEST_F(ClassEditorInMainWindowTest, TheMainWindowDrawsWhileTheNewClassDialogsAreUp) {
  struct Watching : ScriptedDialogs {
    QWidget *window = nullptr;
    bool drawsDuringSave = false;
    FileDialogResult SaveFile(const FileDialogRequest &request) override {
      drawsDuringSave = window->updatesEnabled();
      return ScriptedDialogs::SaveFile(request);
    }
  } watching;
  watching.window = java;
  TFObjectGenerator generator;
  UMLCommands::OpenInDiagram(Write("Shapes.pas", TwoClasses));
  ASSERT_TRUE(UMLCommands::ActiveDiagram());
  watching.AnswerSave(Path("UStack.pas"));
  bool drawsDuringEditor = false, shown = false;
  WhenShown([&](TFClassEditor *) {
    drawsDuringEditor = true;
    for (QWidget *w : java->findChildren<QWidget *>())
      if (w->isVisible() && !w->updatesEnabled()) {
        drawsDuringEditor = false;
        ADD_FAILURE() << "not drawing: " << w->metaObject()->className() << " " << w->objectName().toStdString();
      }
    drawsDuringEditor = drawsDuringEditor && java->updatesEnabled();
    shown = true;
  });
  java->Menus.ItemOf(UMLCommand::NewUMLClass)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && ClassEditRequest().Pathname.isEmpty(); }, 10000));
  EXPECT_TRUE(watching.drawsDuringSave);
  EXPECT_TRUE(drawsDuringEditor);
  EXPECT_TRUE(java->updatesEnabled());
}

TEST_F(ClassEditorInMainWindowTest, AClassBoxAndTheEditorsButtonOpenItAndTheDiagramFollows) {
  const QString path = Write("Shapes.pas", TwoClasses);
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("Shapes.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  View(u)->Panel->FindManagedControl(Box(u, "TShape"))->SetSelected(true);
  const auto addAttribute = [](const char *name) {
    return [name](TFClassEditor *c) {
      c->TreeView->setCurrentItem(c->TreeView->topLevelItem(1)->child(0));
      c->EAttributeName->setText(name);
      c->CBAttributeType->setEditText("integer");
      c->BAttributeChangeClick();
    };
  };
  WhenShown(addAttribute("aSize"));
  View(u)->ClassEditSelectedDiagramElements();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && Read(path).contains("aSize"); }, 10000));
  // The diagram reads the class again.
  TClass *shape = dynamic_cast<TClass *>(
      u->MainModul->Model()->ModelRoot()->FindUnitPackage("Default")->FindClassifier("TShape", nullptr, true));
  ASSERT_TRUE(shape);
  bool found = false;
  for (TModelEntity *f : shape->Features())
    found = found || f->Name() == "aSize";
  EXPECT_TRUE(found);
  // The source editor's class-edit button.
  java->Open(path);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_TRUE(e);
  WhenShown(addAttribute("aWidth"));
  e->TBStructure->trigger();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ClassEditRequest().Pathname.isEmpty() && e->Editor->Text().contains("aWidth"); }, 10000));
  EXPECT_TRUE(Read(path).contains("aWidth")); // saved when the class editor closed
}

// Opened from a box, the class editor shows that box's class: its attributes folder is the
// current item, whichever place the class has in its unit.
TEST_F(ClassEditorInMainWindowTest, OpenedFromABoxTheEditorShowsThatBoxsClass) {
  const QString path = Write("Zoo.pas", "unit Zoo;\ninterface\ntype\n  TAnimal = class\n  end;\n"
                                        "  TBird = class(TAnimal)\n  end;\n  TFish = class(TAnimal)\n  end;\n"
                                        "implementation\nend.\n");
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("Zoo.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  for (const char *name : {"TAnimal", "TBird", "TFish"}) {
    View(u)->Panel->ClearSelection(false);
    ASSERT_TRUE(Box(u, name));
    View(u)->Panel->FindManagedControl(Box(u, name))->SetSelected(true);
    QString shown, folder;
    WhenShown([&](TFClassEditor *c) {
      QTreeWidgetItem *current = c->TreeView->currentItem();
      ASSERT_TRUE(current);
      folder = current->text(0);
      shown = current->parent() ? current->parent()->text(0) : current->text(0);
    });
    View(u)->ClassEditSelectedDiagramElements();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && ClassEditRequest().Pathname.isEmpty(); }, 10000))
        << name;
    EXPECT_EQ(shown, name);
    EXPECT_EQ(folder, FClassEditor->LNGAttributes) << name;
    QTest::qWait(50);
  }
}

// Of two units that declare a class of one name, the second's box goes by its unit's name: the
// class editor opened from it shows that class of its file, and renaming the class there renames
// that box, while the first unit's box of the old name stays as it was.
TEST_F(ClassEditorInMainWindowTest, TheBoxOfAClassNamedWithItsUnitOpensAndRenamesThatClass) {
  const QString a = Write("cfga.pas", "unit cfga;\ninterface\ntype\n  TConfig = class\n  end;\n"
                                      "implementation\nend.\n");
  const QString b = Write("cfgb.pas", "unit cfgb;\ninterface\ntype\n  TConfig = class\n  end;\n"
                                      "  TOther = class\n  end;\nimplementation\nend.\n");
  UMLCommands::OpenInDiagram(a);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("cfga.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  UMLCommands::OpenInDiagram(b); // into the active diagram
  kiv::TRtfdBox *first = Box(u, "TConfig");
  ASSERT_TRUE(first && Box(u, "cfgb.TConfig"));
  const QPoint placed = first->pos();
  View(u)->Panel->ClearSelection(false);
  View(u)->Panel->FindManagedControl(Box(u, "cfgb.TConfig"))->SetSelected(true);
  QString shown;
  WhenShown([&](TFClassEditor *c) {
    QTreeWidgetItem *current = c->TreeView->currentItem();
    ASSERT_TRUE(current);
    shown = current->parent() ? current->parent()->text(0) : current->text(0);
    c->TreeView->setCurrentItem(current->parent() ? current->parent() : current);
    c->EClass->setText("TSettings");
    c->BClassChangeClick();
  });
  View(u)->ClassEditSelectedDiagramElements();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && Read(b).contains("TSettings"); }, 10000));
  EXPECT_EQ(shown, "TConfig");
  EXPECT_TRUE(Read(b).contains("TOther = class")) << Read(b).toStdString();
  EXPECT_FALSE(Read(a).contains("TSettings"));
  EXPECT_TRUE(Box(u, "TSettings"));
  EXPECT_FALSE(Box(u, "cfgb.TConfig"));
  ASSERT_TRUE(Box(u, "TConfig"));
  EXPECT_EQ(Box(u, "TConfig")->pos(), placed);
  EXPECT_EQ(static_cast<TClassifier *>(Box(u, "TConfig")->Entity)->Pathname, a);
}

// A value given to a class field: Pascal takes none in the declaration, so the field is written
// without it, the user is told why, and the unit still compiles.
TEST_F(ClassEditorInMainWindowTest, AFieldsValueIsRefusedWithAReasonAndTheUnitCompiles) {
  const QString path = Write("Shapes.pas", TwoClasses);
  java->Open(path);
  WhenShown([](TFClassEditor *c) {
    c->TreeView->setCurrentItem(c->TreeView->topLevelItem(1)->child(0));
    c->EAttributeName->setText("aSize");
    c->CBAttributeType->setEditText("integer");
    c->EAttributeValue->setText("5");
    c->BAttributeChangeClick();
  });
  DocumentKinds().RunCommand(UMLCommand::ClassEditor);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && !FClassEditor->isVisible(); }, 10000));
  const QByteArray saved = Read(path);
  EXPECT_TRUE(saved.contains("    aSize: integer;")) << saved.constData();
  EXPECT_FALSE(saved.contains("= 5"));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("aSize")) << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(dialogs.questions[0].text.contains("Konstruktor")) << dialogs.questions[0].text.toStdString();
  if (HaveFpc()) {
    EXPECT_EQ(CompileError(path, {QStringLiteral("-Mobjfpc")}), QString());
  }
}

// Renaming a class in the class editor keeps the header's indentation, and the class keeps its
// box, place and inheritance line in the open diagram and in the diagram file read again.
TEST_F(ClassEditorInMainWindowTest, ARenamedClassKeepsItsBoxAndConnectionsInTheOpenAndTheSavedDiagram) {
  const QString path = Write("Shapes.pas", "unit Shapes;\ninterface\ntype\n  TFigure = class\n  end;\n"
                                           "  TShape = class(TFigure)\n  end;\nimplementation\nend.\n");
  const QString uml = Path("Shapes.uml");
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(uml, QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  ASSERT_TRUE(Box(u, "TShape"));
  Box(u, "TShape")->move(400, 300);
  ASSERT_TRUE(java->DoSave(u, false));
  View(u)->Panel->FindManagedControl(Box(u, "TShape"))->SetSelected(true);
  WhenShown([](TFClassEditor *c) {
    for (int i = 0; i < c->TreeView->topLevelItemCount(); ++i)
      if (c->TreeView->topLevelItem(i)->text(0) == "TShape")
        c->TreeView->setCurrentItem(c->TreeView->topLevelItem(i));
    c->EClass->setText("TForm2");
    c->BClassChangeClick();
  });
  View(u)->ClassEditSelectedDiagramElements();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && Read(path).contains("TForm2"); }, 10000));
  EXPECT_TRUE(Read(path).contains("\n  TForm2 = class (TFigure)\n")) << Read(path).toStdString();
  const auto expectBox = [&](TFUMLForm *form, const char *when) {
    kiv::TRtfdBox *box = Box(form, "TForm2");
    ASSERT_TRUE(box) << when;
    EXPECT_FALSE(Box(form, "TShape")) << when;
    EXPECT_EQ(box->pos(), QPoint(400, 300)) << when;
    EXPECT_EQ(View(form)->Panel->CountConnections(box, Box(form, "TFigure")), 1) << when;
  };
  expectBox(u, "in the open diagram");
  ASSERT_TRUE(java->DoSave(u, false));
  u->Close();
  QApplication::processEvents();
  java->Open(uml);
  u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(uml, QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  expectBox(u, "in the diagram read again");
}

// Opened from a box, the class editor has the attributes folder of the file's last class
// selected, so "Übernehmen" on the attributes page writes what was typed; input that is missing
// is marked instead.
TEST_F(ClassEditorInMainWindowTest, ApplyRightAfterOpeningFromABoxWritesTheAttribute) {
  const QString path = Write("Shapes.pas", TwoClasses);
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("Shapes.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  QString selected;
  bool markedMissing = false;
  WhenShown([&](TFClassEditor *c) {
    QTreeWidgetItem *node = c->TreeView->currentItem();
    selected = node ? node->parent() ? node->parent()->text(0) + "/" + node->text(0) : node->text(0)
                    : QStringLiteral("nothing");
    c->PageControl->setCurrentWidget(c->TSAttributes);
    // Only the name first: nothing is written, the type is marked as missing.
    QTest::keyClicks(c->EAttributeName, "FSize");
    c->ActionApply->trigger();
    markedMissing = c->CBAttributeType->property("mandatory").toBool();
    QTest::keyClicks(c->CBAttributeType->lineEdit(), "Integer");
    c->EAttributeName->clear();
    QTest::keyClicks(c->EAttributeName, "FColor");
    ASSERT_TRUE(c->BAttributeApply->isEnabled());
    QTest::mouseClick(c->BAttributeApply, Qt::LeftButton);
  });
  View(u)->ClassEditSelectedDiagramElements(Box(u, "TShape"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && !selected.isEmpty(); }, 10000));
  EXPECT_EQ(selected, "TShape/Attribute");
  EXPECT_TRUE(markedMissing);
  const QByteArray saved = Read(path);
  EXPECT_TRUE(saved.contains("FColor: ")) << saved.constData();
  EXPECT_FALSE(saved.contains("FSize"));
}

// A class that grows in the class editor pushes the box below it down, so that neither its
// last members nor the inheritance line end up under that box.
TEST_F(ClassEditorInMainWindowTest, AGrownBoxPushesItsNeighbourAside) {
  const QString path = Write("Figures.pas", "unit Figures;\ninterface\ntype\n  TFigure = class\n  end;\n"
                                            "  TRectangle = class(TFigure)\n  end;\nimplementation\nend.\n");
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("Figures.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u);
  kiv::TRtfdBox *figure = Box(u, "TFigure");
  ASSERT_TRUE(figure && Box(u, "TRectangle"));
  ASSERT_LT(figure->geometry().bottom(), Box(u, "TRectangle")->y()); // the layout put the ancestor on top
  const int height = figure->height();
  WhenShown([](TFClassEditor *c) {
    for (const char *name : {"FColor", "FWidth", "FHeight", "FDepth"}) {
      c->TreeView->setCurrentItem(c->TreeView->topLevelItem(0)->child(0));
      c->EAttributeName->setText(name);
      c->CBAttributeType->setEditText("Integer");
      c->BAttributeChangeClick();
    }
  });
  View(u)->ClassEditSelectedDiagramElements(figure);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && Read(path).contains("FDepth"); }, 10000));
  QApplication::processEvents();
  figure = Box(u, "TFigure");
  kiv::TRtfdBox *rectangle = Box(u, "TRectangle");
  ASSERT_TRUE(figure && rectangle);
  EXPECT_GT(figure->height(), height + 100);
  EXPECT_LT(figure->geometry().bottom(), rectangle->y());
}

namespace {

QString SideText(const TSynEditExDiff *side) {
  QStringList lines;
  for (const int row : side->FileRowIndices())
    lines << side->Row(row);
  return lines.join(u'\n');
}

} // namespace

// The class editor and a diagram's "Quelltext öffnen" work on the document of the open editor,
// which a compared side shows too: the rewrite lands in the editor's text and on the side at
// once, modified and undoable, and reaches the disk only through the editor's save.
TEST_F(ClassEditorInMainWindowTest, TheRewriteOfTheClassEditorLandsInTheOpenDocument) {
  const QString path = Write("Shapes.pas", TwoClasses);
  const QString other = Write("Other.pas", "unit Other;\ninterface\nimplementation\nend.\n");
  java->Open(path);
  auto *e = qobject_cast<TFEditForm *>(java->GibTDIFensterTyp(path, QStringLiteral("%E%")));
  ASSERT_TRUE(e);
  dialogs.AnswerOpen({other, path});
  java->NewTextDiff(nullptr, nullptr);
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_TRUE(diff);
  TSynEditExDiff *side = diff->CodeEdit2;
  ASSERT_EQ(side->BoundDocument(), e->Document.get());
  e->OpenWindow();
  bool onTheSide = false, modified = false, onDisk = true;
  WhenShown([&](TFClassEditor *c) {
    c->TreeView->setCurrentItem(c->TreeView->topLevelItem(1)->child(0));
    c->EAttributeName->setText("aSize");
    c->CBAttributeType->setEditText("integer");
    c->BAttributeChangeClick();
    onTheSide = SideText(side).contains("aSize: integer;");
    modified = e->Modified() && side->Modified();
    onDisk = Read(path).contains("aSize");
  });
  DocumentKinds().RunCommand(UMLCommand::ClassEditor);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ClassEditRequest().Pathname.isEmpty() && !FClassEditor->isVisible(); }, 10000));
  EXPECT_TRUE(onTheSide);
  EXPECT_TRUE(modified);
  EXPECT_FALSE(onDisk) << "written behind the editor's back";
  // The use ends with the editor's save, as the class editor's always does: on disk, no question.
  EXPECT_TRUE(Read(path).contains("aSize: integer;"));
  QApplication::processEvents();
  EXPECT_FALSE(side->Modified());
  EXPECT_FALSE(e->WatchedFile().HasNews(path));
  // One undo takes the whole use back, in both views.
  e->Undo();
  EXPECT_FALSE(e->Editor->Text().contains("aSize"));
  EXPECT_FALSE(SideText(side).contains("aSize"));

  // "Quelltext öffnen" of the diagram comes to the same editor with its unsaved text.
  e->Editor->SetCaretXY(1, 1);
  e->Editor->insert(QStringLiteral("{unsaved} "));
  UMLCommands::OpenInDiagram(path);
  auto *u = dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(Path("Shapes.uml"), QStringLiteral("%U%")));
  ASSERT_TRUE(u && Box(u, "TShape"));
  View(u)->SourceEditSelectedDiagramElements(Box(u, "TShape"));
  EXPECT_EQ(java->ActiveTDIChild, e);
  EXPECT_EQ(java->TDIEditFormCount(), 1);
  EXPECT_TRUE(e->Editor->Text().startsWith("{unsaved} unit Shapes;"));
  EXPECT_TRUE(SideText(side).startsWith("{unsaved} unit Shapes;"));
  EXPECT_EQ(side->BoundDocument(), e->Document.get());
  int messages = 0;
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    messages += q.kind == ScriptedDialogs::Kind::Message;
  EXPECT_EQ(messages, 0);
}
