// The class editor's rewrites on real Pascal units: the exact texts written, and every rewritten
// unit compiled by the Free Pascal compiler when it is on the machine.
#include "util/TLineBuffer.h"
#include "editor/core/TLineOperations.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"
#include "uml/core/TClassSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

// GoogleTest looks up PrintTo through the namespace of its argument, so this overload has to stand
// in the same namespace as QString. The two macros open and close that namespace when Qt is built
// inside one. Without the overload a failed comparison would print a QString as something less
// readable than its text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The last line gets a line end too, so the number of CRLFs in a text set this way equals its
// number of lines. The test of a method without implementation counts on that.
QString Joined(const QStringList &lines) { return lines.join(CRLF) + CRLF; }

// Inserts the lines before the first line that equals anchor.
void InsertBefore(QStringList &lines, const QString &anchor, const QStringList &add) {
  // The place is looked up once and each line goes to at + i, so the added lines keep their order.
  // The anchor has to be a whole line of the list, indentation included: indexOf answers -1
  // otherwise, which is no valid place to insert.
  const qsizetype at = lines.indexOf(anchor);
  for (qsizetype i = 0; i < add.size(); ++i)
    lines.insert(at + i, add.at(i));
}

// A unit with an enumeration before its class, so the class is classifier number 1.
const QStringList Shape = {
    "unit UShape;",
    "",
    "interface",
    "",
    "uses",
    "  SysUtils;",
    "",
    "type",
    "  TColorKind = (ckRed, ckBlue);",
    "",
    "  TShape = class",
    "  private",
    "    aCount: integer;",
    "  public",
    "    procedure Draw;",
    "  end;",
    "",
    "implementation",
    "",
    "uses",
    "  Classes;",
    "",
    "procedure TShape.Draw;",
    "begin",
    "  writeln(aCount);",
    "end;",
    "",
    "end.",
};
// Classifiers are numbered from 0 in the order of the unit, enumerations included: TColorKind is 0
// and TShape is 1. A test that puts further types before TShape has to use a higher number.
constexpr int ShapeClass = 1;

// The text in memory, its model, and the class editor's writer on them.
class ClassSourceTest : public ::testing::Test {
protected:
  // The order of these four fields matters. ops keeps the addresses of text and model, and source
  // that of ops, so each is constructed after what it points to and destroyed before it.
  TLineBuffer text;
  TObjectModel model;
  TLineOperations ops{&text, &model};
  // The callback lets the source have the model rebuilt from the text. The tests never call Parse
  // after an edit, yet they find the changed attributes and classes in the model at once.
  TClassSource source{&ops, [this] { Parse(); }};

  void Parse() {
    // Without clearing, a second parse would add the unit's classifiers to those of the first, and
    // numbers such as ShapeClass would no longer fit. The tests therefore pass numbers and ask for
    // the classifier again after an edit instead of keeping a pointer.
    model.Clear();
    TDelphiParser parser;
    parser.ParseStream(TFileProvider::TextStream(text.Text()), model.ModelRoot(), &model,
                       QStringLiteral("/src/UShape.pas"), false, true);
  }
  void Set(const QStringList &lines) {
    text.SetText(Joined(lines));
    Parse();
  }
  QStringList Lines() const { return text.Lines(); }
  // The lines from the first that equals from, count of them.
  QStringList From(const QString &from, int count) const {
    // The match is on the whole line with its indentation, so "end." never finds "  end;". When
    // the line is missing the answer is an empty list, and the comparison in the test fails with
    // the expected lines shown. Near the end of the text the answer may hold fewer than count
    // lines.
    const QStringList l = Lines();
    const int i = int(l.indexOf(from));
    return i < 0 ? QStringList() : l.mid(i, count);
  }

  // Compiles the text as a unit; an empty answer means it compiled (or fpc is not here).
  QString CompileError() const {
    // On a machine without fpc every compile check passes, so the comparisons of exact lines have
    // to carry a test by themselves.
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
      return QString();
    TTestDir dir;
    QString name = QStringLiteral("UShape");
    // Free Pascal expects a unit in a file of the same name. "unit UShape;" loses its first five
    // characters and the semicolon, which leaves UShape and the file UShape.pas.
    for (const QString &l : Lines())
      if (l.startsWith(QLatin1String("unit ")))
        name = l.mid(5).chopped(1);
    QFile f(dir.filePath(name + QStringLiteral(".pas")));
    f.open(QIODevice::WriteOnly);
    f.write(text.Text().toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The mode is objfpc, whose rules some tests depend on, such as the one against a parameter
    // named like a field. -vw has warnings printed, and -FU sends the compiled unit to the
    // temporary folder, which is also the working directory.
    p.start(fpc, {QStringLiteral("-Mobjfpc"), QStringLiteral("-vw"), QStringLiteral("-FU") + dir.path(), f.fileName()});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return QString();
    // The compiler's messages are followed by the whole unit, so the positions they name can be
    // looked up in the failure output.
    return QString::fromLocal8Bit(p.readAllStandardOutput()) + text.Text();
  }
};

// A macro rather than a method, so that a failure is reported at the line of the test that used
// it.
#define EXPECT_COMPILES() EXPECT_EQ(CompileError(), QString())

} // namespace

