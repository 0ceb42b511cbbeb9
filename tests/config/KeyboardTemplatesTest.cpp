// The keyboard template file into the shortcut tree: blocks, their ends, repeated keys and
// collisions with the editor's and menu's own keys.
#include "config/store/KeyboardTemplates.h"
#include "config/store/SystemTexts.h"

#include <gtest/gtest.h>

namespace {

// Feeds small template files to the parser and checks the resulting shortcut tree, the list of key
// texts and the collision flags, then tests the key codes and the tree on their own. The parser
// turns each block's key text into a numeric code, which is the key of the tree. Key texts are
// therefore looked up by way of their code, and the built-in modifier names are German, so a block
// for Ctrl+K is found as Strg+K.
QStringList lines(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

// Keeps what one parser run fills (tree, keys) beside what it consults (collisions), which a test
// must fill before parsing.
struct Parsed {
  TBaum tree;
  TBaum collisions;
  QStringList keys;
  QString definitionOf(const char *keyText) {
    TToKnoten n = tree.Vorhanden(TextToShortcutCode(QString::fromUtf8(keyText)));
    return n ? n->Definition : QStringLiteral("<none>");
  }
};

} // namespace

TEST(KeyboardFile, BlocksEndAtTheirEndLineOrTheEndOfTheFile) {
  // Definitions are joined with CR LF and have no break after the last line, whatever the line
  // ends of the file were.
  struct Case {
    const char *name, *file, *key, *definition;
  } cases[] = {
      {"a closed block", "shortcut:Ctrl+Shift+B\nbegin\n  |\nend;\nshortcut:end\n", "Strg+Umsch+B",
       "begin\r\n  |\r\nend;"},
      {"an unclosed block takes every line to the end", "shortcut:Ctrl+K\none\ntwo\nthree", "Strg+K",
       "one\r\ntwo\r\nthree"},
      {"an indented end line is left out and ends nothing",
       "shortcut:Alt+F5\na\n  shortcut:end\nb\nshortcut:end\nafter", "Alt+F5", "a\r\nb"},
      {"lines outside blocks are ignored", "intro\nshortcut:end\nshortcut:F7\nx\nshortcut:end\noutro\n", "F7", "x"},
      {"the key text is trimmed", "shortcut:   Ctrl+Q  \nq\nshortcut:end\n", "Strg+Q", "q"},
  };
  for (const Case &c : cases) {
    Parsed p;
    p.keys = ParseKeyboardFile(lines(c.file), p.tree, p.collisions);
    EXPECT_EQ(p.definitionOf(c.key), QString::fromUtf8(c.definition)) << c.name;
    // The list holds the localized key text, not the one written in the file.
    EXPECT_EQ(p.keys, QStringList{QString::fromUtf8(c.key)}) << c.name;
  }
}

TEST(KeyboardFile, ARepeatedBlockReplacesTheTextAndIsListedOnce) {
  Parsed p;
  p.keys = ParseKeyboardFile(lines("shortcut:Ctrl+J\nfirst\nshortcut:end\nshortcut:Ctrl+H\nh\nshortcut:end\n"
                                   "shortcut:Ctrl+J\nsecond\nshortcut:end\n"),
                             p.tree, p.collisions);
  EXPECT_EQ(p.definitionOf("Strg+J"), "second");
  EXPECT_EQ(p.definitionOf("Strg+H"), "h");
  // The second Ctrl+J block changes the text but not the place: the list keeps the order of first
  // appearance.
  EXPECT_EQ(p.keys, (QStringList{"Strg+J", "Strg+H"}));
}

TEST(KeyboardFile, CollisionsComeFromTheEditorAndMenuKeys) {
  Parsed p;
  // Only the code matters for a collision, so the entry needs no text.
  p.collisions.FuegeEin(TextToShortcutCode("Strg+C"), QString(), false);
  ParseKeyboardFile(lines("shortcut:Ctrl+C\nc\nshortcut:end\nshortcut:Ctrl+D\nd\nshortcut:end\n"), p.tree,
                    p.collisions);
  EXPECT_TRUE(p.tree.Vorhanden(TextToShortcutCode("Strg+C"))->Kollision);
  EXPECT_FALSE(p.tree.Vorhanden(TextToShortcutCode("Strg+D"))->Kollision);
}

TEST(KeyboardFile, AnUnknownKeyTextIsStoredUnderCodeZero) {
  Parsed p;
  p.keys = ParseKeyboardFile(lines("shortcut:Hyper+Q\nz\nshortcut:end\n"), p.tree, p.collisions);
  ASSERT_NE(p.tree.Vorhanden(0), nullptr);
  EXPECT_EQ(p.tree.Vorhanden(0)->Definition, "z");
  // Code 0 turns back into an empty key text, so the list gets an empty entry rather than
  // "Hyper+Q".
  EXPECT_EQ(p.keys, QStringList{QString()});
}

TEST(KeyboardFile, ModifierNamesFollowTheLanguageFile) {
  // The modifier names are shared by the whole process, so the test must put them back before it
  // ends.
  SystemTexts::SetResourceString("SmkcCtrl", "Ctl+");
  SystemTexts::SetResourceString("SmkcShift", "Shf+");
  EXPECT_EQ(LocalizeModifierNames("Ctrl+Shift+M"), "Ctl+Shf+M");
  Parsed p;
  p.keys = ParseKeyboardFile(lines("shortcut:Ctrl+Shift+M\nm\nshortcut:end\n"), p.tree, p.collisions);
  EXPECT_EQ(p.keys, QStringList{"Ctl+Shf+M"});
  SystemTexts::ResetToBuiltIn();
  // The tree holds codes, not names: the entry made as Ctl+Shf+M is found under the German name
  // after the reset.
  EXPECT_EQ(p.definitionOf("Strg+Umsch+M"), "m");
}

TEST(ShortcutCodes, WindowsKeyCodesWithModifierFlags) {
  struct Case {
    const char *text;
    quint16 code;
  } cases[] = {{"Strg+Umsch+B", 0x6042}, {"Alt+F4", 0x8073}, {"Strg+Entf", 0x402E}, {"Umsch+Einfg", 0x202D},
               {"Strg+1", 0x4031},       {"F12", 0x7B},      {"Strg+,", 0x40BC}};
  for (const Case &c : cases) {
    EXPECT_EQ(TextToShortcutCode(c.text), c.code) << c.text;
    EXPECT_EQ(ShortcutCodeToText(c.code), QString::fromUtf8(c.text)) << c.text;
  }
  // A modifier without a key is no shortcut and gives 0, the same as an unknown text.
  EXPECT_EQ(TextToShortcutCode("Strg+"), 0);
  EXPECT_EQ(ShortcutCodeToText(0), QString());
}

TEST(ShortcutTree, OrderedByCodeWithParentLinks) {
  TBaum t;
  EXPECT_EQ(t.Vorhanden(5), nullptr);
  // 50 becomes the root, 20 and 80 its children, 10 and 30 hang below 20, and 0xFFFF below 80. The
  // parent checks further down rely on this order of insertion.
  for (quint16 k : {50, 20, 80, 10, 30, 0xFFFF})
    EXPECT_TRUE(t.FuegeEin(k, QString::number(k), k == 30));
  // False means that the code was there already and its text was replaced, not that the call
  // failed.
  EXPECT_FALSE(t.FuegeEin(30, "again", false));
  TToKnoten n = t.Vorhanden(30);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Definition, "again");
  EXPECT_TRUE(n->Kollision); // a replaced text keeps its flag
  // A successful search leaves the cursor on the node found; this is checked before the next
  // search.
  EXPECT_EQ(t.ToCursor, n);
  EXPECT_EQ(n->ToOben, t.Vorhanden(20));
  EXPECT_EQ(t.Vorhanden(20)->ToOben, t.ToWurzel);
  // Read as a signed number, 0xFFFF would be -1 and end up to the left of 10.
  EXPECT_EQ(t.ToWurzel->ToRechts->Schluessel, 80); // compared unsigned: 0xFFFF is the largest
  EXPECT_EQ(t.Vorhanden(0xFFFF)->ToOben->Schluessel, 80);
  EXPECT_EQ(t.Vorhanden(31), nullptr);
  t.Loeschen();
  EXPECT_EQ(t.ToWurzel, nullptr);
  EXPECT_EQ(t.Vorhanden(50), nullptr);
  // An emptied tree can be filled again, and the first new entry becomes the root.
  EXPECT_TRUE(t.FuegeEin(50, "new", false));
  EXPECT_EQ(t.ToWurzel->Definition, "new");
}
