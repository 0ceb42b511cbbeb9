// Removing, renaming, comments, rebuilding and repairing archives.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "zip/TArZip.h"

#include "tests/common/SmallDisk.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

// The four entries mix deflated ones with c.txt, which is stored, so a rewrite has to carry over
// both kinds. The differing letters and sizes make a wrong offset show up as wrong contents.
const QList<Item> kFour = {{QStringLiteral("a.txt"), QByteArray(3000, 'a')},
                           {QStringLiteral("b.txt"), QByteArray("bbbbbbbbbbbbbbbbbbbb")},
                           {QStringLiteral("c.txt"), QByteArray(1000, 'c'), false},
                           {QStringLiteral("d.txt"), QByteArray(4000, 'd')}};

class ZipRewrite : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }

  // Python writes the archive and the class under test opens it for writing. An older archive of
  // the same name is overwritten, so a loop can start each round from fresh contents. The result
  // is false when python is missing or the opened file is not taken for an archive.
  bool Make(TArZip &zip, const QList<Item> &items, const QString &name = QStringLiteral("w.zip")) {
    if (!MakeArchive(Path(name), items))
      return false;
    zip.Open(Path(name), false);
    return zip.IsZipFile();
  }
  // The names come in directory order, so comparing the list checks the order of the entries as
  // well as their names.
  static QStringList Names(const TArZip &zip) {
    QStringList names;
    for (int i = 0; i < zip.Entries().Count(); ++i)
      names.append(zip.Entries()[i]->FileName());
    return names;
  }
  // The entry must exist, because the result of IndexOf goes straight into Entries(). Reading goes
  // through the still open archive and so checks the offsets it holds in memory after a change.
  static QByteArray Contents(TArZip &zip, const QString &name) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.ExtractToStream(zip.Entries()[zip.IndexOf(name)], &out);
    return out.data();
  }
};

TEST_F(ZipRewrite, RemovingEntries) {
  VEL_NEED_PYTHON();
  // Both save methods run with and without temporary files, and all four combinations must give
  // the same entries and a readable archive.
  for (TZipSaveMethod method : {FastSave, RebuildAll})
    for (bool temp : {false, true}) {
      SCOPED_TRACE(std::to_string(method) + (temp ? " temp" : ""));
      TArZip zip;
      ASSERT_TRUE(Make(zip, kFour));
      zip.setSaveMethod(method);
      zip.setUseTempFiles(temp);
      QList<int> changes;
      zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
      zip.Remove(1);
      EXPECT_EQ(Names(zip), (QStringList{"a.txt", "c.txt", "d.txt"}));
      // A removal is announced once, with the number 3.
      EXPECT_EQ(changes, QList<int>{3});
      // d.txt stands behind the removed entry, so reading it back shows whether its offset still
      // fits after the removal.
      EXPECT_EQ(Contents(zip, "d.txt"), QByteArray(4000, 'd'));
      // Names are looked up without regard to case, and a name that is not found is passed over
      // without an exception.
      zip.Remove(QStringLiteral("C.TXT"));
      zip.Remove(QStringLiteral("not there"));
      EXPECT_EQ(Names(zip), (QStringList{"a.txt", "d.txt"}));
      zip.Close();
      const QByteArray bytes = ReadFile(Path("w.zip"));
      // Two bytes at offset 8 of the end record, behind the signature and two disk numbers, hold
      // the entry count: four entries less two removals gives 2.
      EXPECT_EQ(Get16(bytes, EndRecordOffset(bytes) + 8), 2);
      EXPECT_EQ(PythonCheck(Path("w.zip")), "ok");
    }
}

