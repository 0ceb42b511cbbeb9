/*
 * Checks a registry that keeps each root key in one text hive file, both through Registry objects
 * and through the bytes, mode and inode of the file itself. The fixture points
 * VELMORA_REGISTRY_DIR at the test's own folder, which decides where a hive is read and written.
 * Many tests change keys through an object in an inner block, because closing the key or ending
 * the object saves the hive, and then look with a second object or at the file. Later tests damage
 * the file, measure processor time, fill a disk and hold changes back with write-behind, a static
 * switch that has to be off again before the next test.
 */
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/UserNotices.h"

#include "tests/common/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include "common/TestDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

namespace {

// Every test gets its own pair of hives through the environment variable.
class RegistryTest : public ::testing::Test {
protected:
  TTestDir dir;
  QByteArray savedEnv;
  // Tells an unset variable from one set to an empty text, so that TearDown can bring back either
  // state.
  bool hadEnv = false;

  // Has to run before the test's first Registry call, since the hive paths follow the variable.
  void SetUp() override {
    hadEnv = qEnvironmentVariableIsSet("VELMORA_REGISTRY_DIR");
    savedEnv = qgetenv("VELMORA_REGISTRY_DIR");
    qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(dir.path()));
  }
  // Runs after a failed ASSERT, too, so a test may change or unset the variable without putting it
  // back itself.
  void TearDown() override {
    if (hadEnv)
      qputenv("VELMORA_REGISTRY_DIR", savedEnv);
    else
      qunsetenv("VELMORA_REGISTRY_DIR");
  }
  QString hkcu() const { return dir.filePath("HKCU.hive"); }
  QString hklm() const { return dir.filePath("HKLM.hive"); }
  // A missing file gives the same empty array as an empty one; a test that must tell them apart
  // checks that separately.
  static QByteArray bytesOf(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Replaces the whole content. The bytes are on disk when the helper returns, because the QFile
  // closes at its end. A failed ASSERT leaves only this helper, not the calling test.
  static void writeFile(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // For a missing file the zeroed struct stays as it is and the result is 0, which matches none of
  // the modes expected here.
  static mode_t modeOf(const QString &file) {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    // Drops the file type bits and keeps the permission, set-id and sticky bits: 0100600 becomes
    // 0600.
    return st.st_mode & 07777;
  }
};

TEST_F(RegistryTest, EnvironmentMovesBothRoots) {
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_CURRENT_USER), hkcu());
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_LOCAL_MACHINE), hklm());
  // The path is worked out anew at each call, so the default places apply at once in the same
  // process.
  qunsetenv("VELMORA_REGISTRY_DIR");
  EXPECT_TRUE(Registry::HivePath(RootKey::HKEY_CURRENT_USER).endsWith("/velmora/HKCU.hive"));
  EXPECT_EQ(Registry::HivePath(RootKey::HKEY_LOCAL_MACHINE), "/etc/velmora/HKLM.hive");
}

