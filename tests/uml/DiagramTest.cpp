// The class-diagram view: derived connections, deleting boxes, comment boxes, display settings,
// zoom, closing and the outline.
#include "UMLTestSupport.h"

#include "config/TFKonfiguration.h"
#include "document/IStructureWindow.h"
#include "kivmodel/Components/DiagramStyle.h"

#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Components/TRtfdCustomLabel.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"
#include "util/Paths.h"

#include <QFile>
#include <QMap>
#include <QTest>
#include <QTreeWidget>

using namespace kiv;

namespace {

// Builds UML windows from small Pascal and Java sources or a hand-made model, changes them through
// the diagram view or the form, and checks the boxes, connections, outline, fonts and saved file
// that result. Most checks go through two helpers: one turns the connections into sorted text, the
// other sets the selection that deleting, display settings and zoom act on. The outline is checked
// in the form's own tree and also through a recording window registered globally, which has to be
// unregistered before it goes out of scope. The unit below supplies mutual attributes, an
// inheritance and simple types in one source.
const char *const LinksUnit = "unit Links;\n"
                              "interface\n"
                              "type\n"
                              "  TB = class;\n"
                              "  TA = class\n"
                              "    b: TB;\n"
                              "    n: Integer;\n"
                              "    s: String;\n"
                              "  end;\n"
                              "  TB = class\n"
                              "    a: TA;\n"
                              "  end;\n"
                              "  TC = class(TA)\n"
                              "  private\n"
                              "    up: TA;\n"
                              "  end;\n"
                              "implementation\n"
                              "end.\n";

// Writes each connection as "from>to:style", for instance "TC>TA:" followed by the number of
// asInheritends. Both ends are cast to TRtfdBox unchecked, so call it only on diagrams whose
// connections all run between class or interface boxes, not to a comment box. The sort makes the
// result independent of the order in which the panel holds its connections.
QStringList Lines(TRtfdDiagram *v) {
  QStringList out;
  for (TConnection *c : v->Panel->GetConnections())
    out << static_cast<TRtfdBox *>(c->FFrom)->Entity->Name() + QLatin1Char('>') +
               static_cast<TRtfdBox *>(c->FTo)->Entity->Name() + QLatin1Char(':') + QString::number(int(c->ArrowStyle));
  out.sort();
  return out;
}

// Replaces the selection instead of adding to it. Every name must belong to a box in the diagram,
// because the result of the lookup is used without a null check.
void Select(TRtfdDiagram *v, const QStringList &names) {
  v->Panel->ClearSelection(false);
  for (const QString &n : names)
    v->Panel->FindManagedControl(v->FindBox(n))->SetSelected(true);
}

} // namespace

class DiagramTest : public UMLTest {};

// TA's attribute b and TB's attribute a point at each other, so the pair yields a single line of
// style asAssociation3. TC's attribute up has its ancestor's type and leaves only the inheritance.
// The lists are compared whole, so one connection too many fails the test just as a missing one
// does.
TEST_F(DiagramTest, AttributeTypesGiveAssociationsAndMutualOnesMerge) {
  TFUMLForm *f = Typical({Write("Links.pas", LinksUnit)}, Path("Links.uml"));
  // One bidirectional association for TA and TB, the inheritance of TC; simple types, strings and
  // the attribute of the ancestor's type add nothing.
  EXPECT_EQ(Lines(View(f)),
            (QStringList{"TA>TB:" + QString::number(asAssociation3), "TC>TA:" + QString::number(asInheritends)}));
}

