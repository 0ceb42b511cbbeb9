// The forms of the Object Pascal dialects (Delphi, Free Pascal's modes, Mac Pascal) that real
// units use: each small source must parse to the classes and members it declares, and reading over
// what the model does not keep must leave the parse in step for the declarations that follow.
#include "ParserTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
// One line per classifier of the unit: kind, name, ancestor, flags and members.
QString Summary(TObjectModel &model) {
  QStringList out;
  // DefaultUnit may yield null; the loop then runs over an empty list and the summary is the empty
  // string, which fails the comparison without a crash.
  TUnitPackage *unit = DefaultUnit(model);
  for (TModelEntity *e : unit ? unit->Classifiers() : QList<TModelEntity *>()) {
    // The cast is unchecked. It serves the feature loop below, which classes and interfaces reach;
    // other types leave the pass early with their name alone.
    auto *classifier = static_cast<TClassifier *>(e);
    QString s;
    if (auto *c = dynamic_cast<TClass *>(e)) {
      s = QStringLiteral("class ") + c->Name();
      // The ancestor's name comes from the linked model class, not from the source text, so
      // "class(TSvc<Integer>)" shows as " : TSvc<T>" when the link was made to the generic class.
      if (c->Ancestor())
        s += QStringLiteral(" : ") + c->Ancestor()->Name();
      if (c->IsAbstract())
        s += QStringLiteral(" abstract");
      if (c->IsFinal())
        s += QStringLiteral(" sealed");
    } else if (dynamic_cast<TInterface *>(e)) {
      s = QStringLiteral("interface ") + e->Name();
    } else {
      // Records, enumerations, pointers and the like carry no member list in the summary. A row
      // thus checks that they were recorded, and that the declaration after them was still read.
      out << QStringLiteral("type ") + e->Name();
      continue;
    }
    QStringList members;
    for (TModelEntity *f : classifier->Features()) {
      QString m = f->Static() ? QStringLiteral("static ") : QString();
      // Properties must be asked for before attributes, because a TProperty is a TAttribute too:
      // TypeOf below reads a property's type through that very cast. In the other order "property
      // P" would print as "P: Integer".
      if (dynamic_cast<TProperty *>(f)) {
        m += QStringLiteral("property ") + f->Name();
      } else if (auto *a = dynamic_cast<TAttribute *>(f)) {
        // A field without a classifier for its type prints "?". An anonymous record is such a
        // case: "R: bitpacked record a, b: Boolean; end" gives "R: ?".
        m += a->Name() + QStringLiteral(": ") +
             (a->TypeClassifier() ? a->TypeClassifier()->GetShortType() : QStringLiteral("?"));
      } else if (auto *o = dynamic_cast<TOperation *>(f)) {
        m += o->Name() + QStringLiteral("()");
        if (o->IsAbstract())
          m += QStringLiteral(" abstract");
        // "body" shows that a routine of the implementation part was matched to this method. Rows
        // use it to check both the matching and that the parser was still in step when it got
        // there.
        if (o->hasSourceCode)
          m += QStringLiteral(" body");
      }
      // A feature of some other kind would still be listed, as an empty entry or a bare "static ",
      // so an unexpected member shows up as a difference.
      members << m;
    }
    out << s + QStringLiteral(" {") + members.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  // Classifiers are joined in the order of the unit's list, so an expected text fixes their order
  // as well as their contents.
  return out.join(QStringLiteral("; "));
}

// Wraps declarations in a complete unit. Two lines come before the interface part, so its first
// line is the third of the text; tests that check line numbers count from there. With the second
// argument left out, the implementation part is empty.
QString Unit(const char *interfacePart, const char *implementationPart = "") {
  return QStringLiteral("unit U;\ninterface\n") + QString::fromUtf8(interfacePart) +
         QStringLiteral("\nimplementation\n") + QString::fromUtf8(implementationPart) + QStringLiteral("\nend.\n");
}

// One case of a table: the label printed on failure, the source to parse and the Summary it must
// give. The source is a QString because Unit builds it at run time.
struct Row {
  const char *form;
  QString text;
  const char *summary;
};

// Runs a table of cases. A row that stops with an Exception is reported under its label and the
// loop goes on, so one broken form does not hide the results of the rows after it.
void ExpectSummaries(const Row *begin, const Row *end) {
  for (const Row *r = begin; r != end; ++r) {
    // A fresh model for each row keeps the many classes named TA apart; in a shared model a later
    // one would meet the earlier one's name.
    TObjectModel model;
    try {
      ParseText(model, r->text);
    } catch (const Exception &e) {
      ADD_FAILURE() << r->form << ": " << qPrintable(e.Message);
      continue;
    }
    // The left side is a std::string, so the comparison with the char pointer is by content and
    // not by address.
    EXPECT_EQ(Summary(model).toStdString(), r->summary) << r->form;
  }
}
} // namespace

