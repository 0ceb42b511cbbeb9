#pragma once
// Shortcut texts with the program's own key names ("Strg+Umsch+S", "Alt+F4", "Strg+Entf"),
// which the language file may replace ([System] "SmkcCtrl", "SmkcDel" ...). Modifiers may come
// in any order; names are compared without case. No widgets needed.
#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

// The combination for the text; false (and *result untouched) when the text is no valid
// shortcut: an unknown name, a modifier without a key, or nothing at all.
bool TextToShortCut(const QString &text, QKeyCombination *result);
// The text of the combination, modifiers in the order Strg, Umsch, Alt; empty for no key.
QString ShortCutToText(QKeyCombination shortcut);
// Convenience: an empty sequence for an invalid text.
QKeySequence ShortCutSequence(const QString &text);
// A form's own shortcut, written with the built-in German key names ("Strg+S"): the same keys
// whichever language file has renamed them since; an empty sequence for an invalid text.
QKeySequence BuiltInShortCut(const QString &text);
