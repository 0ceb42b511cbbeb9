/*
 * Feeds Pascal sources to the Delphi parser and checks the object model it fills: classes,
 * members, their lines, types and comments, the binding of method bodies to declarations, and the
 * messages of texts that cannot be read to their end. ParseText fills a TObjectModel, with a
 * parser handed in where a test needs its counter or its callback, and Find and Feature then look
 * entities up by name. What was read before an error stays in the model, so some tests look into
 * it after the throw. The last test also times the pasdump program as a child process and needs it
 * built under VEL_BINARY_DIR.
 */
#include "ParserTestSupport.h"
#include "parsers/ParserTexts.h"
#include "platform/StringList.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "common/TestDir.h"
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {
QString ShortType(TClassifier *c) { return c ? c->GetShortType() : QStringLiteral("<none>"); }

// Gives each parameter as "name: type", in the order of the declaration. The cast is unchecked and
// relies on Parameters() holding only TParameter objects.
QStringList ParameterTexts(TOperation *o) {
  QStringList r;
  for (TModelEntity *e : o->Parameters()) {
    auto *p = static_cast<TParameter *>(e);
    r << p->Name() + QStringLiteral(": ") + ShortType(p->TypeClassifier());
  }
  return r;
}

const char *kUnit = R"(unit Shapes;
interface
uses Classes;
type
  TShape = class;
  { A point }
  TPoint = class(TObject, IMovable)
  private
    x, y: Integer;
    FOwner: TShape;
    FRec: record a: Integer; end;
  strict protected
    procedure Move(var dx, dy: Integer; const how: string); virtual; abstract;
  public
    constructor Create;
    function Area: Double; virtual; abstract;
    property Items[I: Integer]: string read Get write Put; default;
    procedure Log(const s: string); static; inline;
  published
    property Name: string read FName;
  end;
  TShape = class(TPoint)
    kind: Byte;
  end;
  TColor = (red, green);
  TColor = (blue);
  TProc = procedure(x: Integer) of object;
  IMovable = interface(IInterface)
    ['{01234567-89AB-CDEF-0123-456789ABCDEF}']
    procedure Go;
  end;
implementation
constructor TPoint.Create;
var i: Integer;
  procedure Local;
  begin
  end;
begin
  inherited;
end;

procedure TPoint.Log(const s: string);
begin
end;

procedure TPoint.Move(var ddx, dy: Integer; const how: string);
begin
end;
end.
)";

// googletest builds a new fixture for each test, so the model starts empty every time.
struct ParserTest : ::testing::Test {
  TObjectModel model;
};
} // namespace