TEST_F(RegistryTest, TypedValuesSurviveTheFile) {
  // Holds what a line-based text file could lose or misread: blanks at both ends, the separator, a
  // backslash, line ends, a tab, a control character and letters beyond ASCII.
  const QString tricky = QString::fromUtf8(" a=b\\c\r\nline 2\ttab \x01 Grüße € ");
  QByteArray allBytes;
  for (int b = 0; b < 256; ++b)
    allBytes.append(char(b));
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Plain", "english.ini");
    reg.WriteString("Tricky", tricky);
    // The empty name is a value of its own, the key's default value.
    reg.WriteString("", "the default value");
    // Without escaping, the line would split at the '=' inside the name and break at its line end.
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
  // Comes back as written: reading does not put the variable's content in place of %HOME%.
  EXPECT_EQ(reg.ReadString("Path"), "%HOME%/x");
  EXPECT_EQ(reg.ReadInteger("Minus"), -1);
  EXPECT_EQ(reg.ReadInteger("Min"), INT_MIN);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.ReadBinaryData("Blob"), allBytes);
  // ReadBinaryData returns an empty array for a missing value as well, so only ValueExists shows
  // that a value of no bytes was kept.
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
  // Plain was written first and must stand right under its key's line; sorted by name, Blob would
  // come before it.
  EXPECT_TRUE(text.contains("\n[Software\\Velmora\\Options]\nstr Plain=english.ini\n"));
  // Integers are stored as unsigned 32-bit numbers: -1 becomes 4294967296 - 1 = 4294967295, and
  // reading turns it back.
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

  // Asks to create, but must find the key that differs only in case; a second key would lack the
  // value "a" read below.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\velmora\\OPTIONS", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Velmora\\Options");
  EXPECT_EQ(reg.ReadString("LANGUAGE"), "a");
  // Replaces the value of Language and keeps the first spelling, which is why a single name is
  // listed further down.
  reg.WriteString("language", "b");
  reg.CloseKey();

  Registry other;
  ASSERT_TRUE(other.OpenKeyReadOnly("\\software\\VELMORA"));
  StringList names;
  other.GetKeyNames(names);
  EXPECT_EQ(names.toQStringList(), QStringList{"Options"});
  ASSERT_TRUE(other.OpenKeyReadOnly("options"));
  // The list still holds "Options" from the call before; the expected result shows that it is
  // refilled and not added to.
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
    // No key could be opened, and a string read without one gives the empty text, not an
    // exception.
    EXPECT_EQ(reg.ReadString("x"), "");
  }
  // Checked after the object is gone, as its end would have been the last chance to save.
  EXPECT_FALSE(QFile::exists(hkcu()));

  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true));
    reg.WriteInteger("Update", 1);
  }
  const QByteArray before = bytesOf(hkcu());
  // Equal bytes alone could hide a save of the same content. A save that puts a new file in the
  // hive's place shows in the inode number.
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

// Covers two separate locks: an object made read-only, and a read-only key in an object that could
// write. A write throws, while creating or deleting reports false.
TEST_F(RegistryTest, ReadOnlyObjectAndReadOnlyKeyRefuseWrites) {
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("\\Software\\Velmora", true));
    w.WriteString("a", "1");
  }
  Registry ro(RootKey::HKEY_CURRENT_USER, true);
  EXPECT_FALSE(ro.OpenKey("\\Software\\Velmora\\New", true));
  // Opening without the wish to create is fine on a read-only object; only the later changes are
  // refused.
  ASSERT_TRUE(ro.OpenKey("\\Software\\Velmora", false));
  EXPECT_THROW(ro.WriteString("a", "2"), ERegistryException);
  EXPECT_FALSE(ro.DeleteValue("a"));

  Registry rw;
  ASSERT_TRUE(rw.OpenKeyReadOnly("\\Software\\Velmora"));
  EXPECT_THROW(rw.WriteInteger("a", 2), ERegistryException);
  // The refused write came with another type and left the old string in place.
  EXPECT_EQ(rw.ReadString("a"), "1");
}

