// The start of the program in the order of its entry, in a registry folder of its own: the first
// start of a new account writes the settings hive once, with every default, and a later start
// writes it no more often; nothing written is lost when the program ends before the save.
#include "MainWindowSupport.h"
#include "ShellTestSupport.h"
#include "config/TFKonfiguration.h"
#include "tests/config/ConfigSandbox.h"
#include "platform/Registry.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

class FirstStart : public ::testing::Test {
protected:
  void TearDown() override { End(); }
  // The program's order: the main window, the configuration and the forms, Init, the deferred
  // start. Gives the saves of the user's hive from the first form to idle.
  int Start(const QStringList &files = {}) {
    const int before = Registry::HiveSaves(RootKey::HKEY_CURRENT_USER);
    java = NewShownMainWindow();
    config = new TFKonfiguration(nullptr, {}, world.prog);
    new TFMessages(java);
    java->CommandLineFiles = files;
    java->Init();
    java->Timer->stop();
    java->OpenFiles();
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
    return Registry::HiveSaves(RootKey::HKEY_CURRENT_USER) - before;
  }
  // The session's save a few seconds after the first write, made to come now.
  void SaveOfTheSession() {
    ASSERT_TRUE(java->SettingsTimer->isActive());
    java->SettingsTimer->setInterval(1);
    java->SettingsTimer->start();
    QTRY_VERIFY_WITH_TIMEOUT(!Registry::WriteBehindPending(), 5000);
  }
  void End() {
    if (java)
      java->close();
    delete java;
    java = nullptr;
    delete config;
    config = nullptr;
    QApplication::processEvents();
  }
  QByteArray Hive() const {
    QFile f(Registry::HivePath(RootKey::HKEY_CURRENT_USER));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Settings from each kind of first-start write: the colours written as the store opens, the
  // catalogue's defaults and the editor style of the first read.
  static void ExpectDefaults(const QByteArray &hive) {
    for (const char *text : {"[Software\\Velmora\\Colors\\Pascal\\Comment]", "dword Foreground=8388608",
                             "[Software\\Velmora\\Editor]", "dword TabWidth=2", "str GUIStyle=Windows",
                             "[Software\\Velmora\\Colors\\Brackets]", "[Software\\Velmora\\UML]"})
      EXPECT_TRUE(hive.contains(text)) << text;
  }
  ConfigSandbox world; // an empty registry folder: a new account
  TFJava *java = nullptr;
  TFKonfiguration *config = nullptr;
};

} // namespace

TEST_F(FirstStart, WritesTheHiveOnceWithEveryDefaultAndALaterStartNoMoreOften) {
  ASSERT_FALSE(QFile::exists(Registry::HivePath(RootKey::HKEY_CURRENT_USER)));
  const int before = Registry::HiveSaves(RootKey::HKEY_CURRENT_USER);
  EXPECT_EQ(Start(), 0); // all waits in memory until the session's save
  ASSERT_TRUE(config->FirstStartAfterInstallation);
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("Editor"), QStringLiteral("TabWidth"), -1), 2); // read from memory
  SaveOfTheSession();
  EXPECT_EQ(Registry::HiveSaves(RootKey::HKEY_CURRENT_USER) - before, 1);
  ExpectDefaults(Hive());
  End(); // the end writes the window records: a second save, at the end
  const int first = Registry::HiveSaves(RootKey::HKEY_CURRENT_USER) - before;
  EXPECT_EQ(first, 2);

  // the next start is no first start; to idle it writes nothing, its session's save at most once
  const int second = Start();
  EXPECT_FALSE(config->FirstStartAfterInstallation);
  EXPECT_EQ(second, 0);
  if (java->SettingsTimer->isActive())
    SaveOfTheSession();
  EXPECT_LE(Registry::HiveSaves(RootKey::HKEY_CURRENT_USER) - before - first, 1);
}

// The program ends before the session's save: the end writes everything, once.
TEST_F(FirstStart, EndingBeforeTheSaveLosesNothing) {
  const int before = Registry::HiveSaves(RootKey::HKEY_CURRENT_USER);
  Start();
  config->WriteStringU(QStringLiteral("Explorer"), QStringLiteral("Favorites"), QStringLiteral("/a |"));
  End();
  EXPECT_EQ(Registry::HiveSaves(RootKey::HKEY_CURRENT_USER) - before, 1);
  EXPECT_FALSE(Registry::WriteBehindPending());
  const QByteArray hive = Hive();
  ExpectDefaults(hive);
  EXPECT_TRUE(hive.contains("[Software\\Velmora\\Window]"));
  EXPECT_TRUE(hive.contains("str Favorites=/a |"));
}
