#include "ModelTestSupport.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TEntityList.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// The list's entries, read by index and by iteration, which must agree.
std::vector<TModelEntity *> Entries(const TEntityList &list) {
  std::vector<TModelEntity *> byIndex, byIteration(list.begin(), list.end());
  for (qsizetype i = 0; i < list.size(); ++i)
    byIndex.push_back(list[i]);
  EXPECT_EQ(byIndex, byIteration);
  return byIteration;
}

// Compared as vectors: QList's own comparison of two empty lists, one with storage and one
// without, hands a null pointer to memcmp.
std::vector<TModelEntity *> Vec(const QList<TModelEntity *> &list) { return {list.begin(), list.end()}; }
} // namespace

// The compact list keeps its entries in order through growth and removal at every place, and
// answers the questions a list of entities answers (first, last, value beyond the end, index,
// contains) as a QList of the same entries does.
TEST(EntityList, ReadsAsAListOfTheSameEntriesThroughGrowthAndRemoval) {
  std::vector<std::unique_ptr<TModelEntity>> pool;
  for (int i = 0; i < 40; ++i)
    pool.push_back(std::make_unique<TModelEntity>(nullptr));
  for (const int count : {0, 1, 2, 3, 4, 5, 8, 9, 17, 40}) {
    TEntityList list;
    QList<TModelEntity *> expected;
    for (int i = 0; i < count; ++i) {
      list.append(pool[std::size_t(i)].get());
      expected.append(pool[std::size_t(i)].get());
    }
    SCOPED_TRACE(count);
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.isEmpty(), expected.isEmpty());
    EXPECT_EQ(Vec(list.toList()), Vec(expected));
    EXPECT_EQ(Entries(list), std::vector<TModelEntity *>(expected.begin(), expected.end()));
    EXPECT_EQ(list.value(count), nullptr);
    EXPECT_EQ(list.value(-1), nullptr);
    if (count > 0) {
      EXPECT_EQ(list.first(), expected.first());
      EXPECT_EQ(list.last(), expected.last());
      EXPECT_EQ(list.indexOf(expected.last()), count - 1);
    }
    EXPECT_FALSE(list.contains(pool.back().get()) && count < 40);
    // Removal at the front, the middle and the end, and of an entry not there.
    for (const qsizetype at : {qsizetype(0), qsizetype(count / 2), qsizetype(count - 2)}) {
      if (at < 0 || at >= list.size())
        continue;
      TModelEntity *gone = list[at];
      EXPECT_TRUE(list.removeOne(gone));
      expected.removeOne(gone);
      EXPECT_EQ(Vec(list.toList()), Vec(expected));
    }
    EXPECT_FALSE(list.removeOne(nullptr));
    // A list moved or swapped takes its entries along.
    TEntityList other;
    other.swap(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(Vec(other.toList()), Vec(expected));
    TEntityList moved(std::move(other));
    EXPECT_EQ(Vec(moved.toList()), Vec(expected));
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
  }
}

// An operation's parameters in the compact list: a live iterator sees parameters added after it
// was made, a veto of the addition leaves the list as it was, and the operation frees what it
// holds.
TEST(EntityList, AnOperationsParametersFollowAdditionsAndVetoes) {
  TObjectModel model;
  TUnitPackage *unit = model.ModelRoot()->AddUnit(QStringLiteral("Default"));
  TClass *cls = unit->MakeClass(QStringLiteral("TCalc"), QString());
  unit->AddClass(cls);
  TOperation *op = cls->AddOperation(QStringLiteral("Run"), nullptr);
  IModelIteratorPtr live = op->GetParameters();
  EXPECT_FALSE(live->HasNext());
  op->AddParameter(QStringLiteral("a"));
  op->AddParameter(QStringLiteral("b"));
  live->Reset();
  QStringList seen;
  while (live->HasNext())
    seen << live->Next()->Name();
  EXPECT_EQ(seen, QStringList({"a", "b"}));
  EXPECT_EQ(live->Count(), 2);
  RecordingListener veto({LI::IBeforeOperationListener, LI::IAfterOperationListener});
  veto.veto = true;
  op->AddListener(&veto);
  EXPECT_EQ(op->AddParameter(QStringLiteral("c")), nullptr);
  op->RemoveListener(&veto);
  ASSERT_EQ(op->Parameters().size(), 2);
  EXPECT_EQ(op->Parameters()[1]->Name(), QStringLiteral("b"));
  op->NewParameters();
  EXPECT_TRUE(op->Parameters().isEmpty());
  EXPECT_EQ(live->Count(), 0);
}