TEST_F(ParserTest, UnitClassesGoIntoDefaultAsPublic) {
  TDelphiParser parser;
  ParseText(model, QString::fromUtf8(kUnit), QStringLiteral("/src/shapes.pas"), &parser);
  // The two are TPoint and the body of TShape; the interface IMovable is not in this count.
  EXPECT_EQ(parser.CountClasses, 2); // the forward declaration does not count
  TClass *point = Find(model, QStringLiteral("TPoint"));
  TClass *shape = Find(model, QStringLiteral("TShape"));
  ASSERT_TRUE(point && shape);
  EXPECT_EQ(point->Owner()->Name(), QStringLiteral("Default"));
  EXPECT_EQ(point->Visibility(), viPublic);
  EXPECT_EQ(point->Pathname, QStringLiteral("/src/shapes.pas"));
  EXPECT_EQ(point->LineS(), 7);
  EXPECT_EQ(point->LineE(), 21);
  EXPECT_EQ(point->PrivateLine, 8);
  EXPECT_EQ(point->ProtectedLine, 12);
  EXPECT_EQ(point->PublicLine, 14);
  EXPECT_EQ(point->Documentation()->Description, QStringLiteral(" A point "));
  EXPECT_EQ(point->StartImplementationLine, 32); // the line of "implementation"
  EXPECT_EQ(shape->LineS(), 5);                  // the forward declaration and the body are one class
  EXPECT_EQ(shape->Ancestor(), point);
  EXPECT_EQ(point->Ancestor()->Name(), QStringLiteral("TObject"));
  EXPECT_EQ(point->Ancestor()->Owner(), model.UnknownPackage());
  EXPECT_FALSE(point->Ancestor()->IsVisible());
  ASSERT_EQ(point->Implements().size(), 1);
  EXPECT_EQ(point->Implements().first()->Name(), QStringLiteral("IMovable"));

  auto *x = Feature<TAttribute>(point, QStringLiteral("x"));
  auto *y = Feature<TAttribute>(point, QStringLiteral("y"));
  ASSERT_TRUE(x && y);
  // "x, y: Integer" makes two attributes that share line and type.
  EXPECT_EQ(x->LineS(), y->LineS());
  EXPECT_EQ(x->Visibility(), viPrivate);
  EXPECT_EQ(ShortType(y->TypeClassifier()), QStringLiteral("Integer"));
  // FOwner is read when only the forward declaration of TShape is known. The body later fills that
  // same object, so the pointers must be equal.
  EXPECT_EQ(Feature<TAttribute>(point, QStringLiteral("FOwner"))->TypeClassifier(), shape);
  // A record written in place has no type name to look up, so the attribute exists with a null
  // type.
  EXPECT_EQ(Feature<TAttribute>(point, QStringLiteral("FRec"))->TypeClassifier(), nullptr);

  auto *move = Feature<TOperation>(point, QStringLiteral("Move"));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->Visibility(), viProtected); // strict protected
  EXPECT_TRUE(move->IsAbstract());
  // "var" and "const" are left out of the names, and the group "dx, dy: Integer" is split so that
  // each parameter has the type.
  EXPECT_EQ(ParameterTexts(move), QStringList({"dx: Integer", "dy: Integer", "how: string"}));
  auto *area = Feature<TOperation>(point, QStringLiteral("Area"));
  EXPECT_EQ(area->OperationType(), otFunction);
  EXPECT_TRUE(area->IsAbstract());
  EXPECT_EQ(ShortType(area->ReturnValue()), QStringLiteral("Double"));
  EXPECT_EQ(area->toLongString(), QStringLiteral("public abstract function Area: Double"));
  // An indexed property carries its index part in its name, so a lookup for "Items" alone would
  // not match this text.
  EXPECT_TRUE(Feature<TProperty>(point, QStringLiteral("Items[I: Integer]")));
  EXPECT_TRUE(Feature<TOperation>(point, QStringLiteral("Log"))); // unknown directives passed
  EXPECT_EQ(Feature<TProperty>(point, QStringLiteral("Name"))->Visibility(), viPublished);
  // Properties keep their type, so box and outline show them as attributes: "Name: string".
  EXPECT_EQ(ShortType(Feature<TProperty>(point, QStringLiteral("Name"))->TypeClassifier()), QStringLiteral("string"));
  EXPECT_EQ(ShortType(Feature<TProperty>(point, QStringLiteral("Items[I: Integer]"))->TypeClassifier()),
            QStringLiteral("string"));
  EXPECT_EQ(Feature<TProperty>(point, QStringLiteral("Name"))->toShortString(), QStringLiteral("Name: string"));

  // The second TColor adds no entry, nor does the procedure type TProc; TObject sits in the
  // unknown package and is not counted here.
  EXPECT_EQ(DefaultUnit(model)->Classifiers().size(), 4); // TShape, TPoint, TColor, IMovable
  auto *movable = Find<TInterface>(model, QStringLiteral("IMovable"));
  ASSERT_TRUE(movable);
  EXPECT_TRUE(Feature<TOperation>(movable, QStringLiteral("Go")));
  EXPECT_EQ(movable->Ancestor()->Name(), QStringLiteral("IInterface"));
}

TEST_F(ParserTest, MethodBodiesBindToTheirDeclarations) {
  ParseText(model, QString::fromUtf8(kUnit));
  TClass *point = Find(model, QStringLiteral("TPoint"));
  auto *create = Feature<TOperation>(point, QStringLiteral("Create"));
  EXPECT_TRUE(create->hasSourceCode);
  EXPECT_EQ(create->ImplementationStartLine(), 33);
  EXPECT_EQ(create->ImplementationEndLine(), 40);
  EXPECT_TRUE(Feature<TOperation>(point, QStringLiteral("Log"))->hasSourceCode);
  // A parameter name that differs from the declaration's binds nothing.
  EXPECT_FALSE(Feature<TOperation>(point, QStringLiteral("Move"))->hasSourceCode);
  // The unit's end overwrites the implementation lines of every class.
  EXPECT_EQ(point->StartImplementationLine, 32);
  EXPECT_EQ(point->EndImplementationLine, 49);
}

