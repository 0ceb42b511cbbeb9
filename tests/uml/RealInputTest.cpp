// A unit of the Free Pascal sources on the machine as a class diagram.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TModelEntity.h"
#include "uml/TRtfdDiagram.h"

#include <QFile>

// Works on a copy in the test folder, so the installed sources are only read and the diagram file
// is written beside the copy. Typical loads, saves and lays out the unit; the checks then read
// boxes and connections from the panel.
TEST_F(UMLTest, FreePascalGenericsExpandersBecomeBoxesWithTheirInheritance) {
  const QString source = "/usr/share/fpcsrc/3.2.2/packages/rtl-generics/src/generics.memoryexpanders.pas";
  if (!QFile::exists(source))
    GTEST_SKIP() << "Free Pascal sources are not installed";
  const QString pas = Path("generics.memoryexpanders.pas");
  ASSERT_TRUE(QFile::copy(source, pas));
  TFUMLForm *f = Typical({pas}, Path("generics.memoryexpanders.uml"));
  TRtfdDiagram *v = View(f);
  const QStringList classes{"TProbeSequence",
                            "TLinearProbing",
                            "TQuadraticProbing",
                            "TDoubleHashing",
                            "TCuckooHashingCfg",
                            "TStdCuckooHashingCfg",
                            "TDeamortizedCuckooHashingCfg",
                            "TDeamortizedCuckooHashingCfg_D4",
                            "TDeamortizedCuckooHashingCfg_D6",
                            "TL5CuckooHashingCfg"};
  // EXPECT instead of ASSERT lets one run name each missing class.
  for (const QString &c : classes)
    EXPECT_TRUE(v->FindBox(c)) << c.toStdString();
  QStringList inheritance;
  // Connections of other kinds are passed over. The casts are unchecked and rely on both ends
  // being a TRtfdBox; each line becomes "child>parent".
  for (kiv::TConnection *c : v->Panel->GetConnections())
    if (c->ArrowStyle == kiv::asInheritends)
      inheritance << static_cast<kiv::TRtfdBox *>(c->FFrom)->Entity->Name() + ">" +
                         static_cast<kiv::TRtfdBox *>(c->FTo)->Entity->Name();
  // The panel's order of connections is no part of the check, so the list is sorted like the
  // literals below.
  inheritance.sort();
  const QStringList expected{"TDeamortizedCuckooHashingCfg>TCuckooHashingCfg",
                             "TDeamortizedCuckooHashingCfg_D4>TDeamortizedCuckooHashingCfg",
                             "TDeamortizedCuckooHashingCfg_D6>TDeamortizedCuckooHashingCfg",
                             "TDoubleHashing>TProbeSequence",
                             "TL5CuckooHashingCfg>TCuckooHashingCfg",
                             "TLinearProbing>TProbeSequence",
                             "TQuadraticProbing>TProbeSequence",
                             "TStdCuckooHashingCfg>TCuckooHashingCfg"};
  // Comparing the joined text catches a missing, an extra and a doubled line alike.
  EXPECT_EQ(inheritance.join(' ').toStdString(), expected.join(' ').toStdString());
  // Boxes do not overlap after the layout.
  const QList<QWidget *> boxes = v->Panel->GetManagedObjects();
  // Starting j at i + 1 takes each pair once and never a box with itself: ten boxes give 45 pairs.
  for (int i = 0; i < boxes.size(); ++i)
    for (int j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i]->geometry().intersects(boxes[j]->geometry()));
}
