#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {
struct FeatureTest : ::testing::Test {
  TObjectModel model;
  TUnitPackage *unit = model.ModelRoot()->AddUnit(QStringLiteral("Default"));
  TClass *cls = nullptr;
  TDataType *integer = nullptr;
  void SetUp() override {
    cls = unit->MakeClass(QStringLiteral("TCalc"), QString());
    unit->AddClass(cls);
    integer = model.UnknownPackage()->AddDatatype(QStringLiteral("integer"));
  }
  // An operation named name with the given parameter names, all typed integer unless untyped.
  TOperation *Op(TClass *owner, const QString &name, const QStringList &params, bool typed = true) {
    TOperation *o = owner->AddOperation(name, nullptr);
    for (const QString &p : params)
      o->AddParameter(p)->SetTypeClassifier(typed ? integer : nullptr);
    return o;
  }
};
} // namespace

TEST_F(FeatureTest, SignatureTexts) {
  TOperation *max = Op(cls, QStringLiteral("Max"), {QStringLiteral("a"), QStringLiteral("b")});
  max->SetOperationType(otFunction);
  max->SetReturnValue(integer);
  EXPECT_EQ(max->toShortString(QStringLiteral("TCalc")),
            QStringLiteral("function TCalc.Max(a: integer; b: integer): integer"));
  max->SetIsAbstract(true);
  max->SetStatic(true);
  max->SetVisibility(viPrivate);
  EXPECT_EQ(max->toLongString(),
            QStringLiteral("private static abstract function Max(a: integer; b: integer): integer"));

  TOperation *run = Op(cls, QStringLiteral("Run"), {QStringLiteral("x")}, false);
  run->SetOperationType(otProcedure);
  EXPECT_EQ(run->toShortString(), QStringLiteral("procedure Run")); // untyped parameter left out
  TOperation *ctor = Op(cls, QStringLiteral("Create"), {});
  ctor->SetIsAbstract(true);
  ctor->SetVisibility(viPublished);
  EXPECT_EQ(ctor->toLongString(), QStringLiteral("constructor Create"));

  TAttribute *a = cls->AddAttribute(QStringLiteral("count"), integer);
  a->SetVisibility(viPublished);
  EXPECT_EQ(a->toLongString(), QStringLiteral("count: integer"));
  a->SetVisibility(viProtected);
  a->SetValue(QStringLiteral("3"));
  EXPECT_EQ(a->toLongString(), QStringLiteral("protected count: integer"));
  EXPECT_EQ(a->toShortStringNodeValue(), QStringLiteral("count: integer = 3"));
  EXPECT_EQ(cls->AddAttribute(QStringLiteral("raw"), nullptr)->toShortString(), QStringLiteral("raw"));
}

TEST_F(FeatureTest, FindOperationComparesNamesAndParameterNamesOnly) {
  TOperation *foo = Op(cls, QStringLiteral("Foo"), {QStringLiteral("a"), QStringLiteral("b")});
  TOperation probe(nullptr);
  probe.SetName(QStringLiteral("FOO"));
  probe.AddParameter(QStringLiteral("A"));
  probe.AddParameter(QStringLiteral("B")); // untyped, still counts
  EXPECT_EQ(cls->FindOperation(&probe), foo);
  TOperation one(nullptr);
  one.SetName(QStringLiteral("Foo"));
  one.AddParameter(QStringLiteral("a"));
  EXPECT_EQ(cls->FindOperation(&one), nullptr);
  TOperation swapped(nullptr);
  swapped.SetName(QStringLiteral("Foo"));
  swapped.AddParameter(QStringLiteral("b"));
  swapped.AddParameter(QStringLiteral("a"));
  EXPECT_EQ(cls->FindOperation(&swapped), nullptr);
  foo->SetHidden(true);
  EXPECT_EQ(cls->FindOperation(&probe), nullptr);
  EXPECT_THROW(cls->FindOperation(nullptr), EModelError);
}

