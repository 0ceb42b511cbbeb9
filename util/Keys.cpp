/*
 * Turns characters and combination texts into key strokes made of a key code, modifiers and the
 * typed text. KeyOfChar and TypedText supply the parts for a single character, and the list
 * functions walk a text and append one stroke at a time.
 */
#include "util/Keys.h"

namespace {

int KeyOfChar(QChar c) {
  switch (c.unicode()) {
  case '\r':
  case '\n':
    return Qt::Key_Return;
  case '\t':
    return Qt::Key_Tab;
  case '\b':
    return Qt::Key_Backspace;
  case 0x1B:
    return Qt::Key_Escape;
  default:
    break;
  }
  // Qt's codes of printable keys are the upper-case characters themselves.
  return c.toUpper().unicode();
}

// A line feed is typed as a carriage return, so both line-end characters give the same stroke.
QString TypedText(QChar c) {
  if (c == QLatin1Char('\n'))
    return QStringLiteral("\r");
  return QString(c);
}

} // namespace

TKeyStroke KeyStrokeOfChar(QChar c) {
  TKeyStroke s;
  s.key = KeyOfChar(c);
  s.text = TypedText(c);
  // Only upper-case letters get Shift; a character such as "!" carries no modifier.
  if (c.isUpper())
    s.modifiers = Qt::ShiftModifier;
  return s;
}

TKeyStroke PlainKeyOf(QChar c) {
  TKeyStroke s;
  s.key = KeyOfChar(c);
  s.text = TypedText(c.isLetter() ? c.toLower() : c);
  return s;
}

TKeyStroke KeyCombinationOf(const QString &text) {
  TKeyStroke s;
  if (text.isEmpty())
    return s;
  if (text.contains(QLatin1String("Shift")) || text.contains(QLatin1String("Umsch")))
    s.modifiers |= Qt::ShiftModifier;
  if (text.contains(QLatin1String("Ctrl")) || text.contains(QLatin1String("Strg")))
    s.modifiers |= Qt::ControlModifier;
  if (text.contains(QLatin1String("Alt")))
    s.modifiers |= Qt::AltModifier;
  // "Ctrl+s" gives Key_S with Control and no text, while "Shift+a" gives Key_A with the text "A".
  const QChar last = text.back();
  s.key = KeyOfChar(last);
  // With Ctrl or Alt the key commands rather than types.
  if (!(s.modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    const QChar typed = last.isLetter() ? (s.modifiers & Qt::ShiftModifier ? last.toUpper() : last.toLower()) : last;
    s.text = TypedText(typed);
  }
  return s;
}

QList<TKeyStroke> KeyStrokesOf(const QString &text) {
  QList<TKeyStroke> strokes;
  for (QChar c : text)
    strokes.append(KeyStrokeOfChar(c));
  return strokes;
}

QList<TKeyStroke> KeyStrokesWithCombos(const QString &text) {
  QList<TKeyStroke> strokes;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == QLatin1Char('<')) {
      const qsizetype close = text.indexOf(QLatin1Char('>'), i + 1);
      // The search starts behind the "<", so a hit is at least 1 and a miss is -1.
      if (close > 0) {
        const TKeyStroke combo = KeyCombinationOf(text.mid(i + 1, close - i - 1));
        // An empty group "<>" has key 0 and is skipped without a stroke.
        if (combo.key != 0)
          strokes.append(combo);
        i = close + 1;
        continue;
      }
    }
    strokes.append(PlainKeyOf(text[i]));
    ++i;
  }
  return strokes;
}
