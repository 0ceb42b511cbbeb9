// The association dialog: what it shows of a connection, the reading-direction marks, corners,
// the roles' lines, its four results acted on by the canvas, and its English texts.
#include "../kivmodel/Components/DiagramFixture.h"
#include "config/FormTranslation.h"
#include "config/TRadioGroup.h"
#include "kivmodel/Components/TConnection.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "uml/TFAssoziation.h"
#include "uml/UMLImages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kiv;

// Checks the association dialog in two ways. Some tests fill the dialog member with init and read
// the result back through getConnectionAttributes, with no window loop. The others lend it to the
// canvas or call ShowModal, and set the static Runner, which gets the dialog, plays the user's
// clicks and returns the modal result. The fixture puts two class boxes, A and B, side by side on
// the canvas as the ends of the connections.
class AssociationDialogTest : public DiagramFixture {
protected:
  void SetUp() override {
    DiagramFixture::SetUp();
    A = Show<TRtfdClass>(AddClass("TA"));
    A->move(0, 100);
    B = Show<TRtfdClass>(AddClass("TB"));
    B->move(500, 100);
  }
  // Runner is static and outlives the test, and a lambda stored in it may hold references to that
  // test's locals, so it is cleared here. The canvas lets go of the dialog, a member of this
  // fixture, before the base class tears down.
  void TearDown() override {
    TFAssoziation::Runner = nullptr;
    Canvas->AssociationDialog = nullptr;
    DiagramFixture::TearDown();
  }
  // Takes the connection with the highest index as the one just made, so it relies on
  // ConnectObjects adding at the end.
  TConnection *Connect(QWidget *from, QWidget *to, const TConnectionAttributes &a) {
    Canvas->ConnectObjects(from, to, a);
    return Canvas->getConnection(Canvas->ConnectionCount() - 1);
  }
  // The checked radio item's text.
  QString CornerItem() const {
    for (QRadioButton *r : Dialog.RGRecursivCorner->findChildren<QRadioButton *>())
      if (r->isChecked())
        return r->text();
    return QString();
  }

  TFAssoziation Dialog;
  TRtfdClass *A = nullptr, *B = nullptr;
};

TEST_F(AssociationDialogTest, ShowsAConnectionAsStoredAndTheMarksFollowTheClicks) {
  TConnectionAttributes a;
  a.ArrowStyle = asComposition1;
  a.RoleA = "parts\r\n";
  a.RoleB = "whole\r\n";
  a.MultiplicityA = "0..*\r\n";
  a.MultiplicityB = "1\r\n";
  a.Relation = "has" + TFAssoziation::MarkB;
  a.ReadingOrderB = true;
  a.isTurned = true;
  TConnection *c = Connect(A, B, a);
  // What the boxes showed before does not change the text shown.
  Dialog.CBReadingOrderA->setChecked(true);
  // Both boxes now stand opposite to the flags of the connection (A off, B on), so init has to
  // change each of them while the text keeps its single MarkB.
  Dialog.CBReadingOrderB->setChecked(false);
  Dialog.init(false, c, 2);
  EXPECT_EQ(Dialog.ERelation->text(), "has" + TFAssoziation::MarkB);
  EXPECT_FALSE(Dialog.CBReadingOrderA->isChecked());
  EXPECT_TRUE(Dialog.CBReadingOrderB->isChecked());
  // The row in the list is the numeric value of the arrow style, so the order of the list and of
  // the enum must agree.
  EXPECT_EQ(Dialog.LBAssociations->currentRow(), int(asComposition1));
  // The line end stored after a role or multiplicity is not shown; getConnectionAttributes puts it
  // back, as checked below.
  EXPECT_EQ(Dialog.MRoleA->toPlainText(), "parts");
  EXPECT_EQ(Dialog.MMultiplicityA->toPlainText(), "0..*");
  EXPECT_TRUE(Dialog.BTurn->isEnabled());
  EXPECT_TRUE(Dialog.BDelete->isEnabled());
  // Between two boxes the corner group is hidden.
  EXPECT_EQ(Dialog.height(), Dialog.CompactHeight());
  EXPECT_EQ(Dialog.CompactHeight(), 420);

  // The clicks build on each other: B's mark goes from the end and comes back, then A's mark
  // appears in front and goes again. The last click restores the state that init left, which the
  // checks of the reading order below depend on.
  struct Click {
    QCheckBox *box;
    QString relation;
  } clicks[] = {
      {Dialog.CBReadingOrderB, "has"},
      {Dialog.CBReadingOrderB, "has" + TFAssoziation::MarkB},
      {Dialog.CBReadingOrderA, TFAssoziation::MarkA + "has" + TFAssoziation::MarkB},
      {Dialog.CBReadingOrderA, "has" + TFAssoziation::MarkB},
  };
  int n = 0;
  for (const Click &k : clicks) {
    QTest::mouseClick(k.box, Qt::LeftButton);
    EXPECT_EQ(Dialog.ERelation->text(), k.relation) << n++;
  }
  // The caller owns the attributes returned, hence the unique_ptr.
  std::unique_ptr<TConnectionAttributes> r(Dialog.getConnectionAttributes());
  EXPECT_EQ(r->ArrowStyle, asComposition1);
  EXPECT_EQ(r->RoleA, "parts\r\n");
  EXPECT_EQ(r->RoleB, "whole\r\n");
  EXPECT_EQ(r->MultiplicityA, "0..*\r\n");
  EXPECT_EQ(r->MultiplicityB, "1\r\n");
  EXPECT_TRUE(r->ReadingOrderB);
  EXPECT_FALSE(r->ReadingOrderA);
  EXPECT_TRUE(r->isTurned);
  EXPECT_TRUE(r->isEdited);
  EXPECT_TRUE(r->Visible);
  EXPECT_EQ(r->RecursivCorner, 0);
}

