// Failed reads and writes say why in the program's own German words.
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"

#include "tests/common/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"

#include <gtest/gtest.h>

TEST(FileAccess, AFailedWriteSaysWhyInGerman) {
  TTestDir dir;
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const struct {
    QString path, reason;
  } cases[] = {
      {dir.filePath("gone/a.pas"),
       "kann nicht angelegt werden: Der Ordner " + dir.filePath("gone") + " existiert nicht"},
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
  TTestDir dir;
  QString message;
  try {
    PlatformFiles::ReadBounded(dir.filePath("none.pas"));
  } catch (const Exception &e) {
    message = e.Message;
  }
  EXPECT_EQ(message, "Die Datei \"" + dir.filePath("none.pas") + "\" existiert nicht.");
}

// The messages take the language's texts, and return to German when a language lacks a key.
TEST(FileAccess, MessagesSpeakTheLanguageInUse) {
  TTestDir dir;
  const auto readMessage = [](const QString &path) {
    try {
      PlatformFiles::ReadBounded(path);
    } catch (const Exception &e) {
      return e.Message;
    }
    return QString();
  };
  StringList common;
  common.Add(QStringLiteral("LNGNotAFile=\"%s\" is not a file."));
  MessageTexts::SetFrom(common);
  EXPECT_EQ(readMessage(dir.path()), "\"" + dir.path() + "\" is not a file.");
  EXPECT_EQ(readMessage(dir.filePath("none")), "Die Datei \"" + dir.filePath("none") + "\" existiert nicht.");
  MessageTexts::SetFrom(StringList());
  EXPECT_EQ(readMessage(dir.path()), "\"" + dir.path() + "\" ist keine Datei.");
  // a path holding "%s" stays as it is
  EXPECT_EQ(MessageTexts::Format("LNGFileCannotBeRead", {"/a%s", "why"}),
            "Die Datei \"/a%s\" kann nicht gelesen werden: why");
}

// The one writer on a full disk: nothing that fell short replaces the file, whether the bytes
// came in one piece or streamed, and the message says the disk is full.
TEST(FileAccess, AWriteThatDoesNotFitLeavesTheOldFile) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  const QString path = disk.Path("a.ini");
  PlatformFiles::SaveAtomic(path, "old");
  disk.Fill();
  const QByteArray big(64 * 1024, 'x');
  for (const QByteArray &bytes : {QByteArray("new"), big}) {
    QString message;
    try {
      PlatformFiles::SaveAtomic(path, bytes);
    } catch (const Exception &e) {
      message = e.Message;
    }
    EXPECT_TRUE(message.contains("kann nicht geschrieben werden: Schreibfehler, vielleicht ist der Datenträger voll"))
        << message.toStdString();
    EXPECT_EQ(PlatformFiles::ReadBounded(path), QByteArray("old"));
    EXPECT_EQ(disk.Files(), QStringList{"a.ini"});
  }

  PlatformFiles::TFileWriter streamed(path);
  ASSERT_TRUE(streamed.Open());
  for (int i = 0; i < 100; ++i)
    streamed.Device()->write("some line\n");
  bool replaced = true;
  EXPECT_FALSE(streamed.Commit([&] { replaced = false; }));
  EXPECT_TRUE(replaced) << "the step before the rename ran although the bytes fell short";
  EXPECT_TRUE(streamed.Reason().contains("Datenträger voll")) << streamed.Reason().toStdString();
  EXPECT_EQ(PlatformFiles::ReadBounded(path), QByteArray("old"));

  // with room again, the same writer's way goes through
  disk.Free();
  PlatformFiles::SaveAtomic(path, big);
  EXPECT_EQ(PlatformFiles::ReadBounded(path), big);
  EXPECT_EQ(disk.Files(), QStringList{"a.ini"});
}

// A folder whose mode has no write bit: the sibling that replaces the file cannot be made there,
// and the message says so, for a new file as for an existing one (also as root).
TEST(FileAccess, AReadOnlyFolderIsNamedAsTheReason) {
  TTestDir dir;
  const QString folder = dir.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(folder));
  PlatformFiles::SaveAtomic(folder + "/old.pas", "old");
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther));
  for (const QString name : {"old.pas", "new.pas"}) {
    QString message;
    try {
      PlatformFiles::SaveAtomic(folder + "/" + name, "new");
    } catch (const Exception &e) {
      message = e.Message;
    }
    EXPECT_TRUE(message.contains("Keine Schreibrechte im Ordner " + folder)) << message.toStdString();
  }
  EXPECT_EQ(PlatformFiles::ReadBounded(folder + "/old.pas"), QByteArray("old"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/new.pas"));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A copy onto a link replaces the link with the file and leaves the file it pointed to alone.
TEST(FileAccess, ACopyOntoALinkReplacesTheLink) {
  TTestDir dir;
  const QString from = dir.filePath(QStringLiteral("new")), other = dir.filePath(QStringLiteral("other")),
                to = dir.filePath(QStringLiteral("target"));
  for (const auto &[path, bytes] : {std::pair{from, QByteArray("new bytes")}, std::pair{other, QByteArray("keep")}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ASSERT_TRUE(QFile::link(other, to));
  QString reason;
  ASSERT_TRUE(PlatformFiles::CopyAtomic(from, to, &reason)) << reason.toStdString();
  EXPECT_FALSE(QFileInfo(to).isSymLink());
  QFile copied(to), kept(other);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "new bytes");
  EXPECT_EQ(kept.readAll(), "keep");
}

// Large files are read into a buffer of whole large pages: every size around their bounds
// comes back byte for byte, and the bound of a read still holds.
TEST(FileAccess, LargeFilesReadBackWhole) {
  TTestDir dir;
  constexpr qint64 mb2 = qint64(2) << 20;
  for (const qint64 size : {mb2 - 1, mb2, mb2 + 1, 2 * mb2 - 129, 2 * mb2 - 128, 2 * mb2 + 7, 5 * mb2 / 2}) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
      bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    const QString path = dir.filePath(QString::number(size));
    PlatformFiles::SaveAtomic(path, bytes);
    EXPECT_EQ(PlatformFiles::ReadBounded(path), bytes) << size;
    EXPECT_EQ(PlatformFiles::ReadBounded(path, size), bytes) << size;
    EXPECT_THROW(PlatformFiles::ReadBounded(path, size - 1), EFileError) << size;
  }
}
