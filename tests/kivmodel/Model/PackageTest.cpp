/*
 * Checks names and lookup in the package tree: how a dotted name is split, how classifiers are
 * found by name or path, how dependencies and walks reach other units, and what the config file
 * and debug text look like. The name tests use a bare entity without an owner; the others start
 * from a model with one unit, Default. Several lookups are repeated after renames, new paths and
 * removals, because an answer must follow the present state and not that of an earlier lookup.
 */
#include "ModelTestSupport.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TDataType.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <gtest/gtest.h>

namespace {
struct PackageTest : ::testing::Test {
  TObjectModel model;
  TUnitPackage *unit = model.ModelRoot()->AddUnit(QStringLiteral("Default"));
  // The path is made from the name, so TFoo gets /src/TFoo.pas; the debug text test expects such
  // paths in its output.
  TClass *AddClass(TUnitPackage *u, const QString &name) {
    TClass *c = u->MakeClass(name, QStringLiteral("/src/") + name + QStringLiteral(".pas"));
    u->AddClass(c);
    return c;
  }
};
} // namespace

TEST(EntityNames, ShortNamePackageAndFullName) {
  // Name and package are mostly cut at the last dot, but not in the same way in each row. The
  // trailing dots of String... do not count, array[1..2] keeps its whole name as short name while
  // its package ends at "a.b.array[1.", and for the Map the package is cut before the generic part
  // but the short name inside it. A $ turns into a dot in the short name. Default has an empty
  // full name, unlike Outer$Inner, which has no package either.
  struct Row {
    const char *name, *shortName, *package, *fullName, *withoutOuter;
  } rows[] = {
      {"java.util.List", "List", "java.util", "java.util.List", "java.util.List"},
      {"Outer$Inner", "Outer.Inner", "", "Outer$Inner", "Inner"},
      {"java.lang.String...", "String...", "java.lang", "java.lang.String...", "java.lang.String..."},
      {"a.b.array[1..2]", "a.b.array[1..2]", "a.b.array[1.", "a.b.array[1..2]", "a.b.array[1..2]"},
      {"java.util.Map<java.lang.String,X>", "String,X>", "java.util", "java.util.Map<java.lang.String,X>",
       "java.util.Map<java.lang.String,X>"},
      {"Default", "Default", "", "", ""},
  };
  for (const Row &r : rows) {
    TModelEntity e(nullptr);
    e.SetName(QString::fromLatin1(r.name));
    EXPECT_EQ(e.ShortName(), QString::fromLatin1(r.shortName)) << r.name;
    EXPECT_EQ(e.Package(), QString::fromLatin1(r.package)) << r.name;
    EXPECT_EQ(e.Fullname(), QString::fromLatin1(r.fullName)) << r.name;
    EXPECT_EQ(e.GetFullNameWithoutOuter(), QString::fromLatin1(r.withoutOuter)) << r.name;
  }
  // Slashes do not divide a name, so this one stays whole.
  TModelEntity e(nullptr);
  e.SetName(QStringLiteral("java/lang/String"));
  EXPECT_EQ(e.ShortName(), QStringLiteral("java/lang/String"));
  // The short name was asked for just before, so an answer kept from then would show here.
  e.SetName(QStringLiteral("java.lang.String"));
  EXPECT_EQ(e.ShortName(), QStringLiteral("String"));
  EXPECT_EQ(e.Package(), QStringLiteral("java.lang"));
}

// A silent rename keeps the package the last notifying rename gave (cut before any generic part),
// where a name never renamed gives its own; the short name always follows the name.
TEST(EntityNames, SilentRenamesKeepThePackageOfTheLastRename) {
  // A null renamed stands for an entity that has had silent names alone. An empty package counts
  // as kept too: List followed by a silent a.b.C still gives an empty one.
  struct Row {
    const char *renamed, *silently, *package, *shortName;
  } rows[] = {
      {"java.util.List", "Other.Thing", "java.util", "Thing"},
      {"java.util.Map<java.lang.String,X>", "a.B", "java.util", "B"},
      {"java.util.List", "java.util.Set", "java.util", "Set"},
      {"List", "a.b.C", "", "C"},
      {nullptr, "a.b.C", "a.b", "C"},
      {"a.b.C", "X", "a.b", "X"},
  };
  for (const Row &r : rows) {
    TModelEntity e(nullptr);
    if (r.renamed) {
      e.SetName(QString::fromLatin1(r.renamed));
      EXPECT_FALSE(e.ShortName().isEmpty()); // asked before the silent rename as well
    }
    e.SetNameSilently(QString::fromLatin1(r.silently));
    EXPECT_EQ(e.Package(), QString::fromLatin1(r.package)) << r.renamed << " " << r.silently;
    EXPECT_EQ(e.ShortName(), QString::fromLatin1(r.shortName)) << r.renamed << " " << r.silently;
    // A second silent name tells the two cases apart: after an earlier SetName the package stays
    // at r.package, without one it moves on to z.
    e.SetNameSilently(QStringLiteral("z.Y"));
    EXPECT_EQ(e.Package(), QString::fromLatin1(r.renamed ? r.package : "z")) << r.renamed << " " << r.silently;
    // A notifying rename sets the package anew in both cases.
    e.SetName(QStringLiteral("p.Q"));
    EXPECT_EQ(e.Package(), QStringLiteral("p"));
    EXPECT_EQ(e.ShortName(), QStringLiteral("Q"));
  }
}

