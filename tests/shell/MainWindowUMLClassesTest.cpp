// Classes added to a class diagram in the main window: which are edited, the queue of class-editor requests, classes of
// a jar, and where added classes are laid out.
#include "MainWindowUMLSupport.h"
#include "uml/UMLCommands.h"

#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "parsers/TJavaSettings.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLCommandIds.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

TEST_F(MainWindowUMLTest, OnlyClassesInsideTheTemporaryFolderAreNotEdited) {
  // The temporary folder is dir/tmp (see UMLTest). A folder whose path merely contains the
  // temporary folder's path is the user's own.
  const QString tmp = Path(QStringLiteral("tmp"));
  const struct {
    QString folder;
    bool edited;
  } rows[] = {{Path(QStringLiteral("nest")) + tmp + QStringLiteral("/gen"), true},
              {tmp + QStringLiteral("/gen"), false}};
  for (const auto &row : rows) {
    ASSERT_TRUE(QDir().mkpath(row.folder));
    QFile f(row.folder + QStringLiteral("/A.pas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(UnitA);
    f.close();
    const QString a = f.fileName();
    UMLCommands::OpenInDiagram(a);
    TFUMLForm *u = UMLWindow(row.folder + QStringLiteral("/A.uml"));
    ASSERT_TRUE(u) << row.folder.toStdString();
    View(u)->Panel->FindManagedControl(Box(u, "TA"))->SetSelected(true);
    ClassEditRequest().Pathname.clear();
    DocumentKinds().RunCommand(UMLCommand::ClassEditor);
    EXPECT_EQ(ClassEditRequest().Pathname, row.edited ? a : QString()) << row.folder.toStdString();
    ClassEditRequest().Pathname.clear();
    u->Close();
  }
}

TEST_F(MainWindowUMLTest, ClassEditorRequestsRunFromTheQueue) {
  const QString a = Write("A.pas", UnitA);
  UMLCommands::OpenInDiagram(a);
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  View(u)->Panel->FindManagedControl(Box(u, "TA"))->SetSelected(true);
  EXPECT_TRUE(u->hasEditableClass());
  EXPECT_TRUE(SourceEditorBinding().RunClassEditor); // installed with the UML commands
  QList<QPair<QString, TFUMLForm *>> runs;
  SourceEditorBinding().RunClassEditor = [&runs](TFFormular *e, TFUMLForm *w) {
    runs.append({e->Pathname, w});
    return true;
  };
  DocumentKinds().RunCommand(UMLCommand::ClassEditor);
  EXPECT_EQ(ClassEditRequest().Pathname, a);
  EXPECT_EQ(ClassEditRequest().Status, "Refresh");
  EXPECT_EQ(ClassEditRequest().Diagram.data(), u);
  (void)QTest::qWaitFor([&] { return !runs.isEmpty(); }, 5000); // the queue runs from a 50 ms timer
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(runs[0].first, a);
  EXPECT_EQ(runs[0].second, u);
  dialogs.AnswerMessage(mrOk);
  UMLCommands::EditClass(Path("Missing.pas"), "Edit", nullptr);
  (void)QTest::qWaitFor([&] { return !dialogs.questions.isEmpty(); }, 5000);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("Missing")) << dialogs.questions[0].text.toStdString();
  SourceEditorBinding().RunClassEditor = nullptr;
}

TEST_F(MainWindowUMLTest, AClassOfAJarOnTheClassPathJoinsByInsertAndByOpenClass) {
  const QString jar = QStringLiteral("/usr/share/java/commons-cli.jar");
  if (!QFileInfo(jar).isFile())
    GTEST_SKIP() << "no " << jar.toStdString();
  const QString cache = Path("cache");
  TJavaSettings::SetSource([jar, cache] {
    TJavaSettings s;
    s.JavaClasspathUser = jar;
    s.JavaCache = cache;
    return s;
  });
  struct Reset {
    ~Reset() { TJavaSettings::SetSource(nullptr); }
  } reset;
  const QString tool = Write("Tool.java", "import org.apache.commons.cli.Options;\n"
                                          "import org.apache.commons.cli.Option;\n"
                                          "public class Tool {\n  private Options options;\n}\n");
  UMLCommands::OpenInDiagram(tool);
  TFUMLForm *u = UMLWindow(Path("Tool.uml"));
  ASSERT_TRUE(u);
  TRtfdDiagram *v = View(u);
  kiv::TRtfdBox *box = Box(u, "Tool");
  ASSERT_TRUE(box);
  // the class menu offers the class the attribute names, which has no box yet
  v->Frame->ClassMenuPoint = box->mapToGlobal(QPoint(box->width() / 2, 5));
  v->Frame->PopMenuClassPopup();
  QAction *entry = nullptr;
  for (QAction *a : v->Frame->MIClassPopupOpenClass->actions())
    if (a->text() == QLatin1String("org.apache.commons.cli.Options"))
      entry = a;
  ASSERT_TRUE(entry);
  EXPECT_TRUE(v->Frame->MIClassPopupOpenClass->menuAction()->isVisible());
  entry->trigger();
  EXPECT_TRUE(QFile::exists(cache) && !QDir(cache).isEmpty());
  EXPECT_TRUE(v->FindBox("org.apache.commons.cli.Options") || v->FindBox("Options"));
  // "Klasse einfügen" asks for a name; one found nowhere gives an error box
  ASSERT_TRUE(v->Frame->MIWindowPopupClassInsert->isEnabled());
  dialogs.AnswerInput(QStringLiteral("org.apache.commons.cli.Option"));
  v->Frame->MIWindowPopupClassInsert->trigger();
  EXPECT_TRUE(v->FindBox("org.apache.commons.cli.Option") || v->FindBox("Option"));
  dialogs.questions.clear();
  dialogs.AnswerInput(QStringLiteral("org.nowhere.Missing")).AnswerMessage(mrOk);
  v->Frame->MIWindowPopupClassInsert->trigger();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, QStringLiteral("Klasse org.nowhere.Missing nicht gefunden!"));
}