// Each line ends with CRLF once: "a\nb" becomes "a\r\nb\r\n", a break already typed at the end
// adds no empty line, and an empty field stays empty instead of becoming a lone CRLF.
TEST_F(AssociationDialogTest, TypedLinesComeBackEndedByCRLF) {
  Dialog.init(false, nullptr, 2);
  struct Case {
    const char *typed, *stored;
  } cases[] = {{"", ""}, {"items", "items\r\n"}, {"a\nb", "a\r\nb\r\n"}, {"x\n", "x\r\n"}};
  for (const Case &k : cases) {
    Dialog.MRoleA->setPlainText(QString::fromLatin1(k.typed));
    std::unique_ptr<TConnectionAttributes> r(Dialog.getConnectionAttributes());
    EXPECT_EQ(r->RoleA, k.stored) << k.typed;
  }
}

TEST_F(AssociationDialogTest, CornersOfSelfConnectionsAndNewConnections) {
  struct Case {
    int corner;
    const char *item;
  } cases[] = {{1, "rechts oben"}, {2, "links oben"}, {3, "links unten"}, {4, "rechts unten"}};
  TConnectionAttributes self;
  // Set so that the last connection shown leaves the dialog turned, which the new connection
  // further down must not inherit.
  self.isTurned = true;
  for (const Case &k : cases) {
    self.RecursivCorner = k.corner;
    Canvas->DeleteConnections();
    TConnection *c = Connect(A, A, self);
    ASSERT_TRUE(c->isRecursiv);
    Dialog.init(false, c, 1);
    EXPECT_EQ(CornerItem(), k.item) << k.corner;
    EXPECT_EQ(Dialog.getCorner(), k.corner);
    EXPECT_EQ(Dialog.height(), TFAssoziation::FullHeight);
    EXPECT_TRUE(Dialog.isTurned);
  }
  // Numbers outside 1 to 4 select no corner and read back as 0.
  for (int none : {0, 5, -1}) {
    Dialog.setCorner(none);
    EXPECT_EQ(Dialog.getCorner(), 0) << none;
  }
  // A new connection right after a turned self connection is not turned; from one box to itself
  // it starts at the upper right, between two boxes without the corner group.
  Dialog.init(false, nullptr, 1);
  EXPECT_FALSE(Dialog.isTurned);
  EXPECT_EQ(Dialog.getCorner(), 1);
  EXPECT_EQ(Dialog.height(), TFAssoziation::FullHeight);
  EXPECT_TRUE(Dialog.ERelation->text().isEmpty());
  EXPECT_EQ(Dialog.LBAssociations->currentRow(), 0);
  std::unique_ptr<TConnectionAttributes> r(Dialog.getConnectionAttributes());
  EXPECT_FALSE(r->isTurned);
  Dialog.init(false, nullptr, 2);
  EXPECT_EQ(Dialog.height(), Dialog.CompactHeight());
  // Connecting disables turning and deleting.
  Dialog.init(true, nullptr, 2);
  EXPECT_FALSE(Dialog.BTurn->isEnabled());
  EXPECT_FALSE(Dialog.BDelete->isEnabled());
}

TEST_F(AssociationDialogTest, ADoubleClickInTheListClosesWithThatKind) {
  Dialog.init(false, nullptr, 2);
  TFAssoziation::Runner = [](TFAssoziation &d) {
    QListWidget *list = d.LBAssociations;
    // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and not to
    // the list itself.
    const QPoint p = list->visualItemRect(list->item(int(asAggregation2))).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    return d.result();
  };
  EXPECT_EQ(Dialog.ShowModal(), mrOk);
  std::unique_ptr<TConnectionAttributes> r(Dialog.getConnectionAttributes());
  EXPECT_EQ(r->ArrowStyle, asAggregation2);
}

