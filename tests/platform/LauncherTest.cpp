/*
 * Checks which program Launcher() starts, in which folder and with which arguments. Fake shell
 * scripts at the front of PATH take the place of the elevation tool, the terminal and the desktop
 * handler, so nothing real is opened. They run detached and report through files in the temporary
 * folder, which output() waits for. PATH belongs to the whole process, so TearDown must put it
 * back.
 */
#include "platform/Launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include "common/TestDir.h"
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Fake programs on PATH that write the arguments they got, one a line, to a file.
class LauncherTest : public ::testing::Test {
protected:
  TTestDir dir;
  QByteArray savedPath;

  void SetUp() override {
    savedPath = qgetenv("PATH");
    QDir(dir.path()).mkdir("bin");
    QDir(dir.path()).mkdir("ro");
    for (const char *name : {"pkexec", "x-terminal-emulator", "xdg-open"})
      fake(dir.filePath(QString("bin/") + name), name);
    fake(dir.filePath("tool"), "tool");
    fake(dir.filePath("ro/tool"), "rotool");
    // The write bit goes only after the script was put into the folder; the other way round,
    // creating it would fail.
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    // The fakes come first and hide installed programs of the same name. The old PATH stays behind
    // them because the scripts need mv.
    qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + savedPath);
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    // Files can be deleted only from a writable folder, so the bit is restored before the
    // temporary folder is cleared away.
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void fake(const QString &path, const char *name) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script collects its report in a .tmp file and renames it at the end, so output() cannot
    // see one half written. "$@" in quotes keeps arguments with blanks whole, and printf repeats
    // its format to give each a line.
    f.write(QByteArray("#!/bin/sh\npwd > \"") + QFile::encodeName(dir.filePath(name)) +
            ".out.tmp\"\nprintf '%s\\n' \"$@\" >> \"" + QFile::encodeName(dir.filePath(name)) + ".out.tmp\"\nmv \"" +
            QFile::encodeName(dir.filePath(name)) + ".out.tmp\" \"" + QFile::encodeName(dir.filePath(name)) +
            ".out\"\n");
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The folder the fake ran in, then its arguments.
  QStringList output(const char *name) {
    const QString file = dir.filePath(QString(name) + ".out");
    QElapsedTimer t;
    t.start();
    // The starter does not wait for the program, so its report is polled for up to five seconds.
    // If none comes, the list is empty and the comparison fails.
    while (!QFile::exists(file) && t.elapsed() < 5000)
      QThread::msleep(10);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Only the one empty piece behind the final newline is dropped. An empty last argument has a
    // line of its own and stays.
    if (!lines.isEmpty() && lines.last().isEmpty())
      lines.removeLast();
    return lines;
  }
};

// A shell would split, unquote or run these, or lose the empty one.
const QStringList kTrickyArgs{"a b", "\"q\"", "$(touch x)", "; rm -rf /", ""};

TEST_F(LauncherTest, ArgumentsPassApartWithoutAShell) {
  ASSERT_TRUE(Launcher().StartDetached(dir.filePath("tool"), kTrickyArgs, dir.filePath("bin")));
  EXPECT_EQ(output("tool"), QStringList{dir.filePath("bin")} + kTrickyArgs);
  // The program ran in bin, so a shell that expanded "$(touch x)" would have left the file x
  // there.
  EXPECT_FALSE(QFile::exists(dir.filePath("bin/x")));
  EXPECT_FALSE(Launcher().StartDetached(dir.filePath("missing"), {}, dir.path()));
}

TEST_F(LauncherTest, ElevatedStartsDirectlyOnlyWhenTheFolderIsWritable) {
  ASSERT_TRUE(Launcher().StartElevated(dir.filePath("tool"), {"-Update", "x y"}, dir.path()));
  EXPECT_EQ(output("tool").mid(1), (QStringList{"-Update", "x y"}));
  ASSERT_TRUE(Launcher().StartElevated(dir.filePath("ro/tool"), {"-Update", "x y"}, dir.path()));
  // The elevation tool gets the program as its first argument; mid(1) skips the working folder.
  EXPECT_EQ(output("pkexec").mid(1), (QStringList{dir.filePath("ro/tool"), "-Update", "x y"}));
}

TEST_F(LauncherTest, TerminalGetsTheProgramAndItsArguments) {
  ASSERT_TRUE(Launcher().StartInTerminal("/usr/bin/fpc", {"a b.pas"}, dir.path()));
  EXPECT_EQ(output("x-terminal-emulator"), (QStringList{dir.path(), "-e", "/usr/bin/fpc", "a b.pas"}));
}

TEST_F(LauncherTest, DocumentsGoToTheDesktopHandler) {
  // Without a GUI application the handler is xdg-open; a path becomes a file URL.
  ASSERT_TRUE(Launcher().OpenDocument(dir.filePath("a b.html")));
  EXPECT_EQ(output("xdg-open").mid(1), QStringList{QUrl::fromLocalFile(dir.filePath("a b.html")).toString()});
  // Without this, output() would find the first call's report at once and not wait for the second.
  QFile::remove(dir.filePath("xdg-open.out"));
  ASSERT_TRUE(Launcher().OpenDocument("https://example.org/x?a=1"));
  EXPECT_EQ(output("xdg-open").mid(1), QStringList{"https://example.org/x?a=1"});
}

TEST_F(LauncherTest, ReplaceableForTests) {
  RecordingLauncher rec;
  SetLauncher(&rec);
  Launcher().OpenDocument("/x/readme.html");
  // Reset before the ASSERT, which may leave the test early, and before rec goes out of scope, or
  // Launcher() would be left with a dangling object.
  SetLauncher(nullptr);
  ASSERT_EQ(rec.calls.size(), 1);
  EXPECT_EQ(rec.calls.at(0).kind, "document");
}

} // namespace