TEST_F(ClassSourceTest, TheFixtureCompilesAndCountsTheEnumeration) {
  Set(Shape);
  EXPECT_COMPILES();
  ASSERT_NE(source.Classifier(ShapeClass), nullptr);
  EXPECT_EQ(source.Classifier(ShapeClass)->ShortName(), "TShape");
  // Classifier and ClassNumber have to be inverse to each other: number 1 gives TShape, and TShape
  // gives 1 again.
  EXPECT_EQ(source.ClassNumber(source.Classifier(ShapeClass)), ShapeClass);
}

TEST_F(ClassSourceTest, NewAttributeWithGetterAndSetterWritesTheirExactTexts) {
  Set(Shape);
  source.Texts.AttributesAParametersP = true;
  // The two flags ask for a getter and a setter. With AttributesAParametersP set, aSize loses its
  // leading "a" for the accessor names and takes a "p" for the parameter: getSize, setSize and
  // pSize. The field joins the private section, while both accessors are declared after the
  // methods of the public one.
  ASSERT_TRUE(source.NewAttribute(ShapeClass, {"aSize", "integer", "", viPrivate}, true, true));
  EXPECT_EQ(From("  private", 3), QStringList({"  private", "    aCount: integer;", "    aSize: integer;"}));
  EXPECT_EQ(From("  public", 4), QStringList({"  public", "    procedure Draw;", "    function getSize: integer;",
                                              "    procedure setSize(pSize: integer);"}));
  // The texts are compared to the last blank: the setter's header ends with one after its
  // semicolon, the getter's does not. Each body is followed by an empty line.
  const QStringList bodies = {
      "  function TShape.getSize: integer;",          "  begin", "    result:= aSize;",     "  end;", "",
      "  procedure TShape.setSize(pSize: integer); ", "  begin", "    self.aSize:= pSize;", "  end;", ""};
  EXPECT_EQ(From("  function TShape.getSize: integer;", 10), bodies);
  EXPECT_COMPILES();
  EXPECT_TRUE(source.HasGetter(ShapeClass, {"aSize", "integer", "", viPrivate}));
  // A second attribute of the name is refused.
  EXPECT_FALSE(source.NewAttribute(ShapeClass, {"aSize", "real", "", viPrivate}, false, false));
}

TEST_F(ClassSourceTest, AccessorNamesFollowTheNamingOptions) {
  // The first flag is AttributesAParametersP, the second SetterWithoutThis. With both set, aSize
  // gives getSize and the parameter pSize, which then takes the suffix: pSizeNeu. "count" has no
  // such prefix and stays whole, so its parameter is count, or countNeu when the assignment is
  // written without "self.".
  struct Case {
    bool ap, withoutThis;
    const char *name, *getter, *setter, *body;
  } cases[] = {
      {true, false, "count", "function getCount: integer", "procedure setCount(count: integer)", "self.count:= count;"},
      {true, true, "count", "function getCount: integer", "procedure setCount(countNeu: integer)", "count:= countNeu;"},
      {false, false, "aSize", "function getASize: integer", "procedure setASize(aSize: integer)",
       "self.aSize:= aSize;"},
      {true, true, "aSize", "function getSize: integer", "procedure setSize(pSizeNeu: integer)", "aSize:= pSizeNeu;"},
  };
  // No unit is set here, since the accessor texts come from the attribute and the options alone.
  for (const Case &c : cases) {
    source.Texts.AttributesAParametersP = c.ap;
    source.Texts.SetterWithoutThis = c.withoutThis;
    const TAttributeSpec a{c.name, "integer", "", viPrivate};
    EXPECT_EQ(source.GetterText(a), c.getter);
    EXPECT_EQ(source.SetterText(a), c.setter);
    // The four blanks in front are part of the check. They keep "count:= countNeu;" from being
    // found behind a "self." that the option should have left out.
    EXPECT_TRUE(source.SetterImplementation("TShape", a).contains(QStringLiteral("    ") + c.body)) << c.name;
  }
}