// The same answers in a class of few features and in one of many, where the operations are
// looked up by name: the first of its name and parameter names in the features' order, also after
// renames, features added after a lookup, and hidden ones.
TEST_F(FeatureTest, FindOperationAnswersAlikeInClassesOfFewAndOfManyFeatures) {
  for (const int others : {0, 3, 40, 2000}) {
    TClass *c = unit->MakeClass(QStringLiteral("TMany%1").arg(others), QString());
    unit->AddClass(c);
    for (int i = 0; i < others; ++i) {
      c->AddAttribute(QStringLiteral("f%1").arg(i), integer);
      Op(c, QStringLiteral("Op%1").arg(i), {QStringLiteral("x")});
    }
    TOperation *hidden = Op(c, QStringLiteral("Run"), {QStringLiteral("a")});
    hidden->SetHidden(true);
    TOperation *run = Op(c, QStringLiteral("Run"), {QStringLiteral("a")});
    TOperation *again = Op(c, QStringLiteral("RUN"), {QStringLiteral("a")});
    TOperation *runTwo = Op(c, QStringLiteral("run"), {QStringLiteral("a"), QStringLiteral("b")});
    const auto find = [&](const char *name, QStringList params) {
      TOperation probe(nullptr);
      probe.SetName(QString::fromLatin1(name));
      for (const QString &p : params)
        probe.AddParameter(p);
      return c->FindOperation(&probe);
    };
    EXPECT_EQ(find("run", {"A"}), run) << others;
    EXPECT_EQ(find("Run", {"a", "b"}), runTwo) << others;
    EXPECT_EQ(find("Run", {"b"}), nullptr) << others;
    EXPECT_EQ(find("Walk", {"a"}), nullptr) << others;
    if (others > 0) {
      EXPECT_EQ(find("op0", {"x"})->Name(), QStringLiteral("Op0")) << others;
      EXPECT_EQ(find("f0", {}), nullptr) << others; // an attribute is no operation
    }
    run->SetName(QStringLiteral("Jog"));
    EXPECT_EQ(find("Run", {"a"}), again) << others;
    EXPECT_EQ(find("jog", {"a"}), run) << others;
    hidden->SetHidden(false);
    EXPECT_EQ(find("Run", {"a"}), hidden) << others;
    TOperation *added = Op(c, QStringLiteral("Later"), {});
    EXPECT_EQ(find("later", {}), added) << others;
    run->SetNameSilently(QStringLiteral("Sprint"));
    EXPECT_EQ(find("sprint", {"a"}), run) << others;
    EXPECT_EQ(find("jog", {"a"}), nullptr) << others;
  }
}

TEST_F(FeatureTest, AttributesIncludePropertiesOperationsDoNot) {
  cls->AddAttribute(QStringLiteral("f"), integer);
  cls->AddProperty(QStringLiteral("P"));
  EXPECT_EQ(cls->GetAttributes()->Count(), 2);
  EXPECT_EQ(cls->GetOperations()->Count(), 0);
  cls->AddAttribute(QStringLiteral("h"), nullptr)->SetHidden(true);
  EXPECT_EQ(cls->GetAttributes()->Count(), 2);
  EXPECT_EQ(cls->GetAllAttributes()->Count(), 3);
}

TEST_F(FeatureTest, ClassifierQueries) {
  TDataType t(unit);
  t.SetName(QStringLiteral("T"));
  EXPECT_EQ(t.getName(), QStringLiteral("java.lang.Object"));
  EXPECT_FALSE(integer->isReference());
  EXPECT_TRUE(cls->isReference());
  cls->SetAncestor(cls); // itself: ignored
  EXPECT_EQ(cls->Ancestor(), nullptr);

  TClass *child = unit->MakeClass(QStringLiteral("TChild"), QString());
  unit->AddClass(child);
  child->SetAncestor(cls);
  TInterface *i = unit->MakeInterface(QStringLiteral("IRun"), QString());
  unit->AddInterface(i);
  child->AddImplements(i);
  child->ViewImplements(i);
  auto descendants = cls->GetDescendants();
  ASSERT_EQ(descendants->Count(), 1);
  EXPECT_EQ(descendants->Next(), child);
  auto implementing = i->GetImplementingClasses();
  ASSERT_EQ(implementing->Count(), 1);
  EXPECT_EQ(implementing->Next(), child);
}

