#pragma once
// Keyboard templates: code snippets bound to keys. A template file holds blocks, each a header
// line "shortcut:<key text>" and the lines of the text up to "shortcut:end"; the configuration
// reads it into a search tree keyed by shortcut code, which the source editor searches when a key
// with a modifier or a function key is released. No widgets.
//
// A shortcut code is the value of platform/VirtualKeys.h: the key's Windows key code in the low
// byte and the flags Shift 0x2000, Ctrl 0x4000 and Alt 0x8000.
#include <QKeyCombination>
#include <QString>
#include <QStringList>

struct TKnoten;
using TToKnoten = TKnoten *;

struct TKnoten {
  quint16 Schluessel = 0;
  QString Definition;     // the text to insert, lines joined by CR LF; "|" marks the caret
  bool Kollision = false; // the code is also an editor or main-menu shortcut
  TToKnoten ToLinks = nullptr;
  TToKnoten ToRechts = nullptr;
  TToKnoten ToOben = nullptr;
};

// An unbalanced binary search tree of shortcut definitions, smaller codes to the left.
class TBaum {
public:
  TBaum() = default;
  ~TBaum();
  TBaum(const TBaum &) = delete;
  TBaum &operator=(const TBaum &) = delete;

  // False when the code was present: that node takes the new definition, its collision flag stays.
  bool FuegeEin(quint16 Schluessel, const QString &Def, bool Kollision);
  TToKnoten Vorhanden(quint16 Schluessel);
  bool Contains(quint16 Schluessel) const;
  void Loeschen();

  TToKnoten ToWurzel = nullptr;
  TToKnoten ToCursor = nullptr; // the node last reached by a search or an insertion
};

// Through the program's localized key names ("Strg+Umsch+B"); code 0 for a text that names no key.
quint16 TextToShortcutCode(const QString &text);
QString ShortcutCodeToText(quint16 code);

// "Ctrl+" and "Shift+" replaced by the current localized modifier names.
QString LocalizeModifierNames(const QString &keyText);

// Reads template blocks into tree; collisions holds the editor's and menu's shortcuts. Returns
// the key texts of the codes that were new to the tree, in file order.
QStringList ParseKeyboardFile(const QStringList &lines, TBaum &tree, const TBaum &collisions);
