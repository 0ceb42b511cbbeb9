#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include "tests/common/SmallDisk.h"

#include <QDir>
#include <QFile>
#include "common/TestDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Every test gets its own pair of hives through the environment variable.
class RegistryTest : public ::testing::Test {
protected:
  TTestDir dir;
  QByteArray savedEnv;
  bool hadEnv = false;

  void SetUp() override {
    hadEnv = qEnvironmentVariableIsSet("VELMORA_REGISTRY_DIR");
    savedEnv = qgetenv("VELMORA_REGISTRY_DIR");
    qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(dir.path()));
  }
  void TearDown() override {
    if (hadEnv)
      qputenv("VELMORA_REGISTRY_DIR", savedEnv);
    else
      qunsetenv("VELMORA_REGISTRY_DIR");
  }
  QString hkcu() const { return dir.filePath("HKCU.hive"); }
  QString hklm() const { return dir.filePath("HKLM.hive"); }
  static QByteArray bytesOf(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void writeFile(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static mode_t modeOf(const QString &file) {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(RegistryTest, EnvironmentMovesBothRoots) {
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_CURRENT_USER), hkcu());
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_LOCAL_MACHINE), hklm());
  qunsetenv("VELMORA_REGISTRY_DIR");
  EXPECT_TRUE(Registry::HivePath(RootKey::HKEY_CURRENT_USER).endsWith("/velmora/HKCU.hive"));
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_LOCAL_MACHINE), "/etc/velmora/HKLM.hive");
}

TEST_F(RegistryTest, TypedValuesSurviveTheFile) {
  const QString tricky = QString::fromUtf8(" a=b\\c\r\nline 2\ttab \x01 Grüße € ");
  QByteArray allBytes;
  for (int b = 0; b < 256; ++b)
    allBytes.append(char(b));
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Plain", "english.ini");
    reg.WriteString("Tricky", tricky);
    reg.WriteString("", "the default value");
    reg.WriteString("name=with\\odd\r\nchars", "x");
    reg.WriteExpandString("Path", "%HOME%/x");
    reg.WriteInteger("Minus", -1);
    reg.WriteInteger("Min", INT_MIN);
    reg.WriteBool("Flag", true);
    reg.WriteBinaryData("Blob", allBytes);
    reg.WriteBinaryData("NoBytes", QByteArray());
    reg.CloseKey();
  }
  Registry reg(RootKey::HKEY_CURRENT_USER, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Options"));
  EXPECT_EQ(reg.ReadString("Plain"), "english.ini");
  EXPECT_EQ(reg.ReadString("Tricky"), tricky);
  EXPECT_EQ(reg.ReadString(""), "the default value");
  EXPECT_EQ(reg.ReadString("name=with\\odd\r\nchars"), "x");
  EXPECT_EQ(reg.ReadString("Path"), "%HOME%/x");
  EXPECT_EQ(reg.ReadInteger("Minus"), -1);
  EXPECT_EQ(reg.ReadInteger("Min"), INT_MIN);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.ReadBinaryData("Blob"), allBytes);
  EXPECT_TRUE(reg.ValueExists("NoBytes"));
  const struct {
    const char *name;
    TRegDataType type;
  } types[] = {{"Plain", TRegDataType::rdString},
               {"Path", TRegDataType::rdExpandString},
               {"Minus", TRegDataType::rdInteger},
               {"Blob", TRegDataType::rdBinary},
               {"Missing", TRegDataType::rdUnknown}};
  for (const auto &t : types)
    EXPECT_EQ(reg.GetDataType(t.name), t.type) << t.name;

  // A value of another type, or a missing number, is an error; a missing string is empty.
  EXPECT_THROW(reg.ReadInteger("Plain"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Minus"), ERegistryException);
  EXPECT_THROW(reg.ReadBinaryData("Plain"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadBool("Missing"), ERegistryException);
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_TRUE(reg.ReadBinaryData("Missing").isEmpty());

  // The file stays readable by a person.
  const QByteArray text = bytesOf(hkcu());
  EXPECT_TRUE(text.startsWith("velmora-hive 1\n"));
  EXPECT_TRUE(text.contains("\n[Software\\Velmora\\Options]\nstr Plain=english.ini\n"));
  EXPECT_TRUE(text.contains("\ndword Minus=4294967295\n"));
  EXPECT_EQ(modeOf(hkcu()), 0600u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true));
  ASSERT_TRUE(reg.OpenKey("Options", true)); // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Velmora\\Options");
  reg.WriteString("Language", "a");
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\velmora\\OPTIONS", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Velmora\\Options");
  EXPECT_EQ(reg.ReadString("LANGUAGE"), "a");
  reg.WriteString("language", "b");
  reg.CloseKey();

  Registry other;
  ASSERT_TRUE(other.OpenKeyReadOnly("\\software\\VELMORA"));
  StringList names;
  other.GetKeyNames(names);
  EXPECT_EQ(names.toQStringList(), QStringList{"Options"});
  ASSERT_TRUE(other.OpenKeyReadOnly("options"));
  other.GetValueNames(names);
  EXPECT_EQ(names.toQStringList(), QStringList{"Language"});
  EXPECT_EQ(other.ReadString("Language"), "b");
  EXPECT_TRUE(other.KeyExists("\\Software\\Velmora\\OPTIONS"));
  EXPECT_FALSE(other.KeyExists("\\Software\\Velmora\\Options\\Deeper"));
}

