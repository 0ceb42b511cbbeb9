/*
 * Checks line-editing helpers that work on strings alone, without an editor control: toggling
 * comments, changing indents, turning hex digits into a character, numbering lines and choosing
 * what Enter inserts. The tests share no state. Helpers that can refuse their input return a
 * struct with a Valid flag, which is checked before the other fields.
 */
#include "editor/core/EditCommands.h"

#include <gtest/gtest.h>

using namespace EditCommands;

TEST(EditCommands, CommentToggleLooksOnlyAtColumnOne) {
  struct Case {
    const char *line, *toggled;
  } cases[] = {
      {"a;", "//a;"}, {"//a;", "a;"}, {"  // a;", "//  // a;"}, // a comment after blanks gets a second one
      {"", "//"},     {"///x", "/x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ToggleLineComment(QString::fromUtf8(c.line)), QString::fromUtf8(c.toggled)) << c.line;
}

// The number is the length the leading run should have, not a change to it: six blanks with 2
// become two, and a line already at 2 stays as it is.
TEST(EditCommands, LeadingRunGrowsAndShrinksToTheStructureIndent) {
  struct Case {
    const char *line;
    int n;
    const char *result;
  } cases[] = {
      {"begin", 2, "  begin"}, {"      x;", 2, "  x;"}, {"\t x;", 1, " x;"}, // tabs count as leading characters
      {"  y", 2, "  y"},       {"   ", 1, " "},         {"z", 0, "z"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WithLeadingRun(QString::fromUtf8(c.line), c.n), QString::fromUtf8(c.result)) << c.line;
}

// The caret column counts from 1 and Start from 0: in "x 41" caret 5 stands behind the last
// character, and the digits start at 2. In "0x41" the x is among the four characters looked at, so
// the input is refused.
TEST(EditCommands, UnicodeInputReadsTheHexDigitsBeforeTheCaret) {
  struct Case {
    const char *line;
    int caretX;
    bool valid;
    int start, length;
    const char16_t *character;
  } cases[] = {
      {"x 41", 5, true, 2, 2, u"A"},    {"00e4", 5, true, 0, 4, u"ä"},
      {"abc20ac", 8, true, 3, 4, u"€"},                               // only the four characters before the caret
      {"41yz", 3, true, 0, 2, u"A"},                                  // the caret in the middle of the line
      {"a b 7e", 7, true, 4, 2, u"~"},                                // after the last inner blank
      {"zz", 3, false, 0, 0, u""},      {"41 ", 4, false, 0, 0, u""}, // a trailing blank is no digit
      {"", 1, false, 0, 0, u""},        {"0x41", 5, false, 0, 0, u""},
      {"d800", 5, false, 0, 0, u""}, // half of a surrogate pair
      {"0000", 5, false, 0, 0, u""},
  };
  for (const Case &c : cases) {
    const TUnicodeInput u = UnicodeInputBefore(QString::fromUtf8(c.line), c.caretX);
    EXPECT_EQ(u.Valid, c.valid) << c.line;
    // For refused input only the flag is checked; the table's zeros are fillers.
    if (!c.valid)
      continue;
    EXPECT_EQ(u.Start, c.start) << c.line;
    EXPECT_EQ(u.Length, c.length) << c.line;
    EXPECT_EQ(u.Character, QString::fromUtf16(c.character)) << c.line;
  }
}

TEST(EditCommands, NumberedLinesArePaddedToTheWidthOfTheirCount) {
  const auto lines = [](int n) {
    QStringList l;
    for (int i = 0; i < n; ++i)
      l << QStringLiteral("x");
    return l;
  };
  // The padding stops at three digits: 12 lines begin with 01 and 100 with 001, but 1000 lines
  // still begin with 001 and simply end with 1000.
  struct Case {
    int n;
    const char *first, *last;
  } cases[] = {{1, "1 x", "1 x"},    {9, "1 x", "9 x"},       {12, "01 x", "12 x"},
               {99, "01 x", "99 x"}, {100, "001 x", "100 x"}, {1000, "001 x", "1000 x"}};
  for (const Case &c : cases) {
    const QStringList numbered = NumberedLines(lines(c.n));
    // Stops the test on a wrong size, since first() and last() need a list that is not empty.
    ASSERT_EQ(numbered.size(), c.n);
    EXPECT_EQ(numbered.first(), QString::fromUtf8(c.first)) << c.n;
    EXPECT_EQ(numbered.last(), QString::fromUtf8(c.last)) << c.n;
  }
  EXPECT_TRUE(NumberedLines({}).isEmpty());
}

// The index is where the upward search begins, that line included, so index 0 yields its own four
// blanks. At index 3 the unindented "x" ends the search, and "begin" further up is not reached.
TEST(EditCommands, EnterTakesTheIndentOfTheNearestNonEmptyLineAbove) {
  const QStringList text = {"    begin", "", "   ", "x"};
  const auto at = [&](int i) { return text.at(i); };
  EXPECT_EQ(AutoIndentAbove(at, 0), QStringLiteral("    "));
  EXPECT_EQ(AutoIndentAbove(at, 2), QStringLiteral("    ")); // blank lines are passed over
  EXPECT_EQ(AutoIndentAbove(at, 3), QString());
  // With nothing but empty lines the search has to end at index 0 and give no indent.
  const QStringList empty = {"", ""};
  EXPECT_EQ(AutoIndentAbove([&](int i) { return empty.at(i); }, 1), QString());
}

TEST(EditCommands, DocumentationCommentsContinueOnEnter) {
  struct Case {
    const char *line;
    bool valid;
    const char *newLine, *below;
  } cases[] = {
      {"  /**", true, "   * ", "   */"}, {"/**  ", true, " * ", " */"},
      {"   * text", true, "   * ", ""}, // the star stays in its column
      {"  /** text", false, "", ""},     {"  *text", false, "", ""},
      {"  x := 1;", false, "", ""},
  };
  for (const Case &c : cases) {
    const TDocCommentEnter d = DocCommentEnter(QString::fromUtf8(c.line));
    EXPECT_EQ(d.Valid, c.valid) << c.line;
    if (!c.valid)
      continue;
    EXPECT_EQ(d.NewLine, QString::fromUtf8(c.newLine)) << c.line;
    EXPECT_EQ(d.LineBelow, QString::fromUtf8(c.below)) << c.line;
    EXPECT_EQ(d.CaretColumn, d.NewLine.size()) << c.line;
  }
}
