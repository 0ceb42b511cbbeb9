// File names that are no valid UTF-8: told apart, shown with their odd bytes, listed, refused.
#include "platform/FileNames.h"
#include "platform/FolderEntries.h"

#include <QDir>
#include <QFile>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(FileNames, OddBytesAreToldApartAndShownAsHex) {
  const struct {
    QByteArray native;
    bool text;
    const char *shown; // UTF-8
  } cases[] = {
      {"plain.pas", true, "plain.pas"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e.pas",
       true, "Grüße.pas"},
      {"\xF0\x9F\x98\x80.txt", true, "😀.txt"},
      {"bad\xFF\xFEname.pas", false, "bad\\xFF\\xFEname.pas"},
      {"latin\xE4.pas", false, "latin\\xE4.pas"},               // Windows-1252 "ä"
      {"cut\xC3", false, "cut\\xC3"},                           // a sequence broken off at the end
      {"over\xC0\xAF.pas", false, "over\\xC0\\xAF.pas"},        // an overlong "/"
      {"sur\xED\xA0\x80.pas", false, "sur\\xED\\xA0\\x80.pas"}, // a surrogate
      {"mix\xFF\xC3\xA4.pas", false, "mix\\xFFä.pas"},          // good bytes after a bad one stay text
  };
  for (const auto &c : cases) {
    EXPECT_EQ(FileNames::IsText(c.native), c.text) << c.native.toStdString();
    EXPECT_EQ(FileNames::Shown(c.native).toStdString(), c.shown);
    if (c.text) {
      EXPECT_EQ(QFile::encodeName(QFile::decodeName(c.native)), c.native); // Qt names it again
    } else {
      EXPECT_NE(QFile::encodeName(QFile::decodeName(c.native)), c.native); // Qt cannot
    }
  }
}

TEST(FileNames, AFolderListsItsEntriesByTheirBytesAndTheRefusalNamesThem) {
  TTestDir dir;
  const QByteArray root = QFile::encodeName(dir.path()) + '/';
  // Qt removes the temporary folder by names it cannot make of these bytes.
  const struct Remove {
    QByteArray root;
    ~Remove() {
      for (const char *name : {"bad\xFF\xFEname.pas", "z\xE4.txt"})
        ::unlink((root + name).constData());
      ::rmdir((root + "dir\xFF").constData());
    }
  } remove{root};
  for (const QByteArray &name : {QByteArray("good.pas"), QByteArray("bad\xFF\xFEname.pas"), QByteArray("z\xE4.txt")}) {
    const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkdir((root + "dir\xFF").constData(), 0755), 0);
  ASSERT_EQ(::symlink("dir\xFF", (root + "link").constData()), 0);
  ASSERT_EQ(::symlink("nowhere", (root + "dangling").constData()), 0);
  QList<FolderEntries::TEntry> found = FolderEntries::Read(dir.path());
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.Name < b.Name; });
  // Each name as its bytes, shown, and what it is; a link as what it points at, one that points
  // nowhere left out.
  const struct {
    QByteArray native;
    const char *name;
    bool text, folder;
  } expected[] = {
      {"bad\xFF\xFEname.pas", "bad\\xFF\\xFEname.pas", false, false},
      {"dir\xFF", "dir\\xFF", false, true},
      {"good.pas", "good.pas", true, false},
      {"link", "link", true, true},
      {"z\xE4.txt", "z\\xE4.txt", false, false},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(found[i].Native, expected[i].native) << i;
    EXPECT_EQ(found[i].Name, QString::fromUtf8(expected[i].name)) << i;
    EXPECT_EQ(found[i].Text, expected[i].text) << i;
    EXPECT_EQ(found[i].Folder, expected[i].folder) << i;
    EXPECT_TRUE(found[i].Modified.isValid()) << i;
  }
  EXPECT_TRUE(FolderEntries::Read(dir.filePath(QStringLiteral("missing"))).isEmpty());
  const QString refusal = FileNames::Refusal(QStringLiteral("/tmp/bad\\xFF\\xFEname.pas"));
  EXPECT_TRUE(refusal.contains(QStringLiteral("/tmp/bad\\xFF\\xFEname.pas"))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral("UTF-8"))) << refusal.toStdString();
}

TEST(FileNames, CommandLineNamesThatAreNoUtf8AreSetApartShownAndWhole) {
  const QByteArray cwd = QFile::encodeName(QDir::currentPath());
  const char *argv[] = {"Velmora", "/home/a/Grüße.pas", "/home/a/bad\xFF.pas", "rel\xFE.pas", "b.pas"};
  QStringList unnamed;
  EXPECT_EQ(FileNames::TextArguments(5, argv, &unnamed), (QStringList{"/home/a/Grüße.pas", "b.pas"}));
  EXPECT_EQ(unnamed, (QStringList{"/home/a/bad\\xFF.pas", QDir::currentPath() + "/rel\\xFE.pas"}));
  EXPECT_TRUE(FileNames::TextArguments(1, argv, &unnamed).isEmpty());
}