TEST_F(ClassSourceTest, AddingAndRemovingAccessorsGivesBackTheUnit) {
  Set(Shape);
  // A parameter may not share its field's name in objfpc mode: the setter's takes the suffix.
  source.Texts.SetterWithoutThis = true;
  const QString original = text.Text();
  const TAttributeSpec count{"aCount", "integer", "", viPrivate};
  // Old and new name are the same, so only the flags act: true, true adds the two accessors and
  // false, false below takes them away. The final comparison covers the whole text, so an empty
  // line left behind by the removal would fail it too.
  ASSERT_TRUE(source.ChangeAttribute(ShapeClass, "aCount", count, true, true));
  EXPECT_TRUE(source.HasGetter(ShapeClass, count));
  EXPECT_TRUE(source.HasSetter(ShapeClass, count));
  EXPECT_COMPILES();
  ASSERT_TRUE(source.ChangeAttribute(ShapeClass, "aCount", count, false, false));
  EXPECT_FALSE(source.HasGetter(ShapeClass, count));
  EXPECT_EQ(text.Text(), original);
}

TEST_F(ClassSourceTest, RenamingAnAttributeRenamesItsAccessors) {
  Set(Shape);
  // The accessors have to exist under the old name first; the second call then finds them and
  // moves them to the new one.
  ASSERT_TRUE(source.ChangeAttribute(ShapeClass, "aCount", {"aCount", "integer", "", viPrivate}, true, true));
  const TAttributeSpec renamed{"aTotal", "integer", "", viPrivate};
  ASSERT_TRUE(source.ChangeAttribute(ShapeClass, "aCount", renamed, true, true));
  EXPECT_TRUE(source.HasGetter(ShapeClass, renamed));
  EXPECT_TRUE(source.HasSetter(ShapeClass, renamed));
  EXPECT_FALSE(text.Text().contains(QLatin1String("getACount")));
  EXPECT_TRUE(Lines().contains("    aTotal: integer;"));
  // The method that used the old name is the user's: the compiler tells.
  EXPECT_TRUE(Lines().contains("  writeln(aCount);"));
}

