// The layout run on the boxes of a class diagram, as "Neu layouten" runs it, and its lines as
// the canvas draws them.
#include "DiagramFixture.h"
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
