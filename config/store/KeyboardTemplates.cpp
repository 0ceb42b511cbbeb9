#include "config/store/KeyboardTemplates.h"

#include "config/store/ShortCuts.h"
#include "config/store/SystemTexts.h"

namespace {

constexpr quint16 kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;

struct KeyCode {
  Qt::Key Key;
  quint8 Code;
};

// Keys whose Windows code is not their character.
const KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},   {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},    {Qt::Key_Comma, 0xBC},    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

bool isHeader(const QString &line) {
  return line.startsWith(QLatin1String("shortcut:")) && !line.contains(QLatin1String("shortcut:end"));
}

} // namespace

TBaum::~TBaum() { Loeschen(); }

bool TBaum::FuegeEin(quint16 Schluessel, const QString &Def, bool Kollision) {
  auto *node = new TKnoten{Schluessel, Def, Kollision};
  if (!ToWurzel) {
    ToWurzel = ToCursor = node;
    return true;
  }
  ToCursor = ToWurzel;
  for (;;) {
    if (ToCursor->Schluessel == Schluessel) {
      ToCursor->Definition = Def;
      delete node;
      return false;
    }
    TToKnoten &link = Schluessel < ToCursor->Schluessel ? ToCursor->ToLinks : ToCursor->ToRechts;
    if (!link) {
      node->ToOben = ToCursor;
      link = node;
      ToCursor = node;
      return true;
    }
    ToCursor = link;
  }
}

TToKnoten TBaum::Vorhanden(quint16 Schluessel) {
  ToCursor = ToWurzel;
  while (ToCursor && ToCursor->Schluessel != Schluessel)
    ToCursor = Schluessel < ToCursor->Schluessel ? ToCursor->ToLinks : ToCursor->ToRechts;
  return ToCursor;
}

bool TBaum::Contains(quint16 Schluessel) const {
  TToKnoten n = ToWurzel;
  while (n && n->Schluessel != Schluessel) n = Schluessel < n->Schluessel ? n->ToLinks : n->ToRechts;
  return n != nullptr;
}

void TBaum::Loeschen() {
  // iterative, so that a file of thousands of ascending keys (a list, not a tree) cannot
  // exhaust the stack
  TToKnoten n = ToWurzel;
  while (n) {
    if (n->ToLinks) n = n->ToLinks;
    else if (n->ToRechts) n = n->ToRechts;
    else {
      TToKnoten up = n->ToOben;
      if (up) (up->ToLinks == n ? up->ToLinks : up->ToRechts) = nullptr;
      delete n;
      n = up;
    }
  }
  ToWurzel = ToCursor = nullptr;
}

quint16 ShortcutCode(QKeyCombination combination) {
  const int key = combination.key();
  quint16 code = 0;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) code = quint16(key);
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) code = quint16(0x70 + key - Qt::Key_F1);
  else
    for (const KeyCode &k : kKeyCodes)
      if (k.Key == key) {
        code = k.Code;
        break;
      }
  if (code == 0) return 0;
  const Qt::KeyboardModifiers m = combination.keyboardModifiers();
  if (m & Qt::ShiftModifier) code |= kShift;
  if (m & Qt::ControlModifier) code |= kCtrl;
  if (m & Qt::AltModifier) code |= kAlt;
  return code;
}

QKeyCombination CombinationOfCode(quint16 code) {
  const int vk = code & 0xFF;
  Qt::Key key = Qt::Key_unknown;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) key = Qt::Key(vk);
  else if (vk >= 0x70 && vk <= 0x87) key = Qt::Key(Qt::Key_F1 + vk - 0x70);
  else
    for (const KeyCode &k : kKeyCodes)
      if (k.Code == vk) {
        key = k.Key; // the first key of a code is the one its text names
        break;
      }
  Qt::KeyboardModifiers m;
  if (code & kShift) m |= Qt::ShiftModifier;
  if (code & kCtrl) m |= Qt::ControlModifier;
  if (code & kAlt) m |= Qt::AltModifier;
  return QKeyCombination(m, key);
}

quint16 TextToShortcutCode(const QString &text) {
  QKeyCombination c;
  return TextToShortCut(text, &c) ? ShortcutCode(c) : 0;
}

QString ShortcutCodeToText(quint16 code) {
  if (code == 0) return QString();
  const QKeyCombination c = CombinationOfCode(code);
  return c.key() == Qt::Key_unknown ? QString() : ShortCutToText(c);
}

QString LocalizeModifierNames(const QString &keyText) {
  QString s = keyText;
  s.replace(QLatin1String("Ctrl+"), SystemTexts::Text(QStringLiteral("SmkcCtrl")));
  s.replace(QLatin1String("Shift+"), SystemTexts::Text(QStringLiteral("SmkcShift")));
  return s;
}

QStringList ParseKeyboardFile(const QStringList &lines, TBaum &tree, const TBaum &collisions) {
  QStringList newKeys;
  const qsizetype last = lines.size() - 1;
  qsizetype index = -1;
  auto next = [&] {
    ++index;
    return index <= last ? lines.at(index) : QString();
  };
  QString current = next();
  while (index < last) {
    if (!isHeader(current)) {
      current = next();
      continue;
    }
    const quint16 code = TextToShortcutCode(LocalizeModifierNames(current.mid(9).trimmed()));
    QStringList body;
    while (index < last) {
      current = next();
      if (current.startsWith(QLatin1String("shortcut:end"))) break;
      // an indented end line neither ends the block nor belongs to the text
      if (!current.contains(QLatin1String("shortcut:end"))) body << current;
    }
    if (tree.FuegeEin(code, body.join(QStringLiteral("\r\n")), collisions.Contains(code)))
      newKeys << ShortcutCodeToText(code);
  }
  return newKeys;
}
