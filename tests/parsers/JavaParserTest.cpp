/*
 * Reads small Java texts with the parser and checks what ends up in the object model: classifiers,
 * features, locals, imports, visibility, line numbers and structure blocks. Most cases go through
 * ParseJava, which fills a fresh model and hands back the parser, so that both the model and the
 * parser's own lists can be examined. Cases built on JavaFolder first write source trees to disk,
 * because name resolution there depends on the folders around the parsed file. The last cases feed
 * extreme nesting and sheer volume, and check the error message, what stays in the model and the
 * processor time used. Models are declared before the parsers that fill them and so outlive them.
 */
#include "ParserTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaParser.h"
#include <QDir>
#include <QFile>
#include "common/TestDir.h"
#include <ctime>
#include <gtest/gtest.h>

namespace {
// Parses text as the given file into the model; the parser is returned for its lists and blocks.
std::unique_ptr<TJavaParser> ParseJava(TObjectModel &model, const QString &text,
                                       const QString &file = QStringLiteral("/src/p/A.java"),
                                       const TJavaSettings &settings = TJavaSettings()) {
  // The settings must be in place before ParseStream, which does the whole reading in one call.
  // The parser goes to the caller because ClassImports, FullImports, UserImportClasses and
  // Structures belong to it and not to the model.
  auto p = std::make_unique<TJavaParser>(true);
  p->Settings = settings;
  p->ParseStream(TFileProvider::TextStream(TFileProvider::WithCRLF(text)), model.ModelRoot(), &model, file, false,
                 false);
  return p;
}

// A null classifier gives null, so a failed Find can be passed straight in. Callers that
// dereference the result still rely on the member being there.
TOperation *Op(TClassifier *c, const QString &name) { return c ? Feature<TOperation>(c, name) : nullptr; }

// The first local of that name is returned, so of two locals sharing a name the later one cannot
// be reached this way. The cast relies on LocalAttributes holding nothing but TAttribute. A null
// operation gives null.
TAttribute *Local(TOperation *op, const QString &name) {
  if (op)
    for (TModelEntity *a : op->LocalAttributes())
      if (a->Name() == name)
        return static_cast<TAttribute *>(a);
  return nullptr;
}

QString TypeName(const TAttribute *a) {
  return a && a->TypeClassifier() ? a->TypeClassifier()->Name() : QStringLiteral("<none>");
}

// googletest builds a new fixture object for each test, so every case starts with its own dir and
// sees no files of another.
class JavaFolder : public ::testing::Test {
protected:
  TTestDir dir;
  // Creates the missing folders of a relative name such as "java/util/List.java" and returns the
  // full path, which the cases then pass to the parser as the file's name. The text is on disk by
  // the time the caller continues, since QFile closes when it goes out of scope.
  QString Write(const QString &name, const QString &text) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
};
} // namespace

TEST(JavaParser, PackageAndImports) {
  struct Row {
    const char *text;
    int importStart;
    QStringList classImports, fullImports;
  } rows[] = {
      {"class A {}", 1, {}, {"java.lang."}},
      {"package p;\nclass A {}", 2, {}, {"java.lang."}},
      {"package p;\n\n\nimport java.util.List;\nimport java.io.*;\nimport static org.junit.Assert.*;\nclass A {}",
       4,
       {"List=java.util"},
       {"java.io.", "org.junit.Assert.", "java.lang."}},
      {"import a.X;\nimport b.X;\nclass A {}", 1, {"X=b"}, {"java.lang."}},
  };
  // importStart is the line of the first import (4 in the third row, after the package line and
  // two blank ones). Without imports it is the line after the package, 2, or 1 if there is no
  // package either. An import of one class becomes "Name=package" and a later one of the same
  // simple name replaces it, so a.X and b.X leave "X=b". A whole package, or a static import of
  // all members, becomes a prefix ending in a dot, and "java.lang." closes the parser's list.
  for (const Row &r : rows) {
    TObjectModel model;
    auto p = ParseJava(model, r.text);
    EXPECT_EQ(DefaultUnit(model)->ImportStartline, r.importStart) << r.text;
    EXPECT_EQ(p->ClassImports.toQStringList(), r.classImports) << r.text;
    EXPECT_EQ(p->FullImports.toQStringList(), r.fullImports) << r.text;
    for (const QString &i : r.fullImports) // the unit collects the imports of every file
      EXPECT_TRUE(DefaultUnit(model)->FullImports.Contains(i)) << r.text;
  }
}

