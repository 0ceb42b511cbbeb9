// Failed reads and writes say why in the program's own German words.
#include "platform/Exception.h"
#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileAccess, AFailedWriteSaysWhyInGerman) {
  QTemporaryDir dir;
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const struct {
    QString path, reason;
  } cases[] = {
      {dir.filePath("gone/a.pas"), "kann nicht angelegt werden: Der Ordner " + dir.filePath("gone") + " existiert nicht"},
      {dir.filePath("plain/a.pas"), "kann nicht angelegt werden: " + dir.filePath("plain") + " ist kein Ordner"},
      {dir.filePath("folder"), "An dieser Stelle steht ein Ordner"},
  };
  for (const auto &c : cases) {
    QString message;
    try {
      PlatformFiles::SaveAtomic(c.path, "x");
    } catch (const Exception &e) {
      message = e.Message;
    }
    EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    EXPECT_TRUE(message.startsWith("Die Datei")) << message.toStdString();
  }
}

TEST(FileAccess, AMissingFileToReadIsNamedInGerman) {
  QTemporaryDir dir;
  QString message;
  try {
    PlatformFiles::ReadBounded(dir.filePath("none.pas"));
  } catch (const Exception &e) {
    message = e.Message;
  }
  EXPECT_EQ(message, "Die Datei \"" + dir.filePath("none.pas") + "\" existiert nicht.");
}