TEST_F(ParserTest, ProgramDeclarationsArePrivate) {
  // The same kind of class declaration that comes out public in a unit is private in a program.
  ParseText(model, QStringLiteral("program P;\r\ntype TA = class end;\r\nbegin\r\nend."));
  ASSERT_TRUE(Find(model, QStringLiteral("TA")));
  EXPECT_EQ(Find(model, QStringLiteral("TA"))->Visibility(), viPrivate);
}

TEST_F(ParserTest, SourcesWithoutAUnitOrCutOffRecordWithoutError) {
  for (const char *text : {"begin end.", "{ only a comment }", "", "unit U; interface var x: integer",
                           "unit U; interface type TA = class(TB", "unit U; interface type T = record a: integer"}) {
    // A new model for each text, so that nothing read from one row can help or hinder the next.
    TObjectModel m;
    EXPECT_NO_THROW(ParseText(m, QString::fromUtf8(text))) << text;
  }
  TObjectModel m;
  ParseText(m, QStringLiteral("begin end."));
  // Even a text without a unit heading creates the Default unit; it is just left empty.
  EXPECT_TRUE(DefaultUnit(m)->Classifiers().isEmpty());
}

TEST_F(ParserTest, ErrorTexts) {
  // A message opens with the name of the unit or program. For an unexpected symbol it then names
  // that symbol and, after "danach", the next one. Only the start is compared, since the position
  // that follows is tested separately.
  struct Row {
    const char *text;
    const char *message; // the start of the message
  } rows[] = {
      {"unit U; interface exports x; implementation end.",
       "U: Unerwartetes Symbol im Interface-Teil: exports, danach: x"},
      {"unit U; interface implementation exports x; end.",
       "U: Unerwartetes Symbol im Implementation-Teil: exports, danach: x"},
      {"program P; procedure Q; threadvar x: integer; begin end; begin end.",
       "P: Unerwartetes Symbol im Programmblock: threadvar, danach: x, Umgebung: : integer;"},
      {"unit U; interface type TA = class x; end; implementation end.", "U: Ungültiges Attribut:"},
  };
  for (const Row &r : rows) {
    TObjectModel m;
    try {
      ParseText(m, QString::fromUtf8(r.text));
      // Reached only if the parse did not throw; without it such a row would pass unnoticed.
      ADD_FAILURE() << r.text;
    } catch (const EDelphiParserError &e) {
      EXPECT_TRUE(e.Message.startsWith(QString::fromUtf8(r.message))) << qPrintable(e.Message);
    }
  }
  // What was read before the error stays, the failing field included.
  TObjectModel m;
  EXPECT_THROW(ParseText(m, QStringLiteral("unit U; interface type TA = class a: integer; x; end;")),
               EDelphiParserError);
  ASSERT_TRUE(Find(m, QStringLiteral("TA")));
  EXPECT_TRUE(Feature<TAttribute>(Find(m, QStringLiteral("TA")), QStringLiteral("x")));
}

