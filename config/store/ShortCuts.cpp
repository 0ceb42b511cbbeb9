/*
 * Translates between shortcut texts and key combinations with two tables, one of named keys and
 * one of modifiers, which hold text keys rather than the names themselves. Parsing strips
 * modifiers from the front and looks up what remains as a single key; writing puts the parts
 * together again. The name lookup is passed in as a function, so the same parser serves the
 * current names and the built-in German ones.
 */
#include "config/store/ShortCuts.h"

#include "config/store/SystemTexts.h"

namespace {

struct NamedKey {
  const char *TextKey;
  Qt::Key Key;
};

const NamedKey kNamedKeys[] = {
    {"SmkcBkSp", Qt::Key_Backspace}, {"SmkcTab", Qt::Key_Tab},     {"SmkcEsc", Qt::Key_Escape},
    {"SmkcEnter", Qt::Key_Return},   {"SmkcSpace", Qt::Key_Space}, {"SmkcPgUp", Qt::Key_PageUp},
    {"SmkcPgDn", Qt::Key_PageDown},  {"SmkcEnd", Qt::Key_End},     {"SmkcHome", Qt::Key_Home},
    {"SmkcLeft", Qt::Key_Left},      {"SmkcUp", Qt::Key_Up},       {"SmkcRight", Qt::Key_Right},
    {"SmkcDown", Qt::Key_Down},      {"SmkcIns", Qt::Key_Insert},  {"SmkcDel", Qt::Key_Delete},
};

struct Modifier {
  const char *TextKey;
  Qt::KeyboardModifier Flag;
};

// The order in which texts name them.
const Modifier kModifiers[] = {
    {"SmkcCtrl", Qt::ControlModifier}, {"SmkcShift", Qt::ShiftModifier}, {"SmkcAlt", Qt::AltModifier}};

QString name(const char *textKey) { return SystemTexts::Text(QString::fromLatin1(textKey)); }

// The built-in German name, whatever the language file replaced it with.
QString builtInName(const char *textKey) {
  // An unknown text key gives an empty name, which parse skips among the modifiers.
  int count = 0;
  const SystemTexts::Entry *entries = SystemTexts::Entries(&count);
  for (int i = 0; i < count; ++i)
    if (qstrcmp(entries[i].Key, textKey) == 0)
      return QString::fromUtf8(entries[i].BuiltIn);
  return QString();
}

using NameOf = QString (*)(const char *);

bool keyOfName(const QString &text, Qt::Key *key, NameOf nameOf) {
  for (const NamedKey &k : kNamedKeys)
    if (text.compare(nameOf(k.TextKey), Qt::CaseInsensitive) == 0) {
      *key = k.Key;
      return true;
    }
  // Length 2 or 3 covers "F1" to "F24". "F12" gives n = 12 and thus Key_F1 + 11, whereas "F25" and
  // "F05" are refused.
  if (text.size() >= 2 && text.size() <= 3 && text.at(0).toUpper() == QLatin1Char('F')) {
    bool ok = false;
    const int n = text.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= 24 && text.at(1) != QLatin1Char('0')) {
      *key = Qt::Key(Qt::Key_F1 + n - 1);
      return true;
    }
  }
  if (text.size() == 1) {
    const QChar c = text.at(0).toUpper();
    // For these characters Qt's key code equals the upper-case character code. Letters and digits
    // must be ASCII, so "ä" is refused, while a printable sign such as "+" passes.
    if (c.isLetterOrNumber() ? c.unicode() < 128 : (c.isPrint() && !c.isSpace())) {
      *key = Qt::Key(c.unicode());
      return true;
    }
  }
  return false;
}

bool parse(const QString &text, QKeyCombination *result, NameOf nameOf) {
  QString rest = text.trimmed();
  Qt::KeyboardModifiers mods;
  // Passes repeat until one strips nothing, which permits any order. With the German names,
  // "Umsch+Strg+S" loses "Umsch+" in the first pass and "Strg+" in the second; the third finds
  // nothing and leaves "S".
  for (bool found = true; found;) {
    found = false;
    for (const Modifier &m : kModifiers) {
      // An empty name would match in each pass without shortening rest, and the loop would never
      // end.
      const QString n = nameOf(m.TextKey);
      // "Strg++" is Ctrl with the "+" key: a modifier needs something after it
      if (!n.isEmpty() && rest.size() > n.size() && rest.startsWith(n, Qt::CaseInsensitive)) {
        mods |= m.Flag;
        rest = rest.mid(n.size());
        found = true;
      }
    }
  }
  Qt::Key key;
  if (!keyOfName(rest, &key, nameOf))
    return false;
  *result = QKeyCombination(mods, key);
  return true;
}

} // namespace

bool TextToShortCut(const QString &text, QKeyCombination *result) { return parse(text, result, name); }

QString ShortCutToText(QKeyCombination shortcut) {
  const Qt::Key key = shortcut.key();
  if (key == Qt::Key_unknown || key == 0)
    return QString();
  QString keyText;
  for (const NamedKey &k : kNamedKeys)
    if (k.Key == key)
      keyText = name(k.TextKey);
  // The keypad's Enter shares the name of Return, so its text reads back as Key_Return.
  if (key == Qt::Key_Enter)
    keyText = name("SmkcEnter");
  if (keyText.isEmpty() && key >= Qt::Key_F1 && key <= Qt::Key_F24)
    keyText = QLatin1Char('F') + QString::number(key - Qt::Key_F1 + 1);
  // Codes below 0x10000 are characters; Qt's special keys lie above, and one without a name here
  // ends in an empty text.
  if (keyText.isEmpty() && key < 0x10000)
    keyText = QChar(char16_t(key));
  if (keyText.isEmpty())
    return QString();
  QString text;
  // No "+" is added, so the modifier names must bring their own. Modifiers outside the table, such
  // as Meta, are left out.
  for (const Modifier &m : kModifiers)
    if (shortcut.keyboardModifiers() & m.Flag)
      text += name(m.TextKey);
  return text + keyText;
}

QKeySequence ShortCutSequence(const QString &text) {
  QKeyCombination c;
  return TextToShortCut(text, &c) ? QKeySequence(c) : QKeySequence();
}

QKeySequence BuiltInShortCut(const QString &text) {
  QKeyCombination c;
  return parse(text, &c, builtInName) ? QKeySequence(c) : QKeySequence();
}
