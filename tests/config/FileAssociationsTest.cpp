/*
 * Follows file extensions on their way to the setup program. Ticked boxes and a free text become
 * one string of extension and flag pairs, UpdaterArguments quotes it into an argument list, and
 * CallUpdater starts setup with that list or reports that setup is missing. A recording launcher
 * and scripted dialogs stand in for the real process and message box.
 */
#include "config/FileAssociations.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include "common/TestDir.h"
#include <gtest/gtest.h>

using namespace FileAssociations;

namespace {
// Keeps the order of BoxExtensions(), which fixes the order of the pairs; a ticked extension that
// has no box is dropped.
QList<QPair<QString, bool>> Boxes(const QStringList &ticked) {
  QList<QPair<QString, bool>> boxes;
  for (const QString &e : BoxExtensions())
    boxes.append({e, ticked.contains(e)});
  return boxes;
}
} // namespace

TEST(FileAssociations, PairsTextForSetup) {
  EXPECT_EQ(PairsText(Boxes({".uml"}), "*.pas"),
            ".uml -1 .html 0 .txt 0 .jsp 0 .php 0 .css 0 .inc 0 .jsg 0 .jsd 0 .pas -1 ");
  const struct {
    const char *additional, *tail;
  } cases[] = {
      {"*.pas;*.jar;x;.toolongext", ".pas -1 .jar -1 "},
      {"", ""},
      {"*.p as;*.a\"b;*.x/y;*.c++", ".c++ -1 "}, // nothing that could be read as more than an extension
      {";;*.jsp;", ".jsp -1 "},
  };
  // With no box ticked each case differs only in its tail. An extension that already has a box is
  // still appended: .jsp appears as 0 and again as -1.
  const QString boxes = PairsText(Boxes({}), QString());
  for (const auto &c : cases)
    EXPECT_EQ(PairsText(Boxes({}), QString::fromUtf8(c.additional)), boxes + QString::fromUtf8(c.tail)) << c.additional;
}

TEST(FileAssociations, UpdaterArguments) {
  EXPECT_EQ(OpenCommandArgument("\"/opt/My Velmora/Velmora\" \"%1\""),
            "\"&quot;/opt/My Velmora/Velmora&quot; &quot;%1&quot;\"");
  EXPECT_EQ(UpdaterArguments("/opt/Velmora/Velmora", "registry", ".uml -1 ", QString()),
            QStringList({"-Update", "/opt/Velmora/Velmora", "registry", "\".uml -1 \""}));
  // Empty pairs are passed as -xxx, so the argument keeps its place, and -INI comes only with a
  // path.
  EXPECT_EQ(UpdaterArguments("/opt/My Velmora/Velmora", "kvregistry", "", "/opt/My Velmora/VelMachine.ini"),
            QStringList({"-Update", "\"/opt/My Velmora/Velmora\"", "kvregistry", "-xxx", "-INI",
                         "\"/opt/My Velmora/VelMachine.ini\""}));
}

TEST(FileAssociations, SetupIsStartedAsTheUserOrItsAbsenceReported) {
  TTestDir dir;
  RecordingLauncher launcher;
  SetLauncher(&launcher);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(CallUpdater(dir.path(), dir.filePath("Velmora"), "registry", ".uml -1 ", QString()));
  EXPECT_TRUE(launcher.calls.isEmpty());
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("nicht gefunden"));

  QFile setup(dir.filePath("setup"));
  ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
  setup.close();
  EXPECT_TRUE(CallUpdater(dir.path(), dir.filePath("Velmora"), "registry", ".uml -1 ", QString()));
  ASSERT_EQ(launcher.calls.size(), 1);
  // setup's windows run as the user: it asks for root's rights for its helper alone.
  EXPECT_EQ(launcher.calls[0].kind, "detached");
  EXPECT_EQ(launcher.calls[0].program, dir.filePath("setup"));
  EXPECT_EQ(launcher.calls[0].arguments.value(2), "registry");
  // The launcher is a local object, so the global pointer to it is cleared before it goes away.
  SetLauncher(nullptr);
}
