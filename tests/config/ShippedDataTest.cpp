// The language file, colour files and style descriptors that ship with the program.
#include "config/store/GuiStyleFile.h"
#include "config/store/SystemTexts.h"
#include "config/store/TSettingsModel.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

namespace {
const QString kSource = QStringLiteral(VEL_FIXTURES "/../../");
}

TEST(ShippedData, EnglishHasEverySystemText) {
  IniFile ini(kSource + "languages/english.ini");
  int count = 0;
  const SystemTexts::Entry *e = SystemTexts::Entries(&count);
  for (int i = 0; i < count; ++i)
    EXPECT_FALSE(ini.ReadString("System", e[i].Key, "").isEmpty()) << e[i].Key;
  for (const char *section : {"Common", "Configuration", "Korvane", "Exceptionstack", "About"})
    EXPECT_TRUE(ini.SectionExists(section)) << section;
  // menu texts with a shortcut must use the file's own key names
  StringList lines;
  ini.ReadSectionValues("Korvane", lines);
  for (const QString &l : lines) EXPECT_FALSE(l.contains("#Strg")) << l.toStdString();
}

TEST(ShippedData, DefaultColoursOfferDefaultAndDark) {
  TSettingsModel m;
  m.EditorFolder = kSource;
  EXPECT_EQ(m.ReadEditorStyleNames(), (QStringList{"Default", "Dark"}));
  m.EditorStyle = "Dark";
  m.LoadDefaultColors(0);
  m.LoadDefaultColors(1);
  EXPECT_EQ(m.PascalColors.Find("Comment")->Background, 0x1E1E1E);
  EXPECT_EQ(m.HTMLColors.Find("Text")->Foreground, 0xD4D4D4);
  m.EditorStyle = "Default";
  m.LoadDefaultColors(0);
  EXPECT_EQ(m.PascalColors.Find("Comment")->Foreground, 0x800000);
  EXPECT_EQ(m.PascalColors.Find("Space")->Background, clNone);
}

TEST(ShippedData, OneLightAndOneDarkStyle) {
  const QList<TGuiStyle> styles = ReadGuiStyles(kSource + "styles/");
  ASSERT_EQ(styles.size(), 2);
  EXPECT_EQ(styles.at(0).Name, "Velmora Dark");
  EXPECT_TRUE(IsDarkStyle(styles.at(0)));
  EXPECT_EQ(styles.at(1).Name, "Velmora Light");
  EXPECT_FALSE(IsDarkStyle(styles.at(1)));
}