TEST_F(RegistryTest, ReadingNeverCreates) {
  {
    Registry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Velmora", false));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Velmora"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Velmora"));
    EXPECT_EQ(reg.ReadString("x"), "");
  }
  EXPECT_FALSE(QFile::exists(hkcu()));

  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true));
    reg.WriteInteger("Update", 1);
  }
  const QByteArray before = bytesOf(hkcu());
  struct stat st1 {};
  ::stat(QFile::encodeName(hkcu()).constData(), &st1);
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true)); // exists: nothing to write
    EXPECT_EQ(reg.ReadInteger("Update"), 1);
    reg.WriteInteger("update", 1); // the same value again: nothing to write either
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Missing"));
  }
  struct stat st2 {};
  ::stat(QFile::encodeName(hkcu()).constData(), &st2);
  EXPECT_EQ(st1.st_ino, st2.st_ino); // not rewritten
  EXPECT_EQ(bytesOf(hkcu()), before);
}

TEST_F(RegistryTest, ReadOnlyObjectAndReadOnlyKeyRefuseWrites) {
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("\\Software\\Velmora", true));
    w.WriteString("a", "1");
  }
  Registry ro(RootKey::HKEY_CURRENT_USER, true);
  EXPECT_FALSE(ro.OpenKey("\\Software\\Velmora\\New", true));
  ASSERT_TRUE(ro.OpenKey("\\Software\\Velmora", false));
  EXPECT_THROW(ro.WriteString("a", "2"), ERegistryException);
  EXPECT_FALSE(ro.DeleteValue("a"));

  Registry rw;
  ASSERT_TRUE(rw.OpenKeyReadOnly("\\Software\\Velmora"));
  EXPECT_THROW(rw.WriteInteger("a", 2), ERegistryException);
  EXPECT_EQ(rw.ReadString("a"), "1");
}

