/*
 * Checks how registered programs are looked up for file extensions, using a registry kept in a
 * temporary folder. SetUp points VELMORA_REGISTRY_DIR at that folder before a test touches a key,
 * and TearDown puts the variable back. In between, tests write default values through SetDefault
 * and create program files through Program, then compare what the lookups return.
 */
#include "util/Paths.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

namespace {

class Associations : public ::testing::Test {
protected:
  TTestDir hives;
  TTestDir programs;
  QByteArray oldDir;

  void SetUp() override {
    ASSERT_TRUE(hives.isValid() && programs.isValid());
    oldDir = qgetenv("VELMORA_REGISTRY_DIR");
    qputenv("VELMORA_REGISTRY_DIR", QFile::encodeName(hives.path()));
  }
  void TearDown() override {
    // qgetenv gives an empty array for an unset variable as well as an empty one, so both end up
    // unset here.
    if (oldDir.isEmpty())
      qunsetenv("VELMORA_REGISTRY_DIR");
    else
      qputenv("VELMORA_REGISTRY_DIR", oldDir);
  }

  void SetDefault(const QString &key, const QString &value) {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE);
    // A failed assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Classes\\" + key, true));
    reg.WriteString(QString(), value);
    reg.CloseKey();
  }

  // Creates an empty file, because a command whose program does not exist yields no result. EXPECT
  // is used since ASSERT cannot return from a function with a value.
  QString Program(const QString &name) {
    const QString path = programs.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
};

} // namespace

TEST_F(Associations, ExeForExtensionFromTheCommandOrTheFileClass) {
  const QString editor = Program("my editor");
  const QString viewer = Program("viewer");
  const QString winExe = Program("tool.EXE");
  SetDefault(".pas\\shell\\open\\command", "\"" + editor + "\" \"%1\"");
  // This extension has no command of its own: its default value names the class whose command
  // leads to the viewer.
  SetDefault(".uml", "Velmora.Diagram");
  SetDefault("Velmora.Diagram\\Shell\\Open\\command", viewer + " %1");
  SetDefault(".jsg\\shell\\open\\command", winExe + " -open %1");
  // The file "gone" is never created, so this command gives an empty answer.
  SetDefault(".txt\\shell\\open\\command", programs.path() + "/gone %1");
  SetDefault(".htm", "");

  const struct {
    const char *ext;
    QString exe;
  } cases[] = {
      {".pas", editor}, {".uml", viewer}, {".jsg", winExe}, {".txt", ""}, {".htm", ""}, {".none", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(GetExeForExtension(c.ext), c.exe);
  }
  // Looking up never creates a key.
  EXPECT_FALSE(Registry(RootKey::HKEY_LOCAL_MACHINE).KeyExists("\\SOFTWARE\\Classes\\.none"));
}

TEST_F(Associations, RegisteredOpenCommand) {
  EXPECT_EQ(GetRegisteredOpenCommand(), "");
  SetDefault("Velmora\\shell\\open\\command", "\"/opt/velmora/Velmora\" \"%1\"");
  EXPECT_EQ(GetRegisteredOpenCommand(), "\"/opt/velmora/Velmora\" \"%1\"");
}

TEST_F(Associations, AssociatedWithMeComparesTheProgramsFileName) {
  const QString me = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  SetDefault(".pas\\shell\\open\\command", "\"" + Program(me) + "\" \"%1\"");
  SetDefault(".java\\shell\\open\\command", "\"" + Program("other") + "\" \"%1\"");
  EXPECT_TRUE(IsAssociatedWithMe(".pas"));
  EXPECT_FALSE(IsAssociatedWithMe(".java"));
  EXPECT_FALSE(IsAssociatedWithMe(".none"));
  // Its folder may carry the name as well (the temporary folder is named after the program).
  ASSERT_TRUE(programs.path().contains(me));
}
