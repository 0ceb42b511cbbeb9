// The zipdump tool, run as a program.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

const QString kZipDump = QStringLiteral(VEL_BINARY_DIR "/bin/zipdump");

class ZipDump : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(ZipDump, ListsAndTestsLikePython) {
  VEL_NEED_PYTHON();
  ASSERT_TRUE(MakeArchive(Path("a.zip"), {{"d/", {}, false, 0x10},
                                          {"d/one.txt", QByteArray(3000, '1')},
                                          {"Größe.txt", "ß"},
                                          {"two.txt", "two two two two two", false}}));
  QByteArray out;
  EXPECT_EQ(RunProgram(kZipDump, {"-l", Path("a.zip")}, &out), 0);
  EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), PythonListing(Path("a.zip")));
  EXPECT_EQ(RunProgram(kZipDump, {"-t", Path("a.zip")}, &out), 0);
  EXPECT_EQ(out, "ok\n");

  QByteArray bytes = ReadFile(Path("a.zip"));
  const quint32 local = LocalHeaderOffset(bytes, 1);
  bytes[local + 30 + 9 + 5] ^= 0x01;
  WriteFile(Path("bad.zip"), bytes);
  EXPECT_EQ(RunProgram(kZipDump, {"-t", Path("bad.zip")}, &out), 1);
  const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1);
  // The tool speaks the built-in language.
  EXPECT_TRUE(lines[0].startsWith("d/one.txt\tDie Datei \"d/one.txt\" kann nicht verarbeitet werden: "))
      << lines[0].toStdString();
}

// An archive cut in its data is not "ok": its test names the archive as damaged, and so does
// its extraction, which writes the entries that are whole.
TEST_F(ZipDump, ATestOfACutArchiveSaysItIsDamaged) {
  VEL_NEED_PYTHON();
  QList<Item> items;
  for (int i = 0; i < 10; ++i)
    items.append({QStringLiteral("f%1.txt").arg(i), QByteArray(2000, char('a' + i)), false});
  ASSERT_TRUE(MakeArchive(Path("whole.zip"), items));
  const QByteArray whole = ReadFile(Path("whole.zip"));
  WriteFile(Path("half.zip"), whole.left(LocalHeaderOffset(whole, 4) + 100)); // 4 entries whole
  QByteArray out;
  EXPECT_EQ(RunProgram(kZipDump, {"-l", Path("half.zip")}, &out), 0);
  EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).size(), 4);
  EXPECT_EQ(RunProgram(kZipDump, {"-t", Path("half.zip")}, &out), 1);
  const QString damaged = Path("half.zip") + "\tDas Archiv ist beschädigt oder abgeschnitten: nicht jeder "
                                             "Eintrag ist vollständig zu lesen\n";
  EXPECT_EQ(QString::fromUtf8(out), damaged);
  EXPECT_EQ(RunProgram(kZipDump, {"-x", Path("half.zip"), Path("out")}, &out), 1);
  EXPECT_EQ(QString::fromUtf8(out), damaged);
  EXPECT_EQ(TreeOf(Path("out")), (QStringList{"f0.txt", "f1.txt", "f2.txt", "f3.txt"}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFile(Path("out/f%1.txt").arg(i)), QByteArray(2000, char('a' + i)));
  }
  // A whole archive extracts without a word.
  EXPECT_EQ(RunProgram(kZipDump, {"-x", Path("whole.zip"), Path("all")}, &out), 0);
  EXPECT_TRUE(out.isEmpty()) << out.toStdString();
}

TEST_F(ZipDump, ExtractsOnlyBelowTheFolder) {
  VEL_NEED_PYTHON();
  ASSERT_TRUE(MakeArchive(Path("x.zip"), {{"../up.txt", "up"}, {"ok/fine.txt", "fine"}, {"/etc/abs.txt", "abs"}}));
  QByteArray out;
  EXPECT_EQ(RunProgram(kZipDump, {"-x", Path("x.zip"), Path("box/target")}, &out), 1);
  EXPECT_EQ(QString::fromUtf8(out).count("refused"), 2) << out.toStdString();
  EXPECT_EQ(TreeOf(Path("box")), (QStringList{"target/", "target/ok/", "target/ok/fine.txt"}));
  EXPECT_FALSE(QFile::exists(Path("up.txt")));
}

TEST_F(ZipDump, UnreadableArchivesExitWithTwo) {
  WriteFile(Path("text.zip"), "no archive");
  QDir().mkpath(Path("folder.zip"));
  for (const QString &archive : {Path("missing.zip"), Path("text.zip"), Path("folder.zip")})
    for (const char *mode : {"-l", "-t"}) {
      QByteArray out;
      EXPECT_EQ(RunProgram(kZipDump, {mode, archive}, &out), 2) << archive.toStdString();
      EXPECT_TRUE(out.isEmpty());
    }
}

} // namespace
