#pragma once
// The Windows virtual key codes that stored shortcut values are made of, and their Qt keys.
// A shortcut value is a key code in the low byte plus 0x2000 for Shift, 0x4000 for Ctrl and
// 0x8000 for Alt; keyboard template files and the editor's key lookup share these values.
#include <QKeyCombination>

namespace VirtualKeys {

inline constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

// The virtual key code of a Qt key; 0 when the key has none. Keypad digits and operators
// need keypad set; printed characters take the code of the key that types them on a US
// keyboard (Shift+1 types "!", so "!" gives the code of "1"), the German letters their keys.
int WindowsKeyCode(int qtKey, bool keypad = false);
// The Qt key of a virtual key code (keypad keys set *keypad); 0 when unknown.
int QtKeyOfWindowsKeyCode(int code, bool *keypad = nullptr);
// The shortcut value of a key with its modifiers; 0 when the key has no code.
int ShortcutCode(QKeyCombination key);
// The combination of a shortcut value; Qt::Key_unknown as key when the code is unknown.
QKeyCombination ShortcutFromCode(int value);

} // namespace VirtualKeys
