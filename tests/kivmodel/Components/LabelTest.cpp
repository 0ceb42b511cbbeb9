// Box labels: the texts of operations and attributes in every display mode, and the boxes'
// rows, sizes and rebuilds.
#include "DiagramFixture.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include <QDir>
#include <QFile>
#include "common/TestDir.h"

using namespace kiv;

class LabelTest : public DiagramFixture {};

TEST_F(LabelTest, OperationTextInEveryParameterMode) {
  TClass *c = AddClass("TMover");
  TOperation *move = AddFunction(c, "Move", Boolean, {{"dx", Integer}, {"dy", Integer}});
  TOperation *stop = AddFunction(c, "Stop", nullptr, {});
  // An untyped parameter leaves no trace: mode 2 gives "Go()", not "Go(...)", and modes 3 and 4
  // leave the brackets empty too.
  TOperation *untyped = AddFunction(c, "Go", nullptr, {{"x", nullptr}});
  // The row index is the display mode, 0 to 4; the columns are Move, Stop and Go.
  const char *expected[5][3] = {
      {"Move", "Stop", "Go"},
      {"Move: boolean", "Stop", "Go"},
      {"Move(...): boolean", "Stop()", "Go()"},
      {"Move(integer, integer): boolean", "Stop()", "Go()"},
      {"Move(dx: integer, dy: integer): boolean", "Stop()", "Go()"},
  };
  for (int m = 0; m <= 4; ++m) {
    EXPECT_EQ(OperationText(move, m), expected[m][0]) << m;
    EXPECT_EQ(OperationText(stop, m), expected[m][1]) << m;
    EXPECT_EQ(OperationText(untyped, m), expected[m][2]) << m;
  }
}

TEST_F(LabelTest, ResultAndTypeSettings) {
  TClass *c = AddClass("TMover");
  TOperation *proc = AddFunction(c, "Stop", nullptr, {});
  TOperation *ctor = c->AddOperation("Create", nullptr);
  ctor->SetOperationType(otConstructor);
  // The two types differ only in the case of their first letter, which shows below that the
  // replacement by Integer matches case.
  TDataType *intType = Unit->AddDatatype("int");
  TDataType *intUpper = Unit->AddDatatype("Int");
  TOperation *f = AddFunction(c, "Size", intType, {{"a", intUpper}});
  // Settings add up from here on: UseVoid stays on to the end, so the later texts are made with
  // it. A procedure shows void, a constructor shows no result at all.
  UMLSettings().UseVoid = true;
  EXPECT_EQ(OperationText(proc, 1), "Stop: void");
  EXPECT_EQ(OperationText(ctor, 4), "Create()");
  UMLSettings().StartWithDatatype = true;
  EXPECT_EQ(OperationText(proc, 2), "void Stop()");
  EXPECT_EQ(OperationText(f, 4), "int Size(Int a)");
  UMLSettings().StartWithDatatype = false;
  UMLSettings().IntegerInsteadofInt = true;
  // The result type int becomes Integer, while the parameter type Int stays as it is.
  EXPECT_EQ(OperationText(f, 4), "Size(a: Int): Integer");
}

TEST_F(LabelTest, AttributeTexts) {
  TClass *c = AddClass("TPoint");
  TAttribute *x = c->AddAttribute("x", Integer);
  // The value is shown only for a static attribute, and only in a mode that shows more than the
  // name: mode 4 gives "x: integer = 5", mode 0 just "x".
  x->SetStatic(true);
  x->SetValue("5");
  TAttribute *y = c->AddAttribute("y", Integer);
  y->SetValue("7"); // not static: the value is not shown
  TAttribute *plain = c->AddAttribute("z", nullptr);
  EXPECT_EQ(AttributeText(x, 4), "x: integer = 5");
  EXPECT_EQ(AttributeText(x, 0), "x");
  EXPECT_EQ(AttributeText(y, 1), "y: integer");
  EXPECT_EQ(AttributeText(plain, 4), "z");
  UMLSettings().StartWithDatatype = true;
  EXPECT_EQ(AttributeText(y, 4), "integer y");
  TObjekt *o = Unit->AddObject("p1", c);
  // An attribute of an object shows its value part even in mode 0. None was set here, so the text
  // ends after the equals sign.
  TAttribute *ox = o->AddAttribute("x");
  EXPECT_EQ(AttributeText(ox, 0), "x = ");
}