TEST_F(ParserTest, UsesClausesAskForUnitsAndLoadOnlyInProgramsAndLibraries) {
  struct Request {
    QString name;
    bool onlyLookUp;
  };
  QList<Request> requests;
  // Parses one text with a callback that notes each unit asked for, and tells whether the class of
  // unit Lib reached the model. The list is cleared first, so the sizes checked afterwards belong
  // to that one parse.
  auto parse = [&](const QString &text) {
    requests.clear();
    TObjectModel m;
    TDelphiParser p;
    p.NeedPackage = [&](QString &name, const QString &, TSourceStream &stream, bool onlyLookUp) {
      requests.append({name, onlyLookUp});
      // Only Lib gets a text; for other names the stream is left as it came. The text is handed
      // over even when onlyLookUp is set, so it is up to the parser not to read it then.
      if (name == QLatin1String("Lib"))
        stream =
            TFileProvider::TextStream(QStringLiteral("unit Lib; interface type TLib = class end; implementation end."));
    };
    ParseText(m, text, QStringLiteral("/src/p.pas"), &p);
    return bool(Find(m, QStringLiteral("TLib")));
  };
  // The callback supplied Lib, yet TLib must not be in the model, because a unit only looks its
  // used units up. The three requests are Lib, A and B, from both uses clauses.
  EXPECT_FALSE(parse(QStringLiteral("unit U; interface uses Lib, A in 'sub\\a.pas'; implementation uses B; end.")));
  ASSERT_EQ(requests.size(), 3);
  // For "A in 'sub\\a.pas'" the callback receives the path and not the name A, with the backslash
  // turned into a slash.
  EXPECT_EQ(requests[1].name, QStringLiteral("sub/a.pas"));
  EXPECT_TRUE(requests[0].onlyLookUp && requests[1].onlyLookUp && requests[2].onlyLookUp);

  // A program reads its clause twice, first looking up, then loading; its block once.
  EXPECT_TRUE(parse(QStringLiteral("program P; uses Lib; type TA = class end; begin end.")));
  // One used unit gives two requests, the first with onlyLookUp set and the second without it,
  // which is the one that loads TLib.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_TRUE(requests[0].onlyLookUp);
  EXPECT_FALSE(requests[1].onlyLookUp);
  EXPECT_TRUE(parse(QStringLiteral("library L; uses Lib;")));
}

TEST_F(ParserTest, UndeclaredInterfacesAreKeptOnceInTheUnknownPackage) {
  ParseText(model, QStringLiteral("unit U; interface type\n"
                                  "  TA = class(TObject, IShared) end;\n"
                                  "  TB = class(TObject, ISHARED, IOther) end;\n"
                                  "  IC = interface(IShared) end;\n"
                                  "implementation end."));
  const QList<TModelEntity *> &implemented = Find(model, QStringLiteral("TA"))->Implements();
  // TObject is the ancestor, so only IShared is left as an implemented interface.
  ASSERT_EQ(implemented.size(), 1);
  auto *shared = dynamic_cast<TInterface *>(implemented[0]);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->Name(), QStringLiteral("IShared"));
  EXPECT_EQ(shared->Owner(), model.UnknownPackage());
  EXPECT_FALSE(shared->IsVisible());
  // Pascal names ignore case, so ISHARED must lead to the same object and not to a second one.
  EXPECT_EQ(Find(model, QStringLiteral("TB"))->Implements().value(0), shared); // found again
  EXPECT_EQ(Find<TInterface>(model, QStringLiteral("IC"))->Ancestor(), shared);
  QStringList unknown;
  for (TModelEntity *e : model.UnknownPackage()->Classifiers())
    unknown << e->Name();
  // The order is that of first mention, and TObject appears once although two classes name it.
  EXPECT_EQ(unknown, QStringList({"TObject", "IShared", "IOther"}));
}

TEST_F(ParserTest, MissingTypeTextsShareOnePlaceholder) {
  ParseText(model,
            QStringLiteral("unit U; interface type TA = class a: ; b: ; procedure P(x: ); end; implementation end."));
  TClass *a = Find(model, QStringLiteral("TA"));
  ASSERT_TRUE(a);
  TClassifier *placeholder = Feature<TAttribute>(a, QStringLiteral("a"))->TypeClassifier();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->Name(), QStringLiteral("Unidentified datatype"));
  EXPECT_EQ(Feature<TAttribute>(a, QStringLiteral("b"))->TypeClassifier(), placeholder);
  // The parameter without a type shares the placeholder with the two fields, by pointer and not
  // just by name.
  EXPECT_EQ(
      static_cast<TParameter *>(Feature<TOperation>(a, QStringLiteral("P"))->Parameters().value(0))->TypeClassifier(),
      placeholder);
  // The placeholder is alone there: a class without a heading list adds no TObject to the unknown
  // package.
  EXPECT_EQ(model.UnknownPackage()->Classifiers().size(), 1);
}