TEST_F(ZipRewrite, RemovingSeveralAtOnceAndTheLastOne) {
  VEL_NEED_PYTHON();
  TArZip zip;
  ASSERT_TRUE(Make(zip, kFour));
  QList<int> changes;
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  // The indexes are out of order and all refer to the list as it is before the call. Removing them
  // one after another without adjustment would drop c.txt, then a.txt, then d.txt from the
  // shortened list and leave b.txt instead of d.txt.
  zip.RemoveFiles({2, 0, 1});
  EXPECT_EQ(Names(zip), QStringList{"d.txt"});
  // The whole batch is announced once, not once for each entry.
  EXPECT_EQ(changes, QList<int>{3});
  EXPECT_EQ(Contents(zip, "d.txt"), QByteArray(4000, 'd'));
  zip.setComment(StringList{"hi"});
  zip.Remove(0);
  EXPECT_EQ(zip.Entries().Count(), 0);
  zip.Close();
  // An archive without entries is the 22-byte end record plus its comment. The comment line is
  // stored with a CR LF ending, so "hi" counts 4 bytes, which makes 26 in all. The length is given
  // because the literal contains zero bytes.
  EXPECT_EQ(ReadFile(Path("w.zip")), QByteArray("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x04\0hi\r\n", 26));

  TArZip selected;
  ASSERT_TRUE(Make(selected, kFour, "s.zip"));
  // The mask matches all four names. Taking the selection away from d.txt must then be enough to
  // keep it.
  selected.Select(QStringLiteral("?.txt"));
  selected.Entries()[3]->setSelected(false);
  selected.RemoveSelected();
  EXPECT_EQ(Names(selected), QStringList{"d.txt"});
}