namespace {

// The kinds of a box's rows, e.g. "N|A A|O" for name, separator, two attributes, separator, one
// operation ("S" stereotype).
QString Rows(const TRtfdBox *box) {
  QString s;
  for (const auto &c : box->Children()) {
    // A row that matches none of the casts counts as N, so a new kind of row would be reported as
    // a name until it gets a case of its own.
    const TBoxChild *p = c.get();
    if (dynamic_cast<const TRtfdStereotype *>(p))
      s += 'S';
    else if (dynamic_cast<const TRtfdAttribute *>(p))
      s += 'A';
    else if (dynamic_cast<const TRtfdOperation *>(p))
      s += 'O';
    else if (dynamic_cast<const TRtfdSeparator *>(p))
      s += '|';
    else
      s += 'N';
  }
  return s;
}

} // namespace

TEST_F(LabelTest, RowsOfClassInterfaceAndObjectBoxes) {
  TClass *empty = AddClass("TEmpty");
  TClass *withAttr = AddClass("TData");
  withAttr->AddAttribute("a", Integer);
  TClass *full = AddClass("TFull");
  full->AddAttribute("a", Integer);
  TAttribute *s = full->AddAttribute("s", Integer);
  s->SetStatic(true);
  AddFunction(full, "Run", nullptr, {});
  TInterface *intf = Unit->MakeInterface("IRun", QString());
  Unit->AddInterface(intf);
  intf->AddOperation("Run", nullptr);
  TObjekt *obj = Unit->AddObject("f1", full);
  obj->AddAttribute("a");

  // Show builds a new box on each call, so the same entity can be shown again below under changed
  // settings.
  EXPECT_EQ(Rows(Show<TRtfdClass>(empty)), "N");
  EXPECT_EQ(Rows(Show<TRtfdClass>(withAttr)), "N|A");
  EXPECT_EQ(Rows(Show<TRtfdClass>(full)), "N|AA|O");
  EXPECT_EQ(Rows(Show<TRtfdInterface>(intf)), "SN|O");
  EXPECT_EQ(Rows(Show<TRtfdObject>(obj)), "N|A"); // no operations by default

  // Both separators now appear although the class has neither attributes nor operations.
  UMLSettings().ShowEmptyRects = true;
  EXPECT_EQ(Rows(Show<TRtfdClass>(empty)), "N||");
  // The object itself was given only an attribute; the operation row comes from its class TFull.
  UMLSettings().ShowObjectsWithMethods = true;
  EXPECT_EQ(Rows(Show<TRtfdObject>(obj)), "N|A|O");
}

TEST_F(LabelTest, BoxSizeAndVisibilityFilter) {
  TClass *c = AddClass("TShort");
  auto *box = Show<TRtfdClass>(c);
  EXPECT_EQ(box->width(), 150 + 3); // at least 150, plus the shadow
  const int h = box->height();
  EXPECT_EQ(h, 8 + box->Children()[0]->Height + 3);
  // The box is already on the canvas, so this checks that a change in the model reaches it without
  // a call to the box.
  TAttribute *secret = c->AddAttribute("aVeryLongAttributeNameThatNeedsRoomInTheBox", Integer);
  EXPECT_EQ(Rows(box), "N|A"); // an added feature rebuilds the box
  EXPECT_GT(box->width(), 153);
  // Row 2 is the attribute, after the name and the separator. As the widest row it sets the width,
  // and the 3 pixels of shadow are added.
  EXPECT_EQ(box->width(), box->Children()[2]->TextWidth() + 3);
  secret->SetVisibility(viPrivate);
  // The private attribute falls below the public minimum. Its separator goes with it, and the
  // width returns to 150 + 3.
  box->SetMinVisibility(viPublic);
  EXPECT_EQ(Rows(box), "N");
  EXPECT_EQ(box->width(), 153);
}