TEST_F(ParserTest, CommentsDescribeTheDeclarationBelowThem) {
  ParseText(model, QStringLiteral("{ the unit }\nunit U;\ninterface\ntype\n"
                                  "  { class A }\n  TA = class\n    { a field }\n    x: Integer;\n"
                                  "    procedure R;\n  end;\n"
                                  "  TB = class\n    { declared }\n    procedure P;\n"
                                  "    // the property\n    property Q: Integer read FQ;\n"
                                  "    [Test] { tested }\n    class procedure S;\n  end;\n"
                                  "implementation\n{ body }\nprocedure TB.P;\nbegin\n  { inside }\nend;\n"
                                  "procedure TA.R;\nbegin\nend;\nend."));
  TClass *a = Find(model, QStringLiteral("TA"));
  TClass *b = Find(model, QStringLiteral("TB"));
  ASSERT_TRUE(a && b);
  auto description = [](TModelEntity *e) { return e ? e->Documentation()->Description : QStringLiteral("<none>"); };
  EXPECT_EQ(description(DefaultUnit(model)), QStringLiteral(" the unit "));
  EXPECT_EQ(description(a), QStringLiteral(" class A ")); // not its first member's
  // TB has no comment above it, and the one just inside it, "declared", belongs to P.
  EXPECT_EQ(description(b), QString());
  // A field keeps no comment, and hands none on; a body's comment joins the declaration's.
  EXPECT_EQ(description(Feature<TOperation>(a, QStringLiteral("R"))), QString());
  // The two comments are joined with "\r\n", the declaration's first. The comment inside the body,
  // "inside", is not taken over.
  EXPECT_EQ(description(Feature<TOperation>(b, QStringLiteral("P"))), QStringLiteral(" declared \r\n body "));
  EXPECT_EQ(description(Feature<TProperty>(b, QStringLiteral("Q"))), QStringLiteral(" the property"));
  // The attribute [Test] between members does not get in the way: the comment after it still
  // reaches S.
  EXPECT_EQ(description(Feature<TOperation>(b, QStringLiteral("S"))), QStringLiteral(" tested "));
}

TEST_F(ParserTest, FieldValuesAndInterfaceEndsAreRecorded) {
  ParseText(model, QStringLiteral("unit u;\ninterface\ntype\n  IShape = interface\n    procedure Draw;\n  end;\n"
                                  "  TShape = class\n    aCount: integer = -5;\n    aName: String = 'it''s';\n"
                                  "    aKind: integer;\n  end;\nimplementation\nend.\n"));
  TClass *shape = Find(model, QStringLiteral("TShape"));
  ASSERT_TRUE(shape);
  // A value is kept as its source text: the sign stays with the number, and the string below keeps
  // its quotes and the doubled one inside.
  EXPECT_EQ(Feature<TAttribute>(shape, QStringLiteral("aCount"))->Value(), QStringLiteral("-5"));
  EXPECT_EQ(Feature<TAttribute>(shape, QStringLiteral("aName"))->Value(), QStringLiteral("'it''s'"));
  EXPECT_EQ(Feature<TAttribute>(shape, QStringLiteral("aKind"))->Value(), QString());
  EXPECT_EQ(shape->LineE(), 11);
  auto *drawable = Find<TInterface>(model, QStringLiteral("IShape"));
  ASSERT_TRUE(drawable);
  EXPECT_EQ(drawable->LineE(), 6);
}

// The messages follow the language: the texts of [Common], German for a key it lacks.
TEST_F(ParserTest, ErrorTextsComeFromTheLanguage) {
  StringList common;
  // The first %s takes the name of the unit, the second the symbol at fault.
  common.Add(QStringLiteral("LNGBadAttribute=%s: Bad attribute: %s"));
  ParserTexts::SetFrom(common);
  // Returns the message of the error, or an empty string if none was raised, which then fails the
  // startsWith checks.
  const auto message = [](const char *text) {
    TObjectModel m;
    try {
      ParseText(m, QString::fromUtf8(text));
    } catch (const EDelphiParserError &e) {
      return e.Message;
    }
    return QString();
  };
  EXPECT_TRUE(
      message("unit U; interface type TA = class x; end; implementation end.").startsWith("U: Bad attribute: "));
  // The list holds only the key for bad attributes, so this message falls back to German while the
  // one above is English.
  EXPECT_TRUE(message("unit U; interface exports x; implementation end.").startsWith("U: Unerwartetes Symbol"));
  // The texts are shared by all parses in the process. Setting an empty list brings German back,
  // which the other tests that compare messages depend on.
  ParserTexts::SetFrom(StringList());
  EXPECT_TRUE(message("unit U; interface type TA = class x; end; implementation end.").startsWith("U: Ungültiges"));
}