// Two units declare a class of one name (as Free Pascal's xmlcfg and xmlconf do): each gets a box,
// the second named with its unit, each with its own members and connections, and both keep their
// places through the diagram file.
TEST_F(DiagramTest, ClassesOfOneNameInTwoUnitsGetABoxEach) {
  // The two classes differ only in their field, FName here and FPath in the other unit, so a box's
  // text tells which declaration it was filled from.
  const QString a = Write("cfga.pas", "unit cfga;\ninterface\ntype\n  TConfig = class\n    FName: string;\n  end;\n"
                                      "implementation\nend.\n");
  const QString b = Write("cfgb.pas", "unit cfgb;\ninterface\ntype\n  TConfig = class\n    FPath: string;\n  end;\n"
                                      "  TUser = class(TConfig)\n  end;\nimplementation\nend.\n");
  const QString uml = Path("cfg.uml");
  TFUMLForm *f = Typical({a, b}, uml);
  // Joins the captions of all label children with '|', which lets one substring search cover the
  // title and the members of a box.
  const auto texts = [](TRtfdBox *box) {
    QStringList out;
    for (const auto &c : box->Children())
      if (auto *l = dynamic_cast<const TRtfdCustomLabel *>(c.get()))
        out << l->Caption();
    return out.join(QLatin1Char('|'));
  };
  TRtfdBox *first = Box(f, "TConfig"), *second = Box(f, "cfgb.TConfig");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_TRUE(texts(first).contains("FName") && !texts(first).contains("FPath")) << texts(first).toStdString();
  EXPECT_TRUE(texts(second).contains("cfgb.TConfig") && texts(second).contains("FPath")) << texts(second).toStdString();
  // TUser is declared in cfgb, so its inheritance has to end at that unit's TConfig; a lookup by
  // the bare class name would lead to the first box.
  EXPECT_TRUE(Lines(View(f)).contains("TUser>cfgb.TConfig:" + QString::number(asInheritends)))
      << Lines(View(f)).join(' ').toStdString();
  // The two places differ in x, so boxes mixed up while saving or loading would show as swapped
  // positions.
  first->move(40, 500);
  second->move(600, 500);
  f->Save(false);
  TFUMLForm *g = OpenUML(uml);
  ASSERT_TRUE(Box(g, "TConfig") && Box(g, "cfgb.TConfig"));
  EXPECT_EQ(Box(g, "TConfig")->pos(), QPoint(40, 500));
  EXPECT_EQ(Box(g, "cfgb.TConfig")->pos(), QPoint(600, 500));
}

// The sign in front of each member tells its access as Java has it: a class member without an
// access word is its package's ("~"), not public; an interface's members are public all the same.
TEST_F(DiagramTest, JavaMembersWithoutAccessWordAreMarkedAsThePackages) {
  const QString konto = Write("Konto.java", "public class Konto {\n  int stand;\n  public int nummer;\n"
                                            "  private String inhaber;\n  protected double zins;\n"
                                            "  static int anzahl;\n  Konto() {}\n  void buche(int betrag) {}\n"
                                            "  public int gibStand() { return stand; }\n}\n");
  const QString regel = Write("Regel.java", "interface Regel {\n  int GRENZE = 5;\n  void pruefe();\n}\n");
  TFUMLForm *f = Typical({konto, regel}, Path("Konto.uml"));
  // Maps each member's bare name to its sign. The caption is cut at the first '(' and then at the
  // first ':', so a method loses its parameter list and an attribute its type: "buche(...)"
  // becomes "buche". Children that are not visibility labels, and so carry no sign, are skipped.
  const auto signs = [](TRtfdBox *box) {
    QMap<QString, QString> out;
    for (const auto &c : box->Children())
      if (auto *l = dynamic_cast<const TVisibilityLabel *>(c.get()))
        out.insert(l->Caption().section(QLatin1Char('('), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed(), l->Sign());
    return out;
  };
  ASSERT_TRUE(Box(f, "Konto") && Box(f, "Regel"));
  const QMap<QString, QString> konten = signs(Box(f, "Konto")), regeln = signs(Box(f, "Regel"));
  // The rows refer to the two maps instead of copying them, so the maps have to outlive the table.
  // Each expected sign includes its trailing blank. The constructor Konto() has no access word
  // either, yet it is expected with "c " and not "~ ".
  const struct {
    const QMap<QString, QString> &box;
    const char *member, *sign;
  } rows[] = {{konten, "stand", "~ "},  {konten, "nummer", "+ "}, {konten, "inhaber", "- "}, {konten, "zins", "# "},
              {konten, "anzahl", "~ "}, {konten, "Konto", "c "},  {konten, "buche", "~ "},   {konten, "gibStand", "+ "},
              {regeln, "GRENZE", "+ "}, {regeln, "pruefe", "+ "}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.member);
    // Without this check a missing member would only show up as an empty sign; the message lists
    // the names that were found instead.
    ASSERT_TRUE(r.box.contains(r.member)) << QStringList(r.box.keys()).join(' ').toStdString();
    EXPECT_EQ(r.box.value(r.member), QString::fromLatin1(r.sign));
  }
}