TEST_F(LabelTest, UnchangedDisplayPropertyKeepsTheRows) {
  TClass *c = AddClass("TKeep");
  AddFunction(c, "Run", nullptr, {});
  auto *box = Show<TRtfdClass>(c);
  // A rebuild replaces the row objects, so the address tells whether one took place. The pointer
  // is only compared, never followed, because its row may be gone.
  const TBoxChild *first = box->Children()[2].get();
  box->SetShowParameter(box->ShowParameter());
  box->SetShowIcons(box->ShowIcons());
  EXPECT_EQ(box->Children()[2].get(), first);
  // This needs a default other than 0; otherwise the call would change nothing and the row would
  // stay.
  box->SetShowParameter(0);
  EXPECT_NE(box->Children()[2].get(), first);
}

TEST_F(LabelTest, LabelsFollowTheirEntities) {
  TClass *c = AddClass("TRename");
  TOperation *o = AddFunction(c, "Old", Integer, {});
  auto *box = Show<TRtfdClass>(c);
  // The label is kept across the renaming below, so a new name must update the existing row and
  // not rebuild the box, which would leave this pointer dangling.
  auto *label = dynamic_cast<TRtfdOperation *>(box->Children()[2].get());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Caption(), "Old(): integer");
  o->SetName("NewAndLongerName");
  EXPECT_EQ(label->Caption(), "NewAndLongerName(): integer");
  c->SetName("TRenamed");
  EXPECT_EQ(static_cast<TRtfdCustomLabel *>(box->Children()[0].get())->Caption(), "TRenamed");
}

TEST_F(LabelTest, NewBoxIsCentredInTheFrame) {
  for (int i = 0; i < 20; ++i) {
    // The box lives on the stack and is not registered with the canvas, so it is gone before the
    // next one is made. Its place may vary, hence the twenty rounds: x must lie in 282 to 331
    // around 307, y in 254 to 303 around 279.
    TRtfdBox box(Canvas.get(), AddClass(QStringLiteral("TC%1").arg(i)), &Frame, 0);
    // The position is taken with the default size 185 x 41, before the box is built.
    EXPECT_GE(box.x(), (800 - 185) / 2 - 25);
    EXPECT_LE(box.x(), (800 - 185) / 2 + 24);
    EXPECT_GE(box.y(), (600 - 41) / 2 - 25);
    EXPECT_LE(box.y(), (600 - 41) / 2 + 24);
  }
}

TEST_F(LabelTest, GenericClassShowsItsTypeParameterInAStrip) {
  UMLSettings().ShowClassparameterSeparately = true;
  TClass *c = AddClass("TOuter$TList<T>");
  auto *box = Show<TRtfdClass>(c);
  auto *name = dynamic_cast<TRtfdClassName *>(box->Children()[0].get());
  ASSERT_TRUE(name);
  // With the separate strip the caption loses both the outer class and the parameter:
  // "TOuter$TList<T>" leaves "TList".
  EXPECT_EQ(name->Caption(), "TList");
  EXPECT_EQ(name->TypeParameter, "T");
  EXPECT_EQ(name->TypeAndBinding, "T");
  EXPECT_GT(box->ExtentX(), 0);
  EXPECT_EQ(box->ExtentY(), name->ExtentY());
  // The box is wider than its frame by the strip.
  EXPECT_EQ(box->width(), 150 + box->ExtentX() + 3);
  box->SetTypeBinding("integer");
  // The name row is fetched again because a new binding may have replaced it.
  name = dynamic_cast<TRtfdClassName *>(box->Children()[0].get());
  EXPECT_EQ(name->TypeAndBinding, "T: integer");
}

