// The forms of the Object Pascal dialects (Delphi, Free Pascal's modes, Mac Pascal) that real
// units use: each small source must parse to the classes and members it declares, and reading over
// what the model does not keep must leave the parse in step for the declarations that follow.
#include "ParserTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
// One line per classifier of the unit: kind, name, ancestor, flags and members.
QString Summary(TObjectModel &model) {
  QStringList out;
  TUnitPackage *unit = DefaultUnit(model);
  for (TModelEntity *e : unit ? unit->Classifiers() : QList<TModelEntity *>()) {
    auto *classifier = static_cast<TClassifier *>(e);
    QString s;
    if (auto *c = dynamic_cast<TClass *>(e)) {
      s = QStringLiteral("class ") + c->Name();
      if (c->Ancestor())
        s += QStringLiteral(" : ") + c->Ancestor()->Name();
      if (c->IsAbstract())
        s += QStringLiteral(" abstract");
      if (c->IsFinal())
        s += QStringLiteral(" sealed");
    } else if (dynamic_cast<TInterface *>(e)) {
      s = QStringLiteral("interface ") + e->Name();
    } else {
      out << QStringLiteral("type ") + e->Name();
      continue;
    }
    QStringList members;
    for (TModelEntity *f : classifier->Features()) {
      QString m = f->Static() ? QStringLiteral("static ") : QString();
      if (dynamic_cast<TProperty *>(f)) {
        m += QStringLiteral("property ") + f->Name();
      } else if (auto *a = dynamic_cast<TAttribute *>(f)) {
        m += a->Name() + QStringLiteral(": ") + (a->TypeClassifier() ? a->TypeClassifier()->GetShortType() : QStringLiteral("?"));
      } else if (auto *o = dynamic_cast<TOperation *>(f)) {
        m += o->Name() + QStringLiteral("()");
        if (o->IsAbstract())
          m += QStringLiteral(" abstract");
        if (o->hasSourceCode)
          m += QStringLiteral(" body");
      }
      members << m;
    }
    out << s + QStringLiteral(" {") + members.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return out.join(QStringLiteral("; "));
}

QString Unit(const char *interfacePart, const char *implementationPart = "") {
  return QStringLiteral("unit U;\ninterface\n") + QString::fromUtf8(interfacePart) +
         QStringLiteral("\nimplementation\n") + QString::fromUtf8(implementationPart) + QStringLiteral("\nend.\n");
}

struct Row {
  const char *form;
  QString text;
  const char *summary;
};

void ExpectSummaries(const Row *begin, const Row *end) {
  for (const Row *r = begin; r != end; ++r) {
    TObjectModel model;
    try {
      ParseText(model, r->text);
    } catch (const Exception &e) {
      ADD_FAILURE() << r->form << ": " << qPrintable(e.Message);
      continue;
    }
    EXPECT_EQ(Summary(model).toStdString(), r->summary) << r->form;
  }
}
} // namespace