TEST_F(DiagramTest, DeletingABoxKeepsItsFileWhileAnotherBoxComesFromIt) {
  const QString pas = Write("Links.pas", LinksUnit);
  TFUMLForm *f = Typical({pas}, Path("Links.uml"));
  TRtfdDiagram *v = View(f);
  // A reference to the model's own list, not a copy, so the checks after each deletion see its
  // current state.
  const StringList &files = f->MainModul->Model()->ModelRoot()->Files;
  Select(v, {"TA"});
  v->DeleteSelectedControls();
  EXPECT_FALSE(v->FindBox("TA"));
  EXPECT_EQ(v->Panel->GetManagedObjects().size(), 2);
  EXPECT_EQ(files.toQStringList(), QStringList{pas});
  // These are the last two boxes that come from Links.pas, so with them the file leaves the model
  // and the registry of box names becomes empty.
  Select(v, {"TB", "TC"});
  v->DeleteSelectedControls();
  EXPECT_EQ(files.Count(), 0);
  EXPECT_EQ(v->BoxNames.Count(), 0);
}

TEST_F(DiagramTest, CommentBoxesAreNumberedFromTwoAndDeletedFromTheRegistry) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  TRtfdDiagram *v = View(f);
  // Asking for the name does not use it up: the box added next is still "Comment: 2", and the
  // attached one after it gets 3.
  EXPECT_EQ(v->getCommentBoxName(), "Comment: 2");
  v->AddCommentBox();
  v->AddCommentBoxTo(v->FindBox("TShape"));
  EXPECT_TRUE(v->FindBox("Comment: 3"));
  // The attached one is connected as a comment and counts as drawn by the user.
  TConnection *c = v->Panel->getConnection(v->Panel->HaveConnection(v->FindBox("TShape"), v->FindBox("Comment: 3")));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ArrowStyle, asComment);
  EXPECT_TRUE(c->isEdited);
  Select(v, {"Comment: 2"});
  v->DeleteSelectedControls();
  EXPECT_FALSE(v->FindBox("Comment: 2"));
  // The number freed by the deletion is not given out again; the next name follows the highest
  // one, 3, and is therefore 4.
  EXPECT_EQ(v->getCommentBoxName(), "Comment: 4");
  f->Save(false);
  EXPECT_FALSE(Sections(Read(Path("Shapes.uml"))).contains("Comment: 2"));
}

// The keys typed right after a comment box is added are its text, whether it stands alone or
// is attached to a class.
TEST_F(DiagramTest, ANewCommentBoxTakesTheKeysTypedNext) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  TRtfdDiagram *v = View(f);
  // QApplication::focusWidget() is null while no widget of the application has the focus, so the
  // window is activated and the pending events are handled before the first box is added.
  f->activateWindow();
  QApplication::processEvents();
  struct Case {
    const char *box, *typed;
    bool attached;
  } cases[] = {{"Comment: 2", "first", false}, {"Comment: 3", "second", true}};
  for (const Case &c : cases) {
    if (c.attached)
      v->AddCommentBoxTo(v->FindBox("TShape"));
    else
      v->AddCommentBox();
    auto *box = dynamic_cast<TRtfdCommentBox *>(v->FindBox(c.box));
    ASSERT_TRUE(box) << c.box;
    ASSERT_TRUE(QApplication::focusWidget()) << c.box;
    // The keys go to whatever widget has the focus, not to the box's memo directly. Sending them
    // to TrMemo would pass even if adding the box had left the focus elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    EXPECT_TRUE(box->TrMemo->toPlainText().contains(c.typed))
        << c.box << ": " << qPrintable(box->TrMemo->toPlainText());
  }
}

