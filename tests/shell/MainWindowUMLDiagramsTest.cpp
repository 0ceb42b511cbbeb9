// Class diagrams the main window makes and opens: of the open files, of class files and of folders, their names, the
// file-exists question and the views scrolled to their boxes, and ".uml" files opened by path and by window record.
#include "MainWindowUMLSupport.h"
#include "uml/UMLCommands.h"
#include "common/WhenModal.h"

#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "shell/TFOpenFolderForm.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "uml/TDlgMessage.h"
#include "shell/ShellConfig.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"
#include "parsers/TDelphiImporter.h"
#include "util/Paths.h"
#include "uml/UMLCommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

TEST_F(MainWindowUMLTest, DiagramFromOpenFilesIsNamedAfterFolderAndSortedBaseNames) {
  java->Open(Write("B.pas", UnitB));
  java->Open(Write("A.pas", UnitA));
  java->Open(Write("A.java", "class A {}\n"));
  ASSERT_TRUE(java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->isEnabled());
  java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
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
  EXPECT_EQ(UMLCommands::ActiveDiagram(), u);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Many open units: the joined base names pass the file system's limit of 255 bytes. The diagram
// still gets a name that fits with the suffix of the temporary file its save writes, begins with
// the leading names and differs for another list. Names of 30 bytes once filled the limit exactly.
TEST_F(MainWindowUMLTest, DiagramOfManyFilesGetsAShortenedDistinctName) {
  const auto open = [&](int i) {
    const QString name = QStringLiteral("Baustein_mit_laengerem_Name_%1").arg(i, 2, 10, QLatin1Char('0'));
    java->Open(Write(
        name + ".pas",
        ("unit " + name + ";\ninterface\ntype\n  T" + name + " = class\n  end;\nimplementation\nend.\n").toUtf8()));
  };
  for (int i = 1; i <= 30; ++i)
    open(i);
  QStringList names;
  for (int round = 0; round < 2; ++round) {
    DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
    TFUMLForm *u = UMLCommands::ActiveDiagram();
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

// A diagram that cannot be written is reported once, and the window keeps its changes.
TEST_F(MainWindowUMLTest, DiagramFromOpenFilesThatCannotBeSavedIsReportedOnce) {
  java->Open(Write("A.pas", UnitA));
  ASSERT_TRUE(QDir(dir.path()).mkdir("A.uml")); // the name is taken by a folder
  TDlgMessage::Runner = [](TDlgMessage &) { return int(mrYes); };
  struct RunnerReset {
    ~RunnerReset() { TDlgMessage::Runner = nullptr; }
  } reset;
  dialogs.AnswerMessage(mrOk);
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(Path("A.uml"))) << dialogs.questions[0].text.toStdString();
  TFUMLForm *u = UMLCommands::ActiveDiagram();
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
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  EXPECT_EQ(UMLWindows(), 0);
  answers = {mrNo};
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1], QStringLiteral("A.uml\nexistiert schon!|Überschreiben|Öffnen|Abbrechen"));
  TFUMLForm *u = UMLWindow(uml);
  ASSERT_TRUE(u);
  EXPECT_EQ(Box(u, "TA")->pos(), QPoint(400, 300));
  EXPECT_EQ(Read(uml), before);
  answers = {mrYes};
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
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
  UMLCommands::OpenInDiagram(Write("notes.txt", "x"));
  EXPECT_EQ(UMLWindows(), 0);
  UMLCommands::OpenInDiagram(a);
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(QFile::exists(Path("A.uml")));
  EXPECT_TRUE(Box(u, "TA"));
  UMLCommands::OpenInDiagram(b);
  EXPECT_EQ(UMLWindows(), 1);
  EXPECT_TRUE(Box(u, "TB"));
  EXPECT_EQ(u->MainModul->Model()->ModelRoot()->Files.Count(), 2);
  EXPECT_TRUE(u->Modified());
}

// A generated diagram, laid out again and zoomed out, stays scrolled to its boxes: the leftmost
// box is in the viewport each time, and the new file stores the scroll positions at the start.
TEST_F(MainWindowUMLTest, DiagramViewsStayScrolledToTheirBoxes) {
  for (int i = 1; i <= 12; ++i) {
    const QString name = QStringLiteral("U%1").arg(i);
    const QString text = "unit " + name + ";\ninterface\ntype\n  T" + name + " = class" + (i > 1 ? "(TU1)" : "") +
                         "\n  public\n    A: Integer;\n    procedure Run(x: Integer);\n  end;\nimplementation\n"
                         "procedure T" +
                         name + ".Run(x: Integer);\nbegin\nend;\nend.\n";
    java->Open(Write(name + ".pas", text.toUtf8()));
  }
  java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
  TFUMLForm *u = UMLCommands::ActiveDiagram();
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
  java->Menus.ItemOf(UMLCommand::NewLayout)->trigger();
  leftmostShown("laid out");
  for (int i = 0; i < 6; ++i)
    u->TBZoomOutClick();
  leftmostShown("zoomed out");
  u->TBRefreshClick();
  leftmostShown("redrawn");
}