TEST_F(PackageTest, FindClassifierCaseKindHiddenAndDependencies) {
  TClass *foo = AddClass(unit, QStringLiteral("TFoo"));
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("tfoo"), ClassOf<TClass>(), false), foo);
  // The last argument asks for the exact case, so tfoo no longer matches TFoo.
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("tfoo"), ClassOf<TClass>(), true), nullptr);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TFoo"), ClassOf<TInterface>(), false), nullptr);
  foo->SetHidden(true);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TFoo"), ClassOf<TClass>(), false), nullptr);
  // Without a class to look for, hidden classifiers are found as well; with one, as above, they
  // are passed over.
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TFoo"), nullptr, false), foo);

  TUnitPackage *near = model.ModelRoot()->AddUnit(QStringLiteral("Near"));
  TUnitPackage *far = model.ModelRoot()->AddUnit(QStringLiteral("Far"));
  TClass *inNear = AddClass(near, QStringLiteral("TNear"));
  AddClass(far, QStringLiteral("TFar"));
  // Makes the chain Default, Near, Far. A lookup looks into the units it depends on directly and
  // does not follow their dependencies.
  unit->AddUnitDependency(near, viPublic);
  near->AddUnitDependency(far, viPublic);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TNear")), inNear);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TFar")), nullptr); // two dependencies away
  try {
    // A unit may not depend on itself.
    unit->AddUnitDependency(unit, viPublic);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, QStringLiteral("TUnitPackageAddUnitDependency invalid parameter"));
  }
}

TEST_F(PackageTest, LookupKeepsListOrderAndFollowsRenames) {
  TClass *first = AddClass(unit, QStringLiteral("Twin"));
  TDataType *second = unit->AddDatatype(QStringLiteral("TWIN"));
  // Both names match when case is ignored, so the place in the list decides and the class added
  // first wins.
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("twin")), first);
  // The exact case passes over Twin, although it stands first.
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("TWIN"), nullptr, true), second);
  first->SetName(QStringLiteral("Renamed"));
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("twin")), second);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("renamed")), first);
  second->SetNameSilently(QStringLiteral("Quiet")); // without notification, still indexed
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("twin")), nullptr);
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("quiet")), second);
  second->SetNameSilently(QStringLiteral("TWIN"));
  // Deleting ignores case too, so this takes out Renamed; first must not be used after it. second
  // got its old name back just before and is the one classifier left.
  unit->DeleteObject(QStringLiteral("RENAMED"));
  EXPECT_EQ(unit->FindClassifier(QStringLiteral("Renamed")), nullptr);
  EXPECT_EQ(unit->Classifiers().size(), 1);
}

TEST_F(PackageTest, AddClassOfAnExistingNameAnnouncesTheExistingClass) {
  TClass *existing = AddClass(unit, QStringLiteral("TA"));
  RecordingListener l({LI::IBeforeUnitPackageListener, LI::IAfterUnitPackageListener});
  unit->AddListener(&l);
  // Lives on the stack. That is fine because the unit already has a TA and does not take this one;
  // a list that kept it would hold a dangling pointer after the test.
  TClass second(unit);
  second.SetName(QStringLiteral("TA"));
  unit->AddClass(&second);
  EXPECT_EQ(l.calls, QStringList({"AddChild TA", "AddChild TA"}));
  // The calls carry just the name, which both classes share, so the list has to show that existing
  // is still the one entry.
  EXPECT_EQ(unit->Classifiers(), QList<TModelEntity *>{existing});
  unit->RemoveListener(&l);
}

TEST_F(PackageTest, WalksLeaveOutTheUnknownPackage) {
  EXPECT_EQ(model.ModelRoot()->GetAllClassifiers()->Count(), 0);
  AddClass(model.UnknownPackage(), QStringLiteral("TObject"));
  TClass *a = AddClass(unit, QStringLiteral("TA"));
  // Handed over to the root by AddPackage; the test does not delete it.
  auto *sub = new TLogicPackage(nullptr);
  sub->SetNameSilently(QStringLiteral("sub"));
  model.ModelRoot()->AddPackage(sub);
  TClass *b = AddClass(sub->AddUnit(QStringLiteral("Inner")), QStringLiteral("TB"));
  auto all = model.ModelRoot()->GetAllClassifiers();
  // TObject is not among them, though it was added first: the walk leaves out the unknown package
  // but goes down into sub.
  ASSERT_EQ(all->Count(), 2);
  EXPECT_EQ(all->Next(), a);
  EXPECT_EQ(all->Next(), b);
  // Found inside sub, so the search descends, and it ignores case unless told otherwise.
  EXPECT_NE(model.ModelRoot()->FindUnitPackage(QStringLiteral("INNER")), nullptr);
  EXPECT_EQ(model.ModelRoot()->FindUnitPackage(QStringLiteral("INNER"), true), nullptr);
}

