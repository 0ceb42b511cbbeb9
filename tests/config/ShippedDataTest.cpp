// The language file, colour files and style descriptors that ship with the program.
#include "config/store/GuiStyleFile.h"
#include "config/store/ShortCuts.h"
#include "config/store/SystemTexts.h"
#include "config/store/TSettingsModel.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <map>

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
  for (const QString &l : lines)
    EXPECT_FALSE(l.contains("#Strg")) << l.toStdString();
}

// The messages of the floors below the configuration: each has its key in [Common], with the
// German text's placeholders (the other files are held to english.ini's keys below).
TEST(ShippedData, EnglishHasEveryMessageOfTheLowerFloors) {
  IniFile ini(kSource + "languages/english.ini");
  int count = 0;
  const MessageTexts::Entry *e = MessageTexts::Entries(&count);
  ASSERT_GT(count, 30);
  for (int i = 0; i < count; ++i) {
    const QString value = ini.ReadString("Common", e[i].Key, "");
    EXPECT_FALSE(value.isEmpty()) << e[i].Key;
    EXPECT_EQ(value.count(QStringLiteral("%s")), QString::fromUtf8(e[i].German).count(QStringLiteral("%s")))
        << e[i].Key;
  }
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

// ---- the language files ----
// Every translation is read against english.ini, which holds every key the program knows: a key
// missing there leaves a German text, a key too many is a typo, a changed placeholder crashes or
// garbles a message, a lost "#" shortcut or "&" mnemonic takes a key away from the user.
namespace {

QString languageFile(const char *name) { return kSource + "languages/" + QString::fromLatin1(name); }

QStringList sectionsOf(const IniFile &ini) {
  StringList l;
  ini.ReadSections(l);
  return l.toQStringList();
}

QStringList keysOf(const IniFile &ini, const QString &section) {
  StringList l;
  ini.ReadSection(section, l);
  return l.toQStringList();
}

// printf conversions, Qt's %1, line breaks and tags; the print macros (%FILE%, %Username% ...)
// are words of the language and are left out.
QStringList placeholders(QString value) {
  static const QRegularExpression macro(QStringLiteral("%\\p{Lu}\\p{L}+%"));
  static const QRegularExpression token(
      QStringLiteral("%(?:%|[-+#0]*\\d*(?:\\.\\d+)?[sdiuxXfgc]|\\d)|\\\\[nt]|</?[A-Za-z][^<>]*>"));
  value.remove(macro);
  QStringList found;
  for (auto it = token.globalMatch(value); it.hasNext();)
    found << it.next().captured();
  return found;
}

int mnemonics(const QString &value) { return QString(value).remove(QStringLiteral("&&")).count(QLatin1Char('&')); }

// Item lists as the forms split them; setup's radio group list is written without its outer quotes.
// The configuration tree's node texts are cut at every comma, blanks and quotes included.
bool IsTreeNodeList(const QString &section, const QString &key) {
  static const QStringList lists = {"RGJava.Items", "RGEditor.Items", "TVConfiguration.Items", "RGTools.Items"};
  return section.compare(QLatin1String("Configuration"), Qt::CaseInsensitive) == 0 &&
         lists.contains(key, Qt::CaseInsensitive);
}

QStringList items(const QString &value, bool strict) {
  StringList l;
  l.StrictDelimiter = strict;
  l.setDelimitedText(!value.startsWith(QLatin1Char('"')) && !value.endsWith(QLatin1Char('"')) &&
                             value.contains(QStringLiteral("\",\""))
                         ? QLatin1Char('"') + value + QLatin1Char('"')
                         : value);
  return l.toQStringList();
}

// Runs check(section, key, englishValue, value) for every key both files have.
template <class Check> void forEveryKey(const IniFile &english, const IniFile &other, Check check) {
  for (const QString &section : sectionsOf(english))
    for (const QString &key : keysOf(english, section))
      if (other.ValueExists(section, key))
        check(section, key, english.ReadString(section, key, ""), other.ReadString(section, key, ""));
}

std::string text(const QStringList &l) { return ("{" + l.join(QStringLiteral(" | ")) + "}").toStdString(); }

std::string where(const QString &section, const QString &key) { return ("[" + section + "] " + key).toStdString(); }

class ShippedLanguageFile : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    if (!QFileInfo::exists(languageFile(GetParam())))
      GTEST_SKIP() << GetParam() << " is not shipped";
  }
};