// A parse that ends before the unit does says so, naming the file, the line and the token where
// it stopped; a text that is cut off before its "end." still ends without a word.
TEST_F(ParserTest, EveryParseThatEndsEarlySaysWhere) {
  struct Row {
    const char *what;
    QString text;
    const char *message; // the first line of the message
    const char *where;   // its second line
  } rows[] = {
      {"a control character of a binary file", QStringLiteral("unit U;\ninterface\ntype TA = class end;\n\u0081\u0002"),
       "Delphi-Scanner: Unhandled parser state character:#129", "Datei /src/u.pas, Zeile 4, bei: #129"},
      {"a stray end in the implementation part",
       QStringLiteral("unit U;\ninterface\nimplementation\nend;\nprocedure P;\nbegin\nend;\nend."),
       "U: Das Lesen endete vor dem Ende der Unit bei: end", "Datei /src/u.pas, Zeile 4, bei: end"},
      {"a word the unit heading does not know",
       QStringLiteral("unit U forget;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "U: Das Lesen endete vor dem Ende der Unit bei: forget", "Datei /src/u.pas, Zeile 1, bei: forget"},
      {"generic parameters never closed, the unit's end passed",
       QStringLiteral("unit U;\ninterface\ntype\n  TA<T = class end;\n  TB = class end;\nimplementation\nend."),
       "U: Die Deklaration ab Zeile 4 ist bis zum Ende des Textes nicht abgeschlossen",
       "Datei /src/u.pas, Zeile 7, bei: Ende des Textes"},
      {"a parameter list never closed",
       QStringLiteral("unit U;\ninterface\ntype TA = class procedure P(a: Integer; end;\nimplementation\nend."),
       "U: Die Parameterliste ist nicht geschlossen vor: end", "Datei /src/u.pas, Zeile 3, bei: end"},
      {"a program whose main block swallows its end", QStringLiteral("program P;\nbegin\n  case x of 1: ;\nend."),
       "P: Die Deklaration ab Zeile 2 ist bis zum Ende des Textes nicht abgeschlossen",
       "Datei /src/u.pas, Zeile 4, bei: Ende des Textes"},
  };
  for (const Row &r : rows) {
    TObjectModel m;
    try {
      ParseText(m, r.text);
      ADD_FAILURE() << r.what << ": no error";
    } catch (const Exception &e) {
      const QStringList lines = e.Message.split(QLatin1Char('\n'));
      // Has to stop the test on a mismatch, as the lines below index both parts.
      ASSERT_EQ(lines.size(), 2) << r.what << ": " << qPrintable(e.Message);
      EXPECT_EQ(lines[0].toStdString(), r.message) << r.what;
      EXPECT_EQ(lines[1].toStdString(), r.where) << r.what;
    }
  }
  // What was read before stays, and the texts that end where a unit may end raise nothing.
  TObjectModel m;
  EXPECT_THROW(ParseText(m, QStringLiteral("unit U; interface type TA = class end; implementation end; x")),
               EDelphiParserError);
  EXPECT_TRUE(Find(m, QStringLiteral("TA")));
  // Compare the open parameter list here with the one in the table: there an "end" follows and
  // raises an error, here the text simply stops after Integer and nothing is raised.
  for (const char *text :
       {"unit U; interface implementation initialization x := 1; end.", "unit U; interface implementation begin end.",
        "unit U; interface end.", "unit U; interface type TA = class procedure P(a: Integer",
        "program P; begin x := 1; end.", "program P; begin"}) {
    TObjectModel t;
    EXPECT_NO_THROW(ParseText(t, QString::fromUtf8(text))) << text;
  }
}

namespace {
// A unit of classes classes with methods methods each, each declared and given a body.
QByteArray ManyMethods(int classes, int methods) {
  // All declarations come first and all bodies after them, so no body is read before the whole
  // interface part is known. The text length depends mainly on classes times methods, which makes
  // 1 x 50000 and 10 x 5000 comparable.
  QByteArray s = "unit Big;\ninterface\ntype\n";
  for (int c = 0; c < classes; ++c) {
    s += "  TBig" + QByteArray::number(c) + " = class\n";
    for (int i = 0; i < methods; ++i)
      s += "    procedure M" + QByteArray::number(i) + "(a: Integer; b: string);\n";
    s += "  end;\n";
  }
  s += "implementation\n";
  for (int c = 0; c < classes; ++c)
    for (int i = 0; i < methods; ++i)
      s += "procedure TBig" + QByteArray::number(c) + ".M" + QByteArray::number(i) +
           "(a: Integer; b: string);\nbegin\n  a := a + 1;\nend;\n";
  return s + "end.\n";
}

// The least processor time of a few runs of pasdump over the file, as a person reads it with the
// command: a busy machine makes a run slower, never quicker, and its own time counts, not the
// time it waited for a processor.
double BestPasdumpSeconds(const QString &file) {
  // Starts far above any real run, so the first measurement replaces it.
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    struct rusage before, after;
    // RUSAGE_CHILDREN adds up all children that have ended and been waited for. The difference
    // between the readings before and after is therefore the time of this one run.
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess p;
    p.start(QStringLiteral(VEL_BINARY_DIR "/bin/pasdump"), {QStringLiteral("-q"), file});
    // -1 switches off the default time limit. The wait has to come before the second reading, as a
    // child still running is not in the sum.
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0);
    getrusage(RUSAGE_CHILDREN, &after);
    // Joins whole seconds and microseconds: 1 s and 500000 µs give 1.5.
    const auto seconds = [](const timeval &v) { return double(v.tv_sec) + v.tv_usec / 1e6; };
    // User and system time are added, so reading the file counts along with the parsing.
    best = std::min(best, seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                              seconds(before.ru_stime));
  }
  return best;
}
} // namespace

