// The class diagram's commands as a user reaches them in a UML window: the menus a right click
// opens over each target, connecting boxes through "Verbinde mit" and the association dialog,
// per-box display settings, comment boxes and the Delete key.
#include "UMLTestSupport.h"
#include "platform/IniFile.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TObjectModel.h"
#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TAttribute.h"
#include "common/WhenModal.h"
#include "platform/Dialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "platform/widgets/WindowCaption.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFAssoziation.h"
#include "uml/TRtfdDiagram.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kiv;

namespace {

void RightClick(QWidget *w, QPoint p) {
  QTest::mousePress(w, Qt::RightButton, {}, p);
  QTest::mouseRelease(w, Qt::RightButton, {}, p);
}

} // namespace

class DiagramCommandsTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    F = Typical({Write("Draw.pas", DrawUnit)}, Path("Draw.uml"));
    V = View(F);
    Fr = V->Frame;
    // The boxes side by side in view, whatever the layout chose.
    int x = 20;
    for (const char *name : {"TA", "TB", "IDrawable"}) {
      Box(F, name)->move(x, 40);
      x += 260;
    }
    V->Panel->ShowAll();
    QApplication::processEvents();
  }
  void TearDown() override {
    TFAssoziation::Runner = nullptr;
    for (QMenu *m : {Fr->PopMenuClass(), Fr->PopMenuConnection, Fr->PopupMenuWindow, Fr->PopupMenuAlign})
      m->hide();
    UMLTest::TearDown();
  }
  // Opens the class menu over a box, as a right click does.
  void ClassMenuOver(const char *name) {
    RightClick(Box(F, name), {20, 10});
    ASSERT_TRUE(Fr->PopMenuClass()->isVisible()) << name;
  }
  // Chooses a menu item as a click does: the menu closes, then the item runs.
  void Choose(QAction *a) {
    for (QMenu *m : {Fr->PopMenuClass(), Fr->PopMenuConnection, Fr->PopupMenuWindow})
      m->hide();
    ASSERT_TRUE(a);
    a->trigger();
  }
  QAction *ConnectEntry(const QString &name) {
    for (QAction *a : Fr->MIClassPopupConnect->actions())
      if (a->text() == name)
        return a;
    return nullptr;
  }

  TFUMLForm *F = nullptr;
  TRtfdDiagram *V = nullptr;
  TAFrameDiagram *Fr = nullptr;
  TFAssoziation Dialog;
};

TEST_F(DiagramCommandsTest, ARightClickOnABoxOpensTheClassMenuPreparedForIt) {
  ClassMenuOver("IDrawable");
  EXPECT_TRUE(V->Panel->FindManagedControl(Box(F, "IDrawable"))->Selected());
  EXPECT_EQ(Fr->MIClassPopupDelete->text(), "Lösche Interface");
  EXPECT_TRUE(Fr->MIClassPopupInterfaceEdit->isVisible());
  EXPECT_FALSE(Fr->MIClassPopupClassEdit->isVisible());
  Fr->PopMenuClass()->hide();
  ClassMenuOver("TA");
  EXPECT_EQ(Fr->MIClassPopupDelete->text(), "Lösche Klasse");
  EXPECT_FALSE(V->Panel->FindManagedControl(Box(F, "IDrawable"))->Selected());
  EXPECT_TRUE(ConnectEntry("TA") && ConnectEntry("TB") && ConnectEntry("IDrawable"));
  // On the empty canvas the window menu opens.
  Fr->PopMenuClass()->hide();
  RightClick(V->Panel, {600, 300});
  EXPECT_TRUE(Fr->PopupMenuWindow->isVisible());
}

