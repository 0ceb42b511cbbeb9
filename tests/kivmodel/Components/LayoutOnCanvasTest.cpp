// The layout run on the boxes of a class diagram, as "Neu layouten" runs it, and its lines as
// the canvas draws them.
#include "DiagramFixture.h"
#include "common/DiagramTexts.h"
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"

using namespace kiv;

namespace {

struct TShapes {
  TRtfdBox *figure, *drawable, *circle, *rectangle, *square, *drawing;
};

// Which further classes implement the interface.
struct TDrawables {
  bool figure, square;
};

} // namespace

class LayoutOnCanvasTest : public DiagramFixture, public testing::WithParamInterface<TDrawables> {
protected:
  // Figures that inherit from one class, some of them drawable through an interface, and a
  // drawing that holds its figures as "parts".
  TShapes Figures(bool figureDrawable, bool squareDrawable) {
    TClass *figure = AddClass("TFigure");
    figure->SetIsAbstract(true);
    figure->AddAttribute("x", Integer)->SetVisibility(viProtected);
    figure->AddAttribute("y", Integer)->SetVisibility(viProtected);
    AddFunction(figure, "Area", Integer, {})->SetIsAbstract(true);
    TInterface *drawable = Unit->MakeInterface("IDrawable", QString());
    Unit->AddInterface(drawable);
    drawable->AddOperation("Draw", nullptr)->SetOperationType(otProcedure);
    TClass *circle = AddClass("TCircle");
    circle->SetAncestor(figure);
    circle->AddAttribute("radius", Integer);
    AddFunction(circle, "Area", Integer, {});
    TClass *rectangle = AddClass("TRectangle");
    rectangle->SetAncestor(figure);
    rectangle->AddAttribute("width", Integer);
    rectangle->AddAttribute("height", Integer);
    TClass *square = AddClass("TSquare");
    square->SetAncestor(rectangle);
    TClass *drawing = AddClass("TDrawing");
    drawing->AddAttribute("parts", figure)->SetVisibility(viPrivate);
    TShapes s{Show<TRtfdClass>(figure),    Show<TRtfdInterface>(drawable), Show<TRtfdClass>(circle),
              Show<TRtfdClass>(rectangle), Show<TRtfdClass>(square),       Show<TRtfdClass>(drawing)};
    Canvas->ConnectObjects(s.circle, s.figure, asInheritends);
    Canvas->ConnectObjects(s.rectangle, s.figure, asInheritends);
    Canvas->ConnectObjects(s.square, s.rectangle, asInheritends);
    Canvas->ConnectObjects(s.circle, s.drawable, asImplements);
    if (figureDrawable)
      Canvas->ConnectObjects(s.figure, s.drawable, asImplements);
    if (squareDrawable)
      Canvas->ConnectObjects(s.square, s.drawable, asImplements);
    TConnectionAttributes parts;
    parts.ArrowStyle = asAggregation1;
    parts.MultiplicityB = "0..*";
    parts.RoleB = "parts";
    Canvas->ConnectObjects(s.drawing, s.figure, parts);
    return s;
  }

  // Each line as drawn from border to border, against every box it does not join.
  void ExpectNoLineThroughABox() {
    const QList<QWidget *> boxes = Canvas->GetManagedObjects();
    for (TConnection *c : Canvas->GetConnections()) {
      if (c->isRecursiv)
        continue;
      c->Recalc();
      for (QWidget *w : boxes)
        if (w != c->FFrom && w != c->FTo) {
          EXPECT_FALSE(TSquare::intersects(c->FromP, c->ToP, TConnection::getBoundsRect(w)))
              << Name(c->FFrom) << " -> " << Name(c->FTo) << " runs through " << Name(w);
        }
    }
  }

  static std::string Name(QWidget *w) {
    auto *b = qobject_cast<TRtfdBox *>(w);
    return b && b->Entity ? b->Entity->Name().toStdString() : std::string();
  }
};

TEST_P(LayoutOnCanvasTest, NoLineRunsThroughABoxItDoesNotJoin) {
  // An inheritance line from a drawable class to its base passes the interface's box unless
  // the boxes are placed for it; the other lines pass between the figures.
  Figures(GetParam().figure, GetParam().square);
  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
  layout->Execute();
  ExpectNoLineThroughABox();
}

INSTANTIATE_TEST_SUITE_P(Figures, LayoutOnCanvasTest,
                         testing::Values(TDrawables{false, false}, TDrawables{true, false}, TDrawables{false, true},
                                         TDrawables{true, true}));