// Free Pascal's file names: units ".pp", programs ".lpr" and ".dpr" are Pascal sources as ".pas"
// is (outline, class commands, the importer, "Klasse öffnen"); the highlighters are the editor
// tests' (EditorInMainWindow).
TEST_F(MainWindowUMLTest, FreePascalFilesArePascalSourcesEverywhere) {
  RegisterImporters();
  const struct {
    const char *name;
    bool source;
  } cases[] = {{"u1.pas", true}, {"u2.pp", true},   {"u3.lpr", true},  {"u4.dpr", true},
               {"U5.PP", true},  {"u6.inc", false}, {"u7.php", false}, {"u8.txt", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString base = QFileInfo(QString::fromLatin1(c.name)).completeBaseName();
    const QString path =
        Write(QString::fromLatin1(c.name), ("unit " + base + ";\ninterface\ntype\n  T" + base +
                                            " = class\n  private\n    aCount: integer;\n  end;\nimplementation\nend.\n")
                                               .toUtf8());
    EXPECT_EQ(IsPascalFile(path), c.source);
    ASSERT_TRUE(java->Open(path));
    TFEditForm *e = java->EditorForm;
    ASSERT_TRUE(e && e->Pathname == path);
    EXPECT_EQ(e->isPascal(), c.source);
    EXPECT_EQ(e->TBClassOpen->isVisible(), c.source);
    java->UpdateMenuItems();
    EXPECT_EQ(java->Menus.ItemOf(UMLCommand::ClassEditor)->isEnabled(), c.source);
    QCoreApplication::processEvents(); // the file in front is parsed once its opening is through
    QElapsedTimer waited;
    waited.start();
    while (e->PascalParseRunning() && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(e->TVFileStructure->topLevelItemCount() > 0, c.source);
    EXPECT_EQ(IntegratorRegistry().ImporterFor(path) != nullptr, c.source);
    UMLCommands::OpenInDiagram(path);
    TFUMLForm *u = UMLWindow(ChangeFileExt(path, ".uml"));
    EXPECT_EQ(u != nullptr, c.source);
    if (u) {
      EXPECT_TRUE(Box(u, "T" + base));
    }
  }
  // The open dialog's first filter and the search's default mask name them too.
  const QString filter = ShellConfig::OpenFilter();
  EXPECT_TRUE(filter.section('|', 1, 1).contains("*.pp;*.lpr;*.dpr;*.inc")) << filter.toStdString();
}

// "Klasse öffnen" with several files: one diagram, named as the diagram of the open files is,
// laid out so that no two boxes lie on each other.
TEST_F(MainWindowUMLTest, SeveralClassFilesGiveOneLaidOutDiagram) {
  const QString a = Write("A.pas", UnitA), b = Write("B.pp", UnitB);
  const QString c = Write("C.pas", "unit C;\ninterface\ntype\n  TC = class\n  end;\nimplementation\nend.\n");
  dialogs.AnswerOpen({b, a, c});
  DocumentKinds().RunCommand(UMLCommand::ClassOpen);
  EXPECT_EQ(UMLWindows(), 1);
  TFUMLForm *u = UMLWindow(Path("ABC.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(QFile::exists(Path("ABC.uml")));
  ExpectApart(u, {"TA", "TB", "TC"});
}

// A new diagram from files opens on its boxes: the layout centres the top layer over the wide one
// below it, and a tall base class pushes that layer below the first page, so the canvas's corner
// is empty; the view shows boxes, not that corner nor where the import of the files last scrolled
// to. The cases: "Klasse öffnen" with several files, and "Diagramm aus Ordner" with a unit that
// does not parse.
TEST_F(MainWindowUMLTest, ANewDiagramOfManyFilesOpensOnItsBoxes) {
  const auto units = [this](const QString &folder) {
    QDir().mkpath(Path(folder));
    QByteArray base = "unit Basis;\ninterface\ntype\n  TBasis = class\n  public\n";
    for (int i = 0; i < 40; ++i)
      base += "    Wert" + QByteArray::number(i) + ": integer;\n";
    QStringList files{Write(folder + "/Basis.pas", base + "  end;\nimplementation\nend.\n")};
    for (int i = 0; i < 12; ++i) {
      const QString name = QStringLiteral("Einheit%1").arg(i);
      files << Write(folder + "/" + name + ".pas",
                     ("unit " + name + ";\ninterface\nuses Basis;\ntype\n  T" + name +
                      " = class(TBasis)\n  private\n    aEinWertMitEinemLangenNamen: integer;\n  public\n"
                      "    procedure RechneEtwasMitLangemNamenAus(a, b: integer);\n  end;\nimplementation\n"
                      "procedure T" +
                      name + ".RechneEtwasMitLangemNamenAus(a, b: integer);\nbegin\nend;\nend.\n")
                         .toUtf8());
    }
    return files;
  };
  const auto expectOnItsBoxes = [](TFUMLForm *u) {
    ASSERT_TRUE(u);
    TRtfdDiagram *v = View(u);
    QScrollArea *area = v->Frame->ScrollBox;
    const QRect corner(QPoint(0, 0), area->viewport()->size());
    const QRect seen(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()),
                     area->viewport()->size());
    bool empty = true, shown = false;
    for (const QWidget *w : v->Panel->GetManagedObjects()) {
      empty = empty && !corner.intersects(w->geometry());
      shown = shown || seen.contains(w->pos());
    }
    ASSERT_TRUE(empty) << "the canvas's corner must hold no box";
    EXPECT_TRUE(shown) << "view at " << seen.x() << "," << seen.y();
  };
  {
    SCOPED_TRACE("Klasse öffnen");
    // The first file's classes stand side by side; the import places the others beside them and
    // scrolls there, far from where the layout of the whole puts the boxes.
    QByteArray wide = "unit Breit;\ninterface\ntype\n";
    for (int i = 0; i < 8; ++i)
      wide += "  TBreiteKlasseMitLangemNamen" + QByteArray::number(i) +
              " = class\n  public\n"
              "    procedure EineMethodeMitLangemNamen(aParameter: integer);\n  end;\n";
    dialogs.AnswerOpen(QStringList{Write("offen/Breit.pas", wide + "implementation\nend.\n")} + units("offen"));
    DocumentKinds().RunCommand(UMLCommand::ClassOpen);
    QApplication::processEvents();
    ASSERT_EQ(UMLWindows(), 1);
    expectOnItsBoxes(UMLCommands::ActiveDiagram());
  }
  CloseDocuments();
  {
    SCOPED_TRACE("Diagramm aus Ordner");
    units("ordner");
    Write("ordner/Kaputt.pas",
          "unit Kaputt;\ninterface\nuses Basis;\ntype\n  TK = class(TBasis)\n    procedure ;;; (\nend.\n");
    dialogs.AnswerMessage(mrOk);
    WhenModal([this](QWidget *w) {
      auto *f = qobject_cast<TFOpenFolderForm *>(w);
      ASSERT_TRUE(f);
      f->SetFolder(Path("ordner"));
      f->BOK->click();
    });
    java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(UMLWindows(), 1);
    ASSERT_FALSE(dialogs.questions.isEmpty()); // the unit that does not parse is named
    EXPECT_TRUE(dialogs.questions.last().text.contains(QLatin1String("Kaputt.pas")));
    expectOnItsBoxes(UMLCommands::ActiveDiagram());
  }
}

// A Java file chosen with Pascal files joins their one diagram.
TEST_F(MainWindowUMLTest, SeveralClassFilesOfBothLanguagesGiveOneDiagram) {
  const QString a = Write("A.pas", UnitA), b = Write("B.pp", UnitB);
  const QString shop = Write("Shop.java", "public class Shop {\n  private int count;\n}\n");
  dialogs.AnswerOpen({a, shop, b});
  DocumentKinds().RunCommand(UMLCommand::ClassOpen);
  EXPECT_EQ(UMLWindows(), 1);
  TFUMLForm *u = UMLWindow(Path("ABShop.uml"));
  ASSERT_TRUE(u);
  for (const char *name : {"TA", "TB", "Shop"})
    EXPECT_TRUE(Box(u, name)) << name;
}

TEST_F(MainWindowUMLTest, JavaSourcesReachTheDiagramCommands) {
  const QString shop = Write("Shop.java", "public class Shop {\n  private int count;\n}\n");
  java->Open(shop);
  java->UpdateMenuItems();
  EXPECT_TRUE(java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->isEnabled());
  EXPECT_TRUE(java->Menus.ButtonOf(UMLCommand::DiagramFromOpenFiles)->isEnabled());
  // "Klasse öffnen" lists every kind of file an importer reads and takes a Java file
  dialogs.AnswerOpen({shop});
  java->Menus.ItemOf(UMLCommand::ClassOpen)->trigger();
  ASSERT_EQ(dialogs.questions.size(), 1);
  for (const char *pattern : {"*.pas", "*.java", "*.class"})
    EXPECT_TRUE(dialogs.questions[0].request.filter.contains(QLatin1String(pattern))) << pattern;
  TFUMLForm *u = UMLWindow(Path("Shop.uml"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "Shop"));
  EXPECT_TRUE(QFile::exists(Path("Shop.uml")));
}

TEST_F(MainWindowUMLTest, DiagramFromFolderTakesTheChosenTypeAndSubfolders) {
  QDir().mkpath(Path("src/sub"));
  Write("src/A.pas", UnitA);
  Write("src/sub/B.pas", UnitB);
  Write("src/C.java", "class C {}\n");
  Write("src/D.pp", "unit D;\ninterface\ntype\n  TD = class\n  end;\nimplementation\nend.\n");
  ASSERT_TRUE(java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->isEnabled());
  WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
  java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
  EXPECT_EQ(UMLWindows(), 0); // a cancelled choice leaves no diagram
  const auto choose = [this](bool subfolders) {
    WhenModal([this, subfolders](QWidget *w) {
      auto *f = qobject_cast<TFOpenFolderForm *>(w);
      ASSERT_TRUE(f);
      // every Pascal extension at once comes first
      EXPECT_EQ(f->CBFiletype->itemText(0), QStringLiteral("*.pas;*.pp;*.lpr;*.dpr"));
      EXPECT_GE(f->CBFiletype->findText(QStringLiteral("*.java")), 0);
      f->CBFiletype->setCurrentIndex(0);
      f->SetFolder(Path("src"));
      f->CBWithSubFolder->setChecked(subfolders);
      f->BOK->click();
    });
    java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
  };
  choose(false);
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TA") && Box(u, "TD"));
  EXPECT_FALSE(Box(u, "TB"));
  EXPECT_FALSE(Box(u, "C"));
  choose(true); // into the active diagram, now with the subfolder
  EXPECT_EQ(UMLWindows(), 1);
  EXPECT_TRUE(Box(u, "TA") && Box(u, "TB"));
  EXPECT_TRUE(u->Modified());
}

// The folder dialog starts at the folder of the unit in front (not at that of the diagram window
// the command makes), shows it in its path field and in view in the tree; without a file in front
// it starts where it was left, with the file type and the subfolder choice of that time.
TEST_F(MainWindowUMLTest, TheFolderDialogStartsAtTheFileInFrontOrWhereItWasLeft) {
  ConfigSandbox box;
  TFKonfiguration config(nullptr, {}, box.prog);
  QDir().mkpath(Path("deep/er/units"));
  QDir().mkpath(Path("other"));
  java->Open(Write("deep/er/units/A.pas", UnitA));
  Write("other/B.pas", UnitB);
  struct Seen {
    QString chosen, field, type;
    bool subfolders = false, inView = false, treeFollows = false;
  } seen;
  const auto look = [&seen](TFOpenFolderForm *f) {
    seen.chosen = f->ChosenFolder();
    seen.field = QDir::fromNativeSeparators(f->EPath->text());
    seen.type = f->CBFiletype->currentText();
    seen.subfolders = f->CBWithSubFolder->isChecked();
    const QRect row = f->PathTreeView->visualRect(f->PathTreeView->currentIndex());
    seen.inView = row.isValid() && f->PathTreeView->viewport()->rect().contains(row.center());
  };
  WhenModal([&](QWidget *w) {
    auto *f = qobject_cast<TFOpenFolderForm *>(w);
    ASSERT_TRUE(f);
    QTest::qWait(300); // the tree reads the folders above the chosen one
    look(f);
    f->EPath->setText(QDir::toNativeSeparators(Path("other"))); // a typed path is the choice
    emit f->EPath->editingFinished();                           // and the tree follows it
    seen.treeFollows = f->PathTreeView->currentIndex().data(QFileSystemModel::FilePathRole).toString() == Path("other");
    f->CBFiletype->setCurrentIndex(f->CBFiletype->findText(QStringLiteral("*.pas")));
    f->CBWithSubFolder->setChecked(false);
    f->BOK->click();
  });
  java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
  EXPECT_EQ(seen.chosen, Path("deep/er/units"));
  EXPECT_EQ(seen.field, Path("deep/er/units"));
  EXPECT_TRUE(seen.inView);
  EXPECT_TRUE(seen.treeFollows);
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(u);
  EXPECT_TRUE(Box(u, "TB"));
  CloseDocuments();
  WhenModal([&](QWidget *w) {
    auto *f = qobject_cast<TFOpenFolderForm *>(w);
    ASSERT_TRUE(f);
    look(f);
    f->reject();
  });
  java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
  EXPECT_EQ(seen.chosen, Path("other"));
  EXPECT_EQ(seen.type, QStringLiteral("*.pas"));
  EXPECT_FALSE(seen.subfolders);
}

// "Diagramm aus Ordner" with a diagram in front adds the folder's classes to it: the boxes already
// there stay where they are, with the comment and the connection; the tab keeps its name.
TEST_F(MainWindowUMLTest, DiagramFromFolderAddsToTheActiveDiagramAndLosesNothing) {
  java->Open(Write("B.pas", UnitB));
  java->Open(Write("A.pas", UnitA));
  java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(u);
  const QString path = u->Pathname;
  java->Menus.ItemOf(UMLCommand::NewComment)->trigger();
  const auto comments = [this, u] {
    int n = 0;
    for (int i = 0; i < View(u)->BoxNames.Count(); ++i)
      n += View(u)->BoxNames[i].startsWith(QLatin1String("Comment"));
    return n;
  };
  ASSERT_EQ(comments(), 1);
  kiv::TRtfdBox *a = Box(u, "TA");
  ASSERT_TRUE(a);
  a->move(a->pos() + QPoint(40, 30));
  const QPoint placed = a->pos();
  QDir().mkpath(Path("more"));
  Write("more/C.pas", "unit C;\ninterface\nuses A;\ntype\n  TC = class(TA)\n  end;\nimplementation\nend.\n");
  WhenModal([this](QWidget *w) {
    auto *f = qobject_cast<TFOpenFolderForm *>(w);
    ASSERT_TRUE(f);
    f->SetFolder(Path("more"));
    f->BOK->click();
  });
  java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
  EXPECT_EQ(UMLWindows(), 1);
  EXPECT_EQ(UMLCommands::ActiveDiagram(), u);
  EXPECT_EQ(u->Pathname, path);
  ASSERT_TRUE(Box(u, "TA") && Box(u, "TB") && Box(u, "TC"));
  EXPECT_EQ(Box(u, "TA")->pos(), placed);
  EXPECT_EQ(comments(), 1);
  EXPECT_EQ(View(u)->Panel->ConnectionCount(), 2); // TB and TC to TA
  EXPECT_TRUE(u->Modified());
}

// "Diagramm aus Dateien" with a unit and its copy, and a file that does not parse: the class the
// two declare is the first file's, with its members once in the box and the outline; the parse
// error of the one file is shown once, though the new diagram reads its files twice.
TEST_F(MainWindowUMLTest, DiagramOfAUnitAndItsCopyShowsEachMemberAndEachErrorOnce) {
  const char *unit = "unit %1;\ninterface\ntype\n  TList = class\n    FCount: Integer;\n"
                     "    procedure Add;\n  end;\nimplementation\nprocedure TList.Add;\nbegin\nend;\nend.\n";
  java->Open(Write("fgl.pas", QString::fromLatin1(unit).arg("fgl").toLatin1()));
  java->Open(Write("fgl2.pas", QString::fromLatin1(unit).arg("fgl2").toLatin1()));
  java->Open(Write("bad.pas", "unit bad; interface type TX = class y; end;"));
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
  EXPECT_EQ(dialogs.questions.size(), 1);
  TFUMLForm *u = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(u);
  ASSERT_TRUE(Box(u, "TList"));
  QTreeWidgetItem *list = nullptr;
  for (int i = 0; i < u->TVFileStructure->topLevelItemCount(); ++i)
    if (u->TVFileStructure->topLevelItem(i)->text(0) == QLatin1String("TList"))
      list = u->TVFileStructure->topLevelItem(i);
  ASSERT_TRUE(list);
  QStringList members;
  for (int i = 0; i < list->childCount(); ++i)
    members << list->child(i)->text(0);
  EXPECT_EQ(members.size(), 2) << members.join(u'|').toStdString();
  dialogs.questions.clear();
}
