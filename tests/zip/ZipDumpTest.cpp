// The zipdump tool, run as a program.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"
#include "zip/TArZip.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ZipTest;

namespace {

// VEL_BINARY_DIR has to be a string literal set by the build, as it is joined to the path at
// compile time.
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
  // The lines are compared in order, so the tool must list the entries in the same sequence as
  // Python.
  EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), PythonListing(Path("a.zip")));
  EXPECT_EQ(RunProgram(kZipDump, {"-t", Path("a.zip")}, &out), 0);
  EXPECT_EQ(out, "ok\n");

  QByteArray bytes = ReadFile(Path("a.zip"));
  const quint32 local = LocalHeaderOffset(bytes, 1);
  // Entry 1 is d/one.txt: 30 fixed header bytes, a 9-byte name, then 5 bytes into its data. One
  // flipped bit there is enough to fail the entry.
  bytes[local + 30 + 9 + 5] ^= 0x01;
  WriteFile(Path("bad.zip"), bytes);
  // Exit code 1 stands for a failed test. The single output line shows that the three sound
  // entries are not mentioned.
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
  // The items are stored uncompressed. Entry 4 keeps its 30 header bytes, the 6 of its name and 64
  // of its 2000 data bytes. The central directory at the end is cut off entirely, so the four
  // entries have to be found without it.
  WriteFile(Path("half.zip"), whole.left(LocalHeaderOffset(whole, 4) + 100)); // 4 entries whole
  QByteArray out;
  EXPECT_EQ(RunProgram(kZipDump, {"-l", Path("half.zip")}, &out), 0);
  EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).size(), 4);
  // Listing still succeeds, but testing returns 1 although the four listed entries are whole. The
  // message names the archive and not an entry.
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
  // The target lies one folder below box, so ../up.txt would land in box and show in its tree.
  EXPECT_EQ(RunProgram(kZipDump, {"-x", Path("x.zip"), Path("box/target")}, &out), 1);
  EXPECT_EQ(QString::fromUtf8(out).count("refused"), 2) << out.toStdString();
  EXPECT_EQ(TreeOf(Path("box")), (QStringList{"target/", "target/ok/", "target/ok/fine.txt"}));
  EXPECT_FALSE(QFile::exists(Path("up.txt")));
}

// Every file and folder below a folder with its kind, rights and bytes.
QStringList Described(const QString &folder) {
  QStringList lines;
  // Hidden and System bring in dot files and dangling links. Without FollowSymlinks the iterator
  // lists a link but does not walk through it.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // lstat describes a link itself, where stat would report its target.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    const QString kind = S_ISDIR(st.st_mode) ? "dir" : S_ISLNK(st.st_mode) ? "link" : "file";
    // Paths are made relative so that two target folders can be compared. Bytes are read for
    // regular files alone, so a link's target does not enter the result.
    lines << QStringLiteral("%1 %2 %3 %4")
                 .arg(path.mid(folder.size() + 1), kind, QString::number(st.st_mode & 07777, 8),
                      S_ISREG(st.st_mode) ? QString::fromLatin1(ReadFile(path).toHex()) : QString());
  }
  // The iterator promises no order, so two equal trees could otherwise give different lists.
  lines.sort();
  return lines;
}

