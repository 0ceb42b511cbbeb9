/*
 * Translates between Qt keys, Windows virtual key codes and stored shortcut values. Digits,
 * letters, function keys and keypad digits are computed from their ranges, and other keys are
 * looked up in one table that serves both directions. ShortcutCode and ShortcutFromCode build on
 * the two key lookups and add or read the modifier bits. Several Qt keys can share a code, so a
 * round trip may return a different key: Enter comes back as Return.
 */
#include "platform/VirtualKeys.h"

#include <QtCore/qnamespace.h>

namespace {

struct KeyCode {
  int qt;
  int vk;
  // Part of the match when looking up by Qt key: Key_Plus gives 0x6B with the keypad flag and 0xBB
  // without it.
  bool keypad;
};

// One row per key; where two Qt keys share a code, the first row is the one a code maps back to.
const KeyCode table[] = {
    {Qt::Key_Backspace, 0x08, false},
    {Qt::Key_Tab, 0x09, false},
    {Qt::Key_Backtab, 0x09, false},
    {Qt::Key_Clear, 0x0C, false},
    {Qt::Key_Return, 0x0D, false},
    {Qt::Key_Enter, 0x0D, false},
    {Qt::Key_Shift, 0x10, false},
    {Qt::Key_Control, 0x11, false},
    {Qt::Key_Alt, 0x12, false},
    {Qt::Key_Pause, 0x13, false},
    {Qt::Key_CapsLock, 0x14, false},
    {Qt::Key_Escape, 0x1B, false},
    {Qt::Key_Space, 0x20, false},
    {Qt::Key_PageUp, 0x21, false},
    {Qt::Key_PageDown, 0x22, false},
    {Qt::Key_End, 0x23, false},
    {Qt::Key_Home, 0x24, false},
    {Qt::Key_Left, 0x25, false},
    {Qt::Key_Up, 0x26, false},
    {Qt::Key_Right, 0x27, false},
    {Qt::Key_Down, 0x28, false},
    {Qt::Key_Print, 0x2C, false},
    {Qt::Key_Insert, 0x2D, false},
    {Qt::Key_Delete, 0x2E, false},
    {Qt::Key_Help, 0x2F, false},
    {Qt::Key_Menu, 0x5D, false},
    {Qt::Key_Asterisk, 0x6A, true},
    {Qt::Key_Plus, 0x6B, true},
    {Qt::Key_Minus, 0x6D, true},
    {Qt::Key_Period, 0x6E, true},
    {Qt::Key_Comma, 0x6E, true},
    {Qt::Key_Slash, 0x6F, true},
    {Qt::Key_NumLock, 0x90, false},
    {Qt::Key_ScrollLock, 0x91, false},
    // printed characters, by the key that types them
    {Qt::Key_Exclam, 0x31, false},
    {Qt::Key_At, 0x32, false},
    {Qt::Key_NumberSign, 0x33, false},
    {Qt::Key_Dollar, 0x34, false},
    {Qt::Key_Percent, 0x35, false},
    {Qt::Key_AsciiCircum, 0x36, false},
    {Qt::Key_Ampersand, 0x37, false},
    {Qt::Key_Asterisk, 0x38, false},
    {Qt::Key_ParenLeft, 0x39, false},
    {Qt::Key_ParenRight, 0x30, false},
    {Qt::Key_Semicolon, 0xBA, false},
    {Qt::Key_Colon, 0xBA, false},
    {Qt::Key_Udiaeresis, 0xBA, false},
    {Qt::Key_Equal, 0xBB, false},
    {Qt::Key_Plus, 0xBB, false},
    {Qt::Key_Comma, 0xBC, false},
    {Qt::Key_Less, 0xBC, false},
    {Qt::Key_Minus, 0xBD, false},
    {Qt::Key_Underscore, 0xBD, false},
    {Qt::Key_Period, 0xBE, false},
    {Qt::Key_Greater, 0xBE, false},
    {Qt::Key_Slash, 0xBF, false},
    {Qt::Key_Question, 0xBF, false},
    {Qt::Key_QuoteLeft, 0xC0, false},
    {Qt::Key_AsciiTilde, 0xC0, false},
    {Qt::Key_Odiaeresis, 0xC0, false},
    {Qt::Key_BracketLeft, 0xDB, false},
    {Qt::Key_BraceLeft, 0xDB, false},
    {Qt::Key_ssharp, 0xDB, false},
    {Qt::Key_Backslash, 0xDC, false},
    {Qt::Key_Bar, 0xDC, false},
    {Qt::Key_BracketRight, 0xDD, false},
    {Qt::Key_BraceRight, 0xDD, false},
    {Qt::Key_Apostrophe, 0xDE, false},
    {Qt::Key_QuoteDbl, 0xDE, false},
    {Qt::Key_Adiaeresis, 0xDE, false},
};

} // namespace