TEST_F(ClassSourceTest, VisibilityMovesCreateTheSection) {
  QStringList noPublic = Shape;
  noPublic.removeAt(noPublic.indexOf("  public"));
  noPublic.removeAt(noPublic.indexOf("    procedure Draw;"));
  // The body goes together with the declaration, because a method implemented but not declared
  // would not compile. The erased range stops before "end.", which stays as the end of the unit.
  noPublic.erase(noPublic.begin() + noPublic.indexOf("procedure TShape.Draw;"),
                 noPublic.begin() + noPublic.indexOf("end."));
  Set(noPublic);
  ASSERT_TRUE(source.ChangeAttribute(ShapeClass, "aCount", {"aCount", "integer", "", viPublic}, false, false));
  // The private section stays although it is now empty, and the public one is created behind it.
  // Moving an attribute leaves the old section header alone.
  EXPECT_EQ(From("  TShape = class", 5),
            QStringList({"  TShape = class", "  private", "  public", "    aCount: integer;", "  end;"}));
  EXPECT_EQ(source.FindAttribute(ShapeClass, "aCount")->Visibility(), viPublic);
  EXPECT_COMPILES();
  // Protected goes before public.
  ASSERT_TRUE(source.NewAttribute(ShapeClass, {"aKind", "TColorKind", "", viProtected}, false, false));
  EXPECT_EQ(From("  private", 5),
            QStringList({"  private", "  protected", "    aKind: TColorKind;", "  public", "    aCount: integer;"}));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, AttributeFieldsStayBeforeTheSectionsMethods) {
  Set(Shape);
  // Free Pascal refuses a field after a method within one section, so the new field goes above
  // Draw and not to the end of the section.
  ASSERT_TRUE(source.NewAttribute(ShapeClass, {"aName", "String", "", viPublic}, false, false));
  EXPECT_EQ(From("  public", 3), QStringList({"  public", "    aName: String;", "    procedure Draw;"}));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, ValuesAreWrittenAsPascalReadsThem) {
  // Blanks around a value are cut, and an empty value gives no part at all, not even the " = ". A
  // value already in quotes is kept, double quotes become single ones, and a bare text is quoted
  // with its inner quotes doubled: it's becomes 'it''s'. An empty char literal holds no character,
  // so it is written as #0.
  struct Case {
    const char *type, *value, *part;
  } cases[] = {
      {"integer", " 5 ", " = 5"},
      {"integer", "", ""},
      {"char", "'x'", " = 'x'"},
      {"char", "x", " = 'x'"},
      {"char", "''", " = #0"},
      {"char", "#65", " = #65"},
      {"String", "abc", " = 'abc'"},
      {"String", "'abc'", " = 'abc'"},
      {"String", "\"abc\"", " = 'abc'"},
      {"String", "it's", " = 'it''s'"},
      {"String", "'it''s'", " = 'it''s'"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TClassSource::ValuePart(c.type, c.value), c.part) << c.type << " " << c.value;
  // The type's name is matched without regard to case, as "integer" and "Integer" show. A type
  // that is none of the simple ones, here TShape, gets nil.
  struct Default {
    const char *type, *value;
  } defaults[] = {{"integer", "0"},     {"Integer", "0"}, {"real", "0"},    {"char", "#0"},
                  {"boolean", "false"}, {"String", "''"}, {"TShape", "nil"}};
  for (const Default &d : defaults)
    EXPECT_EQ(TClassSource::Typ2Value(d.type), d.value) << d.type;
}

// Pascal has no initial value in a field's declaration: a class field is written without the value
// it was given, new or changed, and the unit still compiles.
TEST_F(ClassSourceTest, AClassFieldIsWrittenWithoutAValue) {
  struct Case {
    const char *name, *type, *value;
    bool change;
    const char *line;
  } cases[] = {
      {"aCount", "integer", "5", true, "    aCount: integer;"},
      {"aCount", "real", "2.5", true, "    aCount: real;"},
      {"aName", "String", "'abc'", false, "    aName: String;"},
      {"aFlag", "boolean", "true", false, "    aFlag: boolean;"},
  };
  for (const Case &c : cases) {
    // Each case starts from the fresh unit; otherwise the second change of aCount would meet the
    // field as the first one left it.
    Set(Shape);
    const TAttributeSpec spec{c.name, c.type, c.value, viPrivate};
    ASSERT_TRUE(c.change ? source.ChangeAttribute(ShapeClass, "aCount", spec, false, false)
                         : source.NewAttribute(ShapeClass, spec, false, false));
    EXPECT_TRUE(Lines().contains(c.line)) << c.line << "\n" << text.Text().toStdString();
    EXPECT_FALSE(text.Text().contains(" = " + QString(c.value))) << c.value;
    // The value has to be missing from the parsed model as well as from the text.
    EXPECT_EQ(source.FindAttribute(ShapeClass, c.name)->Value(), "");
    EXPECT_COMPILES();
  }
}

TEST_F(ClassSourceTest, DeletingAnAttributeTakesItsAccessors) {
  Set(Shape);
  const QString original = text.Text();
  ASSERT_TRUE(source.NewAttribute(ShapeClass, {"aSize", "integer", "", viPrivate}, true, true));
  ASSERT_TRUE(source.DeleteAttribute(ShapeClass, "aSize"));
  EXPECT_EQ(text.Text(), original);
  // The flag tells that edits took place, not that the text differs: it is set here although the
  // text equals the original again.
  EXPECT_TRUE(text.Modified());
}

TEST_F(ClassSourceTest, HeaderRewrites) {
  // The ancestor comes first in the brackets, then the interfaces. A list of nothing but blanks
  // and commas, " , ", counts as empty, so no brackets are written. Of "TFigure extra" only the
  // first word is used. These units are not compiled, because TFigure and the interfaces are not
  // declared in them.
  struct Case {
    const char *name;
    bool abstract;
    const char *extends, *implements, *header;
  } cases[] = {
      {"TShape", true, "TFigure", "IDrawable, IPrintable",
       "  TShape = class abstract (TFigure, IDrawable, IPrintable)"},
      {"TShape", false, "", "IDrawable", "  TShape = class (IDrawable)"},
      {"TShape", false, "", " , ", "  TShape = class"},
      {"TShape", false, "TFigure extra", "", "  TShape = class (TFigure)"},
  };
  for (const Case &c : cases) {
    Set(Shape);
    source.ChangeHeader(ShapeClass, c.name, c.abstract, c.extends, c.implements);
    EXPECT_TRUE(Lines().contains(c.header)) << c.header;
  }
}

TEST_F(ClassSourceTest, RenamingTheClassReplacesWholeWordsOnly) {
  QStringList lines = Shape;
  // Built from the inside out: TShapes goes before the class, then the forward declaration before
  // TShapes. The forward line ends in a semicolon, so it is never taken for the header when lines
  // are compared whole. Neither of the two shifts the class, which is still found as ShapeClass.
  lines.insert(lines.indexOf("  TShape = class"), "  TShapes = array of integer;");
  lines.insert(lines.indexOf("  TShapes = array of integer;"), "  TShape = class;");
  lines.insert(lines.indexOf("  writeln(aCount);"), "  writeln('TShape', Length(TShapes(nil)));");
  Set(lines);
  ASSERT_TRUE(source.ChangeHeader(ShapeClass, "TForm2", false, "", ""));
  EXPECT_TRUE(Lines().contains("  TForm2 = class")) << "the header keeps its indentation";
  EXPECT_TRUE(Lines().contains("  TForm2 = class;"));
  EXPECT_TRUE(Lines().contains("procedure TForm2.Draw;"));
  EXPECT_TRUE(Lines().contains("  TShapes = array of integer;"));
  // The class name is replaced inside a string literal too, as long as it stands there as a whole
  // word. TShapes on the same line has to stay, or its declaration would no longer be found.
  EXPECT_TRUE(Lines().contains("  writeln('TForm2', Length(TShapes(nil)));"));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, AbstractClassWithAncestorAndInterfaceCompiles) {
  QStringList lines = Shape;
  // TFigure descends from TInterfacedObject, which brings the methods every such interface asks
  // for. With TObject as the ancestor TShape would have to implement them itself, and the unit
  // would not compile.
  InsertBefore(lines, "  TShape = class",
               {"  IDrawable = interface ['{5E0D7F8C-3E3A-4C55-9F0B-3C0B6A2D1E11}'] end;",
                "  TFigure = class(TInterfacedObject) end;"});
  Set(lines);
  // Two types were put before the class, so the numbers are TColorKind 0, IDrawable 1, TFigure 2
  // and TShape 3.
  const int number = source.ClassNumber(source.Classifier(3));
  ASSERT_EQ(source.Classifier(number)->ShortName(), "TShape");
  ASSERT_TRUE(source.ChangeHeader(number, "TShape", true, "TFigure", "IDrawable"));
  EXPECT_TRUE(Lines().contains("  TShape = class abstract (TFigure, IDrawable)"));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, NewMethodsGetTheirBodiesAtTheEndOfTheImplementations) {
  Set(Shape);
  // The declaration goes behind the last method of its section and the body in front of "end.". A
  // procedure gets a placeholder comment as its body; a function, like Next below, gets a result
  // fitting its type, which for a class is nil.
  TMethodSpec draw2{"Paint", otProcedure, viPublic, "", {{"x", "integer"}}};
  ASSERT_TRUE(source.NewMethod(ShapeClass, draw2));
  EXPECT_EQ(From("  procedure TShape.Paint(x: integer);", 6),
            QStringList({"  procedure TShape.Paint(x: integer);", "  begin", "    // TODO hier Quelltext einfügen",
                         "    ", "  end;", ""}));
  EXPECT_EQ(Lines().last(), "end.");
  EXPECT_EQ(From("  public", 3), QStringList({"  public", "    procedure Draw;", "    procedure Paint(x: integer);"}));
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Next", otFunction, viPrivate, "TShape", {}}));
  EXPECT_TRUE(Lines().contains("    result:= nil;"));
  EXPECT_EQ(From("  private", 3), QStringList({"  private", "    aCount: integer;", "    function Next: TShape;"}));
  EXPECT_COMPILES();
  // The same name with the same parameters is already declared, so the second call is refused.
  EXPECT_FALSE(source.NewMethod(ShapeClass, draw2));
}

TEST_F(ClassSourceTest, ChangingAFunctionKeepsTheUsersResult) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("    procedure Draw;") + 1, "    function Count: integer;");
  // The variable begins with the word "result" on purpose. A search that did not look for the
  // whole word would take "resultCount := 0;" for the function's result and change or delete it.
  InsertBefore(lines, "end.",
               {"function TShape.Count: integer;", "var resultCount: integer;", "begin", "  resultCount := 0;",
                "  result := RESULTVALUE;", "end;", ""});
  // A result that is merely a default value follows the new type: 0 becomes false for boolean, and
  // false becomes 0 for real. 42 is the user's own value and stays, even where it no longer fits
  // the type.
  struct Case {
    const char *value, *newType, *expected;
  } cases[] = {
      {"0", "boolean", "  result := false;"},
      {"42", "boolean", "  result := 42;"},
      {"false", "real", "  result := 0;"},
  };
  for (const Case &c : cases) {
    QStringList l = lines;
    // The marker is replaced in a copy, so that lines still holds it for the next case and for the
    // procedure below.
    l.replaceInStrings("RESULTVALUE", c.value);
    Set(l);
    // A method is found by its declaration without the closing semicolon, with parameters and
    // result type as they stand before the change.
    ASSERT_TRUE(
        source.ChangeMethod(ShapeClass, "function Count: integer", {"Count", otFunction, viPublic, c.newType, {}}));
    EXPECT_TRUE(Lines().contains(c.expected)) << c.value;
    EXPECT_TRUE(Lines().contains(QStringLiteral("    function Count: ") + c.newType + ";"));
  }
  // Turned into a procedure: the result assignment goes, the user's variable stays.
  lines.replaceInStrings("RESULTVALUE", "resultCount");
  Set(lines);
  ASSERT_TRUE(source.ChangeMethod(ShapeClass, "function Count: integer", {"Count", otProcedure, viPublic, "", {}}));
  // The header and the closing "end;" are written anew, with two blanks in front, while the lines
  // between them keep the user's indentation.
  EXPECT_EQ(From("  procedure TShape.Count;", 6), QStringList({"  procedure TShape.Count;", "var resultCount: integer;",
                                                               "begin", "  resultCount := 0;", "  end;", ""}));
  EXPECT_TRUE(Lines().contains("    procedure Count;"));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, ANewConstructorAssignsTheAttributesAfterTheUsesClause) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("    aCount: integer;") + 1, "    aName: String;");
  // Without a method implementation the constructor goes right after the uses clause.
  lines.erase(lines.begin() + lines.indexOf("procedure TShape.Draw;"), lines.begin() + lines.indexOf("end."));
  lines.removeAt(lines.indexOf("    procedure Draw;"));
  Set(lines);
  source.Texts.AttributesAParametersP = true;
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Create", otConstructor, viPublic, "", {{"pCount", "integer"}}}));
  // With the option set, pCount is matched to aCount and assigned through "self.". aName has no
  // parameter and gets the default of its type, ''. TShape names no ancestor here, so there is no
  // inherited call.
  EXPECT_EQ(From("  Classes;", 7),
            QStringList({"  Classes;", "  constructor TShape.Create(pCount: integer);", "  begin",
                         "    self.aCount:= pCount;", "    aName:= '';", "  end;", ""}));
  EXPECT_EQ(From("  public", 2), QStringList({"  public", "    constructor Create(pCount: integer);"}));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, ANewConstructorGoesBeforeTheFirstMethodAndCallsTheAncestor) {
  QStringList lines = Shape;
  // This has to come before the replacement in the next step: the anchor is the header as it
  // stands in Shape, and once "(TFigure)" is appended it would not be found.
  InsertBefore(lines, "  TShape = class", {"  TFigure = class", "    constructor Make(x: integer);", "  end;"});
  lines.replaceInStrings("  TShape = class", "  TShape = class(TFigure)");
  InsertBefore(lines, "procedure TShape.Draw;", {"constructor TFigure.Make(x: integer);", "begin", "end;", ""});
  Set(lines);
  // TColorKind is 0 and TFigure 1, which makes the class 2.
  const int shape = 2;
  ASSERT_EQ(source.Classifier(shape)->ShortName(), "TShape");
  source.Texts.AttributesAParametersP = true;
  // The parameter x has the name of the one in the ancestor's constructor and is passed on to it,
  // while pCount belongs to aCount. The inherited call comes first and the class's own attributes
  // follow.
  ASSERT_TRUE(
      source.NewMethod(shape, {"Create", otConstructor, viPublic, "", {{"pCount", "integer"}, {"x", "integer"}}}));
  EXPECT_EQ(
      From("  constructor TShape.Create(pCount: integer; x: integer);", 7),
      QStringList({"  constructor TShape.Create(pCount: integer; x: integer);", "  begin", "    inherited Make(x);",
                   "    self.aCount:= pCount;", "  end;", "", "procedure TShape.Draw;"}));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, ReapplyingAConstructorKeepsTheUsersLines) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("    procedure Draw;"), "    constructor Create(pCount: integer);");
  InsertBefore(lines, "procedure TShape.Draw;",
               {"constructor TShape.Create(pCount: integer);", "begin", "  self.aCount:= pCount;", "  Draw;", "",
                "  Draw;", "end;", ""});
  Set(lines);
  source.Texts.AttributesAParametersP = true;
  // A new parameter: the assignment is written once, after the user's lines, which all stay.
  TMethodSpec create{"Create", otConstructor, viPublic, "", {{"pCount", "integer"}, {"pOther", "integer"}}};
  // pOther matches no attribute, so the header grows but no assignment is added for it. The
  // existing one for aCount is taken out of its place and written again at the end, which keeps it
  // from appearing twice.
  ASSERT_TRUE(source.ChangeMethod(ShapeClass, "constructor Create(pCount: integer)", create));
  EXPECT_EQ(From("  constructor TShape.Create(pCount: integer; pOther: integer);", 8),
            QStringList({"  constructor TShape.Create(pCount: integer; pOther: integer);", "begin", "  Draw;", "",
                         "  Draw;", "    self.aCount:= pCount;", "  end;", ""}));
  EXPECT_COMPILES();
  // The parameter removed: its attribute gets the default instead of the parameter.
  ASSERT_TRUE(source.ChangeMethod(ShapeClass, create.ShortText(), {"Create", otConstructor, viPublic, "", {}}));
  EXPECT_EQ(From("  constructor TShape.Create;", 8), QStringList({"  constructor TShape.Create;", "begin", "  Draw;",
                                                                  "", "  Draw;", "    aCount:= 0;", "  end;", ""}));
  EXPECT_TRUE(Lines().contains("    constructor Create;"));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, DeletingAMethodLeavesOneBlankLineBetweenItsNeighbours) {
  Set(Shape);
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Paint", otProcedure, viPublic, "", {}}));
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Clear", otProcedure, viPublic, "", {}}));
  ASSERT_TRUE(source.DeleteMethod(ShapeClass, "procedure Paint"));
  // Paint stood between Draw and Clear. Its body goes with one of the two empty lines around it,
  // so the neighbours neither touch nor drift apart.
  EXPECT_EQ(From("  writeln(aCount);", 4),
            QStringList({"  writeln(aCount);", "end;", "", "  procedure TShape.Clear;"}));
  ASSERT_TRUE(source.DeleteMethod(ShapeClass, "procedure Clear"));
  // Draw holds a line of the user's and is deleted all the same: DeleteMethod does not ask. A
  // caller that wants to ask has MethodHasUserCode for it.
  ASSERT_TRUE(source.DeleteMethod(ShapeClass, "procedure Draw"));
  EXPECT_EQ(From("  Classes;", 3), QStringList({"  Classes;", "", "end."}));
  EXPECT_EQ(From("  public", 2), QStringList({"  public", "  end;"}));
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, AMethodWithoutImplementationChangesOnlyItsDeclaration) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("    procedure Draw;") + 1, "    procedure Hook; virtual; abstract;");
  Set(lines);
  const QString before = text.Text();
  ASSERT_TRUE(
      source.ChangeMethod(ShapeClass, "procedure Hook", {"Hook", otProcedure, viPublic, "", {{"x", "integer"}}}));
  EXPECT_EQ(From("    procedure Draw;", 2), QStringList({"    procedure Draw;", "    procedure Hook(x: integer);"}));
  // No body was added: there are as many lines as before, counted by the line ends of the old
  // text.
  EXPECT_EQ(Lines().size(), before.count(CRLF));
}

