/*
 * Checks how nested blocks of lines become colours and indents, and how two lists of blocks are
 * compared. Block builds the data, a TStructures list takes ownership through Add, and the free
 * functions look blocks up by line or index, with -1 for no block. Colours come from depth,
 * saturation and background. Blocks removed from a list go to a pool, from which NewStructure
 * serves first.
 */
#include "editor/core/TStructures.h"

#include <climits>
#include <gtest/gtest.h>

using namespace StructureColoring;

namespace {

// A block of lines top..bottom with a head ending at headEnd and a foot starting at footStart.
std::unique_ptr<TStructureEx> Block(int depth, int top, int headEnd, int footStart, int bottom, bool single = false) {
  auto s = std::make_unique<TStructureEx>();
  s->FDepth = depth;
  s->FTextRect = {1, top, 1, bottom};
  s->FTopBottom = headEnd;
  s->FBottomTop = footStart;
  s->FSingleStatement = single;
  return s;
}

// Red is the lowest byte: Rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
TColor Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

} // namespace

TEST(StructureColoring, DepthColoursCycleAndDarkenOnADarkBackground) {
  const TColor white = Rgb(255, 255, 255);
  // Four hues take turns, so depths 1, 5 and 9 are all green. Saturation 10 on white lowers the
  // other two channels by 50, from 255 to 205.
  EXPECT_EQ(StructureColorDepth(1, 10, white), Rgb(205, 255, 205));
  EXPECT_EQ(StructureColorDepth(5, 10, white), StructureColorDepth(1, 10, white));
  EXPECT_EQ(StructureColorDepth(9, 10, white), StructureColorDepth(1, 10, white));
  struct Case {
    int depth;
    TColor background, expected;
  } cases[] = {
      {2, white, Rgb(255, 255, 205)},          // yellow
      {3, white, Rgb(255, 205, 205)},          // red
      {4, white, Rgb(205, 255, 255)},          // cyan
      {1, Rgb(30, 30, 127), Rgb(80, 100, 80)}, // dark: value 100
  };
  for (const Case &c : cases)
    EXPECT_EQ(StructureColorDepth(c.depth, 10, c.background), c.expected) << c.depth;
  EXPECT_EQ(StructureColorDepth(2, 0, white), white); // no saturation: grey of the value
}

TEST(StructureColoring, EmptyListsAnswerNone) {
  TStructures s;
  for (int line : {0, 1, 50}) {
    EXPECT_EQ(StructureIndex(s, line), -1);
    EXPECT_EQ(StructureIndent(s, line, 2), -1);
  }
  EXPECT_EQ(StructureLineColor(s, 1, 0, false, 5, 0xFFFFFF), 0xFFFFFF);
  // Two empty lists answer 1, whereas equal lists with blocks answer INT_MAX, as the clone test
  // shows.
  EXPECT_EQ(StructureChangeLine(s, s), 1);
}

TEST(StructureColoring, IndentAndLineColourFollowHeadBodyAndFoot) {
  TStructures s;
  s.Add(Block(1, 2, 3, 8, 9));       // lines 2..9, head 2..3, foot 8..9
  s.Add(Block(2, 4, 4, 6, 6, true)); // a single statement on 4..6
  struct Case {
    int line, indent, index;
  } cases[] = {{1, -1, -1}, {2, 0, 0}, {3, 0, 0}, {5, 2, 0}, {8, 0, 0}, {9, 0, 0}, {10, -1, -1}};
  for (const Case &c : cases) {
    EXPECT_EQ(StructureIndent(s, c.line, 2), c.indent) << c.line;
    EXPECT_EQ(StructureIndex(s, c.line), c.index) << c.line;
  }
  TStructures single;
  single.Add(Block(2, 4, 4, 6, 6, true));
  EXPECT_EQ(StructureIndent(single, 6, 2), 4); // the foot of a single statement is indented
  const TColor bg = 0xFFFFFF, depth1 = StructureColorDepth(1, 5, bg), depth3 = StructureColorDepth(3, 5, bg);
  EXPECT_EQ(StructureLineColor(s, 2, 0, false, 5, bg), depth1);
  EXPECT_EQ(StructureLineColor(s, 9, 0, false, 5, bg), depth1);
  EXPECT_EQ(StructureLineColor(s, 5, 0, false, 5, bg), bg);
  EXPECT_EQ(StructureLineColor(s, 6, 1, false, 5, bg), bg);    // a single statement has no foot
  EXPECT_EQ(StructureLineColor(s, 5, 1, true, 5, bg), depth3); // plane mode: the next depth
  EXPECT_EQ(StructureLineColor(s, 5, 0, true, 5, bg), bg);     // but not for depth 1
  EXPECT_EQ(StructureLineColor(s, 5, 7, false, 5, bg), bg);    // no such block
}

TEST(StructureColoring, ChangeLineIsTheFirstDifferingLine) {
  TStructures a;
  a.Add(Block(1, 2, 3, 8, 9));
  a.Add(Block(2, 4, 4, 6, 7));
  std::unique_ptr<TStructures> same = a.Clone();
  EXPECT_EQ(StructureChangeLine(a, *same), INT_MAX);
  std::unique_ptr<TStructures> grown = a.Clone();
  grown->GetStructure(1)->FTopBottom = 5; // the inner head grew by a line
  EXPECT_EQ(StructureChangeLine(a, *grown), 4);
  std::unique_ptr<TStructures> longer = a.Clone();
  longer->GetStructure(0)->FTextRect.Bottom = 12;
  // Likewise the start of the foot, 8, though the old and new bottoms are 9 and 12.
  EXPECT_EQ(StructureChangeLine(a, *longer), 8);
  grown->GetStructure(0)->FTextRect.Top = 1;
  // grown still carries the longer inner head, so two blocks differ now and the smaller line, 1
  // rather than 4, wins.
  EXPECT_EQ(StructureChangeLine(a, *grown), 1);
}

TEST(StructureColoring, RemovedBlocksAreReusedAndIndexesOutsideGiveNone) {
  TStructures s;
  s.Add(Block(3, 1, 1, 2, 2));
  TStructureEx *first = s.GetStructure(0);
  EXPECT_EQ(first->ToString(), QStringLiteral("L:1 T:1 R:1 B:2 De:3"));
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.GetStructure(0), nullptr);
  EXPECT_EQ(s.GetStructure(-1), nullptr);
  // The block is out of the list until Add hands it back. Since old values survive, a caller must
  // set every field it relies on.
  std::unique_ptr<TStructureEx> reused = s.NewStructure();
  EXPECT_EQ(reused.get(), first);
  EXPECT_EQ(reused->FDepth, 3); // a pooled block keeps its fields
  s.Add(std::move(reused));
  // The pool held one block and is empty again, so this one is new, with a zero rectangle and
  // depth 1.
  s.Add(s.NewStructure());
  EXPECT_EQ(s.ToString(), QStringLiteral("L:1 T:1 R:1 B:2 De:3\r\nL:0 T:0 R:0 B:0 De:1\r\n"));
  // The later block moves up to index 0, hence depth 1 below.
  s.Delete(0);
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.GetStructure(0)->FDepth, 1);
}