TEST_F(RegistryTest, MachineHiveIsProtectedByItsModeBits) {
  {
    Registry lm(RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmora\\Pascal", true));
    lm.WriteString("Language", "english.ini");
  }
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  // The folder stays writable, so a save that renames a new file over the hive would still
  // succeed, and root may write in spite of the mode. The refusals below therefore have to come
  // from a look at the mode bits.
  ASSERT_TRUE(QFile::setPermissions(hklm(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = bytesOf(hklm());
  EXPECT_FALSE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_CURRENT_USER)); // the other root is untouched
  {
    Registry lm(RootKey::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(lm.OpenKey("\\Software\\Velmora\\Pascal", true));
    EXPECT_FALSE(lm.OpenKey("\\Software\\Velmora\\Other", true));
    // Protection stops changes only; the same key opens and reads when nothing is to be created.
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmora\\Pascal", false));
    EXPECT_EQ(lm.ReadString("Language"), "english.ini");
    EXPECT_THROW(lm.WriteString("Language", "x"), ERegistryException);
    EXPECT_FALSE(lm.DeleteValue("Language"));
    EXPECT_FALSE(lm.DeleteKey("\\Software"));
  }
  EXPECT_EQ(bytesOf(hklm()), before);
  // Refused changes must not loosen the mode either.
  EXPECT_EQ(modeOf(hklm()), 0444u);

  // Without the file, its folder decides.
  QFile::remove(hklm());
  // Mode 0500: a new hive could not be created in this folder.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_FALSE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
  // Gives the write bit back; the answer has to change with it, and without the bit an ordinary
  // user could not delete what is in the folder.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(Registry::HiveWritable(RootKey::HKEY_LOCAL_MACHINE));
}

// Two objects that opened the key in the same state must each save only what they changed, not
// their whole view of the hive.
TEST_F(RegistryTest, ObjectsWritingOneKeyMergeTheirChanges) {
  {
    Registry seed;
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Program", true));
    seed.WriteInteger("Update", 3);
    seed.WriteInteger("NextUpdate", 7);
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Old", true));
  }
  Registry a, b;
  // Both are opened before either writes, so neither has seen the other's changes on opening.
  ASSERT_TRUE(a.OpenKey("\\Software\\Velmora\\Program", true));
  ASSERT_TRUE(b.OpenKey("\\Software\\Velmora\\Program", true));
  a.WriteString("FromProgram", "a");
  b.WriteString("FromSetup", "b");
  EXPECT_TRUE(b.DeleteValue("Update"));
  EXPECT_TRUE(b.DeleteKey("\\Software\\Velmora\\Old"));
  a.CloseKey();
  // Closed second on purpose: if b wrote the hive as it was when opened, FromProgram would be lost
  // here.
  b.CloseKey();

  Registry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Velmora\\Program"));
  EXPECT_EQ(r.ReadString("FromProgram"), "a");
  EXPECT_EQ(r.ReadString("FromSetup"), "b");
  EXPECT_FALSE(r.ValueExists("Update"));
  // Touched by neither object, so it must come through both saves.
  EXPECT_EQ(r.ReadInteger("NextUpdate"), 7);
  EXPECT_FALSE(r.KeyExists("\\Software\\Velmora\\Old"));

  // A later open sees what another object wrote meanwhile.
  ASSERT_TRUE(a.OpenKeyReadOnly("\\Software\\Velmora\\Program"));
  // Here a itself is used again: opening a key brings its view up to date, no new object is
  // needed.
  EXPECT_EQ(a.ReadString("FromSetup"), "b");
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeys) {
  Registry reg;
  // One call creates all six levels of the path.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes\\Velmora\\Shell\\Open\\command", true));
  reg.WriteString("", "/opt/velmora/Velmora");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes", false));
  EXPECT_FALSE(reg.DeleteKey("Missing"));
  // The name is relative to the open key Classes and is matched without regard to case.
  EXPECT_TRUE(reg.DeleteKey("VELMORA"));
  // The root itself is no key that can be deleted.
  EXPECT_FALSE(reg.DeleteKey("\\"));
  reg.CloseKey();
  Registry r;
  EXPECT_TRUE(r.KeyExists("\\Software\\Classes"));
  EXPECT_FALSE(r.KeyExists("\\Software\\Classes\\Velmora\\Shell"));
}

// One damaged line costs that line: every other key and value stays, the file as it was is kept
// beside the hive, the user is told both, and the next save writes the hive without the line.
TEST_F(RegistryTest, ADamagedLineIsDroppedAndEveryOtherSettingStays) {
  struct Row {
    const char *what;
    QByteArray line;
    int dropped; // with the value line that follows under a key that cannot be named
  };
  // The limits are met closely: 4294967296 is one more than 32 bits hold, and "abc" is three hex
  // digits, one and a half bytes. Rows with 2 spoil a key's own line, so the value line after it
  // has no key to go to and is dropped with it.
  const Row rows[] = {
      {"no UTF-8 in a value", "str bad=\xFF\xFE", 1},
      {"no UTF-8 in a value name", "str b\xC3(d=1", 1},
      {"no UTF-8 in a key", "[Software\\Velmora\\\xE9t\xE9]", 2},
      {"a key without its bracket", "[Software\\Velmora\\Half", 2},
      {"an empty key name", "[Software\\\\Velmora]", 2},
      {"an unknown type", "qword bad=1", 1},
      {"an unknown escape", "str bad=a \\q b", 1},
      {"no separator", "str no separator", 1},
      {"a dword too large", "dword bad=4294967296", 1},
      {"odd hex", "binary bad=abc", 1},
      {"a damaged first line", "\x01garbage", 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // This row takes the place of the format line; the others are put in behind an intact one.
    const bool first = row.line.startsWith('\x01');
    QByteArray hive = first ? row.line + "\n" : QByteArray("velmora-hive 1\n");
    // The damage lies between two good keys, so the checks cover what is read before it and after
    // it.
    hive += "[Software\\Velmora\\Options]\nstr Language=english.ini\ndword Update=3\n";
    if (!first) {
      hive += row.line + "\n";
      // Must not end up in Options, the last key that could be named; the saved file is searched
      // for it below.
      if (row.dropped == 2)
        hive += "str under=lost\n";
    }
    hive += "[Software\\Velmora\\Editor]\ndword TabWidth=4\nbinary Blob=0aff\n";
    // Each row starts with an empty folder, so the one file set aside that is counted below comes
    // from this row.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    writeFile(hkcu(), hive);
    UserNotices::Reset();
    {
      // Only reads. The copy and the notice are expected after this block, so both come from
      // loading the hive, not from a save.
      Registry reg;
      ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Options"));
      EXPECT_EQ(reg.ReadString("Language"), "english.ini");
      EXPECT_EQ(reg.ReadInteger("Update"), 3);
      EXPECT_FALSE(reg.ValueExists("bad"));
      ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Editor"));
      EXPECT_EQ(reg.ReadInteger("TabWidth"), 4);
      EXPECT_EQ(reg.ReadBinaryData("Blob"), QByteArray("\x0a\xff", 2));
    }
    const QStringList aside = QDir(dir.path()).entryList({"HKCU.hive.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The copy holds the damaged bytes exactly, so what was dropped can still be recovered by
    // hand.
    EXPECT_EQ(bytesOf(dir.filePath(aside.first())), hive);
    const QStringList told = UserNotices::Take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(hkcu())) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(dir.filePath(aside.first()))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QString::number(row.dropped))) << told.first().toStdString();

    {
      // Any change will do: saving writes out what was understood, and so leaves the damaged line
      // behind.
      Registry reg;
      ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
      reg.WriteString("Added", "yes");
    }
    const QByteArray saved = bytesOf(hkcu());
    EXPECT_FALSE(saved.contains(first ? QByteArray("garbage") : row.line));
    EXPECT_FALSE(saved.contains("under=lost"));
    for (const char *kept : {"str Language=english.ini", "dword Update=3", "dword TabWidth=4", "str Added=yes"})
      EXPECT_TRUE(saved.contains(kept)) << kept;
    // The save makes no second copy of the same damage.
    EXPECT_EQ(QDir(dir.path()).entryList({"HKCU.hive.corrupt-*"}, QDir::Files).size(), 1);
    Registry().KeyExists("\\Software"); // the hive as saved is whole: no second word
    EXPECT_TRUE(UserNotices::Take().isEmpty());
  }
}

// A file that cannot be read at all reads as empty and is moved aside before a new one is written.
TEST_F(RegistryTest, AnUnreadableHiveIsMovedAsideBeforeTheSave) {
  {
    QFile huge(hkcu()); // past any bound of a reader: no hive
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit. Resizing is enough, no content has to be written.
    ASSERT_TRUE(huge.resize(PlatformFiles::kDefaultReadLimit + 1));
  }
  // The oversized file gives an answer without keys instead of an exception, so the program can go
  // on.
  EXPECT_FALSE(Registry().KeyExists("\\Software"));
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora", true));
    reg.WriteString("b", "2");
  }
  EXPECT_EQ(QDir(dir.path()).entryList({"HKCU.hive.corrupt-*"}, QDir::Files).size(), 1);
  Registry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora"));
  EXPECT_EQ(reg.ReadString("b"), "2");
}

// Reading a hive costs what reading its file costs: a key among many siblings is found by its
// name, not by comparing every sibling.
TEST_F(RegistryTest, ReadingAndWritingAHiveCostsWhatItsSizeCosts) {
#ifdef VEL_SANITIZE
  GTEST_SKIP() << "the sanitizers slow every step several times over: the time would measure them, not the "
                  "hive";
#endif
  // Siblings puts all keys under one parent, Groups spreads them over 97 parents, and Values puts
  // all values into a single key.
  enum Shape { Siblings, Groups, Values };
  // Builds the file text directly, so that no Registry work goes into the preparation. With
  // Groups, i = 100 gives 100 % 97 = 3, so the key G3\Key100 with the value Key100=100.
  const auto hiveOf = [](int keys, Shape shape) {
    QByteArray b = "velmora-hive 1\n";
    b.reserve(keys * 64);
    if (shape == Values)
      b += "[Software\\Velmora\\Values]\n";
    for (int i = 0; i < keys; ++i) {
      const QByteArray n = QByteArray::number(i);
      if (shape == Values)
        b += "dword Key" + n + "=" + n + "\n";
      else
        b += (shape == Siblings ? "[Software\\Velmora\\Many\\Key" + n
                                : "[Software\\Velmora\\G" + QByteArray::number(i % 97) + "\\Key" + n) +
             "]\ndword Key" + n + "=" + n + "\n";
    }
    return b;
  };
  // Each round in a child process of its own, as at a start: no tree of an earlier round in the
  // heap or the time; the best of a few rounds, the cost of the work and not the machine's load.
  // The small hives are read ten at a time, so that both sides do the same amount of work and
  // the ratio tells how the cost grows with the keys of one hive.
  const auto cost = [&](Shape shape, int keys, int hives, bool write) {
    const QByteArray hive = hiveOf(keys, shape);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
      // Counts on over all rounds and calls, so that no folder, and with it no hive path, is used
      // twice.
      static int folder = 0;
      QStringList folders;
      for (int h = 0; h < hives; ++h) {
        folders << dir.filePath(QString("round%1").arg(++folder));
        QDir().mkpath(folders.last());
        writeFile(folders.last() + "/HKCU.hive", hive);
      }
      int fds[2];
      if (::pipe(fds) != 0)
        return best;
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(fds[0]);
        // the child's own processor time: the machine's other work does not count
        const auto cpu = [] {
          timespec ts{};
          ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
          // Whole seconds turned into nanoseconds: 2 s and 5 ns give 2000000005.
          return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        };
        const qint64 started = cpu();
        // Also serves as the state: 0 means that all went well so far, -1 that a key or value was
        // not found.
        qint64 ns = 0;
        for (const QString &own : std::as_const(folders)) {
          qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(own));
          Registry reg;
          // Looks for the last entry in another spelling, so the lookup has to ignore case as
          // well. With 10000 keys in Groups, 9999 % 97 = 8 leads to g8\KEY9999.
          const QString n = QString::number(keys - 1);
          const QString last = shape == Values     ? QString("\\Software\\Velmora\\Values")
                               : shape == Siblings ? "\\Software\\Velmora\\Many\\key" + n
                                                   : QString("\\Software\\Velmora\\g%1\\KEY").arg((keys - 1) % 97) + n;
          if (!reg.OpenKey(last, false) || reg.ReadInteger("kEy" + n) != keys - 1) {
            ns = -1;
            break;
          }
          if (write)
            reg.WriteInteger("New", 1);
          // Inside the measured time, because closing the key is what saves the change made above.
          reg.CloseKey();
        }
        if (ns == 0)
          ns = cpu() - started;
        // The child hands its result over through the pipe and leaves with _exit, so the fixture's
        // cleanup and the rest of the test run do not happen a second time in the copied process.
        const ssize_t written = ::write(fds[1], &ns, sizeof ns);
        ::_exit(written == sizeof ns ? 0 : 1);
      }
      ::close(fds[1]);
      // The parent has closed its own writing end by now, so a child that dies early ends the read
      // with 0 bytes instead of blocking it.
      qint64 ns = -1;
      const ssize_t got = ::read(fds[0], &ns, sizeof ns);
      ::close(fds[0]);
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_EQ(got, ssize_t(sizeof ns));
      EXPECT_GE(ns, 0) << "the key or its value was not found";
      if (got == sizeof ns && ns >= 0)
        best = qMin(best, ns);
    }
    return best;
  };
  for (Shape shape : {Siblings, Groups, Values})
    for (bool write : {false, true}) {
      SCOPED_TRACE(std::to_string(shape) + (write ? " written" : " read"));
      const qint64 tenSmall = cost(shape, 10000, 10, write);
      // Ten times 10000 keys against once 100000: work that grows with the size takes about the
      // same for both. Comparing every pair would take 10 * 10000² = 10⁹ steps against 10¹⁰, ten
      // times as much, well beyond the factor of three allowed below.
      const qint64 large = cost(shape, 100000, 1, write);
      // a write saves the hive, too: its file written out once more
      EXPECT_LT(large, (write ? 2000LL : 1000LL) * 1000 * 1000) << large / 1000000 << " ms";
      // a scan of the siblings made this ten times the ten small ones and more; what stays is the caches.
      // share of one large tree against ten small ones
      EXPECT_LE(large, tenSmall * 3) << large / 1000000 << " ms against " << tenSmall / 1000000 << " ms";
    }
}

