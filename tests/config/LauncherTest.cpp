// The program launcher: the program apart from its arguments, the working folder, errors.
#include "config/TJavaCommands.h"
#include "config/store/TSettingsModel.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"

#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {
// Checks how a command is split into program, arguments and working folder, and how a failed start
// is reported. A recording launcher stands in for the real one, so nothing is started and each
// test reads what would have been. It is installed as a plain pointer shared by the process, so
// TearDown must take it out before the fixture is destroyed.
struct LauncherFixture : ::testing::Test {
  RecordingLauncher recorder;
  ScriptedDialogs dialogs;
  TJavaCommands commands;
  TTestDir tmp;
  void SetUp() override { SetLauncher(&recorder); }
  void TearDown() override { SetLauncher(nullptr); }
};
} // namespace

TEST_F(LauncherFixture, ProgramWithBlanksStaysOneProgramAndItsArgumentsStayApart) {
  // Double quotes hold an argument together and are dropped. No shell reads the line, so "c;rm"
  // stays one plain argument.
  ASSERT_TRUE(commands.ExecWithoutWait("/opt/Program Files/tool", "-x \"a b\" c;rm", "/no/such/folder", 1));
  ASSERT_EQ(recorder.calls.size(), 1);
  const auto &call = recorder.calls.at(0);
  EXPECT_EQ(call.kind, "detached");
  EXPECT_EQ(call.program, "/opt/Program Files/tool");
  EXPECT_EQ(call.arguments, (QStringList{"-x", "a b", "c;rm"}));
  EXPECT_EQ(call.workingDir, "/opt/Program Files"); // a missing folder gives way to the program's
}

TEST_F(LauncherFixture, WorkingFolderAndProgramFromTheCommandLine) {
  // Without a program, the first word of the command line is taken as the program, and its quotes
  // keep the blank in the path.
  ASSERT_TRUE(commands.ExecWithoutWait(QString(), "\"/usr/my bin/prog\" --open", tmp.path(), 1));
  EXPECT_EQ(recorder.calls.at(0).program, "/usr/my bin/prog");
  EXPECT_EQ(recorder.calls.at(0).arguments, QStringList{"--open"});
  EXPECT_EQ(recorder.calls.at(0).workingDir, tmp.path());
  EXPECT_EQ(StartFolder(QString(), "\"/usr/my bin/prog\" x", QString()), "/usr/my bin");
}

TEST_F(LauncherFixture, AFailedStartIsReportedAndAnswersFalse) {
  recorder.result = false;
  // The answer must be queued before the start, because the error message comes up during the
  // call.
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(commands.ExecWithoutWait("/bin/nothing", QString(), QString(), 1));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions.at(0).text.contains("/bin/nothing"));
}

TEST_F(LauncherFixture, ShellOpenHandsDocumentsToTheDesktopAndReportsItsResult) {
  // Follows the Windows convention for ShellExecute: a result above 32 means success, 32 or less
  // an error.
  EXPECT_GT(commands.ShellExecuteFile("https://example.org/a b", QString(), QString(), 1), 32u);
  EXPECT_EQ(recorder.calls.at(0).kind, "document");
  recorder.result = false;
  EXPECT_LE(commands.ShellExecuteFile(tmp.path() + "/missing.txt", QString(), QString(), 1), 32u);
  EXPECT_TRUE(dialogs.questions.isEmpty()); // the caller decides what to show
}

TEST(BrowserTitle, NamedFromTheProgramPathInItsOrder) {
  EXPECT_EQ(TSettingsModel::BrowserTitleOf("C:/Program Files/Mozilla Firefox/firefox.exe"), "Mozilla Firefox");
  // Both names occur in this path, and Opera is tried before Firefox. Case does not matter.
  EXPECT_EQ(TSettingsModel::BrowserTitleOf("/opt/opera/FireFox"), "Opera");
  EXPECT_EQ(TSettingsModel::BrowserTitleOf("/usr/bin/chromium"), "unknown");
}
