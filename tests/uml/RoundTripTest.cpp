// A diagram saved, opened again and saved again gives the file it started from: for diagrams the
// layout placed far beyond one screen, and for whole folders of real units.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

// A unit of n classes in chains of ten: each class of a chain inherits from the one before and
// holds one of the first chain's classes.
QByteArray ChainUnit(int n) {
  QByteArray text = "unit Chains;\ninterface\ntype\n";
  for (int i = 0; i < n; ++i) {
    text += "  TC" + QByteArray::number(i) + " = class";
    if (i % 4)
      text += "(TC" + QByteArray::number(i - 1) + ")";
    text += "\n    FValue" + QByteArray::number(i) + ": Integer;\n";
    if (i >= 4)
      text += "    FPart: TC" + QByteArray::number(i % 4) + ";\n";
    text += "  end;\n";
  }
  return text + "implementation\nend.\n";
}

} // namespace

class RoundTripTest : public UMLTest {
protected:
  // Saves the window's diagram, opens it in a new window and saves that: both files are the same.
  // Answers the first file.
  QByteArray ExpectSameAfterReopen(TFUMLForm *f, const QString &uml) {
    f->Save(false);
    const QByteArray first = Read(uml);
    TFUMLForm *g = OpenUML(uml);
    g->SetModified(true);
    g->Save(false);
    const QByteArray second = Read(uml);
    EXPECT_EQ(Sections(first), Sections(second));
    QStringList differing;
    for (const QString &s : Sections(first))
      if (Section(first, s) != Section(second, s))
        differing << s + ": " + Section(first, s).join(' ') + " / " + Section(second, s).join(' ');
    EXPECT_TRUE(differing.isEmpty()) << differing.size()
                                     << " sections differ, the first: " << differing.value(0).toStdString();
    EXPECT_TRUE(first == second);
    return first;
  }
};

TEST_F(RoundTripTest, ADiagramOfThousandsOfBoxesKeepsEveryPlace) {
  const QString pas = Write("Chains.pas", ChainUnit(1200)), uml = Path("Chains.uml");
  TFUMLForm *f = Typical({pas}, uml);
  int right = 0, bottom = 0;
  for (QWidget *w : View(f)->Panel->GetManagedObjects()) {
    right = std::max(right, w->geometry().right());
    bottom = std::max(bottom, w->geometry().bottom());
  }
  // The layout placed boxes beyond the range of 16-bit coordinates.
  EXPECT_GT(std::max(right, bottom), 40000);
  ExpectSameAfterReopen(f, uml);
}

// Whole folders of Free Pascal units, with classes of one name in two units and uses of classes
// that files read later declare.
TEST_F(RoundTripTest, FreePascalPackagesKeepTheirDiagramThroughTheFile) {
  for (const char *package : {"fcl-base", "fcl-xml"}) {
    SCOPED_TRACE(package);
    QStringList files = FreePascalUnits(package);
    if (files.isEmpty())
      GTEST_SKIP() << "Free Pascal sources are not installed";
    // The order a folder listing may give: not the sorted one the file keeps.
    std::reverse(files.begin(), files.end());
    const QString uml = Path(QLatin1String(package) + QStringLiteral(".uml"));
    TFUMLForm *f = Typical(files, uml);
    const int boxes = View(f)->BoxNames.Count();
    ExpectSameAfterReopen(f, uml);
    EXPECT_EQ(View(forms.back().get())->BoxNames.Count(), boxes);
    forms.clear();
  }
}