TEST_F(RegistryTest, RefusesKeyNamesTheFileCannotHold) {
  Registry reg;
  // Each key stands on one line of the file, which a line end in its name would break.
  EXPECT_FALSE(reg.OpenKey("\\Software\\bad\nname", true));
  EXPECT_FALSE(reg.OpenKey(QString("\\Software\\") + QString(256, 'x'), true));
  // A refused path leaves nothing behind, not even its valid first part Software.
  EXPECT_FALSE(QFile::exists(hkcu()));
}

} // namespace

// A hive and an INI file on a full disk: the write fails with an error, the files keep what they
// had (a 0-byte hive would lose every setting).
TEST_F(RegistryTest, AFullDiskKeepsTheHiveAndTheIniFile) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  // Moves the hive to the small disk; it has to happen before the first Registry object of this
  // test.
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
  // Guards the comparison at the end: bytesOf returns an empty array for a missing file, and two
  // empty arrays would count as equal.
  ASSERT_FALSE(hive.isEmpty());
  disk.Fill();
  {
    Registry reg;
    // Works on the full disk because the key exists, so opening has nothing to write.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    // Long enough to need new space on the disk; a few bytes might still fit into the block the
    // file already occupies.
    reg.WriteString("Lost", QString(8000, 'x'));
    // The write only changes memory, the error appears when the key is closed. Code that needs to
    // know of it must call CloseKey itself, as a destructor is no place to throw from.
    EXPECT_THROW(reg.CloseKey(), ERegistryException);
  }
  ini.WriteString("Options", "Lost", QString(8000, 'x'));
  EXPECT_THROW(ini.UpdateFile(), EFileError);
  EXPECT_EQ(bytesOf(disk.Path("HKCU.hive")), hive);
  EXPECT_EQ(bytesOf(disk.Path("VelUser.ini")), text);
  disk.Free();
  // With space again, the old hive must also load as a hive, not just have the same bytes.
  Registry reg(RootKey::HKEY_CURRENT_USER, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Options"));
  EXPECT_EQ(reg.ReadString("Kept"), "yes");
}