TEST_F(ZipRewrite, RenamingEntriesAndFolders) {
  VEL_NEED_PYTHON();
  TArZip zip;
  ASSERT_TRUE(Make(zip, kFour));
  const QByteArray before = ReadFile(Path("w.zip"));
  // The new name differs from b.txt in case alone and still counts as taken. The refusal must come
  // before anything is written, which the comparison of the bytes checks.
  EXPECT_EQ(MessageOf([&] { zip.Rename(QStringLiteral("a.txt"), QStringLiteral("B.TXT")); }),
            "File with same name already exists in Archive");
  EXPECT_EQ(ReadFile(Path("w.zip")), before);
  QList<int> changes;
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  zip.Rename(QStringLiteral("a.txt"), QStringLiteral("new\\z.txt"));
  zip.Rename(1, QStringLiteral("B.txt")); // its own name in another case
  EXPECT_EQ(Names(zip), (QStringList{"new/z.txt", "B.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(changes, (QList<int>{5, 5}));
  EXPECT_EQ(Contents(zip, "new/z.txt"), QByteArray(3000, 'a'));
  EXPECT_EQ(MessageOf([&] { zip.RenameMultiple({"a"}, {}); }), "Names and NewNames must have equal count");
  zip.Close();
  // python compares every local header's name with the directory's.
  EXPECT_EQ(PythonCheck(Path("w.zip")), "ok");

  // docsold begins with the same letters as docs, so renaming docs must match whole folder names
  // and not a mere prefix.
  const QList<Item> folders = {
      {"docs/", {}, false, 0x10}, {"docs/a.txt", "a"}, {"docs/x/b.txt", "b"}, {"docsold/c.txt", "c"}};
  TArZip tree;
  ASSERT_TRUE(Make(tree, folders, "f.zip"));
  tree.RenameFolder(QStringLiteral("docs"), QStringLiteral("help"));
  EXPECT_EQ(Names(tree), (QStringList{"help/", "help/a.txt", "help/x/b.txt", "docsold/c.txt"}));
  tree.RenameFolder(QStringLiteral("docsold\\"), QStringLiteral("help"));
  EXPECT_EQ(Names(tree), (QStringList{"help/", "help/a.txt", "help/x/b.txt", "docsold/c.txt"}));
  // Naming the folder entry help/ also carries along the entries below it, although they are not
  // in the list. The second pair moves a single file out of its folder.
  tree.RenameMultiple({"help/", "docsold/c.txt"}, {"manual/", "c.txt"});
  EXPECT_EQ(Names(tree), (QStringList{"manual/", "manual/a.txt", "manual/x/b.txt", "c.txt"}));
  tree.Close();
  EXPECT_EQ(PythonCheck(Path("f.zip")), "ok");
}

TEST_F(ZipRewrite, CommentsOfTheArchiveAndOfEntries) {
  VEL_NEED_PYTHON();
  TArZip zip;
  ASSERT_TRUE(Make(zip, kFour));
  zip.setComment(StringList{"first line", "second line"});
  // The umlaut lies outside ASCII, so the comment must survive being encoded on saving and decoded
  // on reopening.
  zip.Entries()[2]->setComment(QStringLiteral("über c"));
  EXPECT_EQ(zip.Comment().toQStringList(), (QStringList{"first line", "second line"}));
  zip.Close();
  EXPECT_EQ(PythonCheck(Path("w.zip")), "ok");
  TArZip again;
  again.Open(Path("w.zip"), false);
  EXPECT_EQ(again.Comment().toQStringList(), (QStringList{"first line", "second line"}));
  EXPECT_EQ(again.Entries()[2]->Comment(), QStringLiteral("über c"));
  again.setComment(StringList());
  // The comment is the last part of the file, so the start of the end record does not depend on
  // it. With an empty comment the file must end right after the 22 fixed bytes of that record.
  const qint64 end = EndRecordOffset(ReadFile(Path("w.zip")));
  again.Close();
  EXPECT_EQ(QFile(Path("w.zip")).size(), end + 22);
}

TEST_F(ZipRewrite, RebuildKeepsDescriptorsAndAFailedRebuildKeepsTheArchive) {
  const QString zipProgram = Program(QStringLiteral("zip"));
  if (zipProgram.isEmpty())
    GTEST_SKIP() << "zip is not installed";
  VEL_NEED_PYTHON();
  WriteFile(Path("one.txt"), QByteArray(4000, '1'));
  WriteFile(Path("two.txt"), "two");
  QByteArray streamed;
  // The pipe through cat keeps zip from seeking back in its output. It cannot fill in sizes and
  // CRC in the local header afterwards and writes them in a descriptor behind the data, which bit
  // 8 of the flags announces.
  ASSERT_EQ(RunProgram(QStringLiteral("/bin/sh"),
                       {"-c", QStringLiteral("'%1' -q - one.txt two.txt | cat").arg(zipProgram)}, &streamed,
                       dir.path()),
            0);
  WriteFile(Path("d.zip"), streamed);
  TArZip zip;
  zip.Open(Path("d.zip"), false);
  ASSERT_EQ(zip.Entries().Count(), 2);
  ASSERT_TRUE(zip.Entries()[0]->BitFlag() & 8);
  // The sum is 30 bytes of fixed header, 7 for the name "one.txt", the extra field, the packed
  // data and 16 for the descriptor, which is a signature and three 4-byte values.
  EXPECT_EQ(zip.Entries()[0]->LocalEntrySize(),
            30 + 7 + zip.Entries()[0]->LocalFile().ExtraFieldLength + zip.Entries()[0]->SizeCompressed() + 16);
  zip.Rebuild();
  // The second entry starts behind the first one's descriptor, so it reads well only if the
  // rebuild counted those bytes too.
  EXPECT_TRUE(zip.Entries()[1]->Test());
  zip.Close();
  EXPECT_EQ(PythonCheck(Path("d.zip")), "ok");
  const QString unzip = Program(QStringLiteral("unzip"));
  if (!unzip.isEmpty()) {
    EXPECT_EQ(RunProgram(unzip, {QStringLiteral("-tqq"), Path("d.zip")}), 0);
  }

  // An entry without its local header cannot be copied: the rebuild fails before the archive changes.
  QByteArray broken = ReadFile(Path("d.zip"));
  // This overwrites the first letter of the signature in front of two.txt. The directory still
  // lists the entry, but its local header is no longer recognised.
  broken[LocalHeaderOffset(broken, 1)] = 'X';
  WriteFile(Path("broken.zip"), broken);
  TArZip bad;
  bad.Open(Path("broken.zip"), false);
  EXPECT_TRUE(bad.HasBadEntries());
  EXPECT_EQ(MessageOf([&] { bad.Rebuild(); }), "Cannot process file \"two.txt\": Local header is missing");
  bad.Close();
  EXPECT_EQ(ReadFile(Path("broken.zip")), broken);
  // Hidden files are listed too, so a work file left beside the archive under a related name would
  // be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("broken"), QStringList{"broken.zip"});
}

// A rebuild onto a full disk fails with the reason, and the archive stays as it was.
TEST_F(ZipRewrite, ARebuildOntoAFullDiskKeepsTheArchive) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  const QString path = disk.Path(QStringLiteral("w.zip"));
  ASSERT_TRUE(MakeArchive(path, kFour));
  const QByteArray before = ReadFile(path);
  // The disk is filled after the archive has been written and its bytes have been kept, so it is
  // the rebuild that runs out of space.
  disk.Fill();
  TArZip zip;
  zip.Open(path, false);
  ASSERT_TRUE(zip.IsZipFile());
  const QString message = MessageOf([&] { zip.Rebuild(); });
  EXPECT_TRUE(message.contains(QStringLiteral("the disk may be full"))) << message.toStdString();
  zip.Close();
  EXPECT_EQ(ReadFile(path), before);
  // The unfinished copy must be gone as well, or it would go on taking up the full disk.
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("w.zip")});
}