// A class lookup that fails on its way gives the user's cursor back, from either entry.
TEST_F(MainWindowUMLTest, AFailedClassLookupRestoresTheCursor) {
  UMLCommands::OpenInDiagram(Write("A.pas", UnitA));
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  TJavaSettings::SetSource([]() -> TJavaSettings { throw EFileError(QStringLiteral("class path unreadable")); });
  struct Reset {
    ~Reset() { TJavaSettings::SetSource(nullptr); }
  } reset;
  TRtfdDiagram *v = View(u);
  QAction item(QStringLiteral("Missing"));
  const std::function<void()> entries[] = {[this, v] {
                                             dialogs.AnswerInput(QStringLiteral("Missing"));
                                             v->InsertClassWithDialog();
                                           },
                                           [v, &item] { v->OpenClassOrInterface(&item); }};
  for (const auto &entry : entries) {
    EXPECT_THROW(entry(), EFileError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  }
}

namespace {

// Dog extends Animal (which implements Comparable<Animal>) and holds its owner; Owner holds Dog[].
const char *const Pets[] = {"Animal", "Dog", "Owner"};

QStringList Captions(kiv::TRtfdBox *box) {
  QStringList out;
  if (box)
    for (const auto &child : box->Children())
      if (auto *label = dynamic_cast<kiv::TRtfdCustomLabel *>(child.get()))
        out << label->Caption();
  return out;
}

} // namespace

// Each of the files, compiled or as source, opened one after another, and the sources together
// from their editors: a file that an earlier one read as the class it needed gets its box too,
// in the open diagram, in the saved file and after "Aktualisieren"; the two classes that hold
// each other get one line with a head at each end.
TEST_F(MainWindowUMLTest, EveryClassOfTheChosenFilesGetsABox) {
  QDir(dir.path()).mkpath("pets");
  // The parsers read whether to show every class as the configuration passes it: off while the
  // commands import.
  TJavaSettings::SetSource([] {
    TJavaSettings s;
    s.ShowAlways = UMLSettings().ShowAlways;
    return s;
  });
  struct Reset {
    ~Reset() { TJavaSettings::SetSource(nullptr); }
  } reset;
  const auto check = [this](TFUMLForm *u, const std::string &how) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(u);
    for (const char *name : Pets)
      EXPECT_TRUE(Box(u, name)) << name;
    u->Save(false);
    for (const char *name : Pets)
      EXPECT_TRUE(Sections(Read(u->Pathname)).contains(QStringLiteral("Box:  - ") + name)) << name;
    u->Refresh();
    for (const char *name : Pets)
      EXPECT_TRUE(Box(u, name)) << name << " after the refresh";
    kiv::TKivConnectPanel *panel = View(u)->GetPanel();
    const int both = panel->HaveConnection(Box(u, "Dog"), Box(u, "Owner"));
    ASSERT_GE(both, 0);
    EXPECT_EQ(panel->getConnection(both)->ArrowStyle, kiv::asAssociation3);
    EXPECT_EQ(panel->CountConnections(Box(u, "Dog"), Box(u, "Owner")), 1);
  };
  for (const char *ext : {".class", ".java"}) {
    QStringList files;
    for (const char *name : Pets)
      files << Fixture(QStringLiteral("pets/%1%2").arg(QLatin1String(name), QLatin1String(ext)));
    for (const QString &f : files) {
      dialogs.AnswerOpen({f});
      DocumentKinds().RunCommand(UMLCommand::ClassOpen);
    }
    check(UMLWindow(Path("pets/Animal.uml")), std::string("one by one ") + ext);
    CloseDocuments();
  }
  // The sources in their editors, "Diagramm aus Dateien".
  for (const char *name : Pets)
    java->Open(Path(QStringLiteral("pets/%1.java").arg(QLatin1String(name))));
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  check(UMLWindow(Path("pets/AnimalDogOwner.uml")), "from the open files");
}

