/*
 * Checks how model iterators walk a list of entities: in which order, through which filters, and
 * what happens at the end. Add fills the fixture's list and keeps ownership in a vector beside it,
 * and the tests compare the names or counts an iterator gives. An iterator built from another one
 * uses up what is left of its source, so the source is Reset before the next iterator is built on
 * it.
 */
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TIteratorFilter.h"
#include "kivmodel/Model/TModelIterator.h"
#include "kivmodel/Model/TOperation.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
struct IteratorTest : ::testing::Test {
  std::vector<std::unique_ptr<TModelEntity>> owned;
  QList<TModelEntity *> list;
  template <class T> T *Add(const QString &name, TVisibility v = viPublic, bool hidden = false) {
    auto e = std::make_unique<T>(nullptr);
    e->SetNameSilently(name);
    e->SetVisibility(v);
    e->SetHidden(hidden);
    list.append(e.get());
    owned.push_back(std::move(e));
    return static_cast<T *>(owned.back().get());
  }
  // Drains the iterator; it gives nothing more until a Reset.
  static QStringList Names(IModelIterator &it) {
    QStringList r;
    while (it.HasNext())
      r << it.Next()->Name();
    return r;
  }
};
} // namespace

TEST_F(IteratorTest, EmptyCountResetAndEnd) {
  TModelIterator empty(&list, false);
  EXPECT_FALSE(empty.HasNext());
  EXPECT_EQ(empty.Count(), 0);
  try {
    empty.Next();
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, QStringLiteral("TModelIterator.Next at end"));
  }
  Add<TAttribute>("a");
  Add<TAttribute>("b");
  TModelIterator it(&list, false);
  it.Next();
  // Asked after one step and still 2: Count covers the whole walk, not what is left.
  EXPECT_EQ(it.Count(), 2);
  it.Next();
  EXPECT_FALSE(it.HasNext());
  it.Reset();
  EXPECT_EQ(Names(it), QStringList({"a", "b"}));
}

TEST_F(IteratorTest, OrdersByVisibilityThenNameOrByNameAlone) {
  Add<TAttribute>("c", viPublic);
  Add<TAttribute>("A", viPublic);
  Add<TAttribute>("b", viPrivate);
  TModelIterator base(&list, false);
  TModelIterator byVisibility(base, ioVisibility);
  EXPECT_EQ(Names(byVisibility), QStringList({"b", "A", "c"}));
  // byVisibility has used base up, so byName would find nothing without this.
  base.Reset();
  TModelIterator byName(base, ioAlpha);
  EXPECT_EQ(Names(byName), QStringList({"A", "b", "c"}));
}

TEST_F(IteratorTest, FiltersTakeWhatRemainsOfTheSource) {
  for (const char *n : {"1", "2", "3", "4", "5"})
    Add<TAttribute>(n);
  TModelIterator base(&list, false);
  base.Next();
  base.Next();
  TModelIterator rest(base, nullptr, ioNone);
  EXPECT_EQ(Names(rest), QStringList({"3", "4", "5"}));
  EXPECT_FALSE(base.HasNext());
}

TEST_F(IteratorTest, ClassAndVisibilityFilter) {
  Add<TAttribute>("priv", viPrivate);
  Add<TAttribute>("prot", viProtected);
  Add<TProperty>("prop", viPublished);
  Add<TOperation>("op", viPublic);
  Add<TAttribute>("hidden", viPublic, true);
  TModelIterator base(&list, false);
  TModelIterator attrs(base, ClassOf<TAttribute>(), viPrivate, ioNone, true);
  // prop passes as a TAttribute too; op fails on its class.
  EXPECT_EQ(Names(attrs), QStringList({"priv", "prot", "prop", "hidden"}));
  base.Reset();
  TModelIterator visible(base, viProtected);
  // viProtected is the lowest visibility let through; hidden is public but left out as well.
  EXPECT_EQ(Names(visible), QStringList({"prot", "prop", "op"}));
  base.Reset();
  TEntitySkipFilter skip(list.first());
  TModelIterator skipped(base, &skip, ioNone);
  // Five entities less priv, the first; the hidden one is counted.
  EXPECT_EQ(skipped.Count(), 4);
}
