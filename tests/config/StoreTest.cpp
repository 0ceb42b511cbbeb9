// The settings store in its two modes: where each destination goes, the precedence rules, the
// first start, typed registry values and the machine INI's merged save.
#include "ConfigSandbox.h"
#include "config/store/SettingsCatalogue.h"
#include "config/store/TSettingsModel.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Gathers an INI file's keys as lower-case "section/key" names, so TabWidth in [Editor] becomes
// "editor/tabwidth". Lower case on both sides lets the set comparison ignore spelling, and a file
// without sections gives an empty set.
QSet<QString> keysOf(const QString &path) {
  IniFile ini(path);
  StringList sections;
  ini.ReadSections(sections);
  QSet<QString> keys;
  for (const QString &s : sections) {
    StringList k;
    ini.ReadSection(s, k);
    for (const QString &key : k)
      keys.insert((s + QLatin1Char('/') + key).toLower());
  }
  return keys;
}

// Builds the same lower-case form as keysOf from a catalogue entry. The section has to be asked of
// the entry with the model at hand, while the key is fixed text.
QString expectedKey(const TSettingsModel &m, const TSettingDescriptor &d) {
  return (d.SectionName(m) + QLatin1Char('/') + QString::fromLatin1(d.Key)).toLower();
}

// GoogleTest builds a new fixture for each test, so no test sees files or recorded questions of
// another. The dialogs are declared after the sandbox and so go before it.
struct IniStore : ::testing::Test {
  ConfigSandbox box;
  ScriptedDialogs dialogs;
};

} // namespace

TEST_F(IniStore, FirstStartWritesEveryCatalogueKeyIntoItsFile) {
  const QString machine = box.MachineIni();
  TSettingsModel m;
  // The machine store has to be opened before the user store, because the machine INI names the
  // home folder in which VelUser.ini lives.
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  ASSERT_FALSE(m.UseRegistry);
  ASSERT_TRUE(m.FirstStartAfterInstallation);
  m.InitSettings();

  // These two keys are expected in the machine INI whether or not the catalogue loop adds them;
  // the set swallows a repeat.
  QSet<QString> userKeys, machineKeys = {QStringLiteral("user/homedir"), QStringLiteral("pascal/writeprotection")};
  for (const TSettingDescriptor &d : SettingsCatalogue()) {
    // Entries without sfWritten must stay out of the files: if InitSettings wrote one, the
    // comparison of the sets below would fail on the extra key.
    if (!(d.Flags & sfWritten))
      continue;
    // file paths live machine-wide in INI mode
    (d.Machine() || d.Type == TSettingType::P ? machineKeys : userKeys).insert(expectedKey(m, d));
  }
  // The three bracket colours are added by hand, as the loop over the catalogue is not relied on
  // for them. They belong to VelUser.ini, not to one of the colour files.
  for (const char *k : {"Background", "Foreground", "Style"})
    userKeys.insert(QStringLiteral("colors\\brackets/") + QString::fromLatin1(k).toLower());

  // Set equality works in both directions: a key that was not written fails the test, and so does
  // one written to the wrong file.
  EXPECT_EQ(keysOf(box.home + QStringLiteral("VelUser.ini")), userKeys);
  EXPECT_EQ(keysOf(machine), machineKeys);

  // spot checks of values and files, independent of the table
  IniFile user(box.home + QStringLiteral("VelUser.ini")), mach(machine);
  // The default "?" differs from all values expected here, so a missing key shows up as a failure
  // and cannot pass for a stored default.
  EXPECT_EQ(user.ReadString("Editor", "TabWidth", "?"), "2");
  EXPECT_EQ(user.ReadString("Options", "BAKFiles", "?"), "1");
  EXPECT_EQ(user.ReadString("Printer", "Footer", "?"), "##- %PAGE% -");
  EXPECT_EQ(user.ReadString(m.StructogramS, "Algorithm", "?"), "Algorithmus");
  EXPECT_EQ(user.ReadString(m.SequencediagramS, "Close", "?"), "schliessen");
  EXPECT_EQ(user.ReadString("Program", "Update", "?"), "0");
  EXPECT_EQ(user.ReadString("UML", "PrivateAttribut", "?"), "1");
  EXPECT_EQ(user.ReadString("UML", "CommentColor", "?"), "15780518");
  EXPECT_EQ(mach.ReadString("Pascal", "LockedPaths", "?"), "0");
  EXPECT_TRUE(mach.ValueExists("Logfiles", "LogfileExceptions"));
  EXPECT_FALSE(user.ValueExists("Font", "Name")); // the workspace save writes the fonts

  // the colour files of the style "Default"; "no colour" survives as its number
  IniFile pascal(box.home + QStringLiteral("VelPascalCol.ini"));
  EXPECT_EQ(pascal.ReadString("Comment", "Foreground", "?"), "#000080");
  // 536870911 is 0x1FFFFFFF, which does not fit the six hex digits of the "#000080" form, so it is
  // kept as a decimal number.
  EXPECT_EQ(pascal.ReadString("Comment", "Background", "?"), "536870911");
  EXPECT_TRUE(IniFile(box.home + QStringLiteral("VelHTMLCol.ini")).SectionExists("Escape"));
  // A first start with a usable home folder must get through without asking the user anything.
  EXPECT_TRUE(dialogs.questions.isEmpty());
  // The user's files hold paths and the file history: the user's alone, as the user's hive is;
  // the machine INI stays readable for everyone.
  const auto others =
      QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  // The mask leaves out the owner's bits, so the comparison with the empty set demands only that
  // group and others can neither read nor write.
  for (const char *name : {"VelUser.ini", "VelPascalCol.ini", "VelHTMLCol.ini"})
    EXPECT_EQ(QFile::permissions(box.home + QLatin1String(name)) & others, QFileDevice::Permissions()) << name;
  EXPECT_NE(QFile::permissions(machine) & QFileDevice::ReadOther, QFileDevice::Permissions());
}