// The unit's lists take each import of the files read into it once, compared without case; a
// name with letters beyond ASCII is compared by the lists' own rule.
TEST(JavaParser, TheUnitTakesEachImportOnceWhateverItsCase) {
  // ParseJava is not used here because the shared index has to be set on each parser before its
  // parse begins.
  TObjectModel model;
  const auto index = std::make_shared<TJavaUnitIndex>(); // shared as by the parses of one import
  const QString texts[] = {
      "import java.util.*;\nimport java.util.List;\nclass A {}",
      "import JAVA.UTIL.*;\nimport Java.Util.List;\nimport x.\u00c4.*;\nclass B {}",
      "import X.\u00e4.*;\nimport java.io.*;\nclass C {}",
  };
  int n = 0;
  for (const QString &text : texts) {
    TJavaParser p(true);
    p.Index = index;
    p.ParseStream(TFileProvider::TextStream(text), model.ModelRoot(), &model, QStringLiteral("/src/F%1.java").arg(++n),
                  false, false);
  }
  EXPECT_EQ(DefaultUnit(model)->FullImports.toQStringList(),
            QStringList({"java.lang.", "java.util.", "x.\u00c4.", "java.io."}));
  EXPECT_EQ(DefaultUnit(model)->ClassImports.toQStringList(), QStringList({"List=java.util"}));
}

// One class carries most member forms at once, so that each member also shows that the one before
// it was left at the right place.
TEST(JavaParser, ClassesAndMembers) {
  TObjectModel model;
  ParseJava(
      model,
      "package p;\n"
      "/** A box */\n"
      "public abstract class Box<T> extends Base implements Comparable<Box>, Cloneable {\n"
      "  int a[], b;\n"
      "  private static final String NAME = \"x, y\", OTHER;\n"
      "  protected Box(int n) { }\n"
      "  abstract T get(int i, String... rest);\n"
      "  public <R> void put(final java.util.Map<String, R> m) throws Exception { }\n"
      "  @Override public String toString() { return \"\"; }\n"
      "  static void types(Class<?>... ptypes) { }\n"
      "  void grid(java.util.List<Class<?>>... lists) { }\n"
      "  static class Inner { Inner() {} void run() {} }\n"
      "  enum Color { RED, GREEN; void paint() {} }\n"
      "  private record Pair(int x, int y) implements Cloneable { int sum() { int record = x; return record + y; } }\n"
      "  int after;\n"
      "}\n");
  // The type parameters are part of a classifier's name, so looking for "p.Box" would not do.
  auto *box = Find(model, "p.Box<T>");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->aGeneric, QStringLiteral("T"));
  EXPECT_EQ(box->Documentation()->Description, QStringLiteral("/** A box */"));
  EXPECT_TRUE(box->IsAbstract());
  EXPECT_EQ(box->LineS(), 3);
  EXPECT_EQ(box->LineE(), 16);
  ASSERT_TRUE(box->Ancestor());
  EXPECT_EQ(box->Ancestor()->Name(), QStringLiteral("Base"));
  ASSERT_EQ(box->Implements().size(), 2);
  // The text says Comparable<Box>, yet the model's name for the interface is Comparable<T>.
  EXPECT_EQ(box->Implements()[0]->Name(), QStringLiteral("Comparable<T>"));

  struct AttrRow {
    const char *name, *type;
    TVisibility vis;
    bool isStatic;
    const char *value;
  } attrs[] = {
      {"a", "int[]", viPublic, false, ""},
      {"b", "int", viPublic, false, ""},
      {"NAME", "java.lang.String", viPrivate, true, "\"x, y\""},
      {"OTHER", "java.lang.String", viPrivate, true, ""},
      {"after", "int", viPublic, false, ""},
  };
  // In "int a[], b" the brackets belong to a alone, so b stays int. The comma inside "x, y" does
  // not split the declaration, and OTHER shares the modifiers and type of NAME but not its value.
  // A member without an access modifier counts as viPublic.
  for (const AttrRow &r : attrs) {
    auto *a = Feature<TAttribute>(box, r.name);
    ASSERT_TRUE(a) << r.name;
    EXPECT_EQ(TypeName(a), QString::fromUtf8(r.type)) << r.name;
    EXPECT_EQ(a->Visibility(), r.vis) << r.name;
    EXPECT_EQ(a->Static(), r.isStatic) << r.name;
    EXPECT_EQ(a->Value(), QString::fromUtf8(r.value)) << r.name;
  }

  struct OpRow {
    const char *name;
    TOperationType type;
    TVisibility vis;
    QStringList params;
  } ops[] = {
      {"Box", otConstructor, viProtected, {"n: int"}},
      {"get", otFunction, viPublic, {"i: int", "rest: java.lang.String..."}},
      {"put", otProcedure, viPublic, {"m: java.util.Map<String, R>"}},
      {"toString", otFunction, viPublic, {}},
      {"types", otProcedure, viPublic, {"ptypes: Class<?>..."}},
      {"grid", otProcedure, viPublic, {"lists: java.util.List<Class<?>>..."}},
  };
  // A result type makes a function, void a procedure, and no result type under the class's own
  // name a constructor. Parameter types keep the "..." of a variable argument list, also directly
  // after nested closing brackets as in List<Class<?>>..., while "final" is dropped.
  for (const OpRow &r : ops) {
    TOperation *op = Op(box, r.name);
    ASSERT_TRUE(op) << r.name;
    EXPECT_EQ(op->OperationType(), r.type) << r.name;
    EXPECT_EQ(op->Visibility(), r.vis) << r.name;
    QStringList params;
    for (TModelEntity *e : op->Parameters()) {
      auto *p = static_cast<TParameter *>(e);
      params << p->Name() + ": " + (p->TypeClassifier() ? p->TypeClassifier()->Name() : QString());
    }
    EXPECT_EQ(params, r.params) << r.name;
  }
  EXPECT_TRUE(Op(box, "get")->IsAbstract());
  EXPECT_EQ(Op(box, "paint"), nullptr); // the enumeration yields nothing
  EXPECT_EQ(Op(box, "Pair"), nullptr);  // and so does the record
  EXPECT_EQ(Op(box, "sum"), nullptr);
  // This field stands after the enumeration and the record, so it is found in Box only if both
  // bodies were passed over up to their matching braces. The record's body also uses "record" as a
  // variable name, which must not start another record.
  ASSERT_TRUE(Feature<TAttribute>(box, "after"));
  // A nested class is named by its outer class's full name, type parameters included, then "$" and
  // its own name.
  auto *inner = Find(model, "p.Box<T>$Inner");
  ASSERT_TRUE(inner);
  EXPECT_TRUE(inner->IsVisible());
  ASSERT_TRUE(Op(inner, "Inner"));
  EXPECT_EQ(Op(inner, "Inner")->OperationType(), otConstructor);
  EXPECT_EQ(Op(inner, "run")->OperationType(), otProcedure);
  EXPECT_EQ(Find(model, "p.Box<T>$Color"), nullptr);
}