TEST_F(ClassSourceTest, UserCodeDecidesTheDeleteQuestion) {
  Set(Shape);
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Paint", otProcedure, viPublic, "", {}}));
  ASSERT_TRUE(source.NewMethod(ShapeClass, {"Size", otFunction, viPublic, "integer", {}}));
  // A body still as NewMethod wrote it, with the placeholder comment or the default result, does
  // not count as user code. The writeln in Draw does.
  EXPECT_FALSE(source.MethodHasUserCode(ShapeClass, "procedure Paint"));
  EXPECT_FALSE(source.MethodHasUserCode(ShapeClass, "function Size: integer"));
  EXPECT_TRUE(source.MethodHasUserCode(ShapeClass, "procedure Draw"));
}

TEST_F(ClassSourceTest, InterfacesGetDeclarationsOnly) {
  QStringList lines = Shape;
  InsertBefore(lines, "  TShape = class", {"  IDrawable = interface", "  end;"});
  Set(lines);
  const int drawable = 1;
  ASSERT_TRUE(TClassSource::IsInterface(source.Classifier(drawable)));
  const int before = int(Lines().size());
  // The visibility asked for is private, but an interface has no sections, so none is written. One
  // line more in the whole text shows that no body was added either.
  ASSERT_TRUE(source.NewMethod(drawable, {"Paint", otFunction, viPrivate, "boolean", {}}));
  EXPECT_EQ(From("  IDrawable = interface", 3),
            QStringList({"  IDrawable = interface", "    function Paint: boolean;", "  end;"}));
  EXPECT_EQ(Lines().size(), before + 1);
  EXPECT_COMPILES();
}