TEST_F(DiagramCommandsTest, ConnectingABoxToItselfGoesThroughTheDialog) {
  ClassMenuOver("TA");
  TFAssoziation::Runner = [](TFAssoziation &d) {
    EXPECT_EQ(d.getCorner(), 1); // a self connection starts at the upper right
    d.LBAssociations->setCurrentRow(int(asAssociation2));
    QTest::mouseClick(d.BOK, Qt::LeftButton);
    return d.result();
  };
  Choose(ConnectEntry("TA"));
  TConnection *self = V->Panel->getRecursivConnection(Box(F, "TA"));
  ASSERT_TRUE(self);
  EXPECT_EQ(self->ArrowStyle, asAssociation2);
  EXPECT_EQ(self->RecursivCorner, 1);
  EXPECT_TRUE(self->isEdited);
  EXPECT_TRUE(F->Modified());
  EXPECT_FALSE(V->Panel->HasSelectedControls());
  // Another class, cancelled: nothing is connected.
  const int before = V->Panel->ConnectionCount();
  ClassMenuOver("TA");
  TFAssoziation::Runner = [](TFAssoziation &d) {
    QTest::mouseClick(d.BCancel, Qt::LeftButton);
    return d.result();
  };
  Choose(ConnectEntry("TB"));
  EXPECT_EQ(V->Panel->ConnectionCount(), before);
}

TEST_F(DiagramCommandsTest, TheConnectionMenuShowsWhatItsEndsAllow) {
  // Two vertical connections that cross no box.
  Box(F, "IDrawable")->move(20, 300);
  Box(F, "TB")->move(400, 40);
  V->Panel->ConnectObjects(Box(F, "TA"), Box(F, "IDrawable"), asImplements);
  V->AddCommentBoxTo(Box(F, "TB"));
  auto *note = V->FindBox("Comment: 2");
  ASSERT_TRUE(note);
  note->move(400, 300);
  V->Panel->ShowAll();
  auto openOn = [&](QWidget *from, QWidget *to) {
    Fr->PopMenuConnection->hide();
    TConnection *c = V->Panel->getConnection(V->Panel->HaveConnection(from, to));
    c->Recalc();
    RightClick(V->Panel, (c->FromP + c->ToP) / 2);
    EXPECT_TRUE(Fr->PopMenuConnection->isVisible());
  };
  QAction *typed[] = {Fr->MIConnectionAssoziation, Fr->MIConnectionAggregationArrow, Fr->MIConnectionComposition,
                      Fr->MIConnectionInheritance, Fr->MIConnectionImplements,       Fr->MIConnectionInstanceOf};
  openOn(Box(F, "TA"), Box(F, "IDrawable"));
  EXPECT_TRUE(Fr->MIConnectionImplements->isVisible());
  EXPECT_FALSE(Fr->MIConnectionAssoziation->isVisible());
  EXPECT_FALSE(Fr->MIConnectionInheritance->isVisible());
  // Between a class and a comment only the items for every connection remain.
  openOn(Box(F, "TB"), note);
  for (QAction *a : typed)
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  for (QAction *a : {Fr->MIConnectionMultiplicity, Fr->MIConnectionTurn, Fr->MIConnectionDelete})
    EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
  // "Löschen" in that menu removes the connection it was opened on.
  Choose(Fr->MIConnectionDelete);
  EXPECT_EQ(V->Panel->HaveConnection(Box(F, "TB"), note), -1);
}

TEST_F(DiagramCommandsTest, DisplayEntriesOfTheClassMenuChangeOnlyThatBox) {
  const int others = Box(F, "TA")->ShowParameter();
  ClassMenuOver("TB");
  F->SetModified(false);
  V->Panel->SetIsModified(false);
  QAction *names = Fr->MIClassPopupParameterDisplayN[1];
  ASSERT_NE(Box(F, "TB")->ShowParameter(), 1);
  Choose(names);
  EXPECT_EQ(Box(F, "TB")->ShowParameter(), 1);
  EXPECT_EQ(Box(F, "TA")->ShowParameter(), others);
  EXPECT_TRUE(V->Panel->IsModified());
  // The same value again changes nothing.
  V->Panel->SetIsModified(false);
  ClassMenuOver("TB");
  Choose(names);
  EXPECT_FALSE(V->Panel->IsModified());
  ClassMenuOver("TB");
  Choose(Fr->MIClassPopupVisibilityNone);
  EXPECT_EQ(Box(F, "TB")->ShowIcons(), 2);
  ClassMenuOver("TB");
  Choose(Fr->MIClassPopupDisplayN[0]); // "keine"
  EXPECT_EQ(Box(F, "TB")->MinVisibility(), 4);
}