// Each member keeps the comment before it, also where members of several classes and the names of
// one declaration carry the same text, and where a text goes beyond Latin-1.
TEST(JavaParser, MembersKeepTheirOwnComments) {
  TObjectModel model;
  ParseJava(model, QString::fromUtf16(u"package p;\n"
                                      u"class A {\n"
                                      u"  /** Adds. */\n"
                                      u"  void add(int i) { }\n"
                                      u"}\n"
                                      u"class B {\n"
                                      u"  /** Adds. */\n"
                                      u"  void add(B b) { }\n"
                                      u"  void more() { }\n"
                                      u"}\n"
                                      u"class C {\n"
                                      u"  /** Adds \u00e0 la \u20ac. */\n"
                                      u"  void add(C c) { }\n"
                                      u"}\n"
                                      u"class D {\n"
                                      u"  /** Two. */\n"
                                      u"  int x, y;\n"
                                      u"}\n"));
  // All features of the four classes go into one list in model order, so a comment attached to the
  // wrong member, a lost one or an extra feature shows up as a difference.
  QStringList docs;
  for (const char *name : {"p.A", "p.B", "p.C", "p.D"}) {
    auto *c = Find(model, name);
    ASSERT_TRUE(c) << name;
    for (const TModelEntity *f : c->Features())
      docs << f->Name() + QLatin1Char('=') + f->Documentation()->Description.toString();
  }
  // The entry "more=" is empty because a comment serves the declaration right after it and is not
  // carried on to the next. "int x, y" is one declaration, so both names get its comment.
  EXPECT_EQ(docs, QStringList({QStringLiteral("add=/** Adds. */"), QStringLiteral("add=/** Adds. */"),
                               QStringLiteral("more="), QString::fromUtf16(u"add=/** Adds \u00e0 la \u20ac. */"),
                               QStringLiteral("x=/** Two. */"), QStringLiteral("y=/** Two. */")}));
}

TEST(JavaParser, Interfaces) {
  TObjectModel model;
  ParseJava(model, "package p;\ninterface Shape<S> extends Comparable<S>, Cloneable {\n"
                   "  int SIDES = 4;\n  double area();\n  default String name() { return \"s\"; }\n}\n");
  auto *shape = Find<TInterface>(model, "p.Shape<S>");
  ASSERT_TRUE(shape);
  // The first interface after "extends" also becomes the ancestor, while Extends counts both. As
  // with classes, the type argument S of the text shows as T in the name Comparable<T>.
  ASSERT_TRUE(shape->Ancestor());
  EXPECT_EQ(shape->Ancestor()->Name(), QStringLiteral("Comparable<T>"));
  ASSERT_EQ(shape->Extends().size(), 2);
  EXPECT_EQ(shape->Extends()[1]->Name(), QStringLiteral("Cloneable"));
  ASSERT_TRUE(Feature<TAttribute>(shape, "SIDES"));
  EXPECT_EQ(Feature<TAttribute>(shape, "SIDES")->Value(), QStringLiteral("4"));
  EXPECT_EQ(Op(shape, "area")->OperationType(), otFunction);
  // A default method has a body where area has none; both must be read as operations of the
  // interface.
  EXPECT_TRUE(Op(shape, "name"));
}