TEST_F(RegistryTest, MachineHiveIsProtectedByItsModeBits) {
  {
    Registry lm(RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmora\\Pascal", true));
    lm.WriteString("Language", "english.ini");
  }
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  ASSERT_TRUE(QFile::setPermissions(hklm(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = bytesOf(hklm());
  EXPECT_FALSE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_CURRENT_USER)); // the other root is untouched
  {
    Registry lm(RootKey::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(lm.OpenKey("\\Software\\Velmora\\Pascal", true));
    EXPECT_FALSE(lm.OpenKey("\\Software\\Velmora\\Other", true));
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmora\\Pascal", false));
    EXPECT_EQ(lm.ReadString("Language"), "english.ini");
    EXPECT_THROW(lm.WriteString("Language", "x"), ERegistryException);
    EXPECT_FALSE(lm.DeleteValue("Language"));
    EXPECT_FALSE(lm.DeleteKey("\\Software"));
  }
  EXPECT_EQ(bytesOf(hklm()), before);
  EXPECT_EQ(modeOf(hklm()), 0444u);

  // Without the file, its folder decides.
  QFile::remove(hklm());
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_FALSE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
}

TEST_F(RegistryTest, ObjectsWritingOneKeyMergeTheirChanges) {
  {
    Registry seed;
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Program", true));
    seed.WriteInteger("Update", 3);
    seed.WriteInteger("NextUpdate", 7);
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Old", true));
  }
  Registry a, b;
  ASSERT_TRUE(a.OpenKey("\\Software\\Velmora\\Program", true));
  ASSERT_TRUE(b.OpenKey("\\Software\\Velmora\\Program", true));
  a.WriteString("FromProgram", "a");
  b.WriteString("FromSetup", "b");
  EXPECT_TRUE(b.DeleteValue("Update"));
  EXPECT_TRUE(b.DeleteKey("\\Software\\Velmora\\Old"));
  a.CloseKey();
  b.CloseKey();

  Registry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Velmora\\Program"));
  EXPECT_EQ(r.ReadString("FromProgram"), "a");
  EXPECT_EQ(r.ReadString("FromSetup"), "b");
  EXPECT_FALSE(r.ValueExists("Update"));
  EXPECT_EQ(r.ReadInteger("NextUpdate"), 7);
  EXPECT_FALSE(r.KeyExists("\\Software\\Velmora\\Old"));

  // A later open sees what another object wrote meanwhile.
  ASSERT_TRUE(a.OpenKeyReadOnly("\\Software\\Velmora\\Program"));
  EXPECT_EQ(a.ReadString("FromSetup"), "b");
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeys) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes\\Velmora\\Shell\\Open\\command", true));
  reg.WriteString("", "/opt/velmora/Velmora");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes", false));
  EXPECT_FALSE(reg.DeleteKey("Missing"));
  EXPECT_TRUE(reg.DeleteKey("VELMORA"));
  EXPECT_FALSE(reg.DeleteKey("\\"));
  reg.CloseKey();
  Registry r;
  EXPECT_TRUE(r.KeyExists("\\Software\\Classes"));
  EXPECT_FALSE(r.KeyExists("\\Software\\Classes\\Velmora\\Shell"));
}

TEST_F(RegistryTest, CorruptHiveReadsEmptyAndIsKeptAside) {
  const QByteArray good = "velmora-hive 1\n[Software\\Velmora]\nstr a=1\n";
  const QByteArray bad[] = {
      "not a hive\n[Software]\nstr a=1\n",
      "velmora-hive 1\nstr a=1\n",                          // a value before any key
      "velmora-hive 1\n[Software]\nqword a=1\n",            // unknown type
      "velmora-hive 1\n[Software]\nstr a=bad \\q escape\n", // unknown escape
      "velmora-hive 1\n[Software]\nstr no separator\n",
      "velmora-hive 1\n[Software]\ndword a=4294967296\n", // too large
      "velmora-hive 1\n[Software]\nbinary a=abc\n",       // odd hex
      "velmora-hive 1\n[Software\\\\Velmora]\nstr a=1\n", // empty key name
      "velmora-hive 1\n[Software]\nstr a=\xFF\xFE\n",     // no UTF-8
  };
  writeFile(hkcu(), good);
  EXPECT_TRUE(Registry().KeyExists("\\Software\\Velmora"));
  for (const QByteArray &b : bad) {
    writeFile(hkcu(), b);
    Registry reg;
    EXPECT_FALSE(reg.KeyExists("\\Software")) << b.constData();
  }

  writeFile(hkcu(), bad[0]);
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true));
    reg.WriteString("b", "2");
  }
  const QStringList aside = QDir(dir.path()).entryList({"HKCU.hive.corrupt-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(bytesOf(dir.filePath(aside.first())), bad[0]);
  Registry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora"));
  EXPECT_EQ(reg.ReadString("b"), "2");
}

TEST_F(RegistryTest, RefusesKeyNamesTheFileCannotHold) {
  Registry reg;
  EXPECT_FALSE(reg.OpenKey("\\Software\\bad\nname", true));
  EXPECT_FALSE(reg.OpenKey(QString("\\Software\\") + QString(256, 'x'), true));
  EXPECT_FALSE(QFile::exists(hkcu()));
}

} // namespace

