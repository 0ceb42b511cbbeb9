// A small diagram laid out and painted into a picture, as the export will paint it.
#include "DiagramFixture.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

using namespace kiv;

// Builds small class diagrams on the fixture's canvas, paints them into an in-memory image and
// checks the result by reading pixels. Model entities come first, then their boxes through Show,
// then the connections between those boxes. Geometry, selection and style have to be settled
// before the canvas is painted, because the image is not updated afterwards. Expected pixel
// positions are taken from the boxes, connections and memo themselves, so the checks follow
// wherever these were placed.
class PictureTest : public DiagramFixture {};

TEST_F(PictureTest, SmallDiagramPaintsBoxesLinesAndTexts) {
  TClass *shape = AddClass("TShape");
  shape->SetIsAbstract(true);
  shape->AddAttribute("x", Integer)->SetVisibility(viProtected);
  shape->AddAttribute("y", Integer)->SetVisibility(viProtected);
  TOperation *move = AddFunction(shape, "Move", Boolean, {{"dx", Integer}, {"dy", Integer}});
  move->SetVisibility(viPublic);
  TOperation *area = AddFunction(shape, "Area", Integer, {});
  area->SetVisibility(viPublic);
  area->SetIsAbstract(true);
  TClass *circle = AddClass("TCircle");
  circle->SetAncestor(shape);
  circle->AddAttribute("r", Integer);
  TClass *square = AddClass("TSquare");
  square->SetAncestor(shape);
  TInterface *drawable = Unit->MakeInterface("IDrawable", QString());
  Unit->AddInterface(drawable);
  drawable->AddOperation("Draw", nullptr)->SetOperationType(otProcedure);
  TClass *picture = AddClass("TPicture");
  picture->AddAttribute("shapes", shape)->SetVisibility(viPrivate);
  UMLSettings().ShowClassparameterSeparately = true;
  TClass *list = AddClass("TList<T>");
  AddFunction(list, "Add", nullptr, {{"item", Integer}});
  TClass *node = AddClass("TNode");
  // An attribute of the class's own type, the model side of the connection from this box to itself
  // made below.
  node->AddAttribute("next", node);

  auto *bShape = Show<TRtfdClass>(shape), *bCircle = Show<TRtfdClass>(circle), *bSquare = Show<TRtfdClass>(square);
  auto *bDraw = Show<TRtfdInterface>(drawable);
  auto *bPicture = Show<TRtfdClass>(picture), *bNode = Show<TRtfdClass>(node);
  auto *bList = Show<TRtfdClass>(list);
  bList->SetTypeBinding("TShape");
  Canvas->ConnectObjects(bPicture, bList, asComposition2);
  Canvas->ConnectObjects(bCircle, bShape, asInheritends);
  Canvas->ConnectObjects(bSquare, bShape, asInheritends);
  Canvas->ConnectObjects(bShape, bDraw, asImplements);
  TConnectionAttributes agg;
  agg.ArrowStyle = asAggregation1;
  agg.MultiplicityA = "1";
  agg.MultiplicityB = "0..*";
  agg.RoleB = "shapes";
  Canvas->ConnectObjects(bPicture, bShape, agg);
  TConnectionAttributes loop;
  loop.ArrowStyle = asAssociation2;
  loop.RecursivCorner = 1;
  loop.RoleB = "next";
  Canvas->ConnectObjects(bNode, bNode, loop);
  // The note stands for no model entity, so it is constructed here and handed to the canvas
  // directly instead of through Show.
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  note->TrMemo->setPlainText("Shapes are drawn\nby the picture.");
  Canvas->AddManagedObject(note);
  Canvas->ConnectObjects(bPicture, note, asComment);

  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
  layout->Execute();
  // The used area is measured before the note is moved, since the note's new place, 60 pixels to
  // its right, is derived from it.
  const QRect used = Canvas->getClipRect().ToQRect();
  note->setGeometry(used.right() + 60, bPicture->y(), 170, 80);
  Canvas->FindManagedControl(bCircle)->SetSelected(true);
  int w = 0, h = 0;
  Canvas->RecalcSize();
  Canvas->GetDiagramSize(w, h);
  // The canvas takes the same size as the image, so that one canvas pixel falls on one image
  // pixel.
  Canvas->resize(w, h);
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  Canvas->render(&img);
  const QString path = QStringLiteral(VEL_BINARY_DIR) + "/components-diagram.png";
  ASSERT_TRUE(img.save(path));

  // Background, box frames and the abstract class's head.
  EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
  const QRect s = bShape->geometry();
  // Half way down the left edge meets the frame alone, clear of the corners.
  EXPECT_EQ(img.pixelColor(s.left(), s.top() + s.height() / 2), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(s.left() + 1, s.top() + 1), QColor(Qt::white)); // the valid head is white
  // The inheritance line from TCircle runs up to TShape: 3 pixels wide in its middle.
  TConnection *inh = Canvas->getConnection(Canvas->HaveConnection(bCircle, bShape, asInheritends));
  inh->Recalc();
  const QPoint mid = (inh->FromP + inh->ToP) / 2;
  int dark = 0;
  // Seven pixels across the line are sampled and two dark ones suffice, which leaves room for the
  // rounded midpoint and a slanting line.
  for (int dx = -3; dx <= 3; ++dx)
    dark += img.pixelColor(mid.x() + dx, mid.y()).lightness() < 100;
  EXPECT_GE(dark, 2);
  // The selected box shows its marker outside its upper left corner.
  const TRect sel = bCircle->GetBoundsRect();
  EXPECT_EQ(img.pixelColor(sel.Left - 4, sel.Top - 4), QColor(Qt::black));
}