namespace VirtualKeys {

int WindowsKeyCode(int qtKey, bool keypad) {
  // Must come before the plain digit test, which would also accept these keys: Key_5 gives 0x65
  // here but 0x35 there.
  if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return 0x60 + (qtKey - Qt::Key_0);
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return qtKey; // the codes of digits and letters are their upper-case characters
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return 0x70 + (qtKey - Qt::Key_F1);
  for (const KeyCode &k : table)
    if (k.qt == qtKey && k.keypad == keypad)
      return k.vk;
  // Keypad Enter, for example, has no keypad row and gets 0x0D from the main one. The second call
  // passes false, so it goes no deeper.
  if (keypad) // a keypad key without a code of its own types as the main key
    return WindowsKeyCode(qtKey, false);
  return 0;
}

int QtKeyOfWindowsKeyCode(int code, bool *keypad) {
  // Cleared first, so no return path leaves the caller's old value in place.
  if (keypad)
    *keypad = false;
  // Digit codes end here, so the table's rows for shifted digits never map back: 0x31 gives Key_1,
  // not Key_Exclam.
  if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A))
    return code;
  if (code >= 0x70 && code <= 0x87)
    return Qt::Key_F1 + (code - 0x70);
  if (code >= 0x60 && code <= 0x69) {
    if (keypad)
      *keypad = true;
    return Qt::Key_0 + (code - 0x60);
  }
  // The first row with the code wins, so 0x09 gives Key_Tab and 0x6E gives Key_Period with the
  // keypad flag set.
  for (const KeyCode &k : table)
    if (k.vk == code) {
      if (keypad)
        *keypad = k.keypad;
      return k.qt;
    }
  return 0;
}

int ShortcutCode(QKeyCombination key) {
  const Qt::KeyboardModifiers mods = key.keyboardModifiers();
  const int vk = WindowsKeyCode(int(key.key()), mods.testFlag(Qt::KeypadModifier));
  // A key without a code gives plain 0, with no modifier bits, and the upper limit keeps the code
  // out of those bits.
  if (vk <= 0 || vk > 255)
    return 0;
  // Ctrl+S becomes 0x53 + 0x4000 = 0x4053. The keypad modifier gets no bit, as it has already
  // shaped the code.
  int value = vk;
  if (mods & Qt::ShiftModifier)
    value += scShift;
  if (mods & Qt::ControlModifier)
    value += scCtrl;
  if (mods & Qt::AltModifier)
    value += scAlt;
  return value;
}

QKeyCombination ShortcutFromCode(int value) {
  bool keypad = false;
  const int qt = QtKeyOfWindowsKeyCode(value & 0xFF, &keypad);
  Qt::KeyboardModifiers mods;
  if (value & scShift)
    mods |= Qt::ShiftModifier;
  if (value & scCtrl)
    mods |= Qt::ControlModifier;
  if (value & scAlt)
    mods |= Qt::AltModifier;
  // The keypad state is recovered from the code itself: 0x6B gives Key_Plus with KeypadModifier.
  if (keypad)
    mods |= Qt::KeypadModifier;
  return QKeyCombination(mods, qt ? Qt::Key(qt) : Qt::Key_unknown);
}

} // namespace VirtualKeys