TEST_F(LabelTest, ShadowAndHeadColours) {
  // The intensity runs from 0, white, to 10, black. For 8, 255 * 8 / 10 = 204 is taken off,
  // leaving 51, or 0x33, in each channel.
  EXPECT_EQ(ShadowGrey(8), 0x333333); // 255 - 204
  EXPECT_EQ(ShadowGrey(10), 0);
  EXPECT_EQ(ShadowGrey(0), 0xFFFFFF);
  TTestDir dir;
  const QString cls = dir.filePath("Foo.class");
  // A .pas path is accepted although no such file exists yet, while a .class path needs the source
  // file beside it.
  EXPECT_TRUE(IsValidClassPath(dir.filePath("Foo.pas")));
  EXPECT_FALSE(IsValidClassPath(cls));
  QFile pas(dir.filePath("Foo.pas"));
  ASSERT_TRUE(pas.open(QIODevice::WriteOnly));
  // The file stays empty: its presence is enough to make the .class path valid.
  pas.close();
  EXPECT_TRUE(IsValidClassPath(cls));
}

TEST_F(LabelTest, ObjectCaptionsAndUnitBoxes) {
  TClass *k = AddClass("TKonto");
  TObjekt *o = Unit->AddObject("k1", k);
  const char *expected[] = {"k1: TKonto", "k1", ": TKonto"};
  for (int mode = 0; mode < 3; ++mode) {
    UMLSettings().ObjectCaption = mode;
    // Each mode gets a new box, so its caption is made under the setting just chosen.
    auto *box = Show<TRtfdObject>(o);
    EXPECT_EQ(static_cast<TRtfdCustomLabel *>(box->Children()[0].get())->Caption(), expected[mode]) << mode;
    EXPECT_EQ(box->ShowIcons(), 2); // objects show no visibility by default
  }
  auto *unit = Show<TRtfdUnitPackage>(Unit);
  EXPECT_EQ(unit->height(), 45);
  ASSERT_EQ(unit->Children().size(), 1u);
  EXPECT_EQ(static_cast<TRtfdCustomLabel *>(unit->Children()[0].get())->Caption(), "Default");
}

TEST_F(LabelTest, InnerClassNamesUseDotsButInterfaceNamesKeepTheirDollar) {
  TClass *c = AddClass("TOuter$TItem");
  TInterface *i = Unit->MakeInterface("IOuter$IItem", QString());
  Unit->AddInterface(i);
  // The row differs by kind of box: an interface has its stereotype in row 0 and its name in row
  // 1.
  auto name = [](TRtfdBox *b, int row) { return static_cast<TRtfdCustomLabel *>(b->Children()[row].get())->Caption(); };
  EXPECT_EQ(name(Show<TRtfdClass>(c), 0), "TOuter.TItem");
  EXPECT_EQ(name(Show<TRtfdInterface>(i), 1), "IOuter$IItem");
}

TEST_F(LabelTest, DrawnFontOfStaticAbstractAndAssociationFeatures) {
  TClass *c = AddClass("TStyles");
  TOperation *op = AddFunction(c, "Make", Integer, {});
  op->SetStatic(true);
  op->SetIsAbstract(true);
  TAttribute *link = c->AddAttribute("next", c);
  link->SetConnected(true);
  TAttribute *shared = c->AddAttribute("all", c);
  shared->SetStatic(true);
  shared->SetConnected(true);
  auto *box = Show<TRtfdClass>(c);
  auto font = [&](int row) { return static_cast<TVisibilityLabel *>(box->Children()[row].get())->TextFont(); };
  // The lambda casts rows without a check, so the layout must hold first: rows 2 and 3 are the
  // attributes, 4 is a separator and 5 the operation.
  ASSERT_EQ(Rows(box), "N|AA|O");
  // Connected attributes are bold and static features underlined. Make is abstract too, yet its
  // drawn font is not italic.
  struct Case {
    int row;
    bool bold, italic, underline;
  } cases[] = {{2, true, false, false}, {3, true, false, true}, {5, false, false, true}};
  for (const Case &k : cases) {
    EXPECT_EQ(font(k.row).bold(), k.bold) << k.row;
    EXPECT_EQ(font(k.row).italic(), k.italic) << k.row;
    EXPECT_EQ(font(k.row).underline(), k.underline) << k.row;
  }
  // The box is not rebuilt here; the font follows the setting each time it is asked for.
  UMLSettings().RelationshipAttributesBold = false;
  EXPECT_FALSE(font(3).bold());
}