TEST_F(DiagramCommandsTest, CommentsFromBothMenusAreNumberedFromTwo) {
  Fr->MIWindowPopupNewComment->trigger();
  auto *free = qobject_cast<TRtfdCommentBox *>(V->FindBox("Comment: 2"));
  ASSERT_TRUE(free);
  EXPECT_EQ(free->size(), QSize(150, 100));
  ClassMenuOver("TA");
  Choose(Fr->MIClassPopupNewComment);
  QWidget *attached = V->FindBox("Comment: 3");
  ASSERT_TRUE(attached);
  EXPECT_GE(attached->x(), Box(F, "TA")->x() + Box(F, "TA")->width() + 100);
  EXPECT_NE(V->Panel->HaveConnection(Box(F, "TA"), attached, asComment), -1);
}

TEST_F(DiagramCommandsTest, ANewCommentTakesAFreePlaceInTheVisiblePart) {
  F->resize(900, 600);
  QApplication::processEvents();
  auto freeOfBoxes = [&](QWidget *note) {
    for (QWidget *w : V->Panel->GetManagedObjects()) {
      if (w != note) {
        EXPECT_FALSE(w->geometry().intersects(note->geometry())) << w->objectName().toStdString();
      }
    }
  };
  auto shown = [&] {
    QWidget *vp = Fr->ScrollBox->viewport();
    return QRect(V->Panel->mapFrom(vp, QPoint(0, 0)), vp->size());
  };
  // The boxes in a row at the top of a canvas no larger than they need: the comment goes
  // beside or below them, where the window shows it, and the canvas grows to it.
  Fr->MIWindowPopupNewComment->trigger();
  QWidget *first = V->FindBox("Comment: 2");
  ASSERT_TRUE(first);
  EXPECT_TRUE(shown().contains(first->geometry()));
  EXPECT_TRUE(V->Panel->rect().contains(first->geometry()));
  freeOfBoxes(first);
  // Boxes in the top left corner of the part shown and a scrolled canvas: each comment lands
  // where it is seen, on no box.
  V->Panel->resize(3000, 3000);
  Box(F, "TA")->move(1020, 1040);
  Box(F, "TB")->move(1020 + 180, 1040);
  Box(F, "IDrawable")->move(1020, 1040 + 130);
  Fr->ScrollBox->horizontalScrollBar()->setValue(1000);
  Fr->ScrollBox->verticalScrollBar()->setValue(1000);
  QApplication::processEvents();
  const QRect visible = V->Panel->VisiblePart();
  ASSERT_EQ(visible.topLeft(), QPoint(1000, 1000));
  for (int i = 0; i < 3; ++i)
    Fr->MIWindowPopupNewComment->trigger();
  for (const char *name : {"Comment: 3", "Comment: 4", "Comment: 5"}) {
    SCOPED_TRACE(name);
    QWidget *note = V->FindBox(name);
    ASSERT_TRUE(note);
    EXPECT_TRUE(visible.contains(note->geometry()));
    freeOfBoxes(note);
  }
}

// "Klasse einfügen" asks for the class's name in a dialog wide enough for its title bar to show
// the title whole.
TEST_F(DiagramCommandsTest, TheClassInsertQuestionShowsItsWholeTitle) {
  QtDialogService service;
  SetDialogService(&service);
  struct Restore {
    ScriptedDialogs &back;
    ~Restore() { SetDialogService(&back); }
  } restore{dialogs};
  QString title;
  int width = 0, need = 0;
  WhenModal([&](QWidget *w) {
    title = w->windowTitle();
    width = w->width();
    need = CaptionWidth(w);
    static_cast<QDialog *>(w)->reject();
  });
  Fr->MIWindowPopupClassInsert->trigger();
  EXPECT_EQ(title, QString::fromUtf8("Klasse einfügen"));
  EXPECT_GE(width, need);
}