TEST_F(IniStore, SecondStartIsNoFirstStartAndKeepsChangedValues) {
  const QString machine = box.MachineIni();
  {
    // The inner scope ends the first model before the second one opens the same files, as between
    // two runs of the program.
    TSettingsModel m;
    m.OpenMachineStore({machine}, box.prog);
    m.OpenUserStore();
    m.InitSettings();
    m.MaxFileHistory = 15;
    // Despite its name this writes the model's fields to whichever store is open, here the INI
    // files.
    m.ModelToRegistry();
  }
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  // The flag is settled once the stores are open, so it can be checked before InitSettings runs.
  EXPECT_FALSE(m.FirstStartAfterInstallation);
  m.InitSettings();
  EXPECT_EQ(m.MaxFileHistory, 15);
}

TEST_F(IniStore, MachineValueWinsEvenWhenEmpty) {
  // FileFilter is present but empty and TabWidth differs from the user's value, so both kinds of
  // machine override are covered. Indent is left out here to show that the user's value then
  // counts.
  const QString machine = box.MachineIni(QStringLiteral("[Options]\nFileFilter=\n[Editor]\nTabWidth=7\n"));
  ConfigSandbox::Write(box.home + QStringLiteral("VelUser.ini"),
                       QStringLiteral("[Options]\nFileFilter=*.php\nLanguage=x\n[Editor]\nTabWidth=3\nIndent=5\n"));
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  // The lower-case names also show that sections and keys are found in any case. The machine's
  // empty string counts as a value, so neither "*.php" nor "def" comes back.
  EXPECT_EQ(m.ReadStringU("options", "filefilter", "def"), "");
  EXPECT_EQ(m.ReadIntegerU("Editor", "TabWidth", 0), 7);
  EXPECT_EQ(m.ReadIntegerU("Editor", "Indent", 0), 5);
  // The precedence runs one way only: Language stands in the user's file alone, and a machine read
  // does not look there.
  EXPECT_EQ(m.ReadStringM("Options", "Language", "def"), "def");
}