TEST(JavaParser, JUnitTestClasses) {
  const char *body = "class T {\n  @Test public void check() {}\n}\n";
  const std::pair<QString, bool> rows[] = {
      {"import static org.junit.Assert.*;\n", true},
      {"import static org.junit.jupiter.api.Assertions.assertEquals;\n", true},
      {"import org.junit.Assert;\n", false},
  };
  // In these rows the static imports from org.junit make T a test class, and the plain import of
  // org.junit.Assert does not. The annotation is kept on the operation only where the class counts
  // as a test class, so the same "@Test" gives "Test" in two rows and an empty text in the third.
  for (const auto &[imports, test] : rows) {
    TObjectModel model;
    ParseJava(model, imports + body, "/src/T.java");
    auto *t = Find(model, "T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->isJUnitTestClass(), test) << qPrintable(imports);
    EXPECT_EQ(Op(t, "check")->Annotation(), test ? QStringLiteral("Test") : QString()) << qPrintable(imports);
  }
}

// The body of m mixes real declarations with look-alikes: plain assignments, calls, a lambda, an
// anonymous class and a local class. What matters is which of them yield locals of m and which do
// not.
TEST(JavaParser, LocalsInMethodBodies) {
  TObjectModel model;
  ParseJava(model,
            "class A {\n"
            "  int field;\n"
            "  static void s() { int a = 5, b; }\n"
            "  void m(java.util.List<String> names) {\n"
            "    for (String s : names) { field++; }\n"
            "    for (i = 0; i < n; i++) {}\n"
            "    for (java.util.Map.Entry<K, V> e : m.entrySet()) {}\n"
            "    try { x = y; foo(); } catch (IOException e) { }\n"
            "    Runnable r = () -> { int inLambda = 1; };\n"
            "    Object o = new Object() { void hidden() { Helper h = null; } };\n"
            "    class Local { void go() {} }\n"
            "    Math.max(1, 2);\n"
            "  }\n"
            "}\n",
            "/src/A.java");
  auto *a = Find(model, "A");
  ASSERT_TRUE(a);
  TOperation *s = Op(a, "s");
  // Both are needed before the lines below dereference them; ASSERT ends the test here if either
  // is missing.
  ASSERT_TRUE(Local(s, "a") && Local(s, "b"));
  EXPECT_EQ(TypeName(Local(s, "a")), QStringLiteral("int"));
  EXPECT_EQ(Local(s, "a")->Value(), QStringLiteral("5"));
  EXPECT_FALSE(Local(s, "a")->Static());
  EXPECT_TRUE(Local(s, "b")->Static()); // the enclosing method's modifiers
  EXPECT_EQ(Local(s, "a")->Visibility(), viPublic);
  EXPECT_TRUE(s->hasSourceCode);

  TOperation *m = Op(a, "m");
  ASSERT_TRUE(m);
  QStringList locals;
  for (TModelEntity *l : m->LocalAttributes())
    locals << l->Name() + ": " + TypeName(static_cast<TAttribute *>(l));
  // The comparison is exact, so it also fixes what stays out: i, which its loop only assigns, the
  // Map.Entry loop variable, and h, which belongs to the anonymous class's method. The single e is
  // the catch parameter, as its type IOException shows. A lambda's body counts as part of the
  // method, hence inLambda.
  EXPECT_EQ(locals,
            QStringList({"s: java.lang.String", "e: IOException", "r: Runnable", "inLambda: int", "o: Object"}));
  // The anonymous class's method reaches no class, but the type it names is known.
  EXPECT_EQ(Op(a, "hidden"), nullptr);
  EXPECT_TRUE(DefaultUnit(model)->FindClassifier("Helper", nullptr, true));
  // Math occurs in m only as the target of a call, and that alone makes it known to the unit.
  EXPECT_TRUE(DefaultUnit(model)->FindClassifier("Math", nullptr, true));
  // A class declared inside a method is named like a member class, with no trace of m in the name.
  auto *local = Find(model, "A$Local");
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->IsVisible());
  EXPECT_TRUE(Op(local, "go"));
}