TEST(PascalDialects, UnitHeadersAndRoutineHeadingsOutsideClasses) {
  const Row rows[] = {
      {"dotted unit name", QStringLiteral("unit Generics.MemoryExpanders;\ninterface\ntype TA = class end;\nimplementation\nend."),
       "class TA {}"},
      {"dotted program name", QStringLiteral("program testrunner.rtl;\ntype TA = class end;\nbegin\nend."), "class TA {}"},
      {"interface part only (Mac Pascal)", QStringLiteral("unit U;\ninterface\ntype TA = class end;\nend."), "class TA {}"},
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
      {"operators", Unit("operator + (const a, b: TV) r: TV;\noperator := (x: Real) z: TV; inline;\ntype TA = class end;",
                         "operator + (const a, b: TV) r: TV;\nbegin\nend;"),
       "class TA {}"},
      {"generic routines", Unit("generic function RandomFrom<T>(const a: array of T): T;\ntype TA = class end;",
                                "generic function RandomFrom<T>(const a: array of T): T;\nbegin\nend;"),
       "class TA {}"},
      {"variables bound by name and typed constants",
       Unit("var\n  x: Integer; cvar; external;\n  y: Integer; public name 'y';\n  p: function: Integer; cdecl = nil;\n"
            "  r: record a: Integer end absolute y;\n  q: TPoint = (x: 1; y: 2);\n"
            "threadvar t: Integer;\nconst c: DWord = 1; public name 'c';\n"
            "property errno: cint read GetErrno write SetErrno;\ntype TA = class end;"),
       "class TA {}"},
      {"directive after a type", Unit("type\n  PFarByte = ^Byte; far;\n  TA = class end;"), "type PFarByte; class TA {}"},
      {"routines whose body is elsewhere",
       Unit("type TA = class procedure M; end;",
            "procedure P; external name 'p';\nprocedure Q; [external name 'q'];\nfunction S: LongInt; syscall Base 30;\n"
            "procedure F; forward;\nprocedure R; assembler; nostackframe;\nasm\nend ['eax'];\n"
            "procedure TA.M; inline;\nbegin\nend;\nprocedure F;\nbegin\nend;"),
       "class TA {M() body}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

TEST(PascalDialects, ClassDeclarations) {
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
      {"class operators", Unit("type TA = class class operator Add(a, b: TA): TA; operator Implicit(x: Integer): TA; end;"),
       "class TA {Add(), Implicit()}"},
      {"object types",
       Unit("type\n  TBase = object end;\n  TView = packed object(TBase)\n    x: Integer;\n    constructor Init;\n"
            "    destructor Done; virtual;\n    procedure Draw; virtual; abstract;\n  end;"),
       "class TBase {}; class TView : TBase {x: Integer, Init(), Done(), Draw() abstract}"},
      {"class modifiers",
       Unit("type\n  TA = class abstract end;\n  TB = class sealed(TA) end;\n  THelper = class helper for TStream procedure Foo; end;\n"
            "  THelper2 = class helper(THelper) for TStream end;"),
       "class TA abstract {}; class TB : TA sealed {}; class THelper {Foo()}; class THelper2 : THelper {}"},
      {"external classes",
       Unit("type\n  JLObject = class external 'java.lang' name 'Object';\n"
            "  JLString = class external 'java.lang' name 'String' (JLObject) procedure length; end;\n"
            "  JLIterable = interface external 'java.lang' name 'Iterable';\n  TA = class end;"),
       "class JLObject {}; class JLString : JLObject {length()}; interface JLIterable {}; class TA {}"},
      {"generic types",
       Unit("type\n  TEnumerable<T> = class end;\n  TList<T: class; U> = class(TEnumerable<T>) procedure Add(x: T); end;\n"
            "  generic TStack<T>=class end;\n  TIntStack = class(specialize TStack<Integer>) end;\n"
            "  TOther = class(Classes.TComponent) end;",
            "procedure TList<T, U>.Add(x: T);\nbegin\nend;"),
       "class TEnumerable {}; class TList : TEnumerable {Add() body}; class TStack {}; class TIntStack : TStack {}; "
       "class TOther : Classes.TComponent {}"},
      {"nested class methods bind to nothing of the outer class",
       Unit("type TA = class type TB = class procedure M; end; procedure M; end;", "procedure TA.TB.M;\nbegin\nend;"),
       "class TA {M()}"},
      {"interface with its GUID at the word", Unit("type IA = interface['{757a7d9f-919a-4118-99d7-dbb208c8cc66}'] function F: Integer; stdcall; end;"),
       "interface IA {F()}"},
  };
  ExpectSummaries(std::begin(rows), std::end(rows));
}

TEST(PascalDialects, ClassesInNestedTypeSectionsAreNeitherRecordedNorCounted) {
  TObjectModel model;
  TDelphiParser parser;
  ParseText(model, Unit("type TA = class\n  type TB = class x: Integer; end;\n  y: Integer;\nend;\n  TC = class end;"),
            QStringLiteral("/src/u.pas"), &parser);
  EXPECT_EQ(parser.CountClasses, 2);
  EXPECT_EQ(Summary(model).toStdString(), "class TA {y: Integer}; class TC {}");
  EXPECT_EQ(Find(model, QStringLiteral("TA"))->LineE(), 6);
}

TEST(PascalDialects, DottedUsedUnitsAreAskedForAsFiles) {
  QStringList names;
  TObjectModel model;
  TDelphiParser parser;
  parser.NeedPackage = [&](QString &name, const QString &, TSourceStream &, bool) { names << name; };
  ParseText(model, QStringLiteral("program P; uses System.SysUtils, Classes, A.B in 'sub\\ab.pas'; begin end."),
            QStringLiteral("/src/p.pas"), &parser);
  // Looked up once, then loaded: the list repeats.
  EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(),
            "System.SysUtils.pas Classes sub/ab.pas System.SysUtils.pas Classes sub/ab.pas");
}

TEST(PascalDialects, ClassesNestedTooDeepEndTheParse) {
  QString text = QStringLiteral("unit U; interface type T0 = class ");
  for (int i = 1; i <= 40; ++i)
    text += QStringLiteral("type T%1 = class ").arg(i);
  TObjectModel model;
  try {
    ParseText(model, text);
    ADD_FAILURE() << "no error";
  } catch (const EDelphiParserError &e) {
    EXPECT_EQ(e.Message, QStringLiteral("U: Typen zu tief verschachtelt"));
  }
}

TEST(PascalDialects, FreePascalGenericsExpanders) {
  const QString path = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/rtl-generics/src/generics.memoryexpanders.pas");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "the Free Pascal sources are not installed";
  TObjectModel model;
  ParseText(model, QString::fromUtf8(f.readAll()), path);
  EXPECT_EQ(Summary(model).toStdString(),
            "class TProbeSequence {}; class TLinearProbing : TProbeSequence {Probe() body}; "
            "class TQuadraticProbing : TProbeSequence {Probe() body}; class TDoubleHashing : TProbeSequence {Probe() body}; "
            "class TCuckooHashingCfg {LoadFactor() body}; class TStdCuckooHashingCfg : TCuckooHashingCfg {}; "
            "class TDeamortizedCuckooHashingCfg : TCuckooHashingCfg {}; type TDeamortizedCuckooHashingCfg_D2; "
            "class TDeamortizedCuckooHashingCfg_D4 : TDeamortizedCuckooHashingCfg {LoadFactor() body}; "
            "class TDeamortizedCuckooHashingCfg_D6 : TDeamortizedCuckooHashingCfg {LoadFactor() body}; "
            "class TL5CuckooHashingCfg : TCuckooHashingCfg {}");
  TClass *d4 = Find(model, QStringLiteral("TDeamortizedCuckooHashingCfg_D4"));
  ASSERT_TRUE(d4);
  EXPECT_EQ(d4->LineS(), 158);
  EXPECT_EQ(d4->LineE(), 165);
  EXPECT_EQ(d4->PublicLine, 159);
}