// The tool and the component extract an archive to the same files, folders and rights, and
// refuse the same entries for the same reasons, whatever the archive holds.
TEST_F(ZipDump, TheToolExtractsAsTheComponentDoes) {
  VEL_NEED_PYTHON();
  // The umask belongs to the process and is inherited by the programs it starts, so component and
  // tool create files under the same 022. It is put back at the end, as are the English texts.
  const mode_t savedMask = ::umask(022);
  MessageTexts::SetFrom(StringList()); // the tool speaks the built-in language
  // The high half of the attributes is the Unix st_mode, the low half the DOS bits, with 0x10 for
  // a folder and 0x01 for read-only. The first archive is about rights and kinds, the second about
  // names and obstacles in the target, the third about names beyond ASCII and empty entries.
  const QList<QList<Item>> archives = {
      {{"group/", {}, false, (040750u << 16) | 0x10},
       {"group/own/", {}, false, (040700u << 16) | 0x10},
       {"group/own/a.txt", "a", true, 0100644u << 16},
       {"group/b.sh", "#!/bin/sh", false, 0100755u << 16},
       {"setuid", "s", false, 0104777u << 16},
       {"readonly.txt", "r", false, 0x21},
       {"link", "target", false, 0120777u << 16}},
      {{"../up.txt", "up"},
       {"/etc/abs.txt", "abs"},
       {"C:/drive.txt", "c"},
       {"a\\..\\..\\b.txt", "b"},
       {"ok/./fine.txt", "fine"},
       {"twice.txt", "1"},
       {"./twice.txt", "2"},
       {"way/in.txt", "blocked by a link"},
       {"file/in.txt", "blocked by a file"}},
      {{"Größe/äöü.txt", QByteArray(70000, 'x')}, {"empty/", {}, false, 0x10}, {"empty.txt", {}}}};
  for (int k = 0; k < archives.size(); ++k) {
    SCOPED_TRACE(k);
    const QString archive = Path(QStringLiteral("a%1.zip").arg(k));
    ASSERT_TRUE(MakeArchive(archive, archives[k]));
    QStringList refusedByComponent;
    const QString byComponent = Path(QStringLiteral("component%1").arg(k)),
                  byTool = Path(QStringLiteral("tool%1").arg(k));
    for (const QString &target : {byComponent, byTool}) {
      // Each target holds a link named way and a plain file named file before extraction, so
      // way/in.txt meets a link and file/in.txt a file where a folder is needed. The link points
      // inside the same target, so anything written through it would show in the comparison.
      QDir().mkpath(target + "/elsewhere");
      QFile::link(target + "/elsewhere", target + "/way");
      WriteFile(target + "/file", "a file");
    }
    {
      TArZip zip;
      zip.Open(archive, true);
      zip.setOverwriteAction(oaOverwriteAll);
      // The lines are built in the tool's output format, so comparing the lists covers names,
      // reasons and order at once.
      zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &reason) {
        refusedByComponent << name + "\trefused: " + reason;
      };
      zip.ExtractAll(byComponent);
    }
    QByteArray out;
    EXPECT_EQ(RunProgram(kZipDump, {"-x", archive, byTool}, &out), refusedByComponent.isEmpty() ? 0 : 1);
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), refusedByComponent);
    EXPECT_EQ(Described(byTool), Described(byComponent));
    // The preparation alone accounts for three lines: elsewhere, way and file. Two extractions
    // that both wrote nothing would be equal too, and this rules them out.
    EXPECT_GT(Described(byTool).size(), 3) << "nothing extracted";
    // This must come after the comparison, since it changes rights. Archives without these folders
    // make chmod fail, which does no harm here.
    for (const QString &target : {byComponent, byTool})
      for (const char *folder : {"group", "group/own"})
        ::chmod(QFile::encodeName(target + "/" + QLatin1String(folder)).constData(), 0755);
  }
  EXPECT_FALSE(QFile::exists(Path("up.txt")));
  UseEnglishTexts();
  ::umask(savedMask);
}

TEST_F(ZipDump, UnreadableArchivesExitWithTwo) {
  WriteFile(Path("text.zip"), "no archive");
  QDir().mkpath(Path("folder.zip"));
  for (const QString &archive : {Path("missing.zip"), Path("text.zip"), Path("folder.zip")})
    for (const char *mode : {"-l", "-t"}) {
      QByteArray out;
      // Code 2 is kept apart from 1: no archive could be read, as opposed to an archive with
      // failed or refused entries.
      EXPECT_EQ(RunProgram(kZipDump, {mode, archive}, &out), 2) << archive.toStdString();
      EXPECT_TRUE(out.isEmpty());
    }
}

} // namespace
