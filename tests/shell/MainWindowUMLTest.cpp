// The main window's UML commands with real source editors: the diagram of the open files, its
// file-exists question, ".uml" files opened by path and by window record, classes added to a
// diagram and the queue of class-editor requests.
#include "UMLShellSupport.h"
#include "common/WhenModal.h"

#include "editor/TFEditForm.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "shell/TDlgMessage.h"
#include "shell/TFJava.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const char *const UnitA = "unit A;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n";
const char *const UnitB = "unit B;\ninterface\nuses A;\ntype\n  TB = class(TA)\n  end;\nimplementation\nend.\n";

} // namespace

class MainWindowUMLTest : public UMLMainWindowTest {
protected:
  TFUMLForm *UMLWindow(const QString &path) {
    return dynamic_cast<TFUMLForm *>(java->GibTDIFensterTyp(path, QStringLiteral("%U%")));
  }
  int UMLWindows() const {
    int n = 0;
    for (TFFormular *f : java->TDIFormsList)
      n += f->getFormType() == QLatin1String("%U%");
    return n;
  }
};

TEST_F(MainWindowUMLTest, DiagramFromOpenFilesIsNamedAfterFolderAndSortedBaseNames) {
  java->Open(Write("B.pas", UnitB));
  java->Open(Write("A.pas", UnitA));
  java->Open(Write("A.java", "class A {}\n"));
  ASSERT_TRUE(java->MIDiagramFromOpenFiles->isEnabled());
  java->MIDiagramFromOpenFiles->trigger();
  const QString uml = Path("AB.uml");
  TFUMLForm *u = UMLWindow(uml);
  ASSERT_TRUE(u);
  TRtfdDiagram *v = View(u);
  ASSERT_TRUE(v->FindBox("TA") && v->FindBox("TB"));
  EXPECT_EQ(v->Panel->ConnectionCount(), 1);
  EXPECT_EQ(v->ShowParameter(), 4);
  EXPECT_TRUE(v->FindBox("A")); // the Java file's class joins the diagram
  EXPECT_EQ(u->TVFileStructure->topLevelItemCount(), 3);
  EXPECT_TRUE(QFile::exists(uml));
  EXPECT_EQ(java->getActiveUML(), u);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Many open units: the joined base names pass the file system's limit of 255 bytes. The diagram
// still gets a name that fits with the suffix of the temporary file its save writes, begins with
// the leading names and differs for another list. Names of 30 bytes once filled the limit exactly.
TEST_F(MainWindowUMLTest, DiagramOfManyFilesGetsAShortenedDistinctName) {
  const auto open = [&](int i) {
    const QString name = QStringLiteral("Baustein_mit_laengerem_Name_%1").arg(i, 2, 10, QLatin1Char('0'));
    java->Open(Write(name + ".pas", ("unit " + name + ";\ninterface\ntype\n  T" + name +
                                      " = class\n  end;\nimplementation\nend.\n").toUtf8()));
  };
  for (int i = 1; i <= 30; ++i)
    open(i);
  QStringList names;
  for (int round = 0; round < 2; ++round) {
    java->MIDiagramFromOpenFilesClick();
    TFUMLForm *u = java->getActiveUML();
    ASSERT_TRUE(u);
    const QString name = QFileInfo(u->Pathname).fileName();
    EXPECT_LE(name.toUtf8().size() + 7, 255) << name.toStdString();
    EXPECT_TRUE(name.startsWith("Baustein_mit_laengerem_Name_01Baustein_mit_laengerem_Name_02")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(".uml"));
    EXPECT_TRUE(QFile::exists(u->Pathname)) << name.toStdString();
    EXPECT_TRUE(Box(u, "TBaustein_mit_laengerem_Name_30"));
    names << name;
    open(31); // one more file: another diagram
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Without a default printer (a fresh desktop has none) "Drucken" of a diagram opens the print
// dialog, which offers a PDF file; no message blocks it.
TEST_F(MainWindowUMLTest, PrintingWithoutADefaultPrinterOpensThePrintDialog) {
  if (HasDefaultPrinter())
    GTEST_SKIP() << "this machine has a default printer";
  java->Open(Write("A.pas", UnitA));
  java->MIDiagramFromOpenFilesClick();
  ASSERT_TRUE(java->getActiveUML());
  QString shown;
  WhenModal([&](QWidget *w) {
    shown = QString::fromLatin1(w->metaObject()->className());
    qobject_cast<QDialog *>(w)->reject();
  });
  java->MIPrint->trigger();
  EXPECT_EQ(shown, QStringLiteral("QPrintDialog"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// A diagram that cannot be written is reported once, and the window keeps its changes.
TEST_F(MainWindowUMLTest, DiagramFromOpenFilesThatCannotBeSavedIsReportedOnce) {
  java->Open(Write("A.pas", UnitA));
  ASSERT_TRUE(QDir(dir.path()).mkdir("A.uml")); // the name is taken by a folder
  TDlgMessage::Runner = [](TDlgMessage &) { return int(mrYes); };
  struct RunnerReset {
    ~RunnerReset() { TDlgMessage::Runner = nullptr; }
  } reset;
  dialogs.AnswerMessage(mrOk);
  java->MIDiagramFromOpenFilesClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(Path("A.uml"))) << dialogs.questions[0].text.toStdString();
  TFUMLForm *u = java->getActiveUML();
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->Modified());
  EXPECT_TRUE(Box(u, "TA"));
}

TEST_F(MainWindowUMLTest, ExistingDiagramIsOpenedOrRebuiltAsAnswered) {
  java->Open(Write("A.pas", UnitA));
  const QString uml = Write("A.uml", "[Files]\r\nFile0=A.pas\r\n\r\n[Box:  - TA]\r\nX=400\r\nY=300\r\n\r\n");
  const QByteArray before = Read(uml);
  QList<int> answers;
  QStringList asked;
  TDlgMessage::Runner = [&](TDlgMessage &d) {
    asked << d.LMessage->text() + u'|' + d.BOverwrite->text() + u'|' + d.BOpen->text() + u'|' + d.BCancel->text();
    return answers.isEmpty() ? int(mrCancel) : answers.takeFirst();
  };
  struct RunnerReset {
    ~RunnerReset() { TDlgMessage::Runner = nullptr; }
  } reset;
  answers = {mrCancel};
  java->MIDiagramFromOpenFilesClick();
  EXPECT_EQ(UMLWindows(), 0);
  answers = {mrNo};
  java->MIDiagramFromOpenFilesClick();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1], QStringLiteral("A.uml\nexistiert schon!|Überschreiben|Öffnen|Abbrechen"));
  TFUMLForm *u = UMLWindow(uml);
  ASSERT_TRUE(u);
  EXPECT_EQ(Box(u, "TA")->pos(), QPoint(400, 300));
  EXPECT_EQ(Read(uml), before);
  answers = {mrYes};
  java->MIDiagramFromOpenFilesClick();
  EXPECT_EQ(UMLWindows(), 1);
  u = UMLWindow(uml);
  ASSERT_TRUE(u);
  EXPECT_NE(Box(u, "TA")->pos(), QPoint(400, 300)); // laid out anew
  EXPECT_NE(Read(uml), before);
}

TEST_F(MainWindowUMLTest, UmlFilesOpenByPathAndByWindowRecord) {
  Fixture("Shapes.pas");
  TFUMLForm *made = Typical({Path("Shapes.pas")}, Path("Shapes.uml"));
  made->Save(false);
  forms.clear();
  EXPECT_TRUE(java->Open(Path("Shapes.uml")));
  TFUMLForm *u = UMLWindow(Path("Shapes.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TCircle"));
  EXPECT_FALSE(u->Modified());
  const QString record = u->getState() + "%U%" + Path("Shapes.uml");
  u->Close();
  QApplication::processEvents();
  EXPECT_EQ(UMLWindows(), 0);
  java->OpenFileWithState(record);
  u = UMLWindow(Path("Shapes.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TShape"));
}

TEST_F(MainWindowUMLTest, AClassFileGetsADiagramOfItsNameOrJoinsTheActiveOne) {
  const QString a = Write("A.pas", UnitA), b = Write("B.pas", UnitB);
  java->DoOpenInUMLWindow(Write("notes.txt", "x"));
  EXPECT_EQ(UMLWindows(), 0);
  java->DoOpenInUMLWindow(a);
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(QFile::exists(Path("A.uml")));
  EXPECT_TRUE(Box(u, "TA"));
  java->DoOpenInUMLWindow(b);
  EXPECT_EQ(UMLWindows(), 1);
  EXPECT_TRUE(Box(u, "TB"));
  EXPECT_EQ(u->MainModul->Model()->ModelRoot()->Files.Count(), 2);
  EXPECT_TRUE(u->Modified());
}

TEST_F(MainWindowUMLTest, OnlyClassesInsideTheTemporaryFolderAreNotEdited) {
  // The temporary folder is dir/tmp (see UMLTest). A folder whose path merely contains the
  // temporary folder's path is the user's own.
  const QString tmp = Path(QStringLiteral("tmp"));
  const struct {
    QString folder;
    bool edited;
  } rows[] = {{Path(QStringLiteral("nest")) + tmp + QStringLiteral("/gen"), true}, {tmp + QStringLiteral("/gen"), false}};
  for (const auto &row : rows) {
    ASSERT_TRUE(QDir().mkpath(row.folder));
    QFile f(row.folder + QStringLiteral("/A.pas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(UnitA);
    f.close();
    const QString a = f.fileName();
    java->DoOpenInUMLWindow(a);
    TFUMLForm *u = UMLWindow(row.folder + QStringLiteral("/A.uml"));
    ASSERT_TRUE(u) << row.folder.toStdString();
    View(u)->Panel->FindManagedControl(Box(u, "TA"))->SetSelected(true);
    java->KlasseBearbeiten.clear();
    java->MIClassEditorClick();
    EXPECT_EQ(java->KlasseBearbeiten, row.edited ? a : QString()) << row.folder.toStdString();
    java->KlasseBearbeiten.clear();
    u->Close();
  }
}

TEST_F(MainWindowUMLTest, ClassEditorRequestsRunFromTheQueue) {
  const QString a = Write("A.pas", UnitA);
  java->DoOpenInUMLWindow(a);
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  View(u)->Panel->FindManagedControl(Box(u, "TA"))->SetSelected(true);
  EXPECT_TRUE(u->hasEditableClass());
  EXPECT_TRUE(java->ClassEditorRunner); // installed with the UML commands
  QList<QPair<QString, TFUMLForm *>> runs;
  java->ClassEditorRunner = [&runs](TFEditForm *e, TFUMLForm *w) {
    runs.append({e->Pathname, w});
    return true;
  };
  java->MIClassEditorClick();
  EXPECT_EQ(java->KlasseBearbeiten, a);
  EXPECT_EQ(java->KlasseBearbeitenStatus, "Refresh");
  EXPECT_EQ(java->UMLBearbeiten, u);
  (void)QTest::qWaitFor([&] { return !runs.isEmpty(); }, 5000); // the queue runs from a 50 ms timer
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(runs[0].first, a);
  EXPECT_EQ(runs[0].second, u);
  dialogs.AnswerMessage(mrOk);
  java->PrepareClassEdit(Path("Missing.pas"), "Edit", nullptr);
  (void)QTest::qWaitFor([&] { return !dialogs.questions.isEmpty(); }, 5000);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("Missing")) << dialogs.questions[0].text.toStdString();
  java->ClassEditorRunner = nullptr;
}

// A generated diagram, laid out again and zoomed out, stays scrolled to its boxes: the leftmost
// box is in the viewport each time, and the new file stores the scroll positions at the start.
TEST_F(MainWindowUMLTest, DiagramViewsStayScrolledToTheirBoxes) {
  for (int i = 1; i <= 12; ++i) {
    const QString name = QStringLiteral("U%1").arg(i);
    const QString text = "unit " + name + ";\ninterface\ntype\n  T" + name + " = class" + (i > 1 ? "(TU1)" : "") +
                         "\n  public\n    A: Integer;\n    procedure Run(x: Integer);\n  end;\nimplementation\n"
                         "procedure T" + name + ".Run(x: Integer);\nbegin\nend;\nend.\n";
    java->Open(Write(name + ".pas", text.toUtf8()));
  }
  java->MIDiagramFromOpenFiles->trigger();
  TFUMLForm *u = java->getActiveUML();
  ASSERT_TRUE(u);
  TRtfdDiagram *v = View(u);
  QWidget *viewport = v->Frame->ScrollBox->viewport();
  const auto leftmostShown = [&](const char *when) {
    QApplication::processEvents();
    QWidget *leftmost = nullptr;
    for (QWidget *w : v->Panel->GetManagedObjects())
      if (!leftmost || w->x() < leftmost->x())
        leftmost = w;
    ASSERT_TRUE(leftmost) << when;
    ASSERT_GT(v->Panel->width(), viewport->width()) << when; // the diagram is wider than the view
    const QRect seen = QRect(leftmost->mapTo(viewport, QPoint(0, 0)), leftmost->size());
    EXPECT_TRUE(viewport->rect().intersects(seen) && seen.left() >= 0) << when << ": box at " << seen.x();
  };
  leftmostShown("generated");
  const QStringList d = Section(Read(u->Pathname), "Diagram");
  EXPECT_TRUE(d.contains("OffsetX=0") && d.contains("OffsetY=0")) << d.join(' ').toStdString();
  java->MINewLayout->trigger();
  leftmostShown("laid out");
  for (int i = 0; i < 6; ++i)
    u->TBZoomOutClick();
  leftmostShown("zoomed out");
  u->TBRefreshClick();
  leftmostShown("redrawn");
}

TEST_F(MainWindowUMLTest, TheUMLMenuActsOnTheActiveDiagram) {
  const QString pas = Write("Draw.pas", DrawUnit);
  java->Open(pas);
  EXPECT_FALSE(java->MINewComment->isEnabled());
  java->DoOpenInUMLWindow(pas);
  TFUMLForm *u = java->getActiveUML();
  ASSERT_TRUE(u);
  java->UpdateMenuItems();
  for (QAction *a : {java->MINewComment, java->MINewLayout, java->MIRefresh, java->MISaveAsPicture})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  java->MINewComment->trigger();
  EXPECT_TRUE(View(u)->FindBox("Comment: 2"));
  java->MINewComment->trigger();
  EXPECT_TRUE(View(u)->FindBox("Comment: 3"));
  u->Save(false);
  ASSERT_FALSE(u->Modified());
  java->MINewLayout->trigger();
  EXPECT_TRUE(u->Modified());
}