class ShippedTranslation : public ShippedLanguageFile {
protected:
  void TearDown() override { SystemTexts::ResetToBuiltIn(); }
  IniFile english{languageFile("english.ini")};
};

} // namespace

TEST_P(ShippedLanguageFile, IsUtf8WithoutByteOrderMarkAndWithLineFeeds) {
  QFile f(languageFile(GetParam()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_FALSE(bytes.contains('\r'));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString decoded = utf8.decode(bytes);
  EXPECT_FALSE(utf8.hasError() || decoded.contains(QChar::ReplacementCharacter))
      << "bytes that are not UTF-8 would be read as Windows-1252";
}

TEST_P(ShippedLanguageFile, ItemListsKeepBlanksInsideQuotes) {
  // an unquoted item with a blank falls apart into one item per word
  const IniFile ini(languageFile(GetParam()));
  for (const QString &section : sectionsOf(ini))
    for (const QString &key : keysOf(ini, section))
      if (key.endsWith(QStringLiteral(".Items"), Qt::CaseInsensitive) && !IsTreeNodeList(section, key)) {
        const QString v = ini.ReadString(section, key, "");
        EXPECT_EQ(text(items(v, false)), text(items(v, true))) << where(section, key);
      }
}

TEST_P(ShippedTranslation, HasTheSectionsAndKeysOfEnglishInTheirOrder) {
  const IniFile other(languageFile(GetParam()));
  const QStringList sections = sectionsOf(english), otherSections = sectionsOf(other);
  for (const QString &s : otherSections)
    EXPECT_TRUE(english.SectionExists(s)) << "section too many: " << s.toStdString();
  EXPECT_EQ(text(otherSections), text(sections));
  for (const QString &section : sections) {
    const QStringList keys = keysOf(english, section), otherKeys = keysOf(other, section);
    for (const QString &k : keys) {
      EXPECT_TRUE(other.ValueExists(section, k)) << "missing: " << where(section, k);
      EXPECT_FALSE(other.ReadString(section, k, "").isEmpty()) << "empty: " << where(section, k);
    }
    for (const QString &k : otherKeys)
      EXPECT_TRUE(english.ValueExists(section, k)) << "too many: " << where(section, k);
    EXPECT_EQ(text(otherKeys), text(keys)) << section.toStdString();
  }
}

// The structogram page names its statements in the language of the file, not in English.
TEST_P(ShippedTranslation, TheStructogramStatementsAreNamedInTheLanguage) {
  const IniFile other(languageFile(GetParam()));
  int seen = 0;
  forEveryKey(english, other, [&](const QString &section, const QString &key, const QString &en, const QString &value) {
    if (key != QLatin1String("LEWhile") && key != QLatin1String("LERepeat") && key != QLatin1String("LEFor"))
      return;
    ++seen;
    EXPECT_NE(value, en) << where(section, key);
  });
  EXPECT_EQ(seen, 3);
}

TEST_P(ShippedTranslation, KeepsPlaceholdersMnemonicsAndEdges) {
  forEveryKey(
      english, IniFile(languageFile(GetParam())),
      [](const QString &section, const QString &key, const QString &en, const QString &v) {
        EXPECT_EQ(text(placeholders(v)), text(placeholders(en))) << where(section, key) << ": " << v.toStdString();
        // an item list carries one mnemonic per item
        const bool list = key.endsWith(QStringLiteral(".Items"), Qt::CaseInsensitive);
        const bool strict = IsTreeNodeList(section, key);
        const QStringList vs = list ? items(v, strict) : QStringList{v},
                          ens = list ? items(en, strict) : QStringList{en};
        for (qsizetype i = 0; i < vs.size() && i < ens.size(); ++i)
          EXPECT_EQ(mnemonics(vs[i]), std::min(mnemonics(ens[i]), 1)) << where(section, key) << ": " << v.toStdString();
        EXPECT_EQ(v.contains(QLatin1Char('#')), en.contains(QLatin1Char('#'))) << where(section, key);
        for (const char *edge : {"...", ":"})
          EXPECT_EQ(v.endsWith(QLatin1String(edge)), en.endsWith(QLatin1String(edge)))
              << where(section, key) << " ends with " << edge << ": " << v.toStdString();
        // texts the program inserts into source code must stay comments
        EXPECT_EQ(v.startsWith(QStringLiteral("//")), en.startsWith(QStringLiteral("//"))) << where(section, key);
        if (key.endsWith(QStringLiteral(".Items"), Qt::CaseInsensitive)) {
          EXPECT_EQ(items(v, strict).size(), items(en, strict).size()) << where(section, key);
        }
      });
}

TEST_P(ShippedTranslation, MenuShortcutsUseTheFilesOwnKeyNames) {
  // the text after "#" is read with the key names of the file's [System] section; a hint shows
  // its "#" as it stands (the header format "left#centre#right")
  const auto shortcuts = [](const QString &file) {
    SystemTexts::ResetToBuiltIn();
    StringList system;
    IniFile(file).ReadSectionValues(QStringLiteral("System"), system);
    for (int i = 0; i < system.Count(); ++i)
      if (system.Names(i).startsWith(QStringLiteral("Smkc")))
        SystemTexts::SetResourceString(system.Names(i), system.ValueFromIndex(i));
    std::map<std::string, std::string> keys;
    const IniFile ini(file);
    for (const QString &section : sectionsOf(ini))
      for (const QString &key : keysOf(ini, section)) {
        const QString v = ini.ReadString(section, key, "");
        // "#" names a shortcut in item texts; in hints it only separates parts (header "left#centre#right")
        if (!v.contains(QLatin1Char('#')) || key.endsWith(QStringLiteral(".Hint"), Qt::CaseInsensitive))
          continue;
        QKeyCombination k;
        EXPECT_TRUE(TextToShortCut(v.mid(v.indexOf(QLatin1Char('#')) + 1), &k))
            << file.toStdString() << " " << where(section, key);
        keys[where(section, key)] = QKeySequence(k).toString(QKeySequence::PortableText).toStdString();
      }
    return keys;
  };
  const auto expected = shortcuts(languageFile("english.ini"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(shortcuts(languageFile(GetParam())), expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageFile,
                         ::testing::Values("english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"));
INSTANTIATE_TEST_SUITE_P(Languages, ShippedTranslation, ::testing::Values("spanish.ini", "dutch.ini", "pt-br.ini"));

TEST(ShippedData, AccentedLettersSurviveTheProgramsReader) {
  const struct {
    const char *File, *Section, *Key, *Value;
  } cases[] = {
      {"spanish.ini", "Explorer", "LNGSizeCol", "Tamaño"},
      {"spanish.ini", "UML-Popup", "MIWindowPopupDisplay", "Atributos y métodos"},
      {"spanish.ini", "Configuration", "LNGFileAlreadyExists", "%s ya existe. ¿Sobrescribir?"},
      {"spanish.ini", "System", "SmkcShift", "Mayús+"},
  };
  for (const auto &c : cases) {
    if (!QFileInfo::exists(languageFile(c.File)))
      continue;
    EXPECT_EQ(IniFile(languageFile(c.File)).ReadString(c.Section, c.Key, "").toStdString(), c.Value)
        << c.File << " [" << c.Section << "] " << c.Key;
  }
}