// A member written in any of these forms is read with every member and class after it: none of
// them ends the class or the file early.
TEST(JavaParser, NoFormEndsTheRestOfTheFile) {
  // The members are UTF-16 because some names go beyond Latin-1; U+1D465 even takes two code
  // units, neither of which is a letter by itself. Other rows hold braces and brackets inside
  // literals, parentheses before a colon, "|" in case labels, and "new" after "::", where no
  // object creation follows.
  struct Row {
    const char16_t *member;
    const char16_t *feature; // the feature the member declares, or empty
  } rows[] = {
      {u"private int a\u00f1o;", u"a\u00f1o"},
      {u"void calcular\u00c1rea() {}", u"calcular\u00c1rea"},
      {u"void caf\u00e9() {}", u"caf\u00e9"},
      {u"int \u5909\u6570 = 1;", u"\u5909\u6570"},
      {u"double \U0001D465;", u"\U0001D465"},
      {u"Object reflected$lookup() { return null; }", u"reflected$lookup"},
      {u"void s(int k) { switch (k) { case (ATTR_SERIAL): break; default: } }", u"s"},
      {u"void t(int k) { switch (k) { case COLOR|ALPHA|(8<<3): break; } }", u"t"},
      {u"int u(boolean c) { return c ? (a):b; }", u"u"},
      {u"int v = c ? (a):b;", u"v"},
      {u"void w() { table['}'] = true; table[']'] = false; }", u"w"},
      {u"void x() { m[\"}\".length()] = 1; }", u"x"},
      {u"void y() { Runnable r = A::new; f(g()::h); }", u"y"},
      {u"static final Factory<A> f = A::new;\n  A(int c) { super(c); }", u"A"},
      {u"static final Function<A, B> g = A::new, h = B::<T>of;\n  A(int c) { }", u"A"},
  };
  // Each form is placed first in A, with a nested class, a method and a second class after it. A
  // brace counted wrongly would put Lookup, after or inB in the wrong class or lose them, so the
  // four lookups together show that the depth was right again after the member.
  for (const Row &r : rows) {
    const QString member = QString::fromUtf16(r.member);
    TObjectModel model;
    ParseJava(model,
              "package p;\nclass A {\n  " + member +
                  "\n  static class Lookup { void inner() {} }\n  void after() {}\n}\nclass B { void inB() {} }\n");
    // A missing class gives false instead of a crash, and searching for TModelEntity lets a row
    // name a field as well as a method.
    const auto has = [&](const char *cls, const QString &feature) {
      TClass *c = Find(model, QString::fromLatin1(cls));
      return c && Feature<TModelEntity>(c, feature);
    };
    EXPECT_TRUE(has("p.A", QString::fromUtf16(r.feature))) << qPrintable(member);
    EXPECT_TRUE(has("p.A", "after")) << qPrintable(member);
    EXPECT_TRUE(has("p.A$Lookup", "inner")) << qPrintable(member);
    EXPECT_TRUE(has("p.B", "inB")) << qPrintable(member);
    // Nothing else became a class of the file.
    QStringList names;
    // The unit also holds types that the text merely names, such as Runnable. The path picks out
    // those declared in the file, and sorting makes the comparison independent of the order of
    // reading.
    for (TModelEntity *e : DefaultUnit(model)->Classifiers())
      if (static_cast<TClassifier *>(e)->Pathname == QStringLiteral("/src/p/A.java"))
        names << e->Name();
    names.sort();
    EXPECT_EQ(names, QStringList({"p.A", "p.A$Lookup", "p.B"})) << qPrintable(member);
  }
}

TEST(JavaParser, UnclosedBodyEndsAtTheNextMember) {
  TObjectModel model;
  // Three braces are open when the single one before next() closes the "if", so broken's body is
  // still open there. An access modifier cannot begin a statement in a method body, and next and
  // count must come out as members of A, not as something inside broken.
  ParseJava(model,
            "class A {\n  void broken() {\n    if (x) {\n  }\n  public int next() { return 1; }\n"
            "  private int count;\n}\n",
            "/src/A.java");
  auto *a = Find(model, "A");
  ASSERT_TRUE(a);
  EXPECT_TRUE(Op(a, "broken"));
  EXPECT_TRUE(Op(a, "next"));
  EXPECT_TRUE(Feature<TAttribute>(a, "count"));
}

// A row passes if the parse returns or throws EJavaParserError naming the file; a crash, an
// endless loop or another exception fails. The rows cover nesting by parentheses, braces,
// anonymous classes and interfaces, a chain of 50000 "else if" that is long in the text but deep
// in the grammar, and a string that never ends.
TEST(JavaParser, HostileInputEnds) {
  const QString rows[] = {
      "class A { void m() { x(" + QString(100000, QLatin1Char('(')) + " } }",
      "class A { void m() " + QString(100000, QLatin1Char('{')),
      "class A { int x = " + QStringLiteral("new B() { ").repeated(20000) + " }",
      "class A { void m() { " + QStringLiteral("if (a) x(); else ").repeated(50000) + "y(); } }",
      QStringLiteral("interface I { ").repeated(50000),
      "class A { void m() { \"unterminated",
      QStringLiteral("@interface X { int v() default 1; } class B {}"),
  };
  for (const QString &text : rows) {
    TObjectModel model;
    try {
      ParseJava(model, text, "/src/A.java");
    } catch (const EJavaParserError &e) { // nested deeper than it is read
      EXPECT_TRUE(e.Message.contains(QStringLiteral("/src/A.java"))) << qPrintable(e.Message);
    }
  }
  TObjectModel model;
  // An annotation type must be passed over completely, including the parentheses and default value
  // of its member, for the class after it to be read.
  ParseJava(model, "@interface X { int v() default 1; }\nclass B { int k; }\n", "/src/B.java");
  EXPECT_TRUE(Find(model, "B"));
  EXPECT_EQ(Find<TInterface>(model, "X"), nullptr); // an annotation type yields nothing
}

