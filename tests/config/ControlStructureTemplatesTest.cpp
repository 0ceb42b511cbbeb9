/*
 * Checks the line lists that MakeControlStructureTemplates returns per numeric tag, built from an
 * indent alone or with the lines of a template file laid over them. The first test pins built-in
 * text and the set of tags. The second runs a table of file contents and compares one tag per
 * case, then looks at tag 9.
 */
#include "config/store/ControlStructureTemplates.h"

#include <gtest/gtest.h>

TEST(ControlStructureTemplates, BuiltInLinesFollowTheIndent) {
  const TControlStructureTemplates t = MakeControlStructureTemplates(3);
  EXPECT_EQ(t.value(2), (QStringList{"while | do begin ", "   ", "end;"}));
  EXPECT_EQ(t.value(4), (QStringList{"repeat ", "   |", "until ;"}));
  EXPECT_EQ(t.value(5).size(), 8);
  // Two levels of an indent of 3 give the six blanks before the semicolon.
  EXPECT_EQ(t.value(5).at(2), QStringLiteral("      ;"));
  EXPECT_EQ(t.keys(), (QList<int>{1, 2, 3, 4, 5, 9}));
}

TEST(ControlStructureTemplates, OverrideSectionsReplaceTheirTagsOnly) {
  struct Case {
    const char *name;
    QStringList file;
    int tag;
    QStringList expected; // empty: the section left the template empty
    bool builtIn;         // the tag keeps its built-in lines
  } cases[] = {
      {"marker without case",
       {"#WHILE", "while | do", "end;", "#for", "for |", "", "end"},
       2,
       {"while | do", "end;"},
       false},
      {"a later section", {"#WHILE", "while | do", "#for", "for |", "", "end"}, 3, {"for |", "", "end"}, false},
      {"empty before a hash line", {"#do", "#while", "w"}, 4, {}, false},
      {"empty at the end", {"x", "#switch"}, 5, {}, false},
      {"marker with a trailing blank", {"#if ", "if |", "end"}, 1, {}, true},
      {"#ifelse begins no #if", {"#ifelse", "if | then", "", "else", "", "end"}, 1, {}, true},
      {"#ifelse has its own", {"#ifelse", "if | then", "#x"}, 9, {"if | then"}, false},
      {"the first marker line counts", {"#for", "a", "#for", "b"}, 3, {"a"}, false},
  };
  for (const Case &c : cases) {
    const TControlStructureTemplates t = MakeControlStructureTemplates(2, c.file);
    if (c.builtIn)
      EXPECT_EQ(t.value(c.tag), BuiltInControlStructureTemplate(c.tag, 2)) << c.name;
    else
      EXPECT_EQ(t.value(c.tag), c.expected) << c.name;
    // Tag 9 has to stay filled in each case, since a section for another tag must not empty it.
    EXPECT_EQ(t.value(9).isEmpty(), c.tag == 9 ? c.expected.isEmpty() : false) << c.name;
  }
}
