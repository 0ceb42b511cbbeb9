/*
 * Checks StringList through its public calls: lookup, sorting, name=value pairs, splitting and
 * joining, attached objects and reordering. Each test builds its own lists, so nothing carries
 * over between them. Most compare the whole content through toQStringList, which makes order and
 * count part of the check.
 */
#include "platform/StringList.h"

#include <gtest/gtest.h>

TEST(StringList, CaseInsensitiveByDefault) {
  StringList l{"Alpha", "beta"};
  EXPECT_EQ(l.IndexOf("ALPHA"), 0);
  EXPECT_EQ(l.IndexOf("Beta"), 1);
  l.setCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("ALPHA"), -1);
}

TEST(StringList, SortedIgnoresDuplicatesAndKeepsOrder) {
  StringList l;
  l.setSorted(true);
  // "apple" and "PEAR" differ from stored items only in case, so three of the five words remain.
  for (const char *s : {"pear", "Apple", "apple", "fig", "PEAR"})
    l.Add(s);
  EXPECT_EQ(l.toQStringList(), (QStringList{"Apple", "fig", "pear"}));
  EXPECT_EQ(l.Add("FIG"), 1); // the existing index comes back
  // A sorted list decides positions itself, so inserting at a chosen index is refused.
  EXPECT_THROW(l.Insert(0, "x"), EStringListError);

  StringList dup;
  dup.setDuplicates(TDuplicates::dupAccept);
  dup.setSorted(true);
  dup.Add("b");
  dup.Add("a");
  dup.Add("b");
  EXPECT_EQ(dup.toQStringList(), (QStringList{"a", "b", "b"}));
  StringList err;
  err.setDuplicates(TDuplicates::dupError);
  err.setSorted(true);
  err.Add("x");
  EXPECT_THROW(err.Add("X"), EStringListError);
}

TEST(StringList, CaseSensitiveSortPutsLowerCaseFirst) {
  StringList l{"B", "a", "A", "b"};
  l.setCaseSensitive(true);
  l.Sort();
  // Case only breaks ties between equal letters; plain character code order would give A, B, a, b.
  EXPECT_EQ(l.toQStringList(), (QStringList{"a", "A", "b", "B"}));
}

TEST(StringList, NamesAndValues) {
  StringList l{"Key=v1", "other=x=y", "plain"};
  EXPECT_EQ(l.Values("KEY"), "v1");
  // Only the first equals sign separates, so the second stays in the value.
  EXPECT_EQ(l.Values("other"), "x=y");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(1), "x=y");
  l.setValues("new", "1");
  EXPECT_EQ(l.Strings(3), "new=1");
  // The name is found regardless of case, but the whole item is rewritten, so "Key" becomes "key".
  l.setValues("key", "v2");
  EXPECT_EQ(l.Strings(0), "key=v2");
  // An empty value removes the item, taking the count from four to three.
  l.setValues("other", "");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.IndexOfName("other"), -1);
}

TEST(StringList, TextJoinsWithCrLfAndSplitsAnyBreak) {
  StringList l{"a", "", "b"};
  EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
  // "\r\n" counts as one break and the last break opens no further item: four breaks, four items.
  l.setText("x\ny\r\nz\rw\r\n");
  EXPECT_EQ(l.toQStringList(), (QStringList{"x", "y", "z", "w"}));
  l.setText("");
  EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, CommaTextTable) {
  struct Case {
    QStringList items;
    QString text;
  } cases[] = {
      {{"a", "b"}, "a,b"}, {{"a b", "c"}, "\"a b\",c"}, {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{""}, "\"\""},      {{"x,y"}, "\"x,y\""},        {{}, ""},
  };
  // A single empty item is written as a quoted pair, which keeps it distinct from an empty list.
  for (const Case &c : cases) {
    StringList l(c.items);
    EXPECT_EQ(l.CommaText(), c.text) << c.text.toStdString();
    StringList back;
    back.setCommaText(c.text);
    EXPECT_EQ(back.toQStringList(), c.items) << c.text.toStdString();
  }
  StringList l;
  // Without StrictDelimiter spaces separate as well; with it only Delimiter does, so "one two"
  // stays whole.
  l.setCommaText("one two, three");
  EXPECT_EQ(l.toQStringList(), (QStringList{"one", "two", "three"}));
  l.StrictDelimiter = true;
  l.Delimiter = ';';
  l.setDelimitedText("one two;three");
  EXPECT_EQ(l.toQStringList(), (QStringList{"one two", "three"}));
}

TEST(StringList, ObjectsFollowTheirStrings) {
  int a = 1, b = 2;
  StringList l;
  l.AddObject("b", &b);
  l.AddObject("a", &a);
  // Sorting after the adds has to carry each pointer along with its string.
  l.setSorted(true);
  EXPECT_EQ(l.ObjectAs<int>(0), &a);
  EXPECT_EQ(l.IndexOfObject(&b), 1);
  l.Delete(0);
  EXPECT_EQ(*l.ObjectAs<int>(0), 2);
  EXPECT_THROW(l.Strings(5), EStringListError);
}

TEST(StringList, MoveAndExchange) {
  StringList l{"a", "b", "c"};
  l.Move(0, 2);
  EXPECT_EQ(l.toQStringList(), (QStringList{"b", "c", "a"}));
  l.Exchange(0, 1);
  EXPECT_EQ(l.toQStringList(), (QStringList{"c", "b", "a"}));
}