TEST(JavaParser, ReimportOnlyShowsTheClassAgain) {
  TObjectModel model;
  ParseJava(model, "class A { int x; }", "/src/A.java");
  auto *a = Find(model, "A");
  ASSERT_TRUE(a);
  // Hiding the class first makes the effect of the second parse visible.
  a->SetIsVisible(false);
  // The second text has a new field y. Since A from this file is already in the model, its
  // features are left as they are and only its visibility is set again.
  ParseJava(model, "class A { int x; int y; }", "/src/A.java");
  EXPECT_TRUE(a->IsVisible());
  EXPECT_EQ(Feature<TAttribute>(a, "y"), nullptr);
}

TEST(JavaParser, HiddenClassesAreNotAdded) {
  // With these two settings a top-level class that is not public stays out of the model
  // altogether. In has no modifier either, but is added with Shown because the filter does not
  // apply to nested classes.
  TJavaSettings settings;
  settings.ShowAlways = false;
  settings.ShowPublicOnly = true;
  TObjectModel model;
  ParseJava(model, "protected class Hidden { }\npublic class Shown { class In {} }\n", "/src/A.java", settings);
  EXPECT_EQ(Find(model, "Hidden"), nullptr);
  ASSERT_TRUE(Find(model, "Shown"));
  EXPECT_TRUE(Find(model, "Shown$In")); // inner classes are always shown
}

TEST(JavaParser, StructureBlocks) {
  TObjectModel model;
  auto p = ParseJava(model,
                     "class A {\n"       // 1
                     "  void m() {\n"    // 2
                     "    if (a)\n"      // 3
                     "      x();\n"      // 4
                     "    while (b) {\n" // 5
                     "      y();\n"      // 6
                     "    }\n"           // 7
                     "  }\n"             // 8
                     "}\n",              // 9
                     "/src/A.java");
  // Blocks are listed as they end, so inner ones come before the blocks around them: the "if" (3
  // to 4), the "while" (5 to 7), then the method and the class. A statement without braces is
  // marked single and reaches to the last line of its one statement.
  struct Row {
    int top, bottom, depth;
    bool single;
  } expected[] = {{3, 4, 3, true}, {5, 7, 3, false}, {2, 8, 2, false}, {1, 9, 1, false}};
  // Fatal, because the loop below indexes four entries.
  ASSERT_EQ(p->Structures.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->Structures[i].Top, expected[i].top) << i;
    EXPECT_EQ(p->Structures[i].Bottom, expected[i].bottom) << i;
    EXPECT_EQ(p->Structures[i].Depth, expected[i].depth) << i;
    // The text is indented by two blanks per level, so the column counted from 1 follows from the
    // depth: depth 3 gives (3 - 1) * 2 + 1 = 5, the column of "if" after four blanks.
    EXPECT_EQ(p->Structures[i].Left, (expected[i].depth - 1) * 2 + 1) << i;
    EXPECT_EQ(p->Structures[i].SingleStatement, expected[i].single) << i;
  }
  EXPECT_EQ(p->MaxDepth, 3);
}

TEST(JavaParser, ImportNames) {
  TJavaParser p(true);
  // Array brackets and "..." are kept aside while the bare name is resolved and stand again in the
  // result. Primitive types, names already qualified, unknown names and the empty text come back
  // unchanged.
  const std::pair<QString, QString> rows[] = {
      {"int", "int"},
      {"int[]", "int[]"},
      {"String...", "java.lang.String..."},
      {"java.util.List", "java.util.List"},
      {"", ""},
      {"String[]", "java.lang.String[]"},
      {"Unknown<T>", "Unknown<T>"},
  };
  for (const auto &[in, out] : rows)
    EXPECT_EQ(p.GetImportName(in), out) << qPrintable(in);
  p.ClassImports.Add("List=java.util");
  // Only the outer name is resolved; the type argument String stays as written, unlike String by
  // itself in the rows above.
  EXPECT_EQ(p.GetImportName("List<String>[]"), QStringLiteral("java.util.List<String>[]"));
  // The order matters: the query before this one resolved List through the import, and that answer
  // outlives the cleared list. Whoever changes imports during a parse must expect names already
  // asked for to keep their first answer.
  p.ClassImports.Clear();
  EXPECT_EQ(p.GetImportName("List"), QStringLiteral("java.util.List")); // from this parse's cache
}

