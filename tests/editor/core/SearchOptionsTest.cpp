// The search options in the section "SearchReplace": defaults, histories, the confirm rule.
#include "config/store/TSettingsStore.h"
#include "editor/core/TSearchOptions.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include "common/TestDir.h"
#include <memory>

namespace {

// The store in INI mode: a machine INI beside the program names a home folder for VelUser.ini.
struct SearchOptionsStore : ::testing::Test {
  // Declared before store and therefore destroyed after it, so the folder still exists while the
  // store goes away.
  TTestDir tmp;
  ScriptedDialogs dialogs;
  std::unique_ptr<TSettingsStore> store;
  // Acts as one program start and may be called again in the same test: existing folders are
  // accepted, the machine INI is rewritten, and nothing here touches the user's INI, so values
  // saved by the first store are there for the second.
  void Open() {
    const QString prog = tmp.path() + QStringLiteral("/prog/"), home = tmp.path() + QStringLiteral("/home/");
    QDir().mkpath(prog);
    QDir().mkpath(home);
    QFile ini(prog + QStringLiteral("VelMachine.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write((QStringLiteral("[User]\nHomeDir=") + home + u'\n').toUtf8());
    // Closing flushes the buffered text; the store could otherwise read an INI that still lacks
    // HomeDir.
    ini.close();
    store = std::make_unique<TSettingsStore>();
    store->OpenMachineStore({ini.fileName()}, prog);
    // Comes after the machine store, whose INI names the home folder.
    store->OpenUserStore();
    // A failed ASSERT leaves Open but not the test that called it.
    ASSERT_FALSE(store->UseRegistry);
  }
};

TEST_F(SearchOptionsStore, FirstRunDefaults) {
  Open();
  TSearchOptions o;
  // Set beforehand so that the last check proves Load resets both, instead of finding them at
  // their initial values.
  o.Backwards = o.fFromCursor = true;
  o.Load(*store);
  EXPECT_EQ(o.Filemask, QStringLiteral("*.pas;*.pp;*.lpr;*.dpr;*.inc"));
  EXPECT_EQ(o.GrepAction, 1);
  EXPECT_TRUE(o.IncludeSubdirs);
  EXPECT_FALSE(o.CaseSensitive || o.WholeWords || o.RegEx || o.Replace || o.FromCursor || o.SelectionOnly);
  EXPECT_FALSE(o.Backwards || o.fFromCursor);
}

// The earlier default mask, stored at an earlier exit, takes the include files in too; a mask the
// user chose stays as it is.
TEST_F(SearchOptionsStore, TheEarlierDefaultMaskTakesTheIncludeFiles) {
  Open();
  for (const auto &[stored, read] :
       {std::pair{"*.pas;*.pp;*.lpr;*.dpr", "*.pas;*.pp;*.lpr;*.dpr;*.inc"}, std::pair{"*.pas;*.pp", "*.pas;*.pp"}}) {
    // The second mask is a beginning of the first, so the include files may be added only when the
    // whole stored mask equals the earlier default.
    store->WriteStringU(QStringLiteral("SearchReplace"), QStringLiteral("Filemask"), QString::fromLatin1(stored));
    TSearchOptions o;
    o.Load(*store);
    EXPECT_EQ(o.Filemask, QString::fromLatin1(read)) << stored;
  }
}

TEST_F(SearchOptionsStore, EverythingStoredComesBackAndHistoriesSplitAtSemicolons) {
  Open();
  TSearchOptions o;
  o.SearchText = QStringLiteral("needle");
  o.SearchTextHistory = QStringLiteral("a;b\nc");
  o.ReplaceTextHistory = QStringLiteral("r1\nr2");
  o.FilemaskHistory = QStringLiteral("*.pas;*.java\n*.txt");
  o.DirectoryHistory = QStringLiteral("/x/y");
  o.Directory = QStringLiteral("/x/y");
  // The stored flags, GrepAction and Filemask all differ from the first-run defaults, so a value
  // lost on the way cannot come back right by chance.
  o.CaseSensitive = o.WholeWords = o.RegEx = o.Replace = o.FromCursor = o.SelectionOnly = true;
  o.IncludeSubdirs = false;
  o.GrepAction = 3;
  o.Filemask = QStringLiteral("*.java");
  o.Backwards = true;
  o.SaveWindow(*store);
  Open(); // the next run
  TSearchOptions back;
  back.Load(*store);
  EXPECT_EQ(back.SearchText, o.SearchText);
  // Semicolons and line breaks both separate entries, which is why "a;b\nc" returns as three.
  EXPECT_EQ(TSearchOptions::HistoryList(back.SearchTextHistory), QStringList({"a", "b", "c"}));
  EXPECT_EQ(TSearchOptions::HistoryList(back.ReplaceTextHistory), QStringList({"r1", "r2"}));
  EXPECT_EQ(TSearchOptions::HistoryList(back.FilemaskHistory), QStringList({"*.pas", "*.java", "*.txt"}));
  EXPECT_EQ(back.Directory, o.Directory);
  EXPECT_EQ(back.Filemask, o.Filemask);
  EXPECT_EQ(back.GrepAction, 3);
  EXPECT_TRUE(back.CaseSensitive && back.WholeWords && back.RegEx && back.Replace && back.FromCursor &&
              back.SelectionOnly);
  EXPECT_FALSE(back.IncludeSubdirs);
  EXPECT_FALSE(back.Backwards) << "not stored";
}

// Confirmed clears FromCursor when SelectionOnly is set and gives fFromCursor the same result:
// with both options on, both cursor flags end up false.
TEST(SearchOptions, ConfirmingNeverStartsASelectionSearchAtTheCaret) {
  const struct {
    bool selection, fromCursor, expected;
  } cases[] = {{true, true, false}, {false, true, true}, {true, false, false}, {false, false, false}};
  for (const auto &c : cases) {
    TSearchOptions o;
    o.SelectionOnly = c.selection;
    o.FromCursor = c.fromCursor;
    o.Confirmed();
    EXPECT_EQ(o.FromCursor, c.expected);
    EXPECT_EQ(o.fFromCursor, c.expected);
  }
}

} // namespace
