/*
 * Checks the conversion between Qt key combinations and integer shortcut codes in both directions.
 * One table fixes the code of each combination; the second test starts from codes and expects the
 * same number back.
 */
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace VirtualKeys;

TEST(VirtualKeys, ShortcutValuesOfKeysWithModifiers) {
  // The modifiers add 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt to the key's code, so
  // Ctrl+Shift+B is 0x4000 + 0x2000 + 0x42 = 0x6042. The keypad modifier adds nothing but selects
  // another code: plus is 0x6B there and 0xBB elsewhere.
  struct Case {
    QKeyCombination key;
    int value;
  } cases[] = {
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_B), 0x6042},
      {QKeyCombination(Qt::NoModifier, Qt::Key_F1), 0x70},
      {QKeyCombination(Qt::AltModifier, Qt::Key_F12), 0x807B},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), 0x402E},
      {QKeyCombination(Qt::ShiftModifier, Qt::Key_Exclam), 0x2031}, // Shift+1 reports "!"
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Space), 0x4020},
      {QKeyCombination(Qt::KeypadModifier, Qt::Key_5), 0x65},
      {QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), 0x6B},
      {QKeyCombination(Qt::NoModifier, Qt::Key_Plus), 0xBB},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Adiaeresis), 0x40DE},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0), 0}, // no code: no shortcut
  };
  for (const Case &c : cases)
    EXPECT_EQ(ShortcutCode(c.key), c.value) << std::hex << c.value;
}

TEST(VirtualKeys, CodesMapBackToTheirKeys) {
  for (int value : {0x6042, 0x70, 0x807B, 0x402E, 0x4030, 0x65, 0x6B, 0xBD, 0x2024, 0x0D, 0x1B, 0x5A}) {
    const QKeyCombination key = ShortcutFromCode(value);
    EXPECT_NE(key.key(), Qt::Key_unknown) << std::hex << value;
    EXPECT_EQ(ShortcutCode(key), value) << std::hex << value;
  }
  // A valid modifier does not help when the low byte belongs to no key.
  EXPECT_EQ(ShortcutFromCode(0x4000 + 0xFF).key(), Qt::Key_unknown);
  EXPECT_EQ(ShortcutFromCode(0x6042), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_B));
}
