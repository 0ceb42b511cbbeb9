// A class diagram does not depend on the order its files are read in: whole folders of real
// units read in several orders give the same boxes, members and lines.
#include "UMLTestSupport.h"

#include "uml/TDMUMLModule.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "uml/TDiagramIntegrator.h"

#include <QDir>
#include <algorithm>
#include <random>

namespace {

// The lines of a that b lacks, then those of b that a lacks.
std::string Difference(const QStringList &a, const QStringList &b) {
  QStringList out;
  for (const QString &s : a)
    if (!b.contains(s))
      out << QStringLiteral("- ") + s;
  for (const QString &s : b)
    if (!a.contains(s))
      out << QStringLiteral("+ ") + s;
  return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace

class ImportOrderTest : public UMLTest {
protected:
  QStringList Read(const QStringList &files) {
    TFUMLForm *f = NewForm(Path(QStringLiteral("d%1.uml").arg(forms.size())));
    QStringList list = files;
    f->MainModul->LoadProject(list);
    f->Diagram()->ResolveAssociations();
    return Picture(f);
  }
  // The files in their sorted order, reversed, and shuffled: the same picture each time.
  void ExpectSameInSeveralOrders(QStringList files) {
    files.sort();
    const QStringList first = Read(files);
    EXPECT_FALSE(first.isEmpty());
    std::mt19937 random(76);
    for (int round = 0; round < 3; ++round) {
      if (round == 0)
        std::reverse(files.begin(), files.end());
      else
        std::shuffle(files.begin(), files.end(), random);
      SCOPED_TRACE(files.join(' ').toStdString());
      const QStringList other = Read(files);
      EXPECT_TRUE(other == first) << Difference(first, other);
      forms.clear();
    }
  }
};

// Free Pascal's units: forward uses of other files' classes (fpexprpars.pp uses contnrs.pp's
// TFPHashObjectList spelled TFPHashObjectlist), two classes of one name in two units (fcl-xml's
// THTMLDocument, TTextStream, TXMLConfig), units that use one of them.
TEST_F(ImportOrderTest, FreePascalPackagesGiveOneDiagramInEveryOrder) {
  for (const char *package : {"fcl-base", "fcl-xml", "fcl-passrc"}) {
    SCOPED_TRACE(package);
    const QStringList files = FreePascalUnits(package);
    if (files.isEmpty())
      GTEST_SKIP() << "Free Pascal sources are not installed";
    ExpectSameInSeveralOrders(files);
  }
}

struct SpellingCase {
  const char *what, *first, *second;
};

// A type no file declares keeps one spelling in every box, whichever file was read first; a class
// one file declares is the type of another file's attribute whatever its spelling there.
TEST_F(ImportOrderTest, ATypeIsSpelledAlikeWhicheverFileIsReadFirst) {
  const SpellingCase cases[] = {
      {"a type no file declares", "  TA = class\n    s: String;\n  end;\n", "  TB = class\n    t: string;\n  end;\n"},
      {"a class of the other file", "  TA = class\n    b: TBoxlist;\n  end;\n",
       "  TBoxList = class\n    n: Integer;\n  end;\n"},
  };
  for (const SpellingCase &c : cases) {
    SCOPED_TRACE(c.what);
    const QString a = Write("ua.pas",
                            QByteArray("unit ua;\ninterface\nuses ub;\ntype\n") + c.first + "implementation\nend.\n"),
                  b = Write("ub.pas", QByteArray("unit ub;\ninterface\ntype\n") + c.second + "implementation\nend.\n");
    const QStringList forward = Read({a, b}), backward = Read({b, a});
    EXPECT_TRUE(forward == backward) << Difference(forward, backward);
    forms.clear();
  }
}

// A program's diagram shows the classes of the units it uses, whichever Pascal extension and
// case their files have (Free Pascal's units are mostly ".pp" files).
TEST_F(ImportOrderTest, AProgramReadsTheUnitsItUsesWhateverTheirPascalExtension) {
  for (const char *file : {"figures.pas", "figures.pp", "Figures.pp"}) {
    SCOPED_TRACE(file);
    QDir(dir.path()).mkdir(QLatin1String(file) + QStringLiteral(".d"));
    const QString folder = QLatin1String(file) + QStringLiteral(".d/");
    const QString unit = Write(folder + QLatin1String(file), "unit figures;\ninterface\ntype\n"
                                                             "  TFigure = class\n    FName: string;\n  end;\n"
                                                             "implementation\nend.\n");
    const QString program =
        Write(folder + QStringLiteral("app.pas"), "program app;\nuses\n  Figures;\nvar f: TFigure;\nbegin\nend.\n");
    TFUMLForm *f = NewForm(Path(folder + QStringLiteral("app.uml")));
    QStringList list{program};
    f->MainModul->LoadProject(list);
    ASSERT_TRUE(Box(f, "TFigure"));
    EXPECT_EQ(Box(f, "TFigure")->GetPathname(), unit);
    forms.clear();
  }
}

// A unit added to a diagram whose file sorts before that of a class of the same name there takes
// the bare name; the class that stood gives it up, keeps its box and place, and the diagram names
// both as a diagram of both files read at once does.
TEST_F(ImportOrderTest, AClassThatGivesUpItsNameToAnAddedUnitKeepsItsBox) {
  const QString shapes = Write("uShapes.pas", "unit uShapes;\ninterface\ntype\n  TRect = class\n    Width: Integer;\n"
                                              "  end;\nimplementation\nend.\n");
  const QString geo = Write("uGeo.pas", "unit uGeo;\ninterface\ntype\n  TRect = class\n    Left: Integer;\n"
                                        "  end;\nimplementation\nend.\n");
  TFUMLForm *f = Typical({shapes}, Path("added.uml"));
  kiv::TRtfdBox *first = Box(f, "TRect");
  ASSERT_TRUE(first);
  first->move(300, 200);
  f->MainModul->AddToProject(geo);
  EXPECT_EQ(Box(f, "uShapes.TRect"), first);
  EXPECT_EQ(first->pos(), QPoint(300, 200));
  ASSERT_TRUE(Box(f, "TRect"));
  EXPECT_NE(Box(f, "TRect"), first);
  f->Diagram()->ResolveAssociations();
  const QStringList added = Picture(f), atOnce = Read({geo, shapes});
  EXPECT_TRUE(added == atOnce) << Difference(atOnce, added);
}