TEST_F(IniStore, WithoutHomeFolderPerUserReadsGiveTheirDefault) {
  // This machine INI has no HomeDir entry. It is found in the program folder without a parameter,
  // which is enough to select INI mode.
  ConfigSandbox::Write(box.prog + QStringLiteral("VelMachine.ini"), QStringLiteral("[Options]\nFileFilter=*.css\n"));
  TSettingsModel m;
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  ASSERT_FALSE(m.UseRegistry);
  // Without a user store even the machine's "*.css" is not used for a per-user read; the caller's
  // default comes back. Only the read that names dMachine finds it.
  EXPECT_EQ(m.ReadStringU("Options", "FileFilter", "def"), "def");
  EXPECT_EQ(m.ReadString(dMachine, "Options", "FileFilter", "def"), "*.css");
  m.WriteStringU("Options", "FileFilter", "dropped");
  EXPECT_EQ(m.ReadStringU("Options", "FileFilter", "def"), "def");
  // Two reads and a write per user have gone by, yet the user is asked about the missing home
  // folder just once.
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions.at(0).text.contains("HomeDir"));
}

TEST_F(IniStore, MachineIniIsChosenByParameterOrFoundInAnyCase) {
  const QString other = box.tmp.path() + QStringLiteral("/cfg/my.INI");
  ConfigSandbox::Write(other, QStringLiteral("[User]\nHomeDir=") + box.home + QStringLiteral("\n"));
  // This file lies in the program folder for both models. The first one shows that an INI given as
  // parameter goes before it, the second that a parameter which is no INI is passed over.
  box.MachineIni(QString(), QStringLiteral("VELMACHINE.INI"));
  TSettingsModel a;
  a.OpenMachineStore({other}, box.prog);
  EXPECT_EQ(a.MachineIniPath, other);
  TSettingsModel b;
  b.OpenMachineStore({QStringLiteral("notes.txt")}, box.prog);
  EXPECT_EQ(b.MachineIniPath, box.prog + QStringLiteral("VELMACHINE.INI"));
  EXPECT_FALSE(b.UseRegistry);
}

TEST_F(IniStore, UserWritesReachTheFileAtOnceMachineWritesAtSaveMergedWithOthers) {
  const QString machine = box.MachineIni();
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  m.WriteStringU("Explorer", "Favorites", "a");
  EXPECT_TRUE(ConfigSandbox::Read(box.home + QStringLiteral("VelUser.ini")).contains("Favorites=a"));

  m.WriteBoolM("Pascal", "BlockedInternet", true);
  EXPECT_FALSE(ConfigSandbox::Read(machine).contains("BlockedInternet"));
  // another program (setup) changes the file meanwhile
  {
    // A second IniFile stands in for the other program; UpdateFile puts its change on the disk
    // before the model saves.
    IniFile other(machine);
    other.WriteString("Setup", "Seen", "yes");
    other.UpdateFile();
  }
  // The save has to merge the waiting values into the file as it is now. Writing back the contents
  // read at opening would lose Setup/Seen.
  m.SaveInis();
  IniFile after(machine);
  EXPECT_EQ(after.ReadString("Pascal", "BlockedInternet", "?"), "1");
  EXPECT_EQ(after.ReadString("Setup", "Seen", "?"), "yes");
}

