// The workspace save at exit: what it writes, in which form, and that a cancelled Save As of a
// new document stops it before the records.
#include "ConfigSandbox.h"
#include "config/store/TSettingsModel.h"

#include <gtest/gtest.h>

namespace {

class WorkspaceSave : public ::testing::Test {
protected:
  ConfigSandbox box;
  TSettingsModel m;
  // Each test calls this itself, because extra machine INI text must be in the file before the
  // stores are opened.
  void Open(const QString &machineExtra = QString()) {
    m.OpenMachineStore({box.MachineIni(machineExtra)}, box.prog);
    m.OpenUserStore();
    m.InitSettings();
  }
  QString U(const char *section, const char *key) {
    return m.ReadStringU(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
  }
};

} // namespace

TEST_F(WorkspaceSave, WritesFontsRecordsSourceFolderAndPlace) {
  Open();
  m.EditFont = QFont(QStringLiteral("Courier New"), 14);
  m.DiShowParameter = 2;
  m.Sourcepath = box.home + QStringLiteral("src");
  // The model knows no windows; SaveWindow asks for their records and the main window's place
  // through these hooks.
  m.Hooks.WindowRecords = [this] {
    TWindowRecords r;
    r.Records = {{QStringLiteral("W0)0)600)400)2)%E%"), box.home + QStringLiteral("src/a.pas")},
                 {QStringLiteral("W0)0)600)400)2)%U%"), box.home + QStringLiteral("src/b.uml")}};
    r.HasCurrent = true;
    r.Current = r.Records[1];
    return r;
  };
  m.Hooks.MainWindowPlace = [] {
    TMainWindowPlace p;
    p.Left = 10, p.Top = 20, p.Width = 700, p.Height = 500;
    p.WindowState = 2;
    p.FileFilter = 3;
    p.HasToolbar = true;
    p.ToolbarVisible = false;
    return p;
  };
  ASSERT_TRUE(m.SaveWindow());
  EXPECT_EQ(U("Font", "Name"), QStringLiteral("Courier New"));
  EXPECT_EQ(U("Font", "Size"), QStringLiteral("14"));
  EXPECT_EQ(U("UML", "ShowParameter"), QStringLiteral("2"));
  EXPECT_EQ(U("Window", "Wins"), QStringLiteral("2"));
  // A record is stored as its prefix directly followed by the path, numbered from 1, with the
  // count in Wins.
  EXPECT_EQ(U("Window", "Win1"), QStringLiteral("W0)0)600)400)2)%E%") + box.home + QStringLiteral("src/a.pas"));
  EXPECT_EQ(U("Window", "Current"), QStringLiteral("W0)0)600)400)2)%U%") + box.home + QStringLiteral("src/b.uml"));
  EXPECT_EQ(U("Program", "Sourcepath"), box.home + QStringLiteral("src"));
  EXPECT_EQ(U("Program", "WindowState"), QStringLiteral("2"));
  EXPECT_EQ(U("Program", "Width"), QStringLiteral("700"));
  EXPECT_EQ(U("Program", "FileFilter"), QStringLiteral("3"));
  // The default is true, so a Toolbar key that was never written would fail here.
  EXPECT_FALSE(m.ReadBoolU(QStringLiteral("Program"), QStringLiteral("Toolbar"), true));
}

TEST_F(WorkspaceSave, NoDocumentsLeaveAnEmptyListAndTheRestIsWritten) {
  Open();
  // The old value must be overwritten: with no current document, Current becomes an empty string
  // and is not left at "old".
  m.WriteStringU(QStringLiteral("Window"), QStringLiteral("Current"), QStringLiteral("old"));
  // MainWindowPlace stays unset here, and the save still succeeds.
  m.Hooks.WindowRecords = [] { return TWindowRecords(); };
  ASSERT_TRUE(m.SaveWindow());
  EXPECT_EQ(U("Window", "Wins"), QStringLiteral("0"));
  EXPECT_EQ(U("Window", "Current"), QString());
  EXPECT_NE(U("Font", "Name"), QStringLiteral("<none>"));
  EXPECT_NE(U("Program", "Sourcepath"), QStringLiteral("<none>"));
}

TEST_F(WorkspaceSave, CancelledSaveAsStopsBeforeTheRecords) {
  Open();
  m.WriteIntegerU(QStringLiteral("Window"), QStringLiteral("Wins"), 5);
  m.Hooks.WindowRecords = [] {
    TWindowRecords r;
    // The cancelled result carries a record on purpose: if it were written, Wins would change from
    // 5 to 1.
    r.Records = {{QStringLiteral("W)%E%"), QStringLiteral("/x/a.pas")}};
    r.Cancelled = true;
    return r;
  };
  bool placeAsked = false;
  m.Hooks.MainWindowPlace = [&placeAsked] {
    placeAsked = true;
    return TMainWindowPlace();
  };
  EXPECT_FALSE(m.SaveWindow());
  EXPECT_EQ(U("Window", "Wins"), QStringLiteral("5")); // the last run's records stay
  // The cancel ends the save before the main window is asked for its place.
  EXPECT_FALSE(placeAsked);
}

TEST_F(WorkspaceSave, PortableModeStoresPathsBelowTheProgramFolderRelative) {
  Open(QStringLiteral("[Pascal]\nPortableApplication=1\n"));
  ASSERT_TRUE(m.PortableApplication);
  const QString src = box.prog + QStringLiteral("Pascal/sub");
  const QString doc = box.prog + QStringLiteral("Pascal/a.pas");
  m.Sourcepath = src;
  m.Hooks.WindowRecords = [&doc] {
    TWindowRecords r;
    r.Records = {{QStringLiteral("W)%E%"), doc}};
    return r;
  };
  ASSERT_TRUE(m.SaveWindow());
  const QString stored = U("Program", "Sourcepath");
  // Only the stored text loses the program folder; PortApp turns it back into the full path, so
  // both directions are checked.
  EXPECT_FALSE(stored.startsWith(box.prog)) << stored.toStdString();
  EXPECT_EQ(m.PortApp(stored), src);
  const QString record = U("Window", "Win1");
  ASSERT_TRUE(record.startsWith(QStringLiteral("W)%E%")));
  // The prefix "W)%E%" is five characters long, so mid(5) leaves the path. The prefix itself must
  // stay unchanged, as only the path is made relative.
  EXPECT_EQ(m.PortApp(record.mid(5)), doc);
}