// The documentation keeps what it is given, a character beyond Latin-1 as well; an empty record is
// made only where something is to be kept, and a later empty text clears an earlier one.
TEST_F(FeatureTest, DocumentationKeepsItsTextAndLines) {
  TOperation *op = Op(cls, QStringLiteral("Run"), {});
  op->SetDocumentation(QString(), 0, 0);
  EXPECT_TRUE(op->Documentation()->Description.isEmpty());
  const QString text = QString::fromUtf16(u"/** Gr\u00fc\u00dfe, \u03a9 */");
  op->SetDocumentation(text, 3, 5);
  const TOperation *seen = op;
  EXPECT_EQ(seen->Documentation()->Description.toString(), text);
  EXPECT_EQ(seen->Documentation()->LineS, 3);
  EXPECT_EQ(seen->Documentation()->LineE, 5);
  EXPECT_EQ(op->getFormattedDescription(), text);
  op->SetDocumentation(QString(), 0, 0);
  EXPECT_TRUE(seen->Documentation()->Description.isEmpty());
  EXPECT_EQ(seen->Documentation()->LineS, 0);
  EXPECT_EQ(seen->Documentation()->LineE, 0);
  op->SetDescription(QStringLiteral("line one\r\nline two"));
  EXPECT_EQ(op->getFormattedDescription(), QStringLiteral("line one<br>line two"));
}

// Lines without a comment (-1, as a parse gives them) read the same whether or not a record holds
// them, in every order of the calls that set the lines and the text; the lines of a later call win.
TEST_F(FeatureTest, DocumentationLinesReadTheSameWithAndWithoutARecord) {
  struct Step {
    QString text;
    int lineS, lineE;
  };
  const QString comment = QStringLiteral("/** run */");
  const std::vector<std::vector<Step>> orders = {
      {{QString(), -1, -1}},
      {{QString(), -1, -1}, {QString(), 0, 0}},
      {{QString(), 0, 0}, {QString(), -1, -1}},
      {{comment, 4, 4}, {QString(), -1, -1}},
      {{QString(), -1, -1}, {comment, 4, 6}},
      {{QString(), -1, -1}, {QString(), -1, -1}},
      {{QString(), 2, 2}, {QString(), -1, -1}},
  };
  for (const auto &steps : orders) {
    TOperation *op = Op(cls, QStringLiteral("Run"), {});
    for (const Step &s : steps)
      op->SetDocumentation(s.text, s.lineS, s.lineE);
    const Step &last = steps.back();
    const TOperation *seen = op;
    SCOPED_TRACE(testing::Message() << steps.size() << " steps, last " << last.lineS);
    EXPECT_EQ(seen->Documentation()->Description.toString(), last.text);
    EXPECT_EQ(seen->Documentation()->LineS, last.lineS);
    EXPECT_EQ(seen->Documentation()->LineE, last.lineE);
    // A description given afterwards keeps the lines, as does the writable record.
    op->SetDescription(QStringLiteral("later"));
    EXPECT_EQ(seen->Documentation()->Description.toString(), QStringLiteral("later"));
    EXPECT_EQ(seen->Documentation()->LineS, last.lineS);
    EXPECT_EQ(op->Documentation()->LineE, last.lineE);
  }
}