TEST_F(DiagramCommandsTest, AnAttributeIsNoLongerBoldOnceTheBoxOfItsTypeIsDeleted) {
  UMLSettings().RelationshipAttributesBold = true;
  TFUMLForm *g = Typical({Write("Link.pas", "unit Link;\ninterface\ntype\n  TB = class\n  end;\n"
                                            "  TA = class\n  public\n    b: TB;\n    n: Integer;\n  end;\n"
                                            "implementation\nend.\n")},
                         Path("Link.uml"));
  TRtfdDiagram *v = View(g);
  auto attribute = [&](const char *name) -> TAttribute * {
    auto it = static_cast<TClassifier *>(Box(g, "TA")->Entity)->GetAttributes();
    while (it->HasNext())
      if (auto *a = dynamic_cast<TAttribute *>(it->Next()); a && a->Name() == QLatin1String(name))
        return a;
    return nullptr;
  };
  ASSERT_TRUE(attribute("b"));
  ASSERT_TRUE(attribute("b")->Connected());
  v->Panel->ClearSelection(false);
  v->Panel->FindManagedControl(Box(g, "TB"))->SetSelected(true);
  v->DeleteSelectedControls();
  ASSERT_FALSE(v->FindBox("TB"));
  EXPECT_FALSE(attribute("b")->Connected());
  EXPECT_FALSE(attribute("n")->Connected());
}

TEST_F(DiagramCommandsTest, DeleteKeyRemovesTheClickedBoxFromTheDiagram) {
  V->Panel->ConnectObjects(Box(F, "TA"), Box(F, "TB"), asAssociation1);
  QWidget *a = Box(F, "TA");
  QTest::mouseClick(a, Qt::LeftButton, {}, {20, 10});
  QTest::keyClick(V->Panel, Qt::Key_Delete);
  EXPECT_FALSE(V->FindBox("TA"));
  EXPECT_FALSE(V->Panel->GetManagedObjects().contains(a));
  EXPECT_EQ(V->Panel->ConnectionCount(), 0);
  EXPECT_TRUE(F->Modified());
  // The other boxes still answer the mouse.
  QTest::mouseClick(Box(F, "TB"), Qt::LeftButton, {}, {20, 10});
  EXPECT_TRUE(V->Panel->FindManagedControl(Box(F, "TB"))->Selected());
}

TEST_F(DiagramCommandsTest, TheConnectionMenuEditsTurnsAndDeletesThroughTheDialog) {
  QWidget *a = Box(F, "TA"), *b = Box(F, "TB");
  V->Panel->ConnectObjects(a, b, asAssociation1);
  auto openOnLine = [&] {
    TConnection *c = V->Panel->getConnection(0);
    c->Recalc();
    RightClick(V->Panel, (c->FromP + c->ToP) / 2);
    ASSERT_TRUE(Fr->PopMenuConnection->isVisible());
  };
  openOnLine();
  TFAssoziation::Runner = [](TFAssoziation &d) {
    EXPECT_EQ(d.LBAssociations->currentRow(), int(asAssociation1));
    d.MMultiplicityB->setPlainText("0..*");
    QTest::mouseClick(d.BOK, Qt::LeftButton);
    return d.result();
  };
  Choose(Fr->MIConnectionMultiplicity);
  ASSERT_EQ(V->Panel->ConnectionCount(), 1);
  EXPECT_EQ(V->Panel->getConnection(0)->MultiplicityB, "0..*\r\n");
  EXPECT_TRUE(V->Panel->getConnection(0)->isEdited);
  openOnLine();
  Choose(Fr->MIConnectionTurn);
  EXPECT_EQ(V->Panel->getConnection(0)->FFrom, b);
  openOnLine();
  Choose(Fr->MIConnectionAggregationArrow);
  EXPECT_EQ(V->Panel->getConnection(0)->ArrowStyle, asAggregation2);
  // "Löschen" in the dialog, reached by a double click on the line.
  TFAssoziation::Runner = [](TFAssoziation &d) {
    QTest::mouseClick(d.BDelete, Qt::LeftButton);
    return d.result();
  };
  TConnection *c = V->Panel->getConnection(0);
  c->Recalc();
  const QPoint on = (c->FromP + c->ToP) / 2;
  QTest::mousePress(V->Panel, Qt::LeftButton, {}, on);
  QTest::mouseRelease(V->Panel, Qt::LeftButton, {}, on);
  QTest::mousePress(V->Panel, Qt::LeftButton, {}, on);
  QTest::mouseDClick(V->Panel, Qt::LeftButton, {}, on);
  QTest::mouseRelease(V->Panel, Qt::LeftButton, {}, on);
  EXPECT_EQ(V->Panel->ConnectionCount(), 0);
  // A self connection offers its corners; the chosen one applies to the loop clicked on.
  V->Panel->ConnectObjects(a, a, asAssociation1);
  TConnection *loop = V->Panel->getConnection(0);
  loop->Recalc();
  RightClick(V->Panel, (loop->pl[1] + loop->pl[2]) / 2);
  ASSERT_TRUE(Fr->PopMenuConnection->isVisible());
  EXPECT_TRUE(Fr->MIConnectionRecursiv->menuAction()->isVisible());
  EXPECT_FALSE(Fr->MIConnectionInheritance->isVisible());
  Choose(Fr->MIConnectionLowerright);
  EXPECT_EQ(loop->RecursivCorner, 4);
}