TEST_F(ClassSourceTest, SwitchingBetweenClassAndInterface) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("  TShape = class"), "  TShape = class;");
  // The replacement hits the forward declaration as well, giving "class abstract;", so the next
  // step turns that line back. What remains is a plain forward declaration and an abstract class.
  lines.replaceInStrings("  TShape = class", "  TShape = class abstract");
  lines.replaceInStrings("  TShape = class abstract;", "  TShape = class;");
  Set(lines);
  const int shape = 1;
  // Both the forward declaration and the header change their keyword, since Pascal needs the two
  // to agree. "abstract" is dropped on the way to an interface and does not return when the type
  // becomes a class again.
  ASSERT_TRUE(source.SwitchClassInterface(shape));
  EXPECT_TRUE(Lines().contains("  TShape = interface;"));
  EXPECT_TRUE(Lines().contains("  TShape = interface"));
  ASSERT_TRUE(TClassSource::IsInterface(source.Classifier(shape)));
  ASSERT_TRUE(source.SwitchClassInterface(shape));
  EXPECT_TRUE(Lines().contains("  TShape = class"));
}

TEST_F(ClassSourceTest, MovingMembers) {
  QStringList lines = Shape;
  lines.insert(lines.indexOf("    aCount: integer;") + 1, "    aName: String;");
  lines.insert(lines.indexOf("    procedure Draw;") + 1, "    procedure Clear;");
  InsertBefore(lines, "end.", {"procedure TShape.Clear;", "begin", "end;", ""});
  Set(lines);
  // The first name is moved to stand before the second. MoveMethod does this for the declaration
  // and for the body, and the empty line after a body travels with it.
  ASSERT_TRUE(source.MoveAttribute(ShapeClass, "aName", "aCount"));
  EXPECT_EQ(From("  private", 3), QStringList({"  private", "    aName: String;", "    aCount: integer;"}));
  ASSERT_TRUE(source.MoveMethod(ShapeClass, "procedure Clear", "procedure Draw"));
  EXPECT_EQ(From("  public", 3), QStringList({"  public", "    procedure Clear;", "    procedure Draw;"}));
  EXPECT_EQ(From("  Classes;", 6), QStringList({"  Classes;", "", "procedure TShape.Clear;", "begin", "end;", ""}));
  EXPECT_EQ(From("  writeln(aCount);", 4), QStringList({"  writeln(aCount);", "end;", "", "end."}));
  // Moving a member before itself is refused.
  EXPECT_FALSE(source.MoveAttribute(ShapeClass, "aName", "aName"));
  EXPECT_COMPILES();
}