TEST_F(ZipRewrite, ARebuiltArchiveKeepsItsModeAndItsLink) {
  VEL_NEED_PYTHON();
  ASSERT_TRUE(MakeArchive(Path("real.zip"), kFour));
  ASSERT_TRUE(QFile::setPermissions(Path("real.zip"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::link(Path("real.zip"), Path("link.zip")));
  TArZip zip;
  // The archive is opened through the link, and the changes must land in the real file. Putting a
  // new file in the link's place would leave real.zip with its old entries.
  zip.Open(Path("link.zip"), false);
  zip.Rename(QStringLiteral("a.txt"), QStringLiteral("z.txt"));
  zip.Remove(QStringLiteral("b.txt"));
  EXPECT_EQ(Contents(zip, "z.txt"), QByteArray(3000, 'a'));
  zip.Close();
  EXPECT_TRUE(QFileInfo(Path("link.zip")).isSymLink());
  // Qt also reports the rights of the current user in the bits 0x0700. The mask leaves them out
  // and compares owner, group and others.
  EXPECT_EQ(QFileInfo(Path("real.zip")).permissions() & 0x7077,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  EXPECT_EQ(PythonListing(Path("real.zip")).size(), 3);
  EXPECT_EQ(PythonCheck(Path("real.zip")), "ok");
}

TEST_F(ZipRewrite, FixZipDropsTheDamagedEntry) {
  VEL_NEED_PYTHON();
  ASSERT_TRUE(MakeArchive(Path("w.zip"), kFour));
  QByteArray bytes = ReadFile(Path("w.zip"));
  const quint32 local = LocalHeaderOffset(bytes, 3);
  // The damaged byte lies in the packed data of d.txt: 30 bytes of header, 5 of name, then 10
  // more. One flipped bit spoils the data while the headers and the directory stay intact, so the
  // entry must be read to find the damage.
  bytes[local + 30 + 5 + 10] ^= 0x20;
  WriteFile(Path("w.zip"), bytes);
  TArZip zip;
  // Read-only is enough here, because the repaired archive goes to a separate stream.
  zip.Open(Path("w.zip"), true);
  QBuffer repaired;
  repaired.open(QIODevice::ReadWrite);
  zip.FixZip(&repaired);
  EXPECT_EQ(zip.Entries().Count(), 4); // the open archive stays as it was
  TArZip fixed;
  fixed.Open(&repaired);
  EXPECT_EQ(Names(fixed), (QStringList{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Contents(fixed, "c.txt"), QByteArray(1000, 'c'));
  WriteFile(Path("fixed.zip"), repaired.data());
  EXPECT_EQ(PythonCheck(Path("fixed.zip")), "ok");
}

TEST_F(ZipRewrite, ArchivesInCallersStreams) {
  VEL_NEED_PYTHON();
  QBuffer empty;
  empty.open(QIODevice::ReadWrite);
  TArZip::CreateZip(&empty);
  // The smallest archive is an end record alone: the 4-byte signature and 18 zero bytes for
  // counts, sizes, offset and comment length.
  EXPECT_EQ(empty.data(), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));

  for (bool temp : {false, true}) {
    ASSERT_TRUE(MakeArchive(Path("w.zip"), kFour));
    QByteArray bytes = ReadFile(Path("w.zip"));
    // The buffer works directly on bytes, so the array holds the changed archive once the zip
    // object is closed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TArZip zip;
    zip.Open(&buffer);
    zip.setSaveMethod(RebuildAll);
    zip.setUseTempFiles(temp);
    QByteArray more("more");
    QBuffer source(&more);
    source.open(QIODevice::ReadOnly);
    // The addition and the removal come before one Close, so the new entry must survive the
    // rewrite that drops a.txt.
    zip.AddStream(QStringLiteral("e.txt"), &source);
    zip.Remove(0);
    zip.Close();
    // The stream belongs to the caller, and closing the archive must not close it.
    EXPECT_TRUE(buffer.isOpen());
    WriteFile(Path("out.zip"), bytes);
    EXPECT_EQ(PythonCheck(Path("out.zip")), "ok");
    TArZip check;
    check.Open(Path("out.zip"), true);
    EXPECT_EQ(Names(check), (QStringList{"b.txt", "c.txt", "d.txt", "e.txt"}));
  }
}

} // namespace