// The folder import offers every kind of source the importers read, Free Pascal's ".pp" units
// among them, and imports the files of the kind chosen.
TEST_F(UMLTest, TheFolderImportOffersEverySourceKindAndReadsTheChosenOne) {
  QDir().mkpath(Path("src/sub"));
  Write("src/sub/fig.pp", "unit fig;\ninterface\ntype\n  TFigure = class\n    x: Integer;\n  end;\n"
                          "implementation\nend.\n");
  Write("src/other.pas", "unit other;\ninterface\ntype\n  TOther = class\n  end;\nimplementation\nend.\n");
  QStringList offered;
  SetFolderChooser([&](const QStringList &types, TFolderChoice &choice) {
    offered = types;
    choice.Folder = Path("src");
    choice.Extensions = {QStringLiteral(".pp")};
    choice.WithSubFolders = true;
    return true;
  });
  TFUMLForm *f = NewForm(Path("folder.uml"));
  EXPECT_TRUE(f->MainModul->OpenFolderActionExecute());
  SetFolderChooser(nullptr);
  // First every Pascal kind at once, chosen unless the user picks another; then each kind.
  EXPECT_EQ(offered.value(0), QStringLiteral("*.pas;*.pp;*.lpr;*.dpr"));
  EXPECT_EQ(FileTypeExtensions(offered.value(0)), QStringList({".pas", ".pp", ".lpr", ".dpr"}));
  for (const char *kind : {"*.pas", "*.pp", "*.lpr", "*.dpr", "*.java", "*.class"})
    EXPECT_TRUE(offered.contains(QString::fromLatin1(kind))) << kind;
  EXPECT_TRUE(Box(f, "TFigure"));
  EXPECT_FALSE(Box(f, "TOther"));
}

// A folder without a file of the chosen kind is reported in the interface's language.
TEST_F(UMLTest, AFolderWithoutSourcesSaysSoInTheInterfacesLanguage) {
  QDir().mkpath(Path("empty"));
  SetFolderChooser([this](const QStringList &, TFolderChoice &choice) {
    choice.Folder = Path("empty");
    choice.Extensions = {QStringLiteral(".pas")};
    return true;
  });
  InEveryLanguage([&](const char *, const QString &language) {
    TFUMLForm *f = NewForm(Path("folder.uml"));
    const QString expected = !language.isEmpty()
                                 ? IniFile(language).ReadString("UML-Popup", "LNGNoFilesFound", QString())
                                 : QStringLiteral("Keine Dateien gefunden.");
    ASSERT_FALSE(expected.isEmpty());
    dialogs.questions.clear();
    dialogs.AnswerMessage(mrOk);
    f->MainModul->OpenFolderActionExecute();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].text.toStdString(), expected.toStdString());
    forms.clear();
  });
  SetFolderChooser(nullptr);
}