TEST(ClassEditorInput, IdentifiersAreCleanedOrRefused) {
  // 0 means the text can stand as typed. -1 means it is refused and left as it was, for instance a
  // reserved word, unbalanced brackets or an empty "<>". A positive result goes with characters
  // that were dropped. Angle and square brackets are accepted only when a type is asked for.
  struct Case {
    const char *typed;
    bool type;
    const char *cleaned;
    int result;
  } cases[] = {
      {"aCount", false, "aCount", 0},
      {"1x y", false, "xy", 2},
      {"_a", false, "_a", 0},
      {"äpfel", false, "äpfel", 0},
      {"TList<integer>", true, "TList<integer>", 0},
      {"TList<>", true, "TList<>", -1},
      {"array[", true, "array[", -1},
      {"array[1..2]", true, "array[1..2]", 0},
      {"x]", true, "x]", -1},
      {"private", false, "private", -1},
      {"a.b", false, "ab", 2},
  };
  for (const Case &c : cases) {
    // MakeIdentifier changes its argument in place, so each case needs a string of its own.
    // Reading the case as UTF-8 keeps the umlaut a single letter.
    QString text = QString::fromUtf8(c.typed);
    EXPECT_EQ(TClassSource::MakeIdentifier(text, c.type), c.result) << c.typed;
    EXPECT_EQ(text, QString::fromUtf8(c.cleaned)) << c.typed;
  }
}
