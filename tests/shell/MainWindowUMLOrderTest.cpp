// A class diagram is the same whatever order its files are read in: from the open files, from a
// folder, read back from its file and read again after the class editor changed one of them; two
// classes of one name in two units keep a box each, and the one that goes by its unit's name is
// the same every time.
#include "MainWindowUMLSupport.h"
#include "common/WhenModal.h"
#include "uml/UMLCommands.h"

#include "kivmodel/Components/TConnection.h"
#include "shell/TFOpenFolderForm.h"
#include "uml/TDMUMLModule.h"
#include "uml/UMLCommandIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <algorithm>

using namespace kiv;

namespace {

std::string Joined(const QStringList &lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

struct Source {
  const char *file;
  const char *text;
};

// Two units declare TRect; the third uses the second's.
const Source Rects[] = {
    {"uGeo.pas", "unit uGeo;\ninterface\ntype\n  TRect = class\n    Left, Top: Integer;\n  end;\n"
                 "implementation\nend.\n"},
    {"uShapes.pas", "unit uShapes;\ninterface\ntype\n  TRect = class\n    Width: Integer;\n  end;\n"
                    "implementation\nend.\n"},
    {"uSquare.pas", "unit uSquare;\ninterface\nuses uShapes;\ntype\n  TSquareShape = class(TRect)\n"
                    "    Side: Integer;\n  end;\nimplementation\nend.\n"},
};

// A package in a folder of another name: three animals and their owner.
const Source Pets[] = {
    {"Animal.java", "package pets;\n\npublic class Animal {\n  protected String name;\n  protected Owner owner;\n"
                    "  public void feed() {}\n}\n"},
    {"Dog.java", "package pets;\n\npublic class Dog extends Animal {\n  public void bark() {}\n}\n"},
    {"Cat.java", "package pets;\n\npublic class Cat extends Animal {\n  public void purr() {}\n}\n"},
    {"Owner.java", "package pets;\n\npublic class Owner {\n  private Animal pet;\n  private Dog dog;\n}\n"},
};

} // namespace

class MainWindowUMLOrderTest : public MainWindowUMLTest {
protected:
  // The picture with the outline, as one text.
  static std::string Seen(TFUMLForm *u) { return Joined(Picture(u, true)); }
  // The sources written into a new folder in the order given; their paths in that order.
  template <size_t N>
  QStringList WriteAll(const QString &folder, const Source (&sources)[N], const std::vector<int> &order) {
    QDir().mkpath(Path(folder));
    QStringList paths;
    for (int i : order)
      paths << Write(folder + QLatin1Char('/') + sources[i].file, sources[i].text);
    return paths;
  }
  TFUMLForm *FromOpenFiles(const QStringList &paths) {
    for (const QString &p : paths)
      EXPECT_TRUE(java->Open(p)) << p.toStdString();
    java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
    return UMLCommands::ActiveDiagram();
  }
  TFUMLForm *FromFolder(const QString &folder, const QString &type) {
    WhenModal([this, folder, type](QWidget *w) {
      auto *f = qobject_cast<TFOpenFolderForm *>(w);
      ASSERT_TRUE(f);
      f->CBFiletype->setCurrentIndex(f->CBFiletype->findText(type));
      f->SetFolder(Path(folder));
      f->BOK->click();
    });
    java->Menus.ItemOf(UMLCommand::DiagramFromFolder)->trigger();
    return UMLCommands::ActiveDiagram();
  }
  TFUMLForm *Reopened(TFUMLForm *u) {
    const QString uml = u->Pathname;
    u->Save(false);
    CloseDocuments();
    EXPECT_TRUE(java->Open(uml));
    return UMLWindow(uml);
  }
  // Every order of the sources, each read in every way: the same picture each time.
  template <size_t N>
  void ExpectSameInEveryOrder(const Source (&sources)[N], const QString &type, const QStringList &expected,
                              const QString &edited, const QString &editedFrom, const QString &editedTo,
                              const QStringList &expectedAfterEdit) {
    std::vector<int> order(N);
    for (size_t i = 0; i < N; ++i)
      order[i] = int(i);
    int round = 0;
    do {
      QStringList names;
      for (int i : order)
        names << sources[i].file;
      SCOPED_TRACE(names.join(' ').toStdString());
      const QString folder = QStringLiteral("order%1").arg(round++);
      const QStringList paths = WriteAll(folder, sources, order);

      TFUMLForm *u = FromOpenFiles(paths);
      ASSERT_TRUE(u);
      EXPECT_EQ(Seen(u), Joined(expected)) << "from the open files";
      u = Reopened(u);
      ASSERT_TRUE(u);
      EXPECT_EQ(Seen(u), Joined(expected)) << "read back from its file";
      // The class editor saves the changed unit, adds it to the diagram and reads the diagram again.
      const QString path = Path(folder + QLatin1Char('/') + edited);
      QByteArray text = Read(path);
      text.replace(editedFrom.toUtf8(), editedTo.toUtf8());
      Write(folder + QLatin1Char('/') + edited, text);
      u->MainModul->AddToProject(path);
      u->TBRefreshClick();
      EXPECT_EQ(Seen(u), Joined(expectedAfterEdit)) << "after the class editor";
      u->SetModified(false);
      CloseDocuments();

      u = FromFolder(folder, type);
      ASSERT_TRUE(u);
      EXPECT_EQ(Seen(u), Joined(expectedAfterEdit)) << "from the folder";
      u->SetModified(false);
      CloseDocuments();
    } while (std::next_permutation(order.begin(), order.end()));
  }
};

TEST_F(MainWindowUMLOrderTest, TwoUnitsOfOneClassNameGiveTheSameDiagramInEveryOrder) {
  const QStringList expected{"box TRect {TRect|Left: Integer|Top: Integer}",
                             "box TSquareShape {TSquareShape|Side: Integer}",
                             "box uShapes.TRect {uShapes.TRect|Width: Integer}",
                             "line TSquareShape > uShapes.TRect " + QString::number(asInheritends),
                             "outline TRect 1",
                             "outline TRect 2",
                             "outline TSquareShape 1"};
  QStringList edited = expected;
  edited[2] = "box uShapes.TRect {uShapes.TRect|Width: Integer|Height: Integer}";
  edited[4] = "outline TRect 2";
  ExpectSameInEveryOrder(Rects, "*.pas", expected, "uShapes.pas", "    Width: Integer;\n",
                         "    Width: Integer;\n    Height: Integer;\n", edited);
}

TEST_F(MainWindowUMLOrderTest, APackageInAFolderOfAnotherNameGivesTheSameDiagramInEveryOrder) {
  const QString inherits = QString::number(asInheritends), holds = QString::number(asAssociation2),
                bothWays = QString::number(asAssociation3);
  const QStringList expected{"box pets.Animal {pets.Animal|name: String|owner: Owner|feed()}",
                             "box pets.Cat {pets.Cat|purr()}",
                             "box pets.Dog {pets.Dog|bark()}",
                             "box pets.Owner {pets.Owner|pet: Animal|dog: Dog}",
                             "line pets.Animal > pets.Owner " + bothWays,
                             "line pets.Cat > pets.Animal " + inherits,
                             "line pets.Dog > pets.Animal " + inherits,
                             "line pets.Owner > pets.Dog " + holds,
                             "outline Animal 3",
                             "outline Cat 1",
                             "outline Dog 1",
                             "outline Owner 2"};
  QStringList edited = expected;
  edited[1] = "box pets.Cat {pets.Cat|purr()|sleep()}";
  edited[9] = "outline Cat 2";
  ExpectSameInEveryOrder(Pets, "*.java", expected, "Cat.java", "  public void purr() {}\n",
                         "  public void purr() {}\n  public void sleep() {}\n", edited);
}