// The folders appear in the order of their first file, each with its closing slash, separated by
// ';' and with none at the end. The third file repeats "/a/b/" and adds nothing.
TEST_F(DiagramTest, SourcePathListsEveryFolderOnce) {
  TFUMLForm *f = NewForm(Path("x.uml"));
  StringList &files = f->MainModul->Model()->ModelRoot()->Files;
  files.Add("/a/b/x.pas");
  files.Add("/a/y.pas");
  files.Add("/a/b/z.pas");
  EXPECT_EQ(View(f)->getSourcePath(), "/a/b/;/a/");
}

TEST_F(DiagramTest, DisplaySettingsActOnTheSelectionOrOnAllBoxes) {
  TFUMLForm *f = Typical({Write("Links.pas", LinksUnit)}, Path("Links.uml"));
  TRtfdDiagram *v = View(f);
  Select(v, {"TB"});
  // With TB selected only TB takes the new value; TA keeps the 4 it started with. Once the
  // selection is cleared, the same kind of call reaches all three boxes.
  v->SetShowParameter(2);
  EXPECT_EQ(v->FindBox("TB")->ShowParameter(), 2);
  EXPECT_EQ(v->FindBox("TA")->ShowParameter(), 4);
  v->Panel->ClearSelection(false);
  v->SetShowIcons(2);
  for (const char *n : {"TA", "TB", "TC"})
    EXPECT_EQ(v->FindBox(n)->ShowIcons(), 2) << n;
  v->SetShowView(1);
  EXPECT_EQ(v->FindBox("TC")->MinVisibility(), int(viPublished));
}

TEST_F(DiagramTest, ZoomStopsAtSixPointsAndBecomesTheConfiguredFont) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  // The argument is a change in points, not a size. A step of -100 stops at 6, and the later step
  // of 3 brings the selected TCircle to 6 + 3 = 9 while TShape stays at 6. The configured font
  // follows to 9 even though only one box was enlarged.
  f->SetFontSize(-100);
  EXPECT_EQ(f->GetFont().pointSize(), 6);
  EXPECT_EQ(View(f)->FindBox("TShape")->font().pointSize(), 6);
  Select(View(f), {"TCircle"});
  f->SetFontSize(3);
  EXPECT_EQ(View(f)->FindBox("TCircle")->font().pointSize(), 9);
  EXPECT_EQ(View(f)->FindBox("TShape")->font().pointSize(), 6);
  EXPECT_EQ(UMLConfig::UMLFont().pointSize(), 9);
}

// A box hidden while the diagram is zoomed (a class box while the object diagram is shown) has
// its labels in the new font once it is shown again.
TEST_F(DiagramTest, ZoomReachesTheLabelsOfBoxesHiddenMeanwhile) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  TRtfdDiagram *v = View(f);
  kiv::TRtfdBox *shape = v->FindBox("TShape");
  ASSERT_TRUE(shape);
  // Labels carry a Font of their own besides the widget font of the box, so both have to be
  // checked: a box can report the new size while its labels still have the old one.
  const auto labelSizes = [&] {
    QList<int> sizes;
    for (const auto &c : shape->Children())
      if (auto *l = dynamic_cast<kiv::TRtfdCustomLabel *>(c.get()))
        sizes << l->Font.pointSize();
    return sizes;
  };
  ASSERT_FALSE(labelSizes().isEmpty());
  const int before = f->GetFont().pointSize();
  // The order matters: the font has to change while the class boxes are hidden, and the labels are
  // read only after they are shown again. The expected before - 3 also relies on a starting size
  // of at least 9, since zooming stops at 6.
  v->Panel->SetShowObjectDiagram(true);
  f->SetFontSize(-3);
  v->Panel->SetShowObjectDiagram(false);
  EXPECT_EQ(shape->font().pointSize(), before - 3);
  EXPECT_EQ(labelSizes(), QList<int>(labelSizes().size(), before - 3));
}

