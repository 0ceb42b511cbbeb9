#pragma once
// What synthetic typing sends: the key strokes that a text or a key-combination text stands for.
// Only this program's own widgets receive them (util/widgets/Controls.h sends them).
#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>

struct TKeyStroke {
  int key = 0; // a Qt::Key
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text; // what the stroke types
  bool operator==(const TKeyStroke &) const = default;
};

// The key of a character with the shift state it needs (upper-case letters need Shift).
TKeyStroke KeyStrokeOfChar(QChar c);
// The key of a character without any modifier, as a bare key press types it.
TKeyStroke PlainKeyOf(QChar c);
// A combination text: Shift for "Shift" or "Umsch", Ctrl for "Ctrl" or "Strg", Alt for "Alt"
// (case counts), around the key of its last character. An empty text gives key 0.
TKeyStroke KeyCombinationOf(const QString &text);
// Each character with its shift state.
QList<TKeyStroke> KeyStrokesOf(const QString &text);
// Groups in angle brackets are combinations, every other character a plain key; a "<" without a
// closing ">" is a plain key.
QList<TKeyStroke> KeyStrokesWithCombos(const QString &text);