// Each case starts with one selected connection of style asAssociation2, and the dialog is always
// edited before it closes. Only BOK carries the edits over: after BTurn the ends are swapped, but
// the style is still asAssociation2 and the relation is empty.
TEST_F(AssociationDialogTest, TheCanvasActsOnEachResult) {
  Canvas->AssociationDialog = &Dialog;
  struct Case {
    const char *button; // nullptr: the window is closed
    int result;
    int connections;
    TkivConnectionArrowStyle style;
    bool turned; // a connection between two boxes turns by swapping its ends
  } cases[] = {
      {"BOK", mrOk, 1, asAggregation1, false},       {"BTurn", mrYes, 1, asAssociation2, true},
      {"BDelete", mrNo, 0, asAssociation2, false},   {"BCancel", mrCancel, 1, asAssociation2, false},
      {nullptr, mrCancel, 1, asAssociation2, false},
  };
  for (const Case &k : cases) {
    Canvas->DeleteConnections();
    TConnectionAttributes a;
    a.ArrowStyle = asAssociation2;
    TConnection *c = Connect(A, B, a);
    c->Selected = true;
    // Stays -1 if the canvas never opens the dialog, which no expected result matches.
    int seen = -1;
    TFAssoziation::Runner = [&](TFAssoziation &d) {
      d.LBAssociations->setCurrentRow(int(asAggregation1));
      d.ERelation->setText("owns");
      if (k.button)
        QTest::mouseClick(d.findChild<QPushButton *>(k.button), Qt::LeftButton);
      else
        QTest::keyClick(&d, Qt::Key_Escape);
      return seen = d.result();
    };
    Canvas->SelectAssociation();
    const char *name = k.button ? k.button : "closed";
    EXPECT_EQ(seen, k.result) << name;
    // Stops the test on a wrong count, since getConnection(0) below needs a connection to be
    // there.
    ASSERT_EQ(Canvas->ConnectionCount(), k.connections) << name;
    if (k.connections) {
      EXPECT_EQ(Canvas->getConnection(0)->ArrowStyle, k.style) << name;
      EXPECT_EQ(Canvas->getConnection(0)->FFrom, k.turned ? B : A) << name;
      EXPECT_EQ(Canvas->getConnection(0)->Relation, k.result == mrOk ? "owns" : "") << name;
    }
  }
}

TEST_F(AssociationDialogTest, ARoleTypedInTheDialogHidesItsAttribute) {
  UMLSettings().RoleHidesAttribute = true;
  auto *owner = static_cast<TClass *>(A->Entity);
  TAttribute *items = owner->AddAttribute("items", Integer);
  Canvas->AssociationDialog = &Dialog;
  // With two boxes selected and no connection between them, SelectAssociation makes a new one. The
  // role typed at B's end is the name of an attribute of A, and that attribute becomes hidden.
  Canvas->FindManagedControl(A)->SetSelected(true);
  Canvas->FindManagedControl(B)->SetSelected(true);
  TFAssoziation::Runner = [](TFAssoziation &d) {
    d.LBAssociations->setCurrentRow(int(asAssociation2));
    QTest::keyClicks(d.MRoleB, "items");
    QTest::mouseClick(d.BOK, Qt::LeftButton);
    return d.result();
  };
  Canvas->SelectAssociation();
  ASSERT_EQ(Canvas->ConnectionCount(), 1);
  EXPECT_EQ(Canvas->getConnection(0)->RoleB, "items\r\n");
  EXPECT_TRUE(items->Hidden());
}

TEST_F(AssociationDialogTest, EnglishTextsNameTheDialogsControls) {
  IniFile ini(QStringLiteral(VEL_FIXTURES "/../../languages/english.ini"));
  StringList lines;
  ini.ReadSectionValues("Association", lines);
  // With an empty section the loop over the keys would pass without checking anything.
  ASSERT_FALSE(lines.isEmpty());
  TranslateForm(&Dialog, lines);
  EXPECT_EQ(Dialog.windowTitle(), "Connection types");
  EXPECT_EQ(Dialog.BTurn->text(), "Turn");
  EXPECT_EQ(Dialog.LMultiplicityB->text(), "Multiplicity B");
  // The order of the items is not the order of the corner numbers: upper right is the third item
  // but corner 1.
  EXPECT_EQ(Dialog.RGRecursivCorner->Items(), (QStringList{"upper left", "lower left", "upper right", "lower right"}));
  // Every key names a control of the dialog.
  for (int i = 0; i < lines.Count(); ++i) {
    // The part before the first dot is the object name of a control. "Caption" alone is the title
    // of the dialog, so there is no child to find.
    const QString key = lines.Names(i).section('.', 0, 0);
    if (key != "Caption") {
      EXPECT_TRUE(Dialog.findChild<QObject *>(key)) << key.toStdString();
    }
  }
}

// Compares each picture with those of all lower kinds in the same style; the list starts afresh
// for the other style. The loop takes asComment as the last kind, so one added after it would go
// unchecked. Between the two styles only kind 0 is compared.
TEST(AssociationPictures, EveryKindHasAPictureOfItsOwnInBothStyles) {
  for (bool dark : {false, true}) {
    QList<QImage> seen;
    for (int kind = 0; kind <= int(asComment); ++kind) {
      const QImage pic = UMLAssociationPicture(kind, dark).toImage();
      EXPECT_EQ(pic.size(), QSize(52, 21));
      for (int other = 0; other < seen.size(); ++other)
        EXPECT_NE(pic, seen[other]) << kind << " looks like " << other << (dark ? " (dark)" : "");
      seen << pic;
    }
    EXPECT_NE(UMLAssociationPicture(0, false).toImage(), UMLAssociationPicture(0, true).toImage());
  }
}