TEST_F(DiagramTest, ClosingAModifiedWindowSavesItOnce) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  ASSERT_TRUE(f->Modified());
  bool can = false;
  f->FormCloseQuery(can);
  EXPECT_TRUE(can);
  EXPECT_FALSE(f->Modified());
  // Removing the file succeeds only if it exists, and its absence afterwards is what shows that
  // the second close query, though the window is modified again, writes nothing.
  ASSERT_TRUE(QFile::remove(Path("Shapes.uml")));
  f->SetModified(true);
  f->FormCloseQuery(can);
  EXPECT_TRUE(can);
  EXPECT_FALSE(QFile::exists(Path("Shapes.uml")));
}

TEST_F(DiagramTest, ConnectionButtonAlternatesAndCaptionsShortenTempPaths) {
  TFUMLForm *f = Typical({Fixture("Shapes.pas")}, Path("Shapes.uml"));
  // Starting from 2, the first click leads to 1 and the second to 0.
  View(f)->SetConnections(2);
  f->TBShowConnectionsClick();
  EXPECT_EQ(View(f)->ShowConnections(), 1);
  f->TBShowConnectionsClick();
  EXPECT_EQ(View(f)->ShowConnections(), 0);
  EXPECT_EQ(f->windowTitle(), Path("Shapes.uml"));
  EXPECT_EQ(NewForm(GetTempDir() + "inTemp.uml")->windowTitle(), "inTemp.uml");
}

TEST_F(DiagramTest, OutlineNestsInnerClassesUnderTheirOuterClass) {
  TFUMLForm *f = NewForm(Path("x.uml"));
  TObjectModel *m = f->MainModul->Model();
  m->ModelRoot()->Files.Add("/p/A.pas");
  TUnitPackage *u = m->ModelRoot()->AddUnit("Default");
  // The part after '$' becomes a child of the class before it, so "A$B" and "A$C" appear as B and
  // C under A. Of the other names only D gets a top-level item: "E[]" is an array type, and F
  // below comes from /q/F.pas, which is not among the model's files.
  for (const char *n : {"A", "A$B", "A$C", "D", "E[]"}) {
    TClass *c = u->MakeClass(n, "/p/A.pas");
    u->AddClass(c);
  }
  TClass *other = u->MakeClass("F", "/q/F.pas");
  u->AddClass(other);
  f->CreateTVFileStructure();
  QTreeWidget *t = f->TVFileStructure;
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->text(0), "A");
  ASSERT_EQ(t->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->child(1)->text(0), "C");
  EXPECT_EQ(t->topLevelItem(1)->text(0), "D");
}

TEST_F(DiagramTest, OutlineHasANodeForEveryClassAndInterfaceOfTheFiles) {
  const QString unit = Write("Zoo.pas", "unit Zoo;\ninterface\ntype\n"
                                        "  IGehege = interface\n    procedure Fuettern;\n  end;\n"
                                        "  TGehege = class(TInterfacedObject, IGehege)\n"
                                        "  public\n    procedure Fuettern;\n  end;\n"
                                        "implementation\nprocedure TGehege.Fuettern;\nbegin\nend;\nend.\n");
  TFUMLForm *f = Typical({unit}, Path("Zoo.uml"));
  QTreeWidget *t = f->TVFileStructure;
  // Keyed by name so that the order of the items does not matter. The whole map is compared, so an
  // item for the ancestor TInterfacedObject, which the unit only mentions, would fail the test.
  QMap<QString, int> images;
  for (int i = 0; i < t->topLevelItemCount(); ++i)
    images[t->topLevelItem(i)->text(0)] = t->topLevelItem(i)->data(0, Outline::ImageRole).toInt();
  EXPECT_EQ(images, (QMap<QString, int>{{"IGehege", Outline::ImageInterface}, {"TGehege", Outline::ImageClass}}));
  EXPECT_TRUE(Box(f, "IGehege")); // the box the outline stands for
}