// Write-behind: the session's changes stay in memory, read by every object, until one save of
// each hive merges them into the file as another program left it.
TEST_F(RegistryTest, WriteBehindKeepsChangesInMemoryUntilOneSaveMergesThem) {
  {
    // Saved before write-behind is switched on, so the file already holds Gone and Kept.
    Registry seed;
    ASSERT_TRUE(seed.OpenKey("\\Software\\Velmora\\Old", true));
    seed.WriteString("Gone", "x");
    seed.WriteString("Kept", "y");
  }
  Registry::SetWriteBehind(true);
  // Switches write-behind off even when an ASSERT leaves the test early. As a local object it goes
  // before TearDown, while the variable still names this test's folder.
  struct Off {
    ~Off() { Registry::SetWriteBehind(false); }
  } off;
  const QByteArray before = bytesOf(hkcu());
  // The counter runs on through the whole process, so only differences from this number are
  // compared.
  const int saves = Registry::HiveSaves();
  // Fifty objects come and go, and none of them may save at its end. Files is overwritten each
  // time and finishes at 50.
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
    // A new, read-only object has to see the waiting changes, deletions included, though the file
    // has none of them.
    Registry reg(RootKey::HKEY_CURRENT_USER, true);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\History"));
    EXPECT_EQ(reg.ReadString("File7"), "/p/7.pas");
    EXPECT_EQ(reg.ReadInteger("Files"), 50);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Old"));
    EXPECT_FALSE(reg.ValueExists("Gone"));
  }
  // another program (setup) writes the file meanwhile
  QByteArray peer = bytesOf(hkcu());
  // Built from the unchanged file, so the other program's version still contains Gone and knows
  // nothing of History.
  peer += "\n[Software\\Velmora\\Setup]\nstr Done=1\n";
  writeFile(hkcu(), peer);
  {
    // Before any flush, the other program's new key and this session's waiting values must show
    // side by side in one object.
    Registry reg(RootKey::HKEY_CURRENT_USER, true);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Setup"));
    EXPECT_EQ(reg.ReadString("Done"), "1");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\History"));
    EXPECT_EQ(reg.ReadString("File49"), "/p/49.pas");
  }
  Registry::FlushWriteBehind();
  // One save for the changes of all fifty-one objects.
  EXPECT_EQ(Registry::HiveSaves(), saves + 1);
  EXPECT_FALSE(Registry::WriteBehindPending());
  const QByteArray after = bytesOf(hkcu());
  for (const char *part : {"str Done=1", "str File49=/p/49.pas", "dword Files=50", "str Kept=y"})
    EXPECT_TRUE(after.contains(part)) << part;
  // The deletion is merged as a change of its own; otherwise the value would come back from the
  // other program's file.
  EXPECT_FALSE(after.contains("Gone"));
  Registry::FlushWriteBehind(); // nothing waits: no save
  EXPECT_EQ(Registry::HiveSaves(), saves + 1);
}

TEST_F(RegistryTest, WriteBehindKeepsTheChangesWhenTheHiveCannotBeWritten) {
  // A folder below the test's own, so that it can be removed and replaced by a file.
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
  // A file where the folder should be stops root as well, which taking away the write bit would
  // not.
  writeFile(folder, "not a folder");
  EXPECT_THROW(Registry::FlushWriteBehind(), ERegistryException);
  // A failed flush must not discard the changes, or the later attempt would have nothing to save.
  EXPECT_TRUE(Registry::WriteBehindPending());
  ASSERT_TRUE(QFile::remove(folder));
  // The folder does not exist at this point, so this save has to create it again before it can
  // write the hive.
  Registry::SetWriteBehind(false); // flushes
  EXPECT_FALSE(Registry::WriteBehindPending());
  EXPECT_TRUE(bytesOf(folder + "/HKCU.hive").contains("str Language=dutch.ini"));
}