TEST_F(PackageTest, ConfigFileTakesTheDiagramExtensionAndIsInherited) {
  model.ModelRoot()->SetConfigFile(QStringLiteral("/home/u/my.project/Unit1.pas"));
  // The extension .pas is replaced, while the dot in the folder my.project stays as it is.
  EXPECT_EQ(model.ModelRoot()->ConfigFile(), QStringLiteral("/home/u/my.project/Unit1.uml"));
  // The unit has no config file of its own and answers with that of the root.
  EXPECT_EQ(unit->ConfigFile(), QStringLiteral("/home/u/my.project/Unit1.uml"));
  model.ModelRoot()->SetConfigFile(QString()); // ignored
  EXPECT_EQ(model.ModelRoot()->ConfigFile(), QStringLiteral("/home/u/my.project/Unit1.uml"));
  model.ModelRoot()->SetConfigFile(QStringLiteral("/home/u/my.project/Makefile"));
  // Makefile has no extension, so .uml is appended. Cutting at the last dot of the whole path
  // would have hit the folder name instead.
  EXPECT_EQ(model.ModelRoot()->ConfigFile(), QStringLiteral("/home/u/my.project/Makefile.uml"));
}

TEST_F(PackageTest, DebugTextsListPackagesClassesAndFiles) {
  TClass *base = AddClass(model.UnknownPackage(), QStringLiteral("TObject"));
  TClass *a = AddClass(unit, QStringLiteral("TA"));
  a->SetAncestor(base);
  TDataType *integer = model.UnknownPackage()->AddDatatype(QStringLiteral("Integer"));
  a->AddAttribute(QStringLiteral("x"), integer)->SetVisibility(viPrivate);
  TOperation *op = a->AddOperation(QStringLiteral("Max"), integer);
  op->SetOperationType(otFunction);
  op->SetVisibility(viPublic);
  model.ModelRoot()->Files.Add(QStringLiteral("/src/a.pas"));
  // Line ends are \r\n on every platform, and the unknown package follows in a section of its own
  // after the files. Operations show their visibility, as in "public function Max: Integer"; the
  // attribute x is private but is printed without it.
  const QString expected =
      QStringLiteral("LogicPackage \r\nPackages\r\nDefault\r\n\r\nClasses\r\n"
                     "#1 TA -  - /src/TA.pas\r\nAncestor: TObject\r\n--- Attributes ---\r\nx: Integer\r\n"
                     "--- Operations ---\r\npublic function Max: Integer\r\n-------------------------\r\n"
                     "\r\nFiles: \r\n/src/a.pas\r\n-------------------------\r\n"
                     "UnitPackage: <<Unknown>>\r\nTObject -  - /src/TObject.pas\r\n--- Attributes ---\r\n"
                     "--- Operations ---\r\n-------------------------\r\nInteger -  - \r\n--- Attributes ---\r\n"
                     "--- Operations ---\r\n-------------------------\r\n");
  EXPECT_EQ(model.debug(), expected);
}

// A file's classifier is found by its path: the first in the list of those read from it, also
// when paths are given or changed after earlier lookups, and no longer once it is taken out.
TEST_F(PackageTest, FindClassFollowsPathsGivenAfterwardsAndRemovals) {
  const QString a = QStringLiteral("/src/A.java"), b = QStringLiteral("/src/B.java");
  TClass *first = unit->MakeClass(QStringLiteral("A"), a);
  unit->AddClass(first);
  TClass *second = unit->MakeClass(QStringLiteral("A2"), a);
  unit->AddClass(second);
  TClass *later = unit->MakeClass(QStringLiteral("B"), QString()); // known before its file is read
  unit->AddClass(later);
  // first and second share this path, and the one earlier in the list is given.
  EXPECT_EQ(unit->FindClass(a), first);
  EXPECT_EQ(unit->FindClass(b), nullptr);

  later->SetPathname(b);
  EXPECT_EQ(unit->FindClass(b), later);
  // later had this path before, but first stands earlier in the list and so wins; the path a is
  // left to second.
  first->SetPathname(b); // the first of both paths now
  EXPECT_EQ(unit->FindClass(a), second);
  EXPECT_EQ(unit->FindClass(b), first);
  // An empty path takes second out of the lookup, and nothing is left for a.
  second->SetPathname(QString());
  EXPECT_EQ(unit->FindClass(a), nullptr);

  // Removes first and not A2, as the whole name has to match; b then falls back to later.
  unit->DeleteObject(QStringLiteral("A"));
  EXPECT_EQ(unit->FindClass(b), later);
  TClass *again = unit->MakeClass(QStringLiteral("A"), a);
  unit->AddClass(again);
  // The path found nothing a moment ago; a class added afterwards is found all the same.
  EXPECT_EQ(unit->FindClass(a), again);
}