// "Aktualisieren" reads the files again: the outline shows what they hold now, as the boxes do.
TEST_F(DiagramTest, RefreshRebuildsTheOutline) {
  const QString unit = Write("Zoo.pas", "unit Zoo;\ninterface\ntype\n  TGehege = class\n  end;\n"
                                        "implementation\nend.\n");
  TFUMLForm *f = Typical({unit}, Path("Zoo.uml"));
  // Reads the tree anew on each call, so the same function serves before and after the refresh.
  const auto outline = [f] {
    QStringList names;
    for (int i = 0; i < f->TVFileStructure->topLevelItemCount(); ++i)
      names << f->TVFileStructure->topLevelItem(i)->text(0);
    names.sort();
    return names;
  };
  ASSERT_EQ(outline(), QStringList{"TGehege"});
  Write("Zoo.pas", "unit Zoo;\ninterface\ntype\n  TGehege = class\n  end;\n  TTier = class\n  end;\n"
                   "implementation\nend.\n");
  f->Refresh();
  EXPECT_EQ(outline(), (QStringList{"TGehege", "TTier"}));
}

namespace {
// Records what documents hand the structure window.
struct RecordingStructureWindow : IStructureWindow {
  // Top-level texts from the latest init; a test may fill or empty it beforehand to see whether
  // another call arrives.
  QStringList shown;
  int cleared = 0;
  void init(QTreeWidget *items, TFFormular *) override {
    shown.clear();
    for (int i = 0; i < items->topLevelItemCount(); ++i)
      shown << items->topLevelItem(i)->text(0);
  }
  // Only counts and leaves the recorded names alone, so a Clear cannot be mistaken for an init
  // with an empty outline.
  void Clear() override { ++cleared; }
};
} // namespace

TEST_F(DiagramTest, OutlineReachesTheStructureWindowAndLeavesItOnClose) {
  RecordingStructureWindow window;
  // The global setting now points at a local object, so it has to be reset to null before the test
  // returns. Only EXPECT checks are used here, because a failing ASSERT would return early and
  // leave the pointer dangling.
  SetStructureWindow(&window);
  // A leftover name that only an init call can remove; without it the list would be empty anyway
  // and the next check would prove nothing.
  window.shown = QStringList{"TOther"};
  TFUMLForm *f = NewForm(Path("x.uml"));
  EXPECT_TRUE(window.shown.isEmpty()); // an empty diagram leaves no other outline standing
  TObjectModel *m = f->MainModul->Model();
  m->ModelRoot()->Files.Add("/p/A.pas");
  TUnitPackage *u = m->ModelRoot()->AddUnit("Default");
  u->AddClass(u->MakeClass("A", "/p/A.pas"));
  f->CreateTVFileStructure();
  EXPECT_EQ(window.shown, QStringList{"A"});
  // Emptied so that the name can come back only if Enter hands the outline over again.
  window.shown.clear();
  f->Enter();
  EXPECT_EQ(window.shown, QStringList{"A"});
  TCloseAction action = TCloseAction::caFree;
  f->FormClose(action);
  EXPECT_EQ(window.cleared, 1);
  SetStructureWindow(nullptr);
}

TEST_F(DiagramTest, DiagramsTakeThePanelColourOfTheActiveGuiStyle) {
  NewForm(Path("x.uml")); // a UML window hands the GUI style to the diagrams
  // VEL_FIXTURES has to be a string literal, as it is joined to the rest at compile time; the
  // style is looked up relative to the folder two levels above it.
  const QString program = QStringLiteral(VEL_FIXTURES "/../../");
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle(QStringLiteral("Velmora Dark"), program));
  EXPECT_EQ(DiagramColors().BG, TFKonfiguration::StylePanelColor());
  // Rules out that the comparison above holds merely because both colours are still the default
  // white.
  EXPECT_NE(DiagramColors().BG, clWhite);
  // Switching back shows that colours already taken from a style are replaced again, not just set
  // once.
  ASSERT_TRUE(TFKonfiguration::LoadGUIStyle(QStringLiteral("Windows"), program));
  EXPECT_EQ(DiagramColors().BG, clWhite);
  EXPECT_EQ(DiagramColors().FG, clBlack);
}
