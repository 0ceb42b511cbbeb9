/*
 * Turns the lines of a template file into nodes of a search tree keyed by shortcut code.
 * ParseKeyboardFile finds the blocks, converts each header's key text to a code and inserts the
 * body through FuegeEin, whose result tells whether the key is reported as new. The tree owns its
 * nodes, and Loeschen frees them all.
 */
#include "config/store/KeyboardTemplates.h"

#include "config/store/ShortCuts.h"
#include "config/store/SystemTexts.h"
#include "platform/VirtualKeys.h"

namespace {

// An end line begins with "shortcut:" as well and must not open a block.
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
    // A reference to the parent's own link, so that assigning the new node below hangs it into the
    // tree.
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

// Unlike Vorhanden, this leaves ToCursor alone and so works on a const tree.
bool TBaum::Contains(quint16 Schluessel) const {
  TToKnoten n = ToWurzel;
  while (n && n->Schluessel != Schluessel)
    n = Schluessel < n->Schluessel ? n->ToLinks : n->ToRechts;
  return n != nullptr;
}

void TBaum::Loeschen() {
  // iterative, so that a file of thousands of ascending keys (a list, not a tree) cannot
  // exhaust the stack
  TToKnoten n = ToWurzel;
  while (n) {
    if (n->ToLinks)
      n = n->ToLinks;
    else if (n->ToRechts)
      n = n->ToRechts;
    else {
      // Clearing the parent's link before the climb keeps the loop from going down to the freed
      // node again.
      TToKnoten up = n->ToOben;
      if (up)
        (up->ToLinks == n ? up->ToLinks : up->ToRechts) = nullptr;
      delete n;
      n = up;
    }
  }
  ToWurzel = ToCursor = nullptr;
}

quint16 TextToShortcutCode(const QString &text) {
  QKeyCombination c;
  return TextToShortCut(text, &c) ? quint16(VirtualKeys::ShortcutCode(c)) : 0;
}

QString ShortcutCodeToText(quint16 code) {
  if (code == 0)
    return QString();
  const QKeyCombination c = VirtualKeys::ShortcutFromCode(code);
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
    // The 9 skips "shortcut:". English modifier names are replaced first because
    // TextToShortcutCode goes by the localized ones.
    const quint16 code = TextToShortcutCode(LocalizeModifierNames(current.mid(9).trimmed()));
    QStringList body;
    // A block without an end line runs to the last line and is stored all the same.
    while (index < last) {
      current = next();
      if (current.startsWith(QLatin1String("shortcut:end")))
        break;
      // an indented end line neither ends the block nor belongs to the text
      if (!current.contains(QLatin1String("shortcut:end")))
        body << current;
    }
    // A key defined twice keeps the later text and is reported at most once.
    if (tree.FuegeEin(code, body.join(QStringLiteral("\r\n")), collisions.Contains(code)))
      newKeys << ShortcutCodeToText(code);
  }
  return newKeys;
}