namespace {

// The distance of a rectangle from a line segment (0 when they meet).
double Distance(const TRect &r, QPoint a, QPoint b) {
  if (TSquare::intersects(a, b, r))
    return 0;
  const auto toSegment = [a, b](QPointF p) {
    const QPointF d = QPointF(b - a);
    const double len2 = d.x() * d.x() + d.y() * d.y();
    const double t = len2 > 0 ? std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x() - (a.x() + t * d.x()), p.y() - (a.y() + t * d.y()));
  };
  const auto toRect = [&r](QPointF p) {
    const double dx = std::max({double(r.Left) - p.x(), 0.0, p.x() - double(r.Right)});
    const double dy = std::max({double(r.Top) - p.y(), 0.0, p.y() - double(r.Bottom)});
    return std::hypot(dx, dy);
  };
  return std::min({toSegment(QPointF(r.Left, r.Top)), toSegment(QPointF(r.Right, r.Top)),
                   toSegment(QPointF(r.Left, r.Bottom)), toSegment(QPointF(r.Right, r.Bottom)), toRect(a), toRect(b)});
}

} // namespace

class AssociationTextsTest : public DiagramFixture {};

// The layout leaves room between two boxes for the texts of the association that joins them:
// each text stays beside its line, on no box and on no other text.
TEST_F(AssociationTextsTest, TheLayoutLeavesRoomForTheTextsOfAnAssociation) {
  struct Case {
    const char *roleA, *roleB, *multA, *multB, *relation;
    TkivConnectionArrowStyle kind;
  } cases[] = {{"bild", "hat", "1", "0..*", "besitzt", asAssociation2},
               {"abgebildetesGemaelde", "gemaltVonKuenstlerin", "0..1", "1..*", "", asAggregation1},
               {"", "teile", "", "0..*", "enthaelt", asComposition2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.roleA);
    Canvas->ClearManagedObjects();
    TClass *picture = AddClass(QStringLiteral("TPicture%1").arg(int(&c - cases)));
    TClass *artist = AddClass(QStringLiteral("TArtist%1").arg(int(&c - cases)));
    TRtfdBox *a = Show<TRtfdClass>(picture), *b = Show<TRtfdClass>(artist);
    TConnectionAttributes attributes;
    attributes.ArrowStyle = c.kind;
    attributes.RoleA = c.roleA;
    attributes.RoleB = c.roleB;
    attributes.MultiplicityA = c.multA;
    attributes.MultiplicityB = c.multB;
    attributes.Relation = c.relation;
    Canvas->ConnectObjects(a, b, attributes);
    std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
    layout->Execute();
    ASSERT_EQ(Canvas->GetConnections().size(), 1);
    TConnection *line = Canvas->GetConnections().first();
    const TConnectionShape s = line->Shape();
    QVector<TRect> texts;
    for (const TShapePrim &p : s.prims)
      if (p.kind == TShapePrim::pkText)
        texts << p.textRect;
    ASSERT_FALSE(texts.isEmpty());
    const auto overlap = [](const TRect &x, const TRect &y) {
      return x.Left < y.Right && y.Left < x.Right && x.Top < y.Bottom && y.Top < x.Bottom;
    };
    for (int i = 0; i < texts.size(); ++i) {
      EXPECT_LE(Distance(texts[i], s.FromP, s.ToP), 12) << "text " << i << " far from its line";
      for (QWidget *box : {static_cast<QWidget *>(a), static_cast<QWidget *>(b)})
        EXPECT_FALSE(overlap(texts[i], TConnection::getBoundsRect(box))) << "text " << i << " on a box";
      for (int j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlap(texts[i], texts[j])) << "texts " << i << " and " << j;
    }
  }
}

// Eight classes that all hold one: after a new layout no text of the eight lines lies on a box or
// on another line's text, and each stays beside its own line.
TEST_F(AssociationTextsTest, TheLayoutLeavesRoomForTheTextsOfAStar) {
  TRtfdBox *hub = Show<TRtfdClass>(AddClass(QStringLiteral("THub")));
  for (int i = 0; i < 8; ++i) {
    TConnectionAttributes a;
    a.ArrowStyle = i % 2 ? asAggregation1 : asAssociation2;
    a.RoleA = QStringLiteral("bild");
    a.RoleB = QStringLiteral("hat");
    a.MultiplicityA = QStringLiteral("1");
    a.MultiplicityB = QStringLiteral("0..*");
    a.Relation = QStringLiteral("besitzt");
    Canvas->ConnectObjects(Show<TRtfdClass>(AddClass(QStringLiteral("TSpoke%1").arg(i))), hub, a);
  }
  std::unique_ptr<TKivLayout> layout(TKivLayout::CreateLayout(Canvas.get()));
  layout->Execute();
  Canvas->NumberParallelConnections();
  Canvas->SpreadConnectionEnds();
  const QStringList overlaps = TextOverlaps(*Canvas);
  EXPECT_TRUE(overlaps.isEmpty()) << overlaps.size() << " overlaps, the first: " << overlaps.value(0).toStdString();
  const QVector<TConnectionShape> shapes = Canvas->PlacedShapes();
  ASSERT_EQ(shapes.size(), 8);
  for (qsizetype i = 0; i < shapes.size(); ++i)
    for (const TShapePrim &p : shapes[i].prims) {
      if (p.kind != TShapePrim::pkText)
        continue;
      EXPECT_LE(Distance(p.textRect, shapes[i].FromP, shapes[i].ToP), 12)
          << "line " << i << " text " << p.text.toStdString() << " far from its line";
    }
}