TEST_F(IniStore, ReadOnlyMachineIniIsWriteProtectedAndStaysUntouched) {
  const QString machine = box.MachineIni();
  // The right to write must be gone before OpenMachineStore, which derives WriteProtection from
  // the file.
  QFile::setPermissions(machine, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const QString before = ConfigSandbox::Read(machine);
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  EXPECT_TRUE(m.WriteProtection);
  m.WriteStringM("Pascal", "Language", "x");
  EXPECT_EQ(m.ReadStringM("Pascal", "Language", ""), "x"); // in memory for the run
  m.SaveInis();
  EXPECT_EQ(ConfigSandbox::Read(machine), before);
}

TEST_F(IniStore, StringListsAndFilePaths) {
  const QString machine = box.MachineIni();
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  m.SaveStrings("Explorer", "Favoriten", StringList{"/a", "/b"});
  // Each entry is followed by a space and a bar, the last one too, so two entries give "/a |/b |".
  EXPECT_EQ(m.ReadStringU("Explorer", "Favoriten", ""), "/a |/b |");
  // The blank entry between the bars ends the list: reading yields "/a" and never reaches "/c".
  m.WriteStringU("Explorer", "Favoriten", "/a | |/c |");
  StringList read;
  m.ReadStrings("Explorer", "Favoriten", read);
  EXPECT_EQ(read.toQStringList(), QStringList{"/a"});
  // file paths are machine-wide in INI mode
  m.WriteStringFile("Editor", "Keyboardfile", "/k.txt");
  EXPECT_EQ(m.ReadStringM("Editor", "Keyboardfile", ""), "/k.txt");
  EXPECT_EQ(m.ReadStringFile("Editor", "Keyboardfile", ""), "/k.txt");
}

TEST_F(IniStore, BinaryValuesAsHexText) {
  const QString machine = box.MachineIni();
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  // The length is passed because the data ends in a zero byte, which would otherwise be taken for
  // the end of the text. Each byte becomes two upper-case hex digits, the zero byte included.
  m.WriteBinaryStreamU("Docking", "RightDockPanel", QByteArray("\x01\xAB\x00", 3));
  EXPECT_EQ(m.ReadStringU("Docking", "RightDockPanel", ""), "01AB00");
  QByteArray stream("x");
  // The read appends to what the array already holds and returns only the number of bytes added:
  // 3, although the array is then 4 long.
  EXPECT_EQ(m.ReadBinaryStreamU("Docking", "RightDockPanel", stream), 3);
  EXPECT_EQ(stream, QByteArray("x\x01\xAB\x00", 4));
}

// ---------------------------------------------------------------- registry mode

TEST(RegistryStore, FirstStartWritesTypedValuesIntoTheHives) {
  // With no INI as parameter and none in the program folder, the model falls back to registry
  // mode.
  ConfigSandbox box;
  TSettingsModel m;
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  ASSERT_TRUE(m.UseRegistry);
  ASSERT_TRUE(m.FirstStartAfterInstallation);
  m.InitSettings();

  Registry hkcu(RootKey::HKEY_CURRENT_USER, true);
  ASSERT_TRUE(hkcu.OpenKeyReadOnly("\\Software\\Velmora\\Editor"));
  EXPECT_EQ(hkcu.GetDataType("TabWidth"), TRegDataType::rdInteger);
  EXPECT_EQ(hkcu.ReadInteger("TabWidth"), 2);
  // Booleans are stored as integers, so the type check expects rdInteger although the value is
  // read with ReadBool.
  EXPECT_EQ(hkcu.GetDataType("AutomaticIndent"), TRegDataType::rdInteger);
  EXPECT_TRUE(hkcu.ReadBool("AutomaticIndent"));
  ASSERT_TRUE(hkcu.OpenKeyReadOnly("\\Software\\Velmora\\Colors"));
  EXPECT_EQ(hkcu.GetDataType("GUIStyle"), TRegDataType::rdString);
  EXPECT_EQ(hkcu.ReadString("GUIStyle"), "Windows");
  ASSERT_TRUE(hkcu.OpenKeyReadOnly("\\Software\\Velmora\\Colors\\Pascal\\Comment"));
  // This is the colour that INI mode writes as "#000080". The integer holds blue in its high byte,
  // so 0x800000 means blue 0x80, green 0 and red 0.
  EXPECT_EQ(hkcu.ReadInteger("Foreground"), 0x800000);
  // file paths per user in registry mode; machine-wide flags in HKLM
  ASSERT_TRUE(hkcu.OpenKeyReadOnly("\\Software\\Velmora\\Logfiles"));
  EXPECT_TRUE(hkcu.ValueExists("LogfileExceptions"));
  Registry hklm(RootKey::HKEY_LOCAL_MACHINE, true);
  ASSERT_TRUE(hklm.OpenKeyReadOnly("\\Software\\Velmora\\Pascal"));
  EXPECT_EQ(hklm.GetDataType("LockedPaths"), TRegDataType::rdInteger);

  TSettingsModel again;
  again.OpenMachineStore({}, box.prog);
  again.OpenUserStore();
  EXPECT_FALSE(again.FirstStartAfterInstallation);
}

TEST(RegistryStore, ValueOfAnotherTypeReadsAsDefaultAndIsLogged) {
  ConfigSandbox box;
  {
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Editor", true));
    // The types are wrong in both directions: text where a number is expected, and a number where
    // text is expected.
    reg.WriteString("TabWidth", "abc");
    reg.WriteInteger("Keyboardfile", 3);
  }
  // The log has to exist before RegistryToModel runs, or the records of the two mismatches would
  // be missed.
  RecordingLog log;
  TSettingsModel m;
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  m.RegistryToModel();
  EXPECT_EQ(m.TabWidth, 2);
  EXPECT_EQ(m.KeyboardFile, "");
  EXPECT_EQ(m.Indent, 2); // the read went on
  EXPECT_GE(log.records.size(), 2);
}

TEST(RegistryStore, PerUserReadNeverFallsBackToMachine) {
  ConfigSandbox box;
  {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("FileFilter", "*.css");
  }
  TSettingsModel m;
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  // Unlike in INI mode, a machine value does not override or fill in for a per-user read; the two
  // hives are read separately.
  EXPECT_EQ(m.ReadStringU("Options", "FileFilter", "def"), "def");
  EXPECT_EQ(m.ReadStringM("Options", "FileFilter", "def"), "*.css");
  // a file path falls back to the machine value when the user's names no file
  m.WriteStringF("Editor", "Keyboardfile", "/no/such/file");
  m.WriteStringM("Editor", "Keyboardfile", "/machine/file");
  EXPECT_EQ(m.ReadStringFile("Editor", "Keyboardfile", ""), "/machine/file");
}

TEST_F(IniStore, UserIniIsSharedWithOtherWritersOfTheFile) {
  const QString machine = box.MachineIni();
  const QString userIni = box.home + QStringLiteral("VelUser.ini");
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  m.WriteStringU("Explorer", "Favorites", "a");
  // another run of the program writes the same file meanwhile
  {
    IniFile other(userIni);
    other.WriteString("Window", "Left", "12");
    other.WriteString("Explorer", "Favorites", "b");
    other.UpdateFile();
  }
  EXPECT_EQ(m.ReadStringU("Explorer", "Favorites", ""), "b"); // reads see the file
  // The single write and the batch after it must each keep what the other writer left. Writing out
  // an older copy of the file would drop Window/Left and turn Favorites back into "a".
  m.WriteIntegerU("Editor", "TabWidth", 4);
  m.BeginUserBatch();
  m.WriteBoolU("Options", "CheckAge", false);
  m.EndUserBatch();
  IniFile after(userIni);
  EXPECT_EQ(after.ReadString("Window", "Left", "?"), "12"); // not lost by our writes
  EXPECT_EQ(after.ReadString("Explorer", "Favorites", "?"), "b");
  EXPECT_EQ(after.ReadString("Editor", "TabWidth", "?"), "4");
  EXPECT_EQ(after.ReadString("Options", "CheckAge", "?"), "0");
}

// With write-behind (the program's session) the user INI, too, is written once at SaveInis,
// merged with what another writer left; reads see the waiting values; the notice comes once.
TEST_F(IniStore, WriteBehindWritesTheUserIniOnceAtSave) {
  const QString machine = box.MachineIni();
  const QString userIni = box.home + QStringLiteral("VelUser.ini");
  TSettingsModel m;
  m.OpenMachineStore({machine}, box.prog);
  m.OpenUserStore();
  int notices = 0;
  m.SetWriteBehind(true, [&] { ++notices; });
  const QString before = ConfigSandbox::Read(userIni);
  for (int i = 1; i <= 20; ++i)
    m.WriteStringU("History", QStringLiteral("File%1").arg(i), QStringLiteral("/p/%1.pas").arg(i));
  // This is the 21st waiting write, yet the file stays as it was and the notice has come only
  // once.
  m.WriteIntegerU("History", "Files", 20);
  EXPECT_EQ(ConfigSandbox::Read(userIni), before);
  EXPECT_EQ(m.ReadStringU("History", "File7", ""), "/p/7.pas");
  EXPECT_EQ(notices, 1);
  {
    IniFile other(userIni);
    other.WriteString("Window", "Left", "12");
    other.UpdateFile();
  }
  m.SaveInis();
  IniFile after(userIni);
  EXPECT_EQ(after.ReadString("History", "File20", "?"), "/p/20.pas");
  EXPECT_EQ(after.ReadString("History", "Files", "?"), "20");
  EXPECT_EQ(after.ReadString("Window", "Left", "?"), "12");
  m.WriteStringU("History", "File1", "/q.pas");
  // SaveInis emptied the queue, so the next write is again the first one waiting and brings a
  // second notice.
  EXPECT_EQ(notices, 2);
  m.SetWriteBehind(false); // writes what waits
  EXPECT_EQ(IniFile(userIni).ReadString("History", "File1", "?"), "/q.pas");
}