namespace {
// Two clearly different colours, so that a pixel tells panel from text.
class TDarkStyle : public IDiagramStyle {
public:
  bool IsSystemStyle() const override { return false; }
  TColor PanelColor() const override { return 0x302820; }
  TColor TabTextInactiveColor() const override { return 0xE0E0E0; }
};
} // namespace

TEST_F(PictureTest, ColoursFollowTheGuiStyle) {
  TDarkStyle dark;
  // The style is a local object, so it must be unset before the test returns. An ASSERT_ between
  // here and the reset could return early and leave the pointer dangling.
  SetDiagramStyle(&dark);
  auto *a = Show<TRtfdClass>(AddClass("TA"));
  auto *b = Show<TRtfdClass>(AddClass("TB"));
  a->move(20, 20);
  b->move(20, 200);
  Canvas->ConnectObjects(b, a, asAssociation1);
  // Called once the boxes and their connection exist, so the checks below cover objects made
  // before the change.
  Canvas->ChangeStyle();
  EXPECT_EQ(Canvas->BGColor, 0x302820);
  EXPECT_EQ(a->FGColor, 0xE0E0E0);
  Canvas->resize(300, 300);
  QImage img(300, 300, QImage::Format_RGB32);
  Canvas->render(&img);
  SetDiagramStyle(nullptr);
  EXPECT_EQ(img.pixelColor(250, 250), TColorToQColor(0x302820));
  // The line between the boxes and the frames take the text colour.
  TConnection *c = Canvas->getConnection(0);
  c->Recalc();
  const QPoint mid = (c->FromP + c->ToP) / 2;
  EXPECT_EQ(img.pixelColor(mid), TColorToQColor(0xE0E0E0));
  EXPECT_EQ(img.pixelColor(a->x(), a->y() + 10), TColorToQColor(0xE0E0E0));
}

TEST_F(PictureTest, TextToWritesCommentTextsWhereTheirMemosStand) {
  auto *note = new TRtfdCommentBox(Canvas.get(), "Comment: 2", &Frame, viPublic, TKivConnectPanel::MarkerSize);
  Canvas->AddManagedObject(note);
  note->setGeometry(100, 50, 200, 120);
  note->TrMemo->setPlainText("Hello\nWorld");
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&img);
    TDiagramPainter painter(p);
    Canvas->TextTo(painter);
  }
  // The memo's geometry is relative to the note: a memo at (5, 20) in the note at (100, 50) starts
  // at (105, 70) in the image.
  const QRect memo = note->TrMemo->geometry().translated(note->pos());
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).lightness() < 100)
        (memo.contains(x, y) ? inside : outside)++;
  EXPECT_GT(inside, 20);
  // The image began white and only texts were written, so a dark pixel outside the memo means
  // misplaced text.
  EXPECT_EQ(outside, 0);
}