// An operation's annotation and implementation lines read what was last set, also back to none,
// and none on a new operation; the lines stay apart from each other and from the annotation.
TEST_F(FeatureTest, AnnotationAndImplementationLinesReadWhatWasSet) {
  TOperation *fresh = Op(cls, QStringLiteral("Fresh"), {});
  EXPECT_TRUE(fresh->Annotation().isEmpty());
  EXPECT_EQ(fresh->ImplementationStartLine(), 0);
  EXPECT_EQ(fresh->ImplementationEndLine(), 0);
  fresh->SetAnnotation(QString());
  fresh->SetImplementationStartLine(0);
  EXPECT_TRUE(fresh->Annotation().isEmpty());
  EXPECT_EQ(fresh->ImplementationStartLine(), 0);

  TOperation *op = Op(cls, QStringLiteral("Check"), {QStringLiteral("a")});
  op->SetImplementationEndLine(40);
  EXPECT_EQ(op->ImplementationStartLine(), 0);
  EXPECT_EQ(op->ImplementationEndLine(), 40);
  op->SetImplementationStartLine(33);
  op->SetAnnotation(QStringLiteral("Test"));
  EXPECT_EQ(op->ImplementationStartLine(), 33);
  EXPECT_EQ(op->ImplementationEndLine(), 40);
  EXPECT_EQ(op->Annotation(), QStringLiteral("Test"));
  op->SetImplementationStartLine(0);
  op->SetAnnotation(QString());
  EXPECT_EQ(op->ImplementationStartLine(), 0);
  EXPECT_EQ(op->ImplementationEndLine(), 40);
  EXPECT_TRUE(op->Annotation().isEmpty());
  EXPECT_TRUE(fresh->Annotation().isEmpty());
  EXPECT_EQ(fresh->ImplementationEndLine(), 0);
}

// An operation's parent name reads what was last set, whether it is the owner's name (which the
// operation does not hold itself), another name or none, and beside an annotation, which keeps
// its own value through every change of the parent name.
TEST_F(FeatureTest, ParentnameReadsWhatWasSet) {
  TClass *other = unit->MakeClass(QStringLiteral("TOther"), QString());
  unit->AddClass(other);
  const QString owners = cls->Name();
  const std::vector<std::vector<QString>> orders = {
      {owners},
      {QStringLiteral("TOther")},
      {QString()},
      {owners, QStringLiteral("TOther")},
      {QStringLiteral("TOther"), owners},
      {owners, QString()},
      {QStringLiteral("TOther"), QString(), owners},
      {QStringLiteral("tcalc")}, // differs from the owner's name in case only
  };
  for (const bool annotated : {false, true}) {
    for (const auto &values : orders) {
      TOperation *op = Op(cls, QStringLiteral("Run"), {QStringLiteral("a")});
      EXPECT_TRUE(op->Parentname().isEmpty());
      if (annotated)
        op->SetAnnotation(QStringLiteral("Test"));
      for (const QString &v : values)
        op->SetParentname(v);
      SCOPED_TRACE(testing::Message() << values.size() << " values, last " << values.back().toStdString()
                                      << (annotated ? ", annotated" : ""));
      EXPECT_EQ(op->Parentname(), values.back());
      EXPECT_EQ(op->Annotation(), annotated ? QStringLiteral("Test") : QString());
      op->SetAnnotation(QString());
      EXPECT_EQ(op->Parentname(), values.back());
    }
  }
  // An operation of no owner keeps the name itself.
  TOperation loose(nullptr);
  loose.SetParentname(owners);
  EXPECT_EQ(loose.Parentname(), owners);
  // Another owner's operation is not touched by this one's.
  TOperation *mine = Op(cls, QStringLiteral("A"), {});
  TOperation *theirs = Op(other, QStringLiteral("B"), {});
  mine->SetParentname(owners);
  theirs->SetParentname(owners);
  EXPECT_EQ(mine->Parentname(), owners);
  EXPECT_EQ(theirs->Parentname(), owners);
}

