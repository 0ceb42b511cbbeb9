// The roles, multiplicities and relations of every line of whole diagrams of real units: none lies
// on a box, on another text or outside the diagram's picture, as the diagram was laid out and
// after a new layout.
#include "UMLTestSupport.h"
#include "common/DiagramTexts.h"
#include "common/JdkSources.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"

#include <QDirIterator>

namespace {

// The Java sources of one folder of the archive (not of its subfolders), taken out below target.
QStringList JavaPackage(const QString &archive, const QString &folder, const QString &target) {
  QStringList files;
  if (!UnpackJdkFolder(archive, folder, target))
    return files;
  QDirIterator it(target + QLatin1Char('/') + folder, {QStringLiteral("*.java")}, QDir::Files);
  while (it.hasNext())
    files << it.next();
  files.sort();
  return files;
}

// A name as a role would give it: the class's name without its leading T, in lower case.
QString RoleName(const QWidget *box) {
  auto *b = qobject_cast<const kiv::TRtfdBox *>(box);
  QString name = b && b->Entity ? b->Entity->Name() : QStringLiteral("teil");
  name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
  if (name.size() > 1 && name.startsWith(QLatin1Char('T')) && name.at(1).isUpper())
    name.remove(0, 1);
  return name.toLower();
}

// Every line but a comment's gets both roles, both multiplicities and, every other one, a relation.
void GiveEveryLineTexts(kiv::TKivConnectPanel *canvas) {
  int i = 0;
  for (kiv::TConnection *c : canvas->GetConnections()) {
    if (c->ArrowStyle == kiv::asComment)
      continue;
    c->RoleA = RoleName(c->FFrom);
    c->RoleB = RoleName(c->FTo);
    c->MultiplicityA = QStringLiteral("1");
    c->MultiplicityB = i % 3 ? QStringLiteral("0..*") : QStringLiteral("0..1");
    c->Relation = i % 2 ? QStringLiteral("besitzt") : QString();
    ++i;
  }
  canvas->NumberParallelConnections();
  canvas->SpreadConnectionEnds();
}

} // namespace

class DiagramTextsTest : public UMLTest {
protected:
  // Texts a picture of the diagram would cut off.
  static QStringList TextsOutsideThePicture(kiv::TKivConnectPanel *canvas) {
    int w = 0, h = 0;
    canvas->GetDiagramSize(w, h);
    QStringList out;
    for (const TPlacedText &t : PlacedTexts(*canvas))
      if (t.rect.Left < 0 || t.rect.Top < 0 || t.rect.Right > w || t.rect.Bottom > h)
        out << QStringLiteral("'%1' of line %2").arg(t.text).arg(t.connection);
    return out;
  }
  void ExpectNoOverlaps(const QStringList &files, const QString &name) {
    SCOPED_TRACE(name.toStdString());
    TFUMLForm *f = Typical(files, Path(name + QStringLiteral(".uml")));
    kiv::TKivConnectPanel *canvas = View(f)->Panel;
    ASSERT_GT(canvas->ConnectionCount(), 20);
    GiveEveryLineTexts(canvas);
    ASSERT_GT(PlacedTexts(*canvas).size(), 2 * canvas->ConnectionCount());
    QStringList overlaps = TextOverlaps(*canvas);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.size() << " overlaps, the first: " << overlaps.value(0).toStdString();
    const QStringList outside = TextsOutsideThePicture(canvas);
    EXPECT_TRUE(outside.isEmpty()) << outside.size()
                                   << " outside the picture, the first: " << outside.value(0).toStdString();
    // A new layout, which leaves room for the texts.
    f->MainModul->DoLayout();
    canvas->NumberParallelConnections();
    canvas->SpreadConnectionEnds();
    overlaps = TextOverlaps(*canvas);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.size()
                                    << " overlaps after a new layout, the first: " << overlaps.value(0).toStdString();
    EXPECT_TRUE(TextsOutsideThePicture(canvas).isEmpty()) << "after a new layout";
    forms.clear();
  }
};

TEST_F(DiagramTextsTest, TheTextsOfAFreePascalPackageLieClearOfBoxesAndEachOtherInsideThePicture) {
  for (const char *package : {"fcl-base", "fcl-xml", "fcl-passrc"}) {
    const QStringList files = FreePascalUnits(package);
    if (files.isEmpty())
      GTEST_SKIP() << "Free Pascal sources are not installed";
    ExpectNoOverlaps(files, QLatin1String(package));
  }
}

TEST_F(DiagramTextsTest, TheTextsOfAJavaPackageLieClearOfBoxesAndEachOtherInsideThePicture) {
  const QString archive = JdkSourceArchive();
  if (archive.isEmpty())
    GTEST_SKIP() << "the JDK sources are not installed";
  const QStringList files = JavaPackage(archive, QStringLiteral("java.base/java/util/concurrent/"), Path("jdk"));
  ASSERT_GT(files.size(), 40);
  ExpectNoOverlaps(files, QStringLiteral("concurrent"));
}
