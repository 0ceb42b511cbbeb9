// Editor colours: colour-file values, stored styles in both modes, defaults under stored values.
#include "ConfigSandbox.h"
#include "config/store/GuiStyleFile.h"
#include "config/store/TSettingsModel.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

// Checks how editor colours pass between text, store and memory. Colour text is parsed and written
// back, a defaults file supplies style names and base colours, and a TSettingsModel lays the
// values stored for its current EditorStyle over them. The store tests open the machine store
// before the user store and set EditorStyle before they read or save, because the style is part of
// the registry path and of the ini section. The remaining tests cover colours worked out in memory
// and the descriptors of the interface styles.
TEST(ColorValues, HexIsRedGreenBlueAndDecimalIsTheColour) {
  // The integer holds red in its low byte, so hex text swaps ends: "#FF0000" gives 0x0000FF. Short
  // hex is filled from the left, which makes "#FF" pure blue, 0xFF0000. Decimal text is the
  // integer itself, and blanks around a value are ignored.
  const struct {
    const char *text;
    TColor value;
  } cases[] = {{"#FF0000", 0x0000FF}, {"255", 0x0000FF},     {"#0000FF", 0xFF0000},
               {"#FF", 0xFF0000},     {"536870911", clNone}, {" #00FF00 ", 0x00FF00}};
  for (const auto &c : cases) {
    // 42 is none of the expected colours, so a parser that returned true without writing would be
    // noticed.
    TColor v = 42;
    ASSERT_TRUE(ParseColorValue(c.text, &v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  for (const char *bad : {"", "#", "#GG0000", "#1234567", "red"}) {
    // A refused text has to leave the variable untouched, so a default put there beforehand
    // survives.
    TColor v = 42;
    EXPECT_FALSE(ParseColorValue(bad, &v)) << bad;
    EXPECT_EQ(v, 42);
  }
  EXPECT_EQ(ColorFileValue(0x0000FF), "#FF0000");
}

namespace {
// A section without a backslash belongs to the style Default; "Dark\Comment" is the element
// Comment of Dark. Light has one section with no colour in it, which is enough for it to be
// listed.
const char *kDefaults = "[Comment]\nForeground=#008000\n[Dark\\Comment]\nForeground=#FFFFFF\nBackground=#000000\n"
                        "[Dark\\String]\nForeground=#FFFF00\n[Light\\Comment]\nStyle=1\n";
}

TEST(EditorStyles, NamesFromTheDefaultFileDefaultFirst) {
  ConfigSandbox box;
  ConfigSandbox::Write(box.prog + "styles/DefaultColorsPascal.ini", kDefaults);
  TSettingsModel m;
  m.EditorFolder = box.prog;
  // Dark has two sections but appears once.
  EXPECT_EQ(m.ReadEditorStyleNames(), (QStringList{"Default", "Dark", "Light"}));
}

TEST(EditorStyles, RegistryStyleKeyAndDefaultsBelowStoredValues) {
  ConfigSandbox box;
  ConfigSandbox::Write(box.prog + "styles/DefaultColorsPascal.ini", kDefaults);
  TSettingsModel m;
  // With no machine ini file given, the model works on the registry; the ini test passes a file
  // here instead.
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  m.EditorStyle = "Dark";
  EXPECT_EQ(m.getRegPath(), "\\Software\\Velmora\\Colors\\Dark");
  {
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Colors\\Dark\\Pascal\\Comment", true));
    reg.WriteInteger("Foreground", 0x0000FF);
  }
  m.ReadUserColors();
  const THighlighterAttribute *comment = m.PascalColors.Find("Comment");
  EXPECT_EQ(comment->Foreground, 0x0000FF); // stored
  EXPECT_EQ(comment->Background, 0x000000); // default file, kept though the store lacks it
  EXPECT_EQ(m.PascalColors.Find("String")->Foreground, 0x00FFFF);
}

TEST(EditorStyles, IniModeRoundTripKeepsNoColour) {
  ConfigSandbox box;
  const QString machine = box.MachineIni();
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  m.EditorStyle = "Dark";
  THighlighterAttribute *space = m.PascalColors.Find("Space");
  space->Background = clNone;
  space->Foreground = 0x123456;
  m.PascalColors.Find("Comment")->Background = 0x00FF00;
  m.SaveUserColors();
  IniFile file(box.home + "VelPascalCol.ini");
  // clNone is 0x1FFFFFFF and does not fit into six hex digits, so it is stored in decimal, while
  // an ordinary colour is stored as hex.
  EXPECT_EQ(file.ReadString("Dark\\Space", "Background", "?"), "536870911");
  EXPECT_EQ(file.ReadString("Dark\\Comment", "Background", "?"), "#00FF00");

  TSettingsModel again;
  again.OpenMachineStore({machine}, box.prog);
  again.OpenUserStore();
  again.EditorStyle = "Dark";
  // Starting from a real colour shows that a stored clNone replaces it and is not taken for a
  // missing value.
  again.PascalColors.Find("Space")->Background = 0x777777;
  again.ReadUserColors();
  EXPECT_EQ(again.PascalColors.Find("Space")->Background, clNone);
  EXPECT_EQ(again.PascalColors.Find("Space")->Foreground, 0x123456);
  EXPECT_EQ(again.PascalColors.Find("Comment")->Background, 0x00FF00);
}

TEST(EditorStyles, NoColourForegroundShowsInTheTextColour) {
  TSettingsModel m;
  THighlighterAttribute a{"Identifier"};
  m.ReplaceClNone();
  // Identifier without a colour is shown in black, whereas Assembler keeps clNone; a colour that
  // is set passes through unchanged.
  EXPECT_EQ(m.ShownForeground(0, a), clBlack);
  EXPECT_EQ(m.ShownForeground(0, THighlighterAttribute{"Assembler"}), clNone);
  a.Foreground = clRed;
  EXPECT_EQ(m.ShownForeground(0, a), clRed);
}

TEST(EditorStyles, NumberColoursGoToFloatHexAndCharacter) {
  TSettingsModel m;
  THighlighterAttribute *n = m.PascalColors.Find("Number");
  n->Foreground = 0x010203;
  n->Style = 3;
  m.CopyNumberAttribute();
  for (const char *name : {"Float", "Hex", "Character"}) {
    EXPECT_EQ(m.PascalColors.Find(name)->Foreground, 0x010203) << name;
    EXPECT_EQ(m.PascalColors.Find(name)->Style, 3) << name;
  }
}

TEST(GuiStyleFiles, DescriptorsAndTheDarkTest) {
  ConfigSandbox box;
  const QString dir = box.prog + "styles/";
  // Night is written first but expected second, so the list does not follow the order of writing.
  ConfigSandbox::Write(dir + "b.style", "[Style]\nName=Night\nPanelColor=#202020\nInactiveTabTextColor=#D0D0D0\n"
                                        "StyleSheet=../../etc/passwd\n[Palette]\nWindow=#202020\n");
  ConfigSandbox::Write(dir + "a.style", "[Style]\nName=Day\nPanelColor=#F0F0F0\nInactiveTabTextColor=#000000\n");
  // This file lies in the same folder and must not count as a style.
  ConfigSandbox::Write(dir + "DefaultColorsPascal.ini", kDefaults);
  const QList<TGuiStyle> styles = ReadGuiStyles(dir);
  ASSERT_EQ(styles.size(), 2);
  EXPECT_EQ(styles.at(0).Name, "Day");
  EXPECT_FALSE(IsDarkStyle(styles.at(0)));
  EXPECT_TRUE(IsDarkStyle(styles.at(1)));
  EXPECT_EQ(styles.at(1).Palette.color(QPalette::Window), QColor("#202020"));
  EXPECT_TRUE(styles.at(1).StyleSheet.isEmpty()); // only a sheet beside the descriptor
}