TEST_F(JavaFolder, NamesResolveThroughThePackageFolders) {
  // The folders mirror the packages under one root. List exists in two packages to show which
  // import wins, and Outer$Inner.class is there to be left out.
  Write("java/util/List.java", "package java.util; public interface List<E> {}");
  Write("java/util/ArrayList.java", "package java.util; public class ArrayList<E> {}");
  Write("java/util/AbstractList.java", "package java.util; public abstract class AbstractList<E> {}");
  Write("java/util/Outer$Inner.class", "");
  Write("other/List.java", "package other; public class List {}");
  const QString a = Write("app/A.java", "package app;\nimport java.util.*;\nimport other.*;\n"
                                        "class A { void m() { List<String> list = new ArrayList<>(); } }\n");
  const QString v = Write("java/util/Vector.java", "package java.util;\n"
                                                   "public class Vector<E> extends AbstractList<E> {}\n");
  TObjectModel model;
  QFile file(a);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file's real path is passed on, since nothing else tells the parser where the folders of
  // the imported packages lie.
  auto p = ParseJava(model, QString::fromUtf8(file.readAll()), a);
  EXPECT_TRUE(p->UserImportClasses.Contains("List=java.util.List")); // the package imported first wins
  EXPECT_FALSE(p->UserImportClasses.toQStringList().join(',').contains('$'));
  TAttribute *list = Local(Op(Find(model, "app.A"), "m"), "list");
  EXPECT_EQ(TypeName(list), QStringLiteral("java.util.List<String>"));
  // ArrayList is named only in the "new" expression and must be resolved and known all the same.
  EXPECT_TRUE(DefaultUnit(model)->FindClassifier("java.util.ArrayList", nullptr, true));

  // A class of the file's own package resolves without an import.
  TObjectModel own;
  // A new model is used so that nothing resolved for A.java can help here: AbstractList has to be
  // found through the folder of Vector's own package.
  QFile vf(v);
  ASSERT_TRUE(vf.open(QIODevice::ReadOnly));
  ParseJava(own, QString::fromUtf8(vf.readAll()), v);
  auto *vector = Find(own, "java.util.Vector<E>");
  ASSERT_TRUE(vector && vector->Ancestor());
  EXPECT_EQ(vector->Ancestor()->Name(), QStringLiteral("java.util.AbstractList<E>"));
}

// A package imported whole knows the classes of its folder's class and source files, and only
// those: each answers under its own name in that package.
TEST_F(JavaFolder, AnImportedPackageKnowsTheClassesOfItsFolder) {
  // The files are empty, so the names alone decide. The suffix is compared without case (Odd.JAVA)
  // and only the last one is cut off (a.b.java gives a.b). Names beginning with a dot, names
  // containing "$" and other suffixes are left out.
  for (const char *name : {"p/q/List.java", "p/q/Map.class", "p/q/Odd.JAVA", "p/q/a.b.java", "p/q/.Hidden.java",
                           "p/q/Outer$Inner.class", "p/q/readme.txt"})
    Write(name, "");
  const QString b = Write("app/B.java", "package app;\nimport p.q.*;\nclass B {}\n");
  TObjectModel model;
  QFile file(b);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto p = ParseJava(model, QString::fromUtf8(file.readAll()), b);
  // An entry reads "Simple=package.Simple" and must match as a whole. The false rows are near
  // misses: two known classes paired wrongly, a package name longer or different by a letter, a
  // name cut short, another separator, and empty parts.
  const std::pair<const char *, bool> rows[] = {
      {"List=p.q.List", true},
      {"Map=p.q.Map", true},
      {"Odd=p.q.Odd", true},
      {"a.b=p.q.a.b", true},
      {".Hidden=p.q..Hidden", false},
      {"Outer$Inner=p.q.Outer$Inner", false},
      {"readme=p.q.readme", false},
      {"List=p.q.Map", false},
      {"Map=p.q.List", false},
      {"List=p.r.List", false},
      {"List=p.qq.List", false},
      {"List=p.q.Lis", false},
      {"Lis=p.q.Lis", false},
      {"List=p.q_List", false},
      {"List:p.q.List", false},
      {"=p.q.", false},
      {"", false},
  };
  for (const auto &[entry, known] : rows)
    EXPECT_EQ(p->UserImportClasses.Contains(QString::fromLatin1(entry)), known) << entry;
  // The list written out must agree with what Contains answers. The filter leaves out entries of
  // other packages.
  QStringList ofPackage;
  for (const QString &e : p->UserImportClasses.toQStringList())
    if (e.contains(QLatin1String("=p.q.")))
      ofPackage << e;
  EXPECT_EQ(ofPackage, QStringList({"List=p.q.List", "Map=p.q.Map", "Odd=p.q.Odd", "a.b=p.q.a.b"}));
}

// The importer is given A.java alone and has to find Base.java by itself. A needs Base twice, as
// ancestor and as the type of a field, but the count of files read must stay at two.
TEST_F(JavaFolder, NeededSourcesAreReadOnceThroughTheImporter) {
  const QString base = Write("Base.java", "public class Base { int b; }");
  const QString a = Write("A.java", "public class A extends Base { Base other; }");
  TObjectModel model;
  TJavaImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(a);
  auto *ca = Find(model, "A");
  ASSERT_TRUE(ca && ca->Ancestor());
  // The path shows that the ancestor was read from its own source and is not just a name taken
  // from A's heading.
  EXPECT_EQ(ca->Ancestor()->Pathname, base);
  EXPECT_TRUE(Feature<TAttribute>(ca->Ancestor(), "b"));
  EXPECT_TRUE(model.ModelRoot()->Files.Contains(base));
  EXPECT_EQ(importer.FilesRead.Count(), 2);
}

namespace {
// The thread's processor time: the parse's own cost, whatever else the machine does.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}
} // namespace

