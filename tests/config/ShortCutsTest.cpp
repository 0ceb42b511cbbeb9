// Shortcut texts with the program's key names, and their replacement from a language file.
#include "ConfigSandbox.h"
#include "config/store/ShortCuts.h"
#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
// Key names and texts in SystemTexts are shared by the whole process, so the reset after each test
// keeps a language file loaded in one from changing the names the next expects.
struct ShortCuts : ::testing::Test {
  void TearDown() override { SystemTexts::ResetToBuiltIn(); }
};
} // namespace

// Modifiers are flags, so both orders give the same combination, and "strg+c" shows that case
// doesn't matter. In "Strg++" the first plus belongs to the modifier name and the second is the
// key itself.
TEST_F(ShortCuts, TextsGiveTheirCombinationWhateverTheModifierOrder) {
  const struct {
    const char *text;
    QKeyCombination key;
  } cases[] = {
      {"Strg+Umsch+S", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S)},
      {"Umsch+Strg+S", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S)},
      {"strg+c", QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
      {"Alt+F4", QKeyCombination(Qt::AltModifier, Qt::Key_F4)},
      {"Strg+Entf", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)},
      {"Umsch+Einfg", QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)},
      {"Strg++", QKeyCombination(Qt::ControlModifier, Qt::Key_Plus)},
      {"Eingabe", QKeyCombination(Qt::Key_Return)},
      {"F12", QKeyCombination(Qt::Key_F12)},
      {"Strg+Alt+Umsch+Pos1", QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Home)},
      {"Strg+7", QKeyCombination(Qt::ControlModifier, Qt::Key_7)},
  };
  for (const auto &c : cases) {
    QKeyCombination k;
    ASSERT_TRUE(TextToShortCut(c.text, &k)) << c.text;
    EXPECT_EQ(k, c.key) << c.text;
  }
}

TEST_F(ShortCuts, InvalidTextsAreRefused) {
  // "Strg+" and "Strg+Umsch" name no key, and "Ctrl+C" fails because the built-in names are
  // German.
  for (const char *text : {"", "Strg+", "Strg+Xyz", "Ctrl+C", "F0", "F25", "Strg+Umsch"}) {
    // Starts as Z so that the check below can tell an untouched result from one reset to nothing.
    QKeyCombination k(Qt::Key_Z);
    EXPECT_FALSE(TextToShortCut(text, &k)) << text;
    EXPECT_EQ(k, QKeyCombination(Qt::Key_Z)) << text;
  }
  EXPECT_TRUE(ShortCutSequence("Strg+").isEmpty());
}

TEST_F(ShortCuts, PrinterUsesTheNamesAndReadsBack) {
  // Built with Shift first, yet printed as "Strg+Umsch+": the order in the text comes from the
  // printer, not from the caller.
  const QKeyCombination k(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Delete);
  EXPECT_EQ(ShortCutToText(k), "Strg+Umsch+Entf");
  QKeyCombination back;
  ASSERT_TRUE(TextToShortCut(ShortCutToText(k), &back));
  EXPECT_EQ(back, k);
  EXPECT_EQ(ShortCutToText(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)), "Strg+,");
}

TEST_F(ShortCuts, SystemSectionReplacesKeyNamesAndDialogTexts) {
  ConfigSandbox box;
  const QString file = box.prog + "languages/english.ini";
  // SmkcShift is left out on purpose, so its built-in name has to survive beside the replaced
  // ones.
  ConfigSandbox::Write(file, "[System]\nSmkcCtrl=Ctrl+\nSmkcDel=Del\nSYesButton=&Yes\nSMsgDlgWarning=Warning\nRed=\n");
  EXPECT_EQ(SystemTexts::LoadFromLanguageFile(file), file);
  QKeyCombination k;
  // Mixes the file's "Ctrl+" and "Del" with the built-in "Umsch+".
  ASSERT_TRUE(TextToShortCut("Ctrl+Umsch+Del", &k));
  EXPECT_EQ(k, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Delete));
  // A replaced name is no longer accepted; the German one is not kept as an alias.
  EXPECT_FALSE(TextToShortCut("Strg+C", &k));
  EXPECT_EQ(SystemTexts::Text("SYesButton"), "&Yes");
  EXPECT_EQ(SystemTexts::Text("Red"), "Rot"); // an empty value keeps the built-in text
  EXPECT_EQ(DialogText("SMsgDlgWarning"), "Warning");
  // Loading the file also changed the dialog texts, so the German ones are put back by hand for
  // later tests.
  SetDialogText("SMsgDlgWarning", "Warnung");
  SetDialogText("SYesButton", "&Ja");
}

TEST_F(ShortCuts, NoLanguageFileKeepsGerman) {
  ConfigSandbox box;
  EXPECT_EQ(SystemTexts::LoadFromLanguageFile(QString()), QString());
  EXPECT_EQ(SystemTexts::Text("SmkcCtrl"), "Strg+");
  int count = 0;
  SystemTexts::Entries(&count);
  // Adding or removing a system text means changing this number too.
  EXPECT_EQ(count, 66);
}

TEST_F(ShortCuts, QtsOwnKeyNamesAndButtonTextsFollowTheTexts) {
  // From here on Qt's own lookups of key names and button texts are answered from the program's
  // texts.
  SystemTexts::InstallClassLibraryTranslator();
  const QKeySequence save(Qt::CTRL | Qt::SHIFT | Qt::Key_S), del(Qt::ALT | Qt::Key_Delete);
  EXPECT_EQ(save.toString(QKeySequence::NativeText), "Strg+Umsch+S");
  EXPECT_EQ(del.toString(QKeySequence::NativeText), "Alt+Entf");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nein");
  // what Qt reads and stores is untouched
  EXPECT_EQ(save.toString(QKeySequence::PortableText), "Ctrl+Shift+S");
  EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+Shift+S")), save);

  ConfigSandbox box;
  const QString file = box.prog + "languages/english.ini";
  ConfigSandbox::Write(file, "[System]\nSmkcCtrl=Ctrl+\nSmkcShift=Shift+\nSNoButton=&No\n");
  SystemTexts::LoadFromLanguageFile(file);
  // The same sequence object now prints differently: the native text is looked up at each call, so
  // loading a file needs no second installation of the translator.
  EXPECT_EQ(save.toString(QKeySequence::NativeText), "Ctrl+Shift+S");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&No");
  EXPECT_EQ(QCoreApplication::translate("QShortcut", "Meta"), "Meta"); // not one of ours
  SetDialogText("SNoButton", "&Nein");
}
