// A class read from its ".class" file shows in its box as the same class read from its ".java"
// source: every member with the sign of its access; and a box grows with the texts of its lines.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

using namespace kiv;

namespace {

const char *const BirdSource = "public class Bird {\n"
                               "  int wings;\n"
                               "  protected double speed;\n"
                               "  private String name;\n"
                               "  public int age;\n"
                               "  static int count;\n"
                               "  Bird() {}\n"
                               "  void sing() {}\n"
                               "  protected void fly(int a, double b) {}\n"
                               "  private void rest() {}\n"
                               "  public int getAge() { return age; }\n"
                               "}\n";

// The sign in front of each member of the box, by the member's name.
QMap<QString, QString> Signs(TRtfdBox *box) {
  QMap<QString, QString> out;
  for (const auto &c : box->Children())
    if (auto *l = dynamic_cast<const TVisibilityLabel *>(c.get()))
      out.insert(l->Caption().section(QLatin1Char('('), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed(), l->Sign());
  return out;
}

} // namespace

class ClassFileBoxTest : public UMLTest {
protected:
  void SetUp() override {
    UMLTest::SetUp();
    if (QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty())
      GTEST_SKIP() << "javac is not installed";
    source = Write("Bird.java", BirdSource);
    QProcess javac;
    javac.start(QStringLiteral("javac"), {QStringLiteral("-d"), Path(QStringLiteral("out")), source});
    javac.waitForFinished(120000);
    compiled = Path(QStringLiteral("out/Bird.class"));
    ASSERT_TRUE(QFile::exists(compiled)) << javac.readAllStandardError().toStdString();
  }
  QString source, compiled;
};

TEST_F(ClassFileBoxTest, AClassFileShowsItsMembersAsItsSourceDoes) {
  TFUMLForm *fromSource = Typical({source}, Path("source.uml"));
  TRtfdBox *expected = Box(fromSource, "Bird");
  ASSERT_TRUE(expected);
  const QMap<QString, QString> signs = Signs(expected);
  ASSERT_EQ(signs.value("wings"), "~ ");
  // Read as a diagram of its own, and added to a diagram that shows something already.
  TFUMLForm *alone = Typical({compiled}, Path("alone.uml"));
  TFUMLForm *added = Typical({Write("Nest.java", "public class Nest {}\n")}, Path("added.uml"));
  added->MainModul->AddToProject(compiled);
  for (TFUMLForm *f : {fromSource, alone, added}) {
    SCOPED_TRACE(f == alone ? "alone" : f == added ? "added" : "source");
    TRtfdBox *box = Box(f, "Bird");
    ASSERT_TRUE(box);
    EXPECT_EQ(Signs(box), signs);
  }
}

// An operation that gets its parameters once its box is shown (as the class-file reader adds
// them after the operation) leaves the box as wide as a box built anew of the class.
TEST_F(ClassFileBoxTest, ABoxGrowsWithAnOperationThatGetsItsParameters) {
  TFUMLForm *f = Typical({Write("Perch.java", "public class Perch {\n  public void sit() {}\n}\n")}, Path("perch.uml"));
  TRtfdBox *box = Box(f, "Perch");
  ASSERT_TRUE(box);
  TOperation *sit = nullptr;
  for (TModelEntity *e : static_cast<TClassifier *>(box->Entity)->Features())
    if (e->Name() == QLatin1String("sit"))
      sit = static_cast<TOperation *>(e);
  ASSERT_TRUE(sit);
  const int before = box->width();
  for (const char *name : {"firstBranchOfTheTree", "secondBranchOfTheTree", "thirdBranchOfTheTree"})
    sit->AddParameter(QLatin1String(name))->SetTypeClassifier(static_cast<TClassifier *>(box->Entity));
  sit->Fire(mtAfterEntityChange);
  const int grown = box->width();
  EXPECT_GT(grown, before);
  box->RefreshEntities();
  EXPECT_EQ(grown, box->width());
}