// A hive and an INI file on a full disk: the write fails with an error, the files keep what they
// had (a 0-byte hive would lose every setting).
TEST_F(RegistryTest, AFullDiskKeepsTheHiveAndTheIniFile) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(disk.Path("")));
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Kept", "yes");
    reg.CloseKey();
  }
  IniFile ini(disk.Path("VelUser.ini"));
  ini.WriteString("Options", "Kept", "yes");
  ini.UpdateFile();
  const QByteArray hive = bytesOf(disk.Path("HKCU.hive")), text = bytesOf(disk.Path("VelUser.ini"));
  ASSERT_FALSE(hive.isEmpty());
  disk.Fill();
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Lost", QString(8000, 'x'));
    EXPECT_THROW(reg.CloseKey(), ERegistryException);
  }
  ini.WriteString("Options", "Lost", QString(8000, 'x'));
  EXPECT_THROW(ini.UpdateFile(), EFileError);
  EXPECT_EQ(bytesOf(disk.Path("HKCU.hive")), hive);
  EXPECT_EQ(bytesOf(disk.Path("VelUser.ini")), text);
  disk.Free();
  Registry reg(RootKey::HKEY_CURRENT_USER, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Options"));
  EXPECT_EQ(reg.ReadString("Kept"), "yes");
}

// Write-behind: the session's changes stay in memory, read by every object, until one save of
// each hive merges them into the file as another program left it.
TEST_F(RegistryTest, WriteBehindKeepsChangesInMemoryUntilOneSaveMergesThem) {
  {
    Registry seed;
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Old", true));
    seed.WriteString("Gone", "x");
    seed.WriteString("Kept", "y");
  }
  Registry::SetWriteBehind(true);
  struct Off {
    ~Off() { Registry::SetWriteBehind(false); }
  } off;
  const QByteArray before = bytesOf(hkcu());
  const int saves = Registry::HiveSaves();
  for (int i = 0; i < 50; ++i) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\History", true));
    reg.WriteString(QStringLiteral("File%1").arg(i), QStringLiteral("/p/%1.pas").arg(i));
    reg.WriteInteger("Files", i + 1);
  }
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Old", false));
    EXPECT_TRUE(reg.DeleteValue("Gone"));
  }
  EXPECT_EQ(Registry::HiveSaves(), saves);
  EXPECT_EQ(bytesOf(hkcu()), before);
  EXPECT_TRUE(Registry::WriteBehindPending());
  {
    Registry reg(RootKey::HKEY_CURRENT_USER, true);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\History"));
    EXPECT_EQ(reg.ReadString("File7"), "/p/7.pas");
    EXPECT_EQ(reg.ReadInteger("Files"), 50);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Old"));
    EXPECT_FALSE(reg.ValueExists("Gone"));
  }
  // another program (setup) writes the file meanwhile
  QByteArray peer = bytesOf(hkcu());
  peer += "\n[Software\\Velmora\\Setup]\nstr Done=1\n";
  writeFile(hkcu(), peer);
  {
    Registry reg(RootKey::HKEY_CURRENT_USER, true);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Setup"));
    EXPECT_EQ(reg.ReadString("Done"), "1");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\History"));
    EXPECT_EQ(reg.ReadString("File49"), "/p/49.pas");
  }
  Registry::FlushWriteBehind();
  EXPECT_EQ(Registry::HiveSaves(), saves + 1);
  EXPECT_FALSE(Registry::WriteBehindPending());
  const QByteArray after = bytesOf(hkcu());
  for (const char *part : {"str Done=1", "str File49=/p/49.pas", "dword Files=50", "str Kept=y"})
    EXPECT_TRUE(after.contains(part)) << part;
  EXPECT_FALSE(after.contains("Gone"));
  Registry::FlushWriteBehind(); // nothing waits: no save
  EXPECT_EQ(Registry::HiveSaves(), saves + 1);
}

TEST_F(RegistryTest, WriteBehindKeepsTheChangesWhenTheHiveCannotBeWritten) {
  const QString folder = dir.filePath("hives");
  ASSERT_TRUE(QDir().mkpath(folder));
  qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(folder));
  Registry::SetWriteBehind(true);
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Language", "dutch.ini");
  }
  // the hive's folder is gone and a file stands in its place
  ASSERT_TRUE(QDir(folder).removeRecursively());
  writeFile(folder, "not a folder");
  EXPECT_THROW(Registry::FlushWriteBehind(), ERegistryException);
  EXPECT_TRUE(Registry::WriteBehindPending());
  ASSERT_TRUE(QFile::remove(folder));
  Registry::SetWriteBehind(false); // flushes
  EXPECT_FALSE(Registry::WriteBehindPending());
  EXPECT_TRUE(bytesOf(folder + "/HKCU.hive").contains("str Language=dutch.ini"));
}