// Each body finds its declaration by a lookup, not by a scan of its class's features: a class of
// 50,000 methods reads in about the time of ten classes of 5,000 (the same text, the same model),
// where a scan would take ten times as long.
TEST(PascalParser, BodiesFindTheirDeclarationsByALookup) {
  TTestDir dir;
  // Both pairs multiply to 50000 methods. A scan from the front would pass about 1.25 billion
  // features for the single class, but 125 million for the ten together, hence the factor of ten.
  const struct { int classes, methods; } units[] = {{1, 50000}, {10, 5000}};
  double seconds[2];
  for (int k = 0; k < 2; ++k) {
    const QString file = dir.filePath(QStringLiteral("big%1.pas").arg(k));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray text = ManyMethods(units[k].classes, units[k].methods);
    f.write(text);
    // The file must be closed before the child process opens it, or buffered text could be
    // missing.
    f.close();
    seconds[k] = BestPasdumpSeconds(file);
    // Every body found its declaration.
    TObjectModel model;
    // The text is parsed again in this process, because the time alone does not tell whether the
    // bodies were bound.
    ParseText(model, QString::fromLatin1(text));
    int bound = 0;
    // The casts are unchecked and hold because ManyMethods writes nothing but classes with
    // procedures.
    for (TModelEntity *c : DefaultUnit(model)->Classifiers())
      for (TModelEntity *e : static_cast<TClassifier *>(c)->Features())
        bound += static_cast<TOperation *>(e)->hasSourceCode ? 1 : 0;
    EXPECT_EQ(bound, 50000);
  }
  // With a lookup the ratio is near 1, with a scan it would approach 10. The limit of 3 lies
  // between them and leaves room for uneven timing.
  EXPECT_LT(seconds[0], 3 * seconds[1]) << seconds[0] << " s for one class of 50000 methods, " << seconds[1]
                                        << " s for ten of 5000";
}