// Every field an entity keeps reads what was last set, on every kind of entity, whatever the
// others hold: the flags and the visibility share their bytes, a classifier's heading line and a
// block depth take less room than a number, and the kinds' own flags stand beside the entity's.
TEST_F(FeatureTest, EveryFieldReadsWhatWasSetOnEveryKind) {
  TOperation *op = Op(cls, QStringLiteral("Run"), {});
  const std::vector<std::pair<const char *, std::function<TModelEntity *()>>> kinds = {
      {"class",
       [&]() -> TModelEntity * {
         TClass *c = unit->MakeClass(QStringLiteral("TMore"), QString());
         unit->AddClass(c);
         return c;
       }},
      {"interface",
       [&]() -> TModelEntity * {
         TInterface *i = unit->MakeInterface(QStringLiteral("IMore"), QString());
         unit->AddInterface(i);
         return i;
       }},
      {"operation", [&]() -> TModelEntity * { return Op(cls, QStringLiteral("Go"), {}); }},
      {"attribute", [&]() -> TModelEntity * { return cls->AddAttribute(QStringLiteral("count"), integer); }},
      {"parameter", [&]() -> TModelEntity * { return op->AddParameter(QStringLiteral("x")); }},
      {"local", [&]() -> TModelEntity * { return op->AddAttribute(QStringLiteral("i"), integer); }},
  };
  for (const auto &[kind, make] : kinds) {
    // Each row sets every field; a row and its neighbours differ in each of them.
    for (int row = 0; row < 8; ++row) {
      TModelEntity *e = make();
      const bool on = row % 2;
      const TVisibility vis = TVisibility(row % 4);
      const int lineS = 10 + row, lineSE = row == 3 ? 0 : 20 + row, lineE = 2000000 + row, column = 70000 + row;
      const int depth = std::vector<int>{0, 1, 12, 201, 0, 32767, 7, 2}[std::size_t(row)];
      e->SetVisibility(vis);
      e->SetIsAbstract(on);
      e->SetStatic(!on);
      e->SetIsFinal(row % 3 == 0);
      e->SethasFinal(row % 3 == 1);
      e->SetIsVisible(row % 4 == 1);
      e->SetIsObject(row % 4 == 2);
      e->SetHidden(row % 4 == 3);
      e->SetPackageAccess(row >= 4);
      e->SetLineS(lineS);
      e->SetLineSE(lineSE);
      e->SetLineE(lineE);
      e->SetSpalte(column);
      e->SetScopeDepth(depth);
      if (auto *a = dynamic_cast<TAttribute *>(e))
        a->SetConnected(row % 3 == 2);
      if (auto *p = dynamic_cast<TParameter *>(e))
        p->SetUsedForAttribute(row % 3 == 2);
      SCOPED_TRACE(testing::Message() << kind << ", row " << row);
      EXPECT_EQ(e->Visibility(), vis);
      EXPECT_EQ(e->IsAbstract(), on);
      EXPECT_EQ(e->Static(), !on);
      EXPECT_EQ(e->IsFinal(), row % 3 == 0);
      EXPECT_EQ(e->hasFinal(), row % 3 == 1);
      EXPECT_EQ(e->IsVisible(), row % 4 == 1);
      EXPECT_EQ(e->IsObject(), row % 4 == 2);
      EXPECT_EQ(e->Hidden(), row % 4 == 3);
      EXPECT_EQ(e->PackageAccess(), row >= 4);
      EXPECT_FALSE(e->Locked());
      EXPECT_EQ(e->LineS(), lineS);
      EXPECT_EQ(e->LineSE(), lineSE);
      EXPECT_EQ(e->LineE(), lineE);
      EXPECT_EQ(e->Spalte(), column);
      EXPECT_EQ(e->ScopeDepth(), depth);
      if (auto *a = dynamic_cast<TAttribute *>(e)) {
        EXPECT_EQ(a->Connected(), row % 3 == 2);
      }
      if (auto *p = dynamic_cast<TParameter *>(e)) {
        EXPECT_EQ(p->UsedForAttribute(), row % 3 == 2);
      }
      // Back to the defaults, the heading line too.
      e->SetLineSE(0);
      EXPECT_EQ(e->LineSE(), 0);
      EXPECT_EQ(e->LineE(), lineE);
    }
  }
}