// Parameters show with their names and types, from source and from a compiled class, and the
// compiler's bridge method for Comparable is no member of the class.
TEST_F(MainWindowUMLTest, JavaOperationsShowTheirParametersAndNoBridges) {
  QDir(dir.path()).mkpath("pets");
  for (const char *ext : {".java", ".class"}) {
    SCOPED_TRACE(ext);
    dialogs.AnswerOpen({Fixture(QStringLiteral("pets/Animal%1").arg(QLatin1String(ext)))});
    DocumentKinds().RunCommand(UMLCommand::ClassOpen);
    TFUMLForm *u = UMLWindow(Path("pets/Animal.uml"));
    ASSERT_TRUE(u);
    const QStringList labels = Captions(Box(u, "Animal"));
    const QString parameter = ext == QLatin1String(".java") ? "o" : "a";
    EXPECT_TRUE(labels.contains("compareTo(" + parameter + ": Animal): int")) << labels.join(" | ").toStdString();
    EXPECT_FALSE(labels.join(' ').contains("Object")) << labels.join(" | ").toStdString();
    CloseDocuments();
    QFile::remove(Path("pets/Animal.uml"));
  }
}

// Classes opened into the active diagram, several at once and one alone, go where no box
// stands; none lands on another.
TEST_F(MainWindowUMLTest, ClassesOpenedIntoTheActiveDiagramGoWhereNothingStands) {
  const auto unit = [this](const char *name) {
    return Write(QStringLiteral("%1.pas").arg(QLatin1String(name)),
                 QStringLiteral("unit %1;\ninterface\ntype\n  T%1 = class\n    Field%1: Integer;\n  end;\n"
                                "implementation\nend.\n")
                     .arg(QLatin1String(name))
                     .toUtf8());
  };
  UMLCommands::OpenInDiagram(unit("A"));
  TFUMLForm *u = UMLWindow(Path("A.uml"));
  ASSERT_TRUE(u);
  dialogs.AnswerOpen({unit("B"), unit("C"), unit("D")});
  DocumentKinds().RunCommand(UMLCommand::ClassOpen);
  dialogs.AnswerOpen({unit("E")});
  DocumentKinds().RunCommand(UMLCommand::ClassOpen);
  ExpectApart(u, {"TA", "TB", "TC", "TD", "TE"});
}

// Classes added to a diagram that shows boxes are laid out as the layout lays out a diagram,
// beside what stands, which keeps its place: a class below the class it extends, no two boxes
// nearer than the gaps of a new layout (20 px in a row, 40 px between layers), the block below
// the boxes it is joined to, or right of them when nothing joins it.
TEST_F(MainWindowUMLTest, AddedClassesAreLaidOutBesideWhatStands) {
  const auto unit = [this](const QString &name, const QString &parent) {
    return Write(name + ".pas", QStringLiteral("unit %1;\ninterface\n%3type\n  T%1 = class%2\n    Field%1: Integer;\n"
                                               "  end;\nimplementation\nend.\n")
                                    .arg(name, parent.isEmpty() ? QString() : "(T" + parent + ")",
                                         parent.isEmpty() ? QString() : "uses " + parent + ";\n")
                                    .toUtf8());
  };
  // Not nearer than the gaps: apart by 20 side by side or by 40 one above the other.
  const auto spaced = [](const QRect &a, const QRect &b) {
    return a.right() + 20 < b.left() || b.right() + 20 < a.left() || a.bottom() + 40 < b.top() ||
           b.bottom() + 40 < a.top();
  };
  struct Case {
    const char *what;
    QStringList added;
    bool joined;
  } cases[] = {
      {"joined to the standing class", {"B:A", "C:B", "D:B", "E:"}, true},
      {"on their own", {"F:", "G:F", "H:F"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CloseDocuments();
    UMLCommands::OpenInDiagram(unit("A", ""));
    TFUMLForm *u = UMLCommands::ActiveDiagram();
    ASSERT_TRUE(u);
    Box(u, "TA")->move(300, 200);
    const QRect standing = Box(u, "TA")->geometry();
    QStringList files, names{"TA"};
    for (const QString &a : c.added) {
      files << unit(a.section(':', 0, 0), a.section(':', 1));
      names << "T" + a.section(':', 0, 0);
    }
    dialogs.AnswerOpen(files);
    DocumentKinds().RunCommand(UMLCommand::ClassOpen);
    ASSERT_EQ(UMLCommands::ActiveDiagram(), u);
    EXPECT_EQ(Box(u, "TA")->geometry(), standing);
    QRect block;
    for (const QString &n : names) {
      ASSERT_TRUE(Box(u, n)) << n.toStdString();
      if (n != "TA")
        block |= Box(u, n)->geometry();
      for (const QString &m : names) {
        if (n < m) {
          EXPECT_TRUE(spaced(Box(u, n)->geometry(), Box(u, m)->geometry()))
              << n.toStdString() << " " << m.toStdString();
        }
      }
    }
    if (c.joined) {
      EXPECT_GE(block.top(), standing.bottom() + 40);
      EXPECT_GE(Box(u, "TC")->y(), Box(u, "TB")->geometry().bottom() + 40);
      EXPECT_GE(Box(u, "TD")->y(), Box(u, "TB")->geometry().bottom() + 40);
    } else {
      EXPECT_GE(block.left(), standing.right() + 20);
      EXPECT_GE(Box(u, "TG")->y(), Box(u, "TF")->geometry().bottom() + 40);
    }
  }
}