TEST(PascalDialects, UnitHeadersAndRoutineHeadingsOutsideClasses) {
  // Most rows put "type TA = class end;" behind the form under test. TA serves as a marker: if the
  // parser reads too little or too much of the form, TA is lost or the parse stops. In the last
  // row the marker is the body of TA.M. It follows routines that have no begin block, such as
  // "external name 'p'", and would be swallowed if the parser waited for one.
  const Row rows[] = {
      {"dotted unit name",
       QStringLiteral("unit Generics.MemoryExpanders;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"dotted program name", QStringLiteral("program testrunner.rtl;\ntype TA = class end;\nbegin\nend."),
       "class TA {}"},
      {"program without heading",
       QStringLiteral(
           "{$mode objfpc}\nuses SysUtils;\ntype TA = class procedure M; end;\nprocedure TA.M;\nbegin\nend;\n"
           "begin\nend."),
       "class TA {M() body}"},
      {"program without heading or uses clause",
       QStringLiteral("type hashlli=class\n  public\n  class function hash(a: longint): SizeUInt;\nend;\nbegin\nend."),
       "class hashlli {hash()}"},
      {"interface part only (Mac Pascal)", QStringLiteral("unit U;\ninterface\ntype TA = class end;\nend."),
       "class TA {}"},
      {"directives of headings",
       Unit("function F: Integer; external 'lib' name 'f';\n"
            "procedure P(a: Integer); cdecl; external;\n"
            "function G: Integer; inline;\n"
            "procedure Q; overload; deprecated 'use R';\n"
            "function S: LongInt; syscall Base 30;\n"
            "procedure Reset(var f: TypedFile); [INTERNPROC: fpc_in_Reset];\n"
            "function X: Integer; extdecl;\n"
            "procedure Y; stdcall; public name 'y'; alias: 'z';\n"
            "type TA = class end;"),
       "class TA {}"},
      {"operators",
       Unit("operator + (const a, b: TV) r: TV;\noperator := (x: Real) z: TV; inline;\ntype TA = class end;",
            "operator + (const a, b: TV) r: TV;\nbegin\nend;"),
       "class TA {}"},
      {"generic routines",
       Unit("generic function RandomFrom<T>(const a: array of T): T;\ntype TA = class end;",
            "generic function RandomFrom<T>(const a: array of T): T;\nbegin\nend;"),
       "class TA {}"},
      {"variables bound by name and typed constants",
       Unit("var\n  x: Integer; cvar; external;\n  y: Integer; public name 'y';\n  p: function: Integer; cdecl = nil;\n"
            "  r: record a: Integer end absolute y;\n  q: TPoint = (x: 1; y: 2);\n"
            "threadvar t: Integer;\nconst c: DWord = 1; public name 'c';\n"
            "property errno: cint read GetErrno write SetErrno;\ntype TA = class end;"),
       "class TA {}"},
      {"directive after a type", Unit("type\n  PFarByte = ^Byte; far;\n  TA = class end;"),
       "type PFarByte; class TA {}"},
      {"routines whose body is elsewhere",
       Unit(
           "type TA = class procedure M; end;",
           "procedure P; external name 'p';\nprocedure Q; [external name 'q'];\nfunction S: LongInt; syscall Base 30;\n"
           "procedure F; forward;\nprocedure R; assembler; nostackframe;\nasm\nend ['eax'];\n"
           "procedure TA.M; inline;\nbegin\nend;\nprocedure F;\nbegin\nend;"),
       "class TA {M() body}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

TEST(PascalDialects, ClassDeclarations) {
  // Members after a tricky form prove that reading went on at the right place. "Message: string"
  // must be a field although "message" is also a directive. In the nested sections, constants and
  // types leave no member, and "class var" makes both count and w static until the method M ends
  // the section. A helper's ancestor comes from its brackets, not from "for TStream". An ancestor
  // the model lacks keeps its written name, as in "Classes.TComponent".
  const Row rows[] = {
      {"method directives",
       Unit("type TA = class\n"
            "  class function Probe(I: UInt32): UInt32; static; inline;\n"
            "  procedure A; overload; deprecated 'use B';\n"
            "  procedure B; virtual; abstract;\n"
            "  procedure C(var Msg); message WM_PAINT;\n"
            "  procedure D; dispid 3;\n"
            "  procedure E; override; final;\n"
            "  procedure F; cdecl; reintroduce; dynamic; platform;\n"
            "  function G: Integer; stdcall;\n"
            "  Message: string;\n"
            "end;"),
       "class TA {Probe(), A(), B() abstract, C(), D(), E(), F(), G(), Message: string}"},
      {"nested sections",
       Unit("type TA = class\n"
            "public\n"
            "  const MAX = 1; DEF: Double = 0.5;\n"
            "  const L = 5;\n"
            "  type TInner = class y: Integer; procedure P; end;\n"
            "    TKind = (k1, k2);\n"
            "  var z: Integer;\n"
            "  class var count: Integer;\n"
            "    w: string;\n"
            "  procedure M;\n"
            "private type\n"
            "  TProc = procedure of object;\n"
            "private\n"
            "  q: Byte;\n"
            "  s: Integer; static;\n"
            "end;"),
       "class TA {z: Integer, static count: Integer, static w: string, M(), q: Byte, static s: Integer}"},
      {"properties",
       Unit("type TA = class\n"
            "  class property Count: Integer read FCount;\n"
            "  property P: Integer read F; deprecated 'use Q';\n"
            "  property Q: Integer read F; platform;\n"
            "  [Weak] FOwner: TObject;\n"
            "end;"),
       "class TA {static property Count, property P, property Q, FOwner: TObject}"},
      {"class operators",
       Unit("type TA = class class operator Add(a, b: TA): TA; operator Implicit(x: Integer): TA; end;"),
       "class TA {Add(), Implicit()}"},
      {"object types",
       Unit("type\n  TBase = object end;\n  TView = packed object(TBase)\n    x: Integer;\n    constructor Init;\n"
            "    destructor Done; virtual;\n    procedure Draw; virtual; abstract;\n  end;"),
       "class TBase {}; class TView : TBase {x: Integer, Init(), Done(), Draw() abstract}"},
      {"class modifiers",
       Unit("type\n  TA = class abstract end;\n  TB = class sealed(TA) end;\n  THelper = class helper for TStream "
            "procedure Foo; end;\n"
            "  THelper2 = class helper(THelper) for TStream end;"),
       "class TA abstract {}; class TB : TA sealed {}; class THelper {Foo()}; class THelper2 : THelper {}"},
      {"external classes",
       Unit("type\n  JLObject = class external 'java.lang' name 'Object';\n"
            "  JLString = class external 'java.lang' name 'String' (JLObject) procedure length; end;\n"
            "  JLIterable = interface external 'java.lang' name 'Iterable';\n  TA = class end;"),
       "class JLObject {}; class JLString : JLObject {length()}; interface JLIterable {}; class TA {}"},
      {"generic types",
       Unit("type\n  TEnumerable<T> = class end;\n  TList<T: class; U> = class(TEnumerable<T>) procedure Add(x: T); "
            "end;\n"
            "  generic TStack<T>=class end;\n  TIntStack = class(specialize TStack<Integer>) end;\n"
            "  TOther = class(Classes.TComponent) end;",
            "procedure TList<T, U>.Add(x: T);\nbegin\nend;"),
       "class TEnumerable {}; class TList : TEnumerable {Add() body}; class TStack {}; class TIntStack : TStack {}; "
       "class TOther : Classes.TComponent {}"},
      {"nested class methods bind to nothing of the outer class",
       Unit("type TA = class type TB = class procedure M; end; procedure M; end;", "procedure TA.TB.M;\nbegin\nend;"),
       "class TA {M()}"},
      {"method resolution clauses map methods and declare none",
       Unit("type TA = class(TObject, IUnknown, IB)\n"
            "  function IUnknown.QueryInterface = ObjQueryInterface;\n"
            "  procedure IB.P = Q; procedure Q;\n"
            "  class function IB.F = G;\n"
            "  x: Integer;\n"
            "end;"),
       "class TA : TObject {Q(), x: Integer}"},
      {"interface with its GUID at the word",
       Unit("type IA = interface['{757a7d9f-919a-4118-99d7-dbb208c8cc66}'] function F: Integer; stdcall; end;"),
       "interface IA {F()}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

TEST(PascalDialects, ClassesInNestedTypeSectionsAreNeitherRecordedNorCounted) {
  TObjectModel model;
  // The parser is created here and handed in, so that its class count can be read after the parse.
  TDelphiParser parser;
  ParseText(model, Unit("type TA = class\n  type TB = class x: Integer; end;\n  y: Integer;\nend;\n  TC = class end;"),
            QStringLiteral("/src/u.pas"), &parser);
  // The text has three classes, TA, TB and TC; TB stands in a type section inside TA and must not
  // count, which leaves 2.
  EXPECT_EQ(parser.CountClasses, 2);
  EXPECT_EQ(Summary(model).toStdString(), "class TA {y: Integer}; class TC {}");
  EXPECT_EQ(Find(model, QStringLiteral("TA"))->LineE(), 6);
}

TEST(PascalDialects, DottedUsedUnitsAreAskedForAsFiles) {
  QStringList names;
  TObjectModel model;
  TDelphiParser parser;
  // The callback notes the name and leaves the stream alone, so none of the units is supplied and
  // the list shows the requests themselves.
  parser.NeedPackage = [&](QString &name, const QString &, TSourceStream &, bool) { names << name; };
  // Three ways of naming a unit. The dotted System.SysUtils is asked for with ".pas" added, the
  // plain Classes as it stands, and A.B by the path after "in", with its backslash turned into a
  // slash.
  ParseText(model, QStringLiteral("program P; uses System.SysUtils, Classes, A.B in 'sub\\ab.pas'; begin end."),
            QStringLiteral("/src/p.pas"), &parser);
  // Looked up once, then loaded: the list repeats.
  EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(),
            "System.SysUtils.pas Classes sub/ab.pas System.SysUtils.pas Classes sub/ab.pas");
}

TEST(PascalDialects, ClassesNestedTooDeepEndTheParse) {
  // No class of this text is closed. A parser without a depth limit would also fail, but at the
  // end of the text and with another message, which is why the message is compared below.
  QString text = QStringLiteral("unit U; interface type T0 = class ");
  // Together with T0 this opens 41 classes inside one another, so the parser's limit has to take
  // effect within that depth. Raising the limit beyond it means raising this count too.
  for (int i = 1; i <= 40; ++i)
    text += QStringLiteral("type T%1 = class ").arg(i);
  TObjectModel model;
  try {
    ParseText(model, text);
    // Reached when ParseText returns normally. The failure is recorded without throwing, so the
    // handler below does not see it.
    ADD_FAILURE() << "no error";
  } catch (const EDelphiParserError &e) {
    // The first line of the message holds the unit name and the reason; the lines after it, which
    // tell the place, are left out here. The German wording is compared as it stands, so changing
    // it in the parser means changing it here.
    EXPECT_EQ(e.Message.section(QLatin1Char('\n'), 0, 0), QStringLiteral("U: Typen zu tief verschachtelt"));
  }
}

TEST(PascalDialects, FreePascalGenericsExpanders) {
  // The expected classes and line numbers belong to this release of the file, hence the version in
  // the path. Another release may need other values.
  const QString path = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/rtl-generics/src/generics.memoryexpanders.pas");
  QFile f(path);
  // A machine without the sources skips the test instead of failing it, so a passing run does not
  // by itself show that this file was parsed.
  if (!f.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "the Free Pascal sources are not installed";
  TObjectModel model;
  ParseText(model, QString::fromUtf8(f.readAll()), path);
  // TDeamortizedCuckooHashingCfg_D2 is expected as a plain type without members, while its
  // neighbours _D4 and _D6 are classes with an ancestor and a method body.
  EXPECT_EQ(
      Summary(model).toStdString(),
      "class TProbeSequence {}; class TLinearProbing : TProbeSequence {Probe() body}; "
      "class TQuadraticProbing : TProbeSequence {Probe() body}; class TDoubleHashing : TProbeSequence {Probe() body}; "
      "class TCuckooHashingCfg {LoadFactor() body}; class TStdCuckooHashingCfg : TCuckooHashingCfg {}; "
      "class TDeamortizedCuckooHashingCfg : TCuckooHashingCfg {}; type TDeamortizedCuckooHashingCfg_D2; "
      "class TDeamortizedCuckooHashingCfg_D4 : TDeamortizedCuckooHashingCfg {LoadFactor() body}; "
      "class TDeamortizedCuckooHashingCfg_D6 : TDeamortizedCuckooHashingCfg {LoadFactor() body}; "
      "class TL5CuckooHashingCfg : TCuckooHashingCfg {}");
  TClass *d4 = Find(model, QStringLiteral("TDeamortizedCuckooHashingCfg_D4"));
  // The lines below dereference the class, so the test has to end here if it was not found.
  ASSERT_TRUE(d4);
  // Start and end bound the declaration in the real file, and PublicLine is the line right after
  // the start: 158, 159 and 165. They check that the line count holds over a long stretch of
  // comments and code ahead of the class.
  EXPECT_EQ(d4->LineS(), 158);
  EXPECT_EQ(d4->LineE(), 165);
  EXPECT_EQ(d4->PublicLine, 159);
}

namespace {
// Every operation of the unit with its parameters and result: "TA.F(a: T, b: Boolean): T".
QString Headings(TObjectModel &model) {
  // Fields, properties and classes without operations leave no trace in this text. Tests that use
  // it therefore compare Summary as well, to see that the declarations behind a heading were read.
  QStringList out;
  TUnitPackage *unit = DefaultUnit(model);
  for (TModelEntity *e : unit ? unit->Classifiers() : QList<TModelEntity *>())
    for (TModelEntity *f : static_cast<TClassifier *>(e)->Features())
      if (auto *o = dynamic_cast<TOperation *>(f)) {
        QStringList parameters;
        for (TModelEntity *p : o->Parameters()) {
          // An untyped parameter such as "var Msg" may have no classifier; "?" then keeps its
          // place in the list visible.
          TClassifier *t = static_cast<TParameter *>(p)->TypeClassifier();
          parameters << p->Name() + QStringLiteral(": ") + (t ? t->GetShortType() : QStringLiteral("?"));
        }
        QString h = e->Name() + QLatin1Char('.') + o->Name() + QLatin1Char('(') +
                    parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
        // A procedure has no return classifier and gets no result part, so "TA.K()" and "TA.G(x:
        // T): U" tell the two kinds of routine apart.
        if (o->ReturnValue())
          h += QStringLiteral(": ") + o->ReturnValue()->GetShortType();
        out << h;
      }
  return out.join(QStringLiteral("; "));
}
} // namespace

// Attributes of parameters, generic methods with constraints and names escaped with "&" are read
// as one part each: the heading keeps its parameters, and the declarations after it are read.
TEST(PascalDialects, ParameterAttributesGenericHeadingsAndEscapedNames) {
  // These rows check parameters as well as members, so they need a second expected text and cannot
  // use Row. The commas and semicolons inside "Max(1, 2)", "[x, y]" or the string 'a, b' must not
  // split a parameter. In the constraint row, the declaration F<T: TX> has to find its body under
  // the heading TA.F<T>, which repeats no constraint. The "&" stays part of the name, so "&type"
  // is a field and opens no type section.
  const struct {
    const char *form;
    QString text;
    const char *headings;
    const char *summary;
  } rows[] = {
      {"attributes with nested brackets",
       Unit("type TA = class\n"
            "  function Clamp([Range(Ord(Low(T)), Ord(High(T)))] v: Integer; [Range(1, 2)] w: Byte): Integer;\n"
            "  procedure Next([Ref] const s: string; [Name('a, b'), Weak] o: TObject);\n"
            "end;\nTB = class end;\nTC = class x: Integer; end;"),
       "TA.Clamp(v: Integer, w: Byte): Integer; TA.Next(s: string, o: TObject)",
       "class TA {Clamp(), Next()}; class TB {}; class TC {x: Integer}"},
      {"a default value with a call and a set",
       Unit("type TA = class procedure P(a: Integer = Max(1, 2); s: TSet = [x, y]; b: Boolean); end;\nTB = class end;"),
       "TA.P(a: Integer, s: TSet, b: Boolean)", "class TA {P()}; class TB {}"},
      {"generic methods with constraints (Delphi and Free Pascal)",
       Unit("type TA = class\n"
            "  procedure F<T: TX>(a: T; b: Boolean); virtual;\n"
            "  function G<T: class, constructor; U>(x: T): U;\n"
            "  generic procedure H<T: TObject>(y: T);\n"
            "  procedure K;\n"
            "end;\nTB = class end;",
            "procedure TA.F<T>(a: T; b: Boolean);\nbegin\nend;\nfunction TA.G<T, U>(x: T): U;\nbegin\nend;"),
       "TA.F(a: T, b: Boolean); TA.G(x: T): U; TA.H(y: T); TA.K()",
       "class TA {F() body, G() body, H(), K()}; class TB {}"},
      {"names escaped with &",
       Unit("type TA = class\n"
            "  &type: Integer;\n"
            "  class function &&op_Equality(a, b: TA): Boolean; static;\n"
            "  procedure &begin(&end: Integer);\n"
            "end;\nTB = class end;"),
       "TA.&&op_Equality(a: TA, b: TA): Boolean; TA.&begin(&end: Integer)",
       "class TA {&type: Integer, &&op_Equality(), &begin()}; class TB {}"},
  };
  for (const auto &r : rows) {
    TObjectModel model;
    try {
      ParseText(model, r.text);
    } catch (const Exception &e) {
      // As in ExpectSummaries, a stop is reported for its row and the remaining rows still run.
      ADD_FAILURE() << r.form << ": " << qPrintable(e.Message);
      continue;
    }
    // Headings shows lost or extra parameters. Summary then shows what Headings leaves out: the
    // bodies that were matched, the fields, and the classes after the form.
    EXPECT_EQ(Headings(model).toStdString(), r.headings) << r.form;
    EXPECT_EQ(Summary(model).toStdString(), r.summary) << r.form;
  }
}

// Hint directives after the name of a unit, program or library, and a program's parameters,
// leave the declarations after them to be read.
TEST(PascalDialects, HintsAfterTheUnitName) {
  // A hint stands between the name and the semicolon, and there may be several, as in "library
  // platform". The word "library" must be taken as a hint there, not as the start of a library
  // heading.
  const Row rows[] = {
      {"deprecated with a text",
       QStringLiteral("unit X deprecated 'use Y';\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"platform", QStringLiteral("unit X platform;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"experimental", QStringLiteral("unit X experimental;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"library and platform",
       QStringLiteral("unit X library platform;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"a program's parameters", QStringLiteral("program P(input, output);\ntype TA = class end;\nbegin\nend."),
       "class TA {}"},
      {"a deprecated program", QStringLiteral("program P deprecated;\ntype TA = class end;\nbegin\nend."),
       "class TA {}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

// A label section of the implementation part (for the code of its routines) is passed like the
// other sections whose contents the model does not keep.
TEST(PascalDialects, LabelsOfTheImplementationPart) {
  // TB is declared in the implementation part, behind the labels, and must be recorded all the
  // same. Labels may be numbers, so the list "L1, 10, L2" has to be read to its semicolon and not
  // as a list of identifiers.
  const Row rows[] = {
      {"one label", QStringLiteral("unit X;\ninterface\nimplementation\nlabel\n  L1;\ntype TB = class end;\nend."),
       "class TB {}"},
      {"labels and numbers",
       QStringLiteral(
           "unit X;\ninterface\nimplementation\nlabel L1, 10, L2;\nconst C = 1;\ntype TB = class end;\nend."),
       "class TB {}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

namespace {
// Gives the type of a field or property, or the result type of a function. Null stands for an
// unknown feature as well as for one without a type. Names are compared with their case, which the
// test below relies on: TBox has both a field f and a function F.
TClassifier *TypeOf(TClassifier *c, const QString &feature) {
  for (TModelEntity *f : c->Features())
    if (f->Name() == feature) {
      if (auto *a = dynamic_cast<TAttribute *>(f))
        return a->TypeClassifier();
      if (auto *o = dynamic_cast<TOperation *>(f))
        return o->ReturnValue();
    }
  return nullptr;
}
// Lets a missing type show up as a readable difference in the comparison instead of a null access.
QString NameOf(const TClassifier *c) { return c ? c->Name() : QStringLiteral("(none)"); }
} // namespace

// A type named with its unit is one name in the model, written as in the source whatever blanks
// stand around its dots and brackets, and it names the class of that unit where the model has it:
// the used unit's, whose file carries the unit's name, or this file's own.
TEST(PascalDialects, TypesNamedWithTheirUnitAreOneNameAndFindTheirClass) {
  TObjectModel model;
  TDelphiParser parser;
  // Plays the part of the file search. Requests that just look a unit up, and those for other
  // units, return with the stream untouched; the loading request for Geo.Shapes.pas gets the
  // unit's text.
  parser.NeedPackage = [](QString &name, const QString &, TSourceStream &stream, bool onlyLookUp) {
    if (onlyLookUp || name.compare(QLatin1String("Geo.Shapes.pas"), Qt::CaseInsensitive) != 0)
      return;
    stream = TFileProvider::TextStream(TFileProvider::WithCRLF(
        QStringLiteral("unit Geo.Shapes;\ninterface\ntype TShape = class end;\nimplementation\nend.\n")));
    name = QStringLiteral("/src/geo.shapes.pas"); // as it lies on the disk
  };
  // The program is named Geo.Boxes but its file is boxes.dpr, so "Geo . Boxes . TBox" can be
  // resolved by the heading's name and not by the file's. The blanks around dots and angle
  // brackets must vanish from the names in the model.
  ParseText(model,
            QStringLiteral("program Geo.Boxes;\nuses Geo.Shapes;\ntype\n"
                           "  TBox = class\n"
                           "    a: Geo.Shapes.TShape;\n"
                           "    b: Geo . Boxes . TBox;\n"
                           "    c: Classes.TList;\n"
                           "    d: System.Generics.Collections.TList<Geo.Shapes.TShape>;\n"
                           "    e: TList<Integer>;\n"
                           "    f: TList < Integer >;\n"
                           "    function F(x: Geo.Shapes.TShape): Geo.Shapes.TShape;\n"
                           "    function G: Classes . TList;\n"
                           "    property P: Geo.Shapes.TShape read a;\n"
                           "  end;\nbegin\nend."),
            QStringLiteral("/src/boxes.dpr"), &parser);
  TClass *box = Find(model, QStringLiteral("TBox"));
  TClass *shape = Find(model, QStringLiteral("TShape"));
  // Both must exist before the table is built: a null in its last column means "nothing to resolve
  // to", so a missing class would silently switch its own checks off.
  ASSERT_TRUE(box && shape);
  const struct {
    const char *feature;
    const char *type;
    // Null marks types whose unit is not supplied, such as Classes.TList. For those the name is
    // compared and nothing more.
    TClassifier *resolved; // the class it must name, or none
  } rows[] = {
      {"a", "TShape", shape},           {"b", "TBox", box},
      {"c", "Classes.TList", nullptr},  {"d", "System.Generics.Collections.TList<Geo.Shapes.TShape>", nullptr},
      {"e", "TList<Integer>", nullptr}, {"f", "TList<Integer>", nullptr},
      {"F", "TShape", shape},           {"G", "Classes.TList", nullptr},
      {"P", "TShape", shape},
  };
  for (const auto &r : rows) {
    TClassifier *t = TypeOf(box, QString::fromLatin1(r.feature));
    // A type that was resolved shows the plain name of its class, "TShape"; one that was not keeps
    // its unit in front, "Classes.TList".
    EXPECT_EQ(NameOf(t).toStdString(), r.type) << r.feature;
    if (r.resolved) {
      // The pointers are compared because an equal name is not enough: a second classifier called
      // TShape would pass the check above.
      EXPECT_EQ(t, r.resolved) << r.feature;
    }
  }
  // "TList<Integer>" and "TList < Integer >" must lead to one and the same classifier, and so must
  // "Classes.TList" and "Classes . TList" below; otherwise the model would hold a type twice for a
  // difference in blanks.
  EXPECT_EQ(TypeOf(box, QStringLiteral("e")), TypeOf(box, QStringLiteral("f")));
  EXPECT_EQ(TypeOf(box, QStringLiteral("c")), TypeOf(box, QStringLiteral("G")));
  auto *F = Feature<TOperation>(box, QStringLiteral("F"));
  ASSERT_TRUE(F && F->Parameters().size() == 1);
  // A parameter's type goes through the same resolution as fields and results, and must reach the
  // loaded class too.
  EXPECT_EQ(static_cast<TParameter *>(F->Parameters().first())->TypeClassifier(), shape);
}

// A class of a name that another file's class holds already goes by its unit's whole name, dots
// and all, and a type named so finds it: the unit heading's name, or for a program without heading
// its file's name without the extension.
TEST(PascalDialects, AClassBesideAnotherOfItsNameGoesByItsWholeUnitName) {
  // In the first row the qualified name takes its spelling from the heading, Geo.Shapes, although
  // the file is written in lower case. The second has no heading, so the name comes from the file:
  // my.tools.pas loses its last extension and keeps the inner dot, which gives my.tools.TA.
  const struct {
    const char *file;
    const char *text;
    const char *qualified;
  } rows[] = {
      {"/src/geo.shapes.pas",
       "unit Geo.Shapes;\ninterface\ntype TA = class end;\nTB = class x: Geo.Shapes.TA; end;\nimplementation\nend.",
       "Geo.Shapes.TA"},
      {"/src/my.tools.pas", "type TA = class end;\nTB = class x: my.tools.TA; end;\nbegin\nend.", "my.tools.TA"},
  };
  for (const auto &r : rows) {
    TObjectModel model;
    // Unit A has to be parsed first and into the same model: its TA takes the plain name, which
    // forces the next file's TA to the qualified one.
    ParseText(model, QStringLiteral("unit A;\ninterface\ntype TA = class end;\nimplementation\nend."),
              QStringLiteral("/src/a.pas"));
    ParseText(model, QString::fromUtf8(r.text), QString::fromUtf8(r.file));
    TClass *own = Find(model, QString::fromUtf8(r.qualified));
    ASSERT_TRUE(own) << r.file;
    EXPECT_EQ(own->Pathname, QString::fromUtf8(r.file));
    // The class that came first must keep its plain name and its file; the second may neither
    // replace it nor be merged into it.
    EXPECT_EQ(Find(model, QStringLiteral("TA"))->Pathname, QStringLiteral("/src/a.pas"));
    TClass *b = Find(model, QStringLiteral("TB"));
    ASSERT_TRUE(b) << r.file;
    // The field is declared with the qualified name. It must reach the class of its own file and
    // not the TA that holds the plain name.
    EXPECT_EQ(TypeOf(b, QStringLiteral("x")), own) << r.file;
  }
}

// Types of one name are one only for a forward declaration and its full one: a generic type and a
// plain one, or generics with other counts of type parameters, are classes and interfaces of
// their own, in every order; ancestors, implemented interfaces and method bodies find theirs by
// their count of type arguments.
TEST(PascalDialects, TypesOfOneNameWithOtherTypeParameterCountsAreOthers) {
  // The parameter list becomes part of a class's name once the unit has another type of that name;
  // a generic alone stays "TList". The list is written without constraints: "TCmp<T, THash: class;
  // X>" becomes "TCmp<T, THash, X>". Ancestors are found by counting arguments, so TCmp<T,
  // TObject, T> with three leads there and TCmp<string> with one leads to TCmp<T>. In the forward
  // row the full declarations come in the opposite order, yet the classes keep the order of their
  // forward declarations.
  const Row rows[] = {
      {"plain, then generic",
       Unit("type\n  TSvc = class procedure A; end;\n  TSvc<T> = class(TSvc) procedure B; end;",
            "procedure TSvc.A;\nbegin\nend;\nprocedure TSvc<T>.B;\nbegin\nend;"),
       "class TSvc {A() body}; class TSvc<T> : TSvc {B() body}"},
      {"generic, then plain",
       Unit("type\n  TSvc<T> = class procedure B; end;\n  TSvc = class(TSvc<Integer>) procedure A; end;",
            "procedure TSvc<T>.B;\nbegin\nend;\nprocedure TSvc.A;\nbegin\nend;"),
       "class TSvc<T> {B() body}; class TSvc : TSvc<T> {A() body}"},
      {"forward declarations of both",
       Unit("type\n  TSvc<T> = class;\n  TSvc = class;\n  TSvc = class x: TSvc<Integer>; end;\n"
            "  TSvc<T> = class(TSvc) y: T; end;"),
       "class TSvc<T> : TSvc {y: T}; class TSvc {x: TSvc<Integer>}"},
      {"generics with two counts and constraints",
       Unit("type\n  TCmp<T, THash: class; X> = class procedure C; end;\n"
            "  TCmp<T> = class(TCmp<T, TObject, T>) procedure D; end;\n"
            "  TStr = class(TCmp<string>) end;",
            "procedure TCmp<T, THash, X>.C;\nbegin\nend;\nprocedure TCmp<T>.D;\nbegin\nend;"),
       "class TCmp<T, THash, X> {C() body}; class TCmp<T> : TCmp<T, THash, X> {D() body}; class TStr : TCmp<T> {}"},
      {"interfaces",
       Unit("type\n  IComparer = interface procedure P; end;\n  IComparer<T> = interface(IComparer) procedure Q; end;\n"
            "  IOther<T> = interface(IComparer<T>) end;"),
       "interface IComparer {P()}; interface IComparer<T> {Q()}; interface IOther {}"},
      {"a generic alone keeps its bare name",
       Unit("type\n  TList<T> = class procedure Add(x: T); end;", "procedure TList<T>.Add(x: T);\nbegin\nend;"),
       "class TList {Add() body}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));

  // Implemented interfaces after a generic ancestor are read and found by their count.
  TObjectModel model;
  // Both interfaces share a name and differ in the number of type arguments: IComparer<Integer>
  // has one and must find IComparer<T>, the bare IComparer has none. The generic ancestor in front
  // checks that its brackets do not end the list early.
  ParseText(model, Unit("type\n  IComparer = interface end;\n  IComparer<T> = interface end;\n  TBase<T> = class end;\n"
                        "  TImpl = class(TBase<Integer>, IComparer<Integer>, IComparer) end;"));
  TClass *impl = Find(model, QStringLiteral("TImpl"));
  ASSERT_TRUE(impl);
  QStringList implemented;
  // The path is added to the name to check that the entries are tied to the file that declares
  // these interfaces. Their order is that of the class heading.
  for (TModelEntity *i : impl->Implements())
    implemented << i->Name() + QLatin1Char('@') + static_cast<TClassifier *>(i)->Pathname;
  EXPECT_EQ(implemented.join(QLatin1Char(' ')).toStdString(), "IComparer<T>@/src/u.pas IComparer@/src/u.pas");
}

// An indexed property's index list is one with its name up to its "]", also with several
// parameters, each ending in ";", and over lines: nothing of it becomes a member of its own, and
// the members after it, after "default;" too, are read.
TEST(PascalDialects, IndexListsOfPropertiesEndAtTheirBracket) {
  // The index list stays in the property's name, with a line break and its indentation reduced to
  // one blank: "[A: Integer;" and "B: array[0..1] of Byte]" on two lines become one text. The
  // inner "]" of array[0..1] must not end the list, so brackets have to be matched in pairs. In
  // the class property row, z must come out without "static", since that belongs to the property
  // alone.
  const Row rows[] = {
      {"two parameters",
       Unit("type TA = class\n  property Entries[const A: Integer; const B: Integer]: TObject read G;\n  x: "
            "Integer;\nend;"),
       "class TA {property Entries[const A: Integer; const B: Integer], x: Integer}"},
      {"two parameters, default",
       Unit("type TA = class\n  property Entries[const A: Integer; const B: Integer]: TObject\n           read G; "
            "default;\n"
            "  procedure P;\nend;\n  TB = class end;"),
       "class TA {property Entries[const A: Integer; const B: Integer], P()}; class TB {}"},
      {"over lines, with a bracket inside",
       Unit("type TA = class\n  property Cells[A: Integer;\n    B: array[0..1] of Byte]: string read G write S;\n"
            "  y: Byte;\nend;"),
       "class TA {property Cells[A: Integer; B: array[0..1] of Byte], y: Byte}"},
      {"class property",
       Unit("type TA = class\n  class property Items[I: Integer; J: Integer]: Integer read G; default;\n  z: "
            "Byte;\nend;"),
       "class TA {static property Items[I: Integer; J: Integer], z: Byte}"},
      {"one parameter, as before", Unit("type TA = class property Items[I: Integer]: string read G; default; end;"),
       "class TA {property Items[I: Integer]}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

// Forms that Free Pascal and Delphi compile, read where they stand, with what follows them.
TEST(PascalDialects, FieldAndTypeFormsOfTheCompilers) {
  // A calling convention may follow a procedural field after its semicolon, so "cdecl;" belongs to
  // F and must not become a member; G behind it proves that. The two $ifdef rows take different
  // branches, as "win" is defined in one and not in the other, and must give the same members. In
  // the class var row G is static too, because the section goes on after "cdecl;". Fields of an
  // anonymous record are passed over up to its own "end", which must not close the class.
  const Row rows[] = {
      {"procedural field with cdecl",
       Unit("type TA = class\n  F: function(a: Integer): Integer; cdecl;\n  G: Integer;\nend;"),
       "class TA {F: function:Integer, G: Integer}"},
      {"procedural fields with stdcall, of object and a macro",
       Unit("type TA = class\n  F: procedure(a: Integer); stdcall;\n  M: procedure of object; stdcall;\n"
            "  E: procedure; extdecl;\n  G: Integer;\nend;"),
       "class TA {F: procedure, M: procedure of object, E: procedure, G: Integer}"},
      {"calling convention chosen by a directive, not defined",
       Unit("type TA = class\n  F: procedure(a: Integer); {$ifdef win}stdcall{$else}cdecl{$endif};\n  G: "
            "Integer;\nend;"),
       "class TA {F: procedure, G: Integer}"},
      {"calling convention chosen by a directive, defined",
       Unit("{$define win}\ntype TA = class\n  F: procedure; {$ifdef win}stdcall;{$else}cdecl;{$endif}\n"
            "  G: Integer;\nend;"),
       "class TA {F: procedure, G: Integer}"},
      {"procedural field of a class var section",
       Unit("type TA = class\n  class var F: function: Pointer; cdecl;\n  G: Integer;\nend;"),
       "class TA {static F: function:Pointer, static G: Integer}"},
      {"bitpacked record type", Unit("type\n  TB = bitpacked record a: 0..1; b: 0..3; end;\n  TA = class x: TB; end;"),
       "type TB; class TA {x: TB}"},
      {"bitpacked record field",
       Unit("type TA = class\n  R: bitpacked record a, b: Boolean; end;\n  S: Integer;\nend;"),
       "class TA {R: ?, S: Integer}"},
      {"array of record field",
       Unit("type TA = class\n  R: array of record x, y: Integer; end;\n  S: Integer;\nend;\n  TC = class end;"),
       "class TA {R: ?, S: Integer}; class TC {}"},
      {"array of record type",
       Unit("type\n  TD = array of record q: Integer; r: string; end;\n  TE = array[0..1] of packed record a: Byte; "
            "end;\n"
            "  TA = class end;"),
       "type TD; type TE; class TA {}"},
      {"type helper",
       Unit("type\n  TKind = (k1, k2);\n  TKindHelper = type helper for TKind\n  public\n    function Name: string;\n"
            "    function Next: TKind;\n  end;\n  TA = class x: TKind; end;",
            "function TKindHelper.Name: string;\nbegin\nend;\nfunction TKindHelper.Next: TKind;\nbegin\nend;"),
       "type TKind; type TKindHelper; class TA {x: TKind}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

// A stop of the scanner or the parser names the file, the line and the token, also where it
// comes at the first or the second token.
TEST(PascalDialects, EveryStopNamesFileLineAndToken) {
  const struct {
    const char *form;
    const char *text;
    const char *where;
  } rows[] = {
      {"a script's first line", "#!/usr/bin/instantfpc\nprogram P;\nbegin\nend.", "Zeile 1, bei: !"},
      {"bytes of no text", "\x01\x7f\x02", "Zeile 1, bei: #127"},
      {"at the second token", "unit ?;", "Zeile 1, bei: ?"},
      {"after comments and lines", "{ a comment }\n\n  unit U; interface\n type T = ?;", "Zeile 4, bei: ?"},
      {"a parse error", "unit U;\ninterface\nimplementation\n  x := 1;\nend.", "Zeile 4, bei: x"},
  };
  for (const auto &r : rows) {
    TObjectModel model;
    try {
      ParseText(model, QString::fromUtf8(r.text), QStringLiteral("/src/first.pas"));
      // Each of these texts has to stop the parse; one that is read to its end counts as a failure
      // of its row.
      ADD_FAILURE() << r.form << ": no stop";
    } catch (const Exception &e) {
      // Everything after the first line of the message is compared, that is, the file, line and
      // token. The reason in the first line is left out, so its wording can change without
      // touching this table.
      EXPECT_EQ(e.Message.section(QLatin1Char('\n'), 1).toStdString(), std::string("Datei /src/first.pas, ") + r.where)
          << r.form;
    }
  }
}