// Type arguments and blocks nested far deeper than any source a person writes end the parse with
// a message that names the file and the line, before the stack runs out; what was read stays.
TEST(JavaParser, DeepNestingEndsWithAMessage) {
  const int n = 50000;
  // Repeats the opening n times, puts the inner text in the middle and closes n times; with n = 2,
  // "List<", "X" and ">" would give List<List<X>>.
  const auto deep = [n](const char *open, const char *inner, const char *close) {
    return QString::fromLatin1(open).repeated(n) + QString::fromLatin1(inner) + QString::fromLatin1(close).repeated(n);
  };
  // In every row the deep part stands on the third line, which the message has to name, and the
  // field k on the line before it, so that k has been read when the parse ends.
  const struct {
    const char *what;
    QString text;
  } rows[] = {
      {"a field's type", "class A {\n  int k;\n  " + deep("List<", "X", ">") + " f;\n}"},
      {"a parameter", "class A {\n  int k;\n  void m(" + deep("Map<K, ", "V", ">") + " p) {}\n}"},
      {"a result", "class A {\n  int k;\n  " + deep("Map<K, ", "V", ">") + " m() {}\n}"},
      {"a wildcard", "class A {\n  int k;\n  List<" + deep("? extends List<", "X", ">") + "> f;\n}"},
      {"a local variable", "class A {\n  int k;\n  void m() { " + deep("Set<", "X", ">") + " s; }\n}"},
      {"blocks", "class A {\n  int k;\n  void m() " + deep("{", "", "}") + "\n}"},
  };
  for (const auto &r : rows) {
    TObjectModel model;
    try {
      ParseJava(model, r.text);
      // Reached only if the parse returned normally, which is a failure here: 50000 levels must
      // exceed the limit of 200.
      ADD_FAILURE() << r.what << ": no message";
    } catch (const EJavaParserError &e) {
      const QStringList lines = e.Message.split(QLatin1Char('\n'));
      ASSERT_EQ(lines.size(), 2) << r.what;
      EXPECT_EQ(lines[0], QStringLiteral("Zu tief verschachtelt: mehr als 200 Ebenen")) << r.what;
      EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Datei /src/p/A.java, Zeile 3, bei: "))) << qPrintable(lines[1]);
    }
    // The exception does not undo the model: the class and the members read before the deep part
    // remain, so a caller that catches it has a partly filled class.
    TClass *a = Find(model, "A");
    ASSERT_TRUE(a) << r.what;
    EXPECT_TRUE(Feature<TAttribute>(a, "k")) << r.what;
  }
  // Nesting as real sources have it reads as ever.
  TObjectModel model;
  // Forty levels lie well under the limit. The forty ">" in a row must each close one level,
  // although Java also has the operators ">>" and ">>>".
  ParseJava(model,
            "class A { " + QStringLiteral("Map<K, ").repeated(40) + "V" + QString(40, QLatin1Char('>')) + " f; }");
  ASSERT_TRUE(Find(model, "A"));
  TAttribute *f = Feature<TAttribute>(Find(model, "A"), "f");
  ASSERT_TRUE(f);
  EXPECT_EQ(TypeName(f), QStringLiteral("Map<K, ").repeated(40) + "V" + QString(40, QLatin1Char('>')));
}

// An ancestor's type arguments are read as one text of any depth; resolving them costs their
// length, not its square.
TEST(JavaParser, DeeplyNestedTypeArgumentsResolveInTheirLength) {
  // The extra ">" closes B itself. With 10000 levels this is far beyond the limit of 200, yet no
  // exception is expected, because type arguments after "extends" are not read level by level.
  const QString text = "class A extends B<" + QStringLiteral("List<").repeated(10000) + "X" +
                       QString(10001, QLatin1Char('>')) + " { int k; }";
  TObjectModel model;
  const double start = ThreadSeconds();
  ParseJava(model, text);
  EXPECT_LT(ThreadSeconds() - start, 2.0); // far above the linear cost, far below the square's
  TClass *a = Find(model, "A");
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->Ancestor());
  EXPECT_TRUE(a->Ancestor()->Name().startsWith(QStringLiteral("B<List<List<")));
  EXPECT_TRUE(Feature<TAttribute>(a, "k"));
}

// A text of very many interfaces costs their count, not its square.
TEST(JavaParser, ManyInterfacesReadInTheirCount) {
  // If each new interface were compared with all earlier ones, 100000 of them would take about
  // five billion comparisons, which the time limit below would show.
  QString text;
  for (int i = 0; i < 100000; ++i)
    text += QStringLiteral("interface I%1 {}\n").arg(i);
  TObjectModel model;
  const double start = ThreadSeconds();
  ParseJava(model, text);
  EXPECT_LT(ThreadSeconds() - start, 1.5); // far above the linear cost, far below the square's
  // Finding the last one proves that the text was read to its end, so the short time does not come
  // from stopping early.
  EXPECT_TRUE(Find<TInterface>(model, "I99999"));
}
