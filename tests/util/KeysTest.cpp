#include "util/Keys.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

namespace {
TKeyStroke K(int key, Qt::KeyboardModifiers mods, const char *text) { return {key, mods, QString::fromUtf8(text)}; }
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
} // namespace

TEST(KeyStrokes, CombinationTextsGiveModifiersAroundTheLastCharacter) {
  const struct {
    const char *text;
    TKeyStroke expected;
  } cases[] = {
      {"Strg+Umsch+A", K(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, "")},
      {"ctrl+a", K(Qt::Key_A, kNone, "a")}, // modifier names count only with their case
      {"Ctrl+L", K(Qt::Key_L, Qt::ControlModifier, "")},
      {"Shift+x", K(Qt::Key_X, Qt::ShiftModifier, "X")},
      {"Alt+D", K(Qt::Key_D, Qt::AltModifier, "")},
      {"Alt+F4", K(Qt::Key_4, Qt::AltModifier, "")}, // only the last character is the key
      {"", K(0, kNone, "")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeyCombinationOf(QString::fromUtf8(c.text)), c.expected);
  }
}

TEST(KeyStrokes, CharactersCarryTheirShiftState) {
  const QList<TKeyStroke> expected{K(Qt::Key_A, kNone, "a"), K(Qt::Key_B, Qt::ShiftModifier, "B"),
                                   K(Qt::Key_Space, kNone, " "), K(Qt::Key_Return, kNone, "\r"),
                                   K(Qt::Key_Period, kNone, ".")};
  EXPECT_EQ(KeyStrokesOf("aB \r."), expected);
  // A bare key press has no Shift, so it types the lower-case letter.
  EXPECT_EQ(PlainKeyOf(QLatin1Char('A')), K(Qt::Key_A, kNone, "a"));
}

TEST(KeyStrokes, GroupsInAngleBracketsAreCombinations) {
  const QList<TKeyStroke> expected{K(Qt::Key_X, kNone, "x"), K(Qt::Key_L, Qt::ControlModifier, ""),
                                   K(Qt::Key_Y, kNone, "y")};
  EXPECT_EQ(KeyStrokesWithCombos("x<Strg+L>Y"), expected);
  EXPECT_TRUE(KeyStrokesWithCombos("<>").isEmpty());
  // An unclosed group is typed as it stands instead of looping forever.
  const QList<TKeyStroke> unclosed{K(Qt::Key_Less, kNone, "<"), K(Qt::Key_A, kNone, "a")};
  EXPECT_EQ(KeyStrokesWithCombos("<a"), unclosed);
}
