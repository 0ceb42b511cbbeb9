// Reading archives: the entry list against python's zipfile and zipinfo, the end-record search,
// the recovery scan, names and lookups.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "platform/ScriptedDialogs.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

// Gives one tab-separated line per entry with name, full size, packed size and CRC. It has to
// match PythonListing character for character, so the CRC is padded to eight lower-case hex
// digits: 0x1A2B comes out as 00001a2b.
QStringList Listing(const TArZip &zip) {
  QStringList lines;
  for (int i = 0; i < zip.Entries().Count(); ++i) {
    const TArZipEntriesEntry *e = zip.Entries()[i];
    lines.append(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(e->FileName())
                     .arg(e->SizeUncompressed())
                     .arg(e->SizeCompressed())
                     .arg(e->CRC32(), 8, 16, QLatin1Char('0')));
  }
  return lines;
}

QStringList Names(const TArZip &zip) {
  QStringList names;
  for (int i = 0; i < zip.Entries().Count(); ++i)
    names.append(zip.Entries()[i]->FileName());
  return names;
}

// Looks in the one folder without descending. Symbolic links are left out, since a link would run
// the same archive again under another name. A missing folder gives an empty list, which the
// callers turn into a skipped test.
QStringList RealJars() {
  QStringList jars;
  QDirIterator it(QStringLiteral("/usr/share/java"), {QStringLiteral("*.jar")}, QDir::Files);
  while (it.hasNext()) {
    it.next();
    if (!it.fileInfo().isSymLink())
      jars.append(it.filePath());
  }
  // The directory iterator promises no order; sorting keeps runs and their traces comparable.
  jars.sort();
  return jars;
}

class ZipRead : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(ZipRead, RealJarsListLikeZipinfoAndPython) {
  const QStringList jars = RealJars();
  if (jars.isEmpty())
    GTEST_SKIP() << "no jars in /usr/share/java";
  VEL_NEED_PYTHON();
  const QString zipinfo = Program(QStringLiteral("zipinfo"));
  for (const QString &jar : jars) {
    SCOPED_TRACE(jar.toStdString());
    TArZip zip;
    zip.Open(jar, true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_FALSE(zip.HasBadEntries());
    EXPECT_EQ(Listing(zip), PythonListing(jar));
    if (!zipinfo.isEmpty()) {
      QByteArray out;
      ASSERT_EQ(RunProgram(zipinfo, {QStringLiteral("-1"), jar}, &out), 0);
      // With -1 zipinfo prints bare names, one to a line. The output ends in a newline, so the
      // empty part after it has to be dropped or the lists would differ in length.
      EXPECT_EQ(Names(zip), QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    for (int i = 0; i < zip.Entries().Count(); ++i) {
      const TArZipEntriesEntry *e = zip.Entries()[i];
      EXPECT_TRUE(e->Test()) << e->FileName().toStdString();
      // The lists the class lookups walk: "\" between folders, index by index.
      EXPECT_EQ(zip.FileNames()[i], QString(e->FileName()).replace(QLatin1Char('/'), QLatin1Char('\\')));
      // Holds for these jars, whose folders are named with a final slash. It is no general rule:
      // FolderEntriesAndDates has a folder known by its attribute alone.
      EXPECT_EQ(e->IsFolder(), e->FileName().endsWith(QLatin1Char('/')));
    }
  }
}

TEST_F(ZipRead, ExtractAllOfRealJarsEqualsUnzip) {
  QStringList jars = RealJars();
  const QString unzip = Program(QStringLiteral("unzip")), diff = Program(QStringLiteral("diff"));
  if (jars.isEmpty() || unzip.isEmpty() || diff.isEmpty())
    GTEST_SKIP() << "needs jars in /usr/share/java, unzip and diff";
  // Largest first, so that the three jars taken below are the ones with the most bytes to unpack.
  // With fewer than three, mid() simply returns what there is.
  std::sort(jars.begin(), jars.end(),
            [](const QString &a, const QString &b) { return QFileInfo(a).size() > QFileInfo(b).size(); });
  for (const QString &jar : jars.mid(0, 3)) {
    SCOPED_TRACE(jar.toStdString());
    const QString ours = Path(QFileInfo(jar).fileName() + ".ours"), theirs = Path(QFileInfo(jar).fileName() + ".unzip");
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_TRUE(QDir().mkpath(theirs));
    TArZip zip;
    zip.Open(jar, true);
    zip.setOverwriteAction(oaOverwriteAll);
    zip.ExtractAll(ours);
    // The -o keeps unzip from asking before it overwrites a file; a question would leave the test
    // waiting for an answer.
    ASSERT_EQ(RunProgram(unzip, {QStringLiteral("-qq"), QStringLiteral("-o"), jar, QStringLiteral("-d"), theirs}), 0);
    QByteArray out;
    // diff -r returns 0 when both trees hold the same names with the same contents. Its output is
    // kept so that a failure shows which files differ.
    EXPECT_EQ(RunProgram(diff, {QStringLiteral("-r"), ours, theirs}, &out), 0);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
  }
}

TEST_F(ZipRead, EndRecordIsFoundWithinTheSearchWindows) {
  VEL_NEED_PYTHON();
  struct Case {
    const char *what;
    // The entry is stored, not deflated, so these bytes count in full towards the archive's size
    // and push the directory back by a known amount.
    int padding; // bytes of a stored entry before the directory
    QByteArray comment;
    bool found; // false: the recovery scan reads the archive
  };
  // The end record has 22 fixed bytes followed by the comment, so a 300-byte comment puts its
  // start 322 bytes before the end of the file. The last row's comment holds pieces of a "PK"
  // signature, false starts which a search from the end meets before the real record.
  const Case cases[] = {
      {"no comment", 100, {}, true},
      {"2000 bytes, 300-byte comment: second window", 1500, QByteArray(300, 'c'), true},
      {"100000 bytes, 60000-byte comment: third window", 40000, QByteArray(60000, 'c'), true},
      {"800 bytes, end record 322 bytes before the end", 300, QByteArray(300, 'c'), true},
      {"a P and other bytes just above the end record", 100, QByteArray("P\x01\x02PKPK\x03P", 10), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path(QStringLiteral("end.zip"));
    ASSERT_TRUE(MakeArchive(path,
                            {{QStringLiteral("pad.bin"), QByteArray(c.padding, 'x'), false},
                             {QStringLiteral("d/a.txt"), QByteArray("hello, hello, hello")}},
                            c.comment));
    TArZip zip;
    zip.Open(path, true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_EQ(Names(zip), (QStringList{"pad.bin", "d/a.txt"}));
    EXPECT_EQ(zip.HasBadEntries(), !c.found);
    if (c.found) {
      // The comment comes back as text lines, each closed by a line break: 300 bytes of comment
      // give 302 characters. An empty comment has no line and so gains no break.
      EXPECT_EQ(zip.Comment().Text().toLatin1(), c.comment.isEmpty() ? QByteArray() : c.comment + "\r\n");
    }
    // The second entry lies behind the padding, so reading it also checks its offset: with 40000
    // bytes of padding its header starts after at least 30 + 7 + 40000 = 40037 bytes.
    EXPECT_TRUE(zip.Entries()[1]->Test());
  }
}

TEST_F(ZipRead, TinyAndForeignStreams) {
  struct Case {
    const char *what;
    QByteArray bytes;
    bool isZip;
  };
  // An archive without entries is a bare 22-byte end record, so 21 bytes are one too few for any
  // archive. The last row has a well-formed record that claims 5 entries in a 16-byte directory at
  // offset 65535, far outside its own 22 bytes. The explicit lengths keep the zero bytes, at which
  // a plain C string would end.
  const Case cases[] = {
      {"an empty end record", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), true},
      {"21 bytes", QByteArray(21, 'P'), false},
      {"nothing", QByteArray(), false},
      {"text", QByteArray("just some text that is not an archive at all"), false},
      {"an end record pointing past the end",
       QByteArray("PK\x05\x06\0\0\0\0\x05\0\x05\0\x10\0\0\0\xff\xff\0\0\0\0", 22), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // QBuffer works on a byte array it does not own and needs a non-const one, hence a copy that
    // outlives the buffer.
    QByteArray bytes = c.bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TArZip zip;
    QList<int> changes;
    zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
    zip.Open(&buffer);
    EXPECT_EQ(zip.IsZipFile(), c.isZip);
    EXPECT_EQ(zip.Entries().Count(), 0);
    // An archive reports 0 and then 1; for anything else the 0 comes twice. The empty archive has
    // no entries either, so the entry count cannot tell the two apart, but this sequence and
    // IsZipFile() do.
    EXPECT_EQ(changes, c.isZip ? (QList<int>{0, 1}) : (QList<int>{0, 0, 1}));
    // The stream stays the caller's and usable.
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_TRUE(buffer.seek(0));
  }
}

// One object goes through three failing opens, each reported in its own way: a missing file
// throws, a path that exists but cannot be read as a file shows a dialog, and a readable file that
// is no archive just leaves IsZipFile() false.
TEST_F(ZipRead, OpeningMissingUnreadableAndForeignFiles) {
  TArZip zip;
  zip.setFileName(QStringLiteral("kept.zip"));
  try {
    zip.Open(Path("missing.zip"), true);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, QStringLiteral("File \"%1\" not found!").arg(Path("missing.zip")));
  }
  // The failed open must not replace the name set before it.
  EXPECT_EQ(zip.FileName(), QStringLiteral("kept.zip"));

  ScriptedDialogs dialogs;
  // The answer has to be waiting before Open, which shows its message while it runs.
  dialogs.AnswerMessage(mrOk);
  ASSERT_TRUE(QDir().mkpath(Path("folder.zip")));
  zip.Open(Path("folder.zip"), true);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith(QStringLiteral("Cannot open file")));
  EXPECT_FALSE(zip.IsZipFile());

  WriteFile(Path("text.zip"), "no archive here");
  QList<int> changes;
  // Connected only now, so the list holds the changes of the last open and none from the two
  // before.
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  zip.Open(Path("text.zip"), true);
  EXPECT_EQ(changes, (QList<int>{0, 0, 1}));
  EXPECT_FALSE(zip.IsZipFile());
  EXPECT_EQ(zip.Entries().Count(), 0);
}

TEST_F(ZipRead, Zip64ArchivesAreRefusedWithAMessage) {
  const QString zipProgram = Program(QStringLiteral("zip"));
  if (zipProgram.isEmpty())
    GTEST_SKIP() << "zip is not installed";
  WriteFile(Path("a.txt"), "some text");
  // -fz makes zip write ZIP64 records even for this tiny file, so no huge archive is needed. The
  // program runs inside the test folder because both names are relative.
  ASSERT_EQ(
      RunProgram(zipProgram,
                 {QStringLiteral("-q"), QStringLiteral("-fz"), QStringLiteral("big.zip"), QStringLiteral("a.txt")},
                 nullptr, dir.path()),
      0);
  TArZip zip;
  try {
    zip.Open(Path("big.zip"), true);
    FAIL() << "no exception";
  } catch (const EZipError &e) {
    EXPECT_EQ(e.Message, QStringLiteral("ZIP64 archives are not supported"));
  }
  EXPECT_FALSE(zip.IsZipFile());
}

// zip writes a ZIP64 end record for what it reads from a pipe even when the plain end record's
// numbers are exact; such an archive is an ordinary small one.
TEST_F(ZipRead, ZipOfAPipeWithARepeatingZip64RecordIsRead) {
  const QString zipProgram = Program(QStringLiteral("zip"));
  if (zipProgram.isEmpty())
    GTEST_SKIP() << "zip is not installed";
  ASSERT_EQ(RunProgram(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("printf 'piped text' | zip -q piped.zip -")}, nullptr,
                       dir.path()),
            0);
  // Checks the premise: without a ZIP64 locator the archive would be a plain one and the rest
  // would prove nothing.
  ASSERT_NE(ReadFile(Path("piped.zip")).indexOf(QByteArray("PK\x06\x07", 4)), -1) << "zip wrote no ZIP64 locator";
  TArZip zip;
  zip.Open(Path("piped.zip"), true);
  ASSERT_TRUE(zip.IsZipFile());
  ASSERT_EQ(zip.Entries().Count(), 1);
  EXPECT_FALSE(zip.HasBadEntries());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  zip.ExtractToStream(zip.Entries()[0], &out);
  EXPECT_EQ(out.data(), QByteArray("piped text"));
}

TEST_F(ZipRead, RecoveryScanListsTheCompleteLocalEntries) {
  VEL_NEED_PYTHON();
  const QString path = Path("whole.zip");
  ASSERT_TRUE(MakeArchive(path, {{QStringLiteral("d/"), {}, false, 0x10},
                                 {QStringLiteral("d/a.txt"), QByteArray(5000, 'a')},
                                 {QStringLiteral("b.txt"), QByteArray("bbb"), false},
                                 {QStringLiteral("c.txt"), QByteArray(3000, 'c')}}));
  const QByteArray whole = ReadFile(path);
  struct Case {
    const char *what;
    qint64 cut;
    QStringList names;
  };
  // The first cut falls where the directory starts, so the four local entries stay whole. The
  // second leaves 40 bytes of c.txt: 30 of header, 5 of name and 5 of data, too few for the entry
  // to be listed.
  const Case cases[] = {
      {"directory cut off", CentralRecordOffset(whole, 0), {"d/", "d/a.txt", "b.txt", "c.txt"}},
      {"last entry's data cut", LocalHeaderOffset(whole, 3) + 40, {"d/", "d/a.txt", "b.txt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("cut.zip"), whole.left(c.cut));
    TArZip zip;
    zip.Open(Path("cut.zip"), true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_TRUE(zip.HasBadEntries());
    EXPECT_EQ(Names(zip), c.names);
    // Local headers carry no attributes, so after the cut the 0x10 given above is gone and the
    // final slash of "d/" has to mark the folder.
    EXPECT_TRUE(zip.Entries()[0]->IsFolder());
    EXPECT_FALSE(zip.Entries()[1]->IsFolder());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.ExtractToStream(zip.Entries()[1], &out);
    EXPECT_EQ(out.data(), QByteArray(5000, 'a'));
  }
}

TEST_F(ZipRead, RecoveryScanSizesEntriesByTheirDataDescriptors) {
  const QString zipProgram = Program(QStringLiteral("zip"));
  if (zipProgram.isEmpty())
    GTEST_SKIP() << "zip is not installed";
  WriteFile(Path("one.txt"), QByteArray(4000, '1'));
  // The text begins with the signature of a data descriptor. Where it stands uncompressed in the
  // archive, a scan that took the first such signature for the end of the data would size the
  // entry at nothing.
  WriteFile(Path("two.txt"), "PK\x07\x08 inside the data does not end it");
  // Written to a pipe, zip cannot seek back: the sizes follow the data in descriptors.
  QByteArray streamed;
  ASSERT_EQ(RunProgram(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("'%1' -q - one.txt two.txt | cat").arg(zipProgram)},
                       &streamed, dir.path()),
            0);
  TArZip full;
  QBuffer buffer(&streamed);
  buffer.open(QIODevice::ReadOnly);
  full.Open(&buffer);
  ASSERT_EQ(full.Entries().Count(), 2);
  // Bit 3 (value 8) says that sizes and CRC follow the data. If zip had not set it, the scan below
  // would never need a descriptor.
  ASSERT_TRUE(full.Entries()[0]->BitFlag() & 8);
  // Without the directory the sizes can come only from the descriptors; the uncut archive, opened
  // above, supplies the values to compare with.
  QByteArray cut = streamed.left(CentralRecordOffset(streamed, 0));
  QBuffer cutBuffer(&cut);
  cutBuffer.open(QIODevice::ReadOnly);
  TArZip zip;
  zip.Open(&cutBuffer);
  ASSERT_EQ(Names(zip), (QStringList{"one.txt", "two.txt"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(zip.Entries()[i]->CRC32(), full.Entries()[i]->CRC32());
    EXPECT_EQ(zip.Entries()[i]->SizeCompressed(), full.Entries()[i]->SizeCompressed());
    EXPECT_TRUE(zip.Entries()[i]->Test());
  }
}

TEST_F(ZipRead, NamesLookupsAndLocalForms) {
  VEL_NEED_PYTHON();
  const QString path = Path("names.zip");
  ASSERT_TRUE(MakeArchive(path, {{QStringLiteral("a/"), {}, false, 0x10},
                                 {QStringLiteral("a/b.txt"), "b"},
                                 {QStringLiteral("c.txt"), "c"},
                                 {QStringLiteral("dir/sub/a.txt"), "x"},
                                 {QStringLiteral("dir/a.txt"), "y"},
                                 {QStringLiteral("Größe/Übung.txt"), "ü"},
                                 {QStringLiteral("java/lang/String.pas"), "s"},
                                 {QStringLiteral("C.TXT"), "second of a name"}}));
  TArZip zip;
  zip.Open(path, true);
  ASSERT_EQ(zip.Entries().Count(), 8);
  // A lookup ignores case, umlauts included, takes either slash and drops a drive, a leading slash
  // or a server and share: "C:\dir\a.txt" becomes dir\a.txt, entry 4. Of two names that differ
  // only in case the first wins, so "c.txt" gives 2, not 7. "dir/sub" is merely part of another
  // entry's path and is not found.
  const struct {
    const char *name;
    int index;
  } lookups[] = {
      {"Dir\\Sub\\A.TXT", 3},
      {"C:\\dir\\a.txt", 4},
      {"//server/share/dir/a.txt", 4},
      {"/dir/a.txt", 4},
      {"java\\lang\\String.pas", 6},
      {"größe\\übung.TXT", 5},
      {"c.txt", 2},
      {"dir/sub", -1},
      {"nothing.txt", -1},
  };
  for (const auto &l : lookups)
    EXPECT_EQ(zip.IndexOf(QString::fromUtf8(l.name)), l.index) << l.name;
  EXPECT_EQ(zip.FileNames().toQStringList(), (QStringList{"a\\", "a\\b.txt", "c.txt", "dir\\sub\\a.txt", "dir\\a.txt",
                                                          "Größe\\Übung.txt", "java\\lang\\String.pas", "C.TXT"}));
  EXPECT_EQ(zip.Entries()[5]->FileName(), QStringLiteral("Größe/Übung.txt"));
  EXPECT_EQ(TArZip::GetFilePath("a/b/"), "a\\b\\");
  // The part after the last separator is the file name, so a folder path has none.
  EXPECT_EQ(TArZip::GetFileName("a/b/"), "");
  EXPECT_EQ(TArZip::GetFileName("x:\\a/b.txt"), "b.txt");
  EXPECT_EQ(TArZip::ToLocalZipName("//server/share/dir/a.txt"), "dir\\a.txt");
  // Names go into the archive as UTF-8 with forward slashes and no drive; the ä takes two bytes.
  EXPECT_EQ(TArZip::ToZipName("C:\\Temp\\ä.txt"), QByteArray("Temp/\xc3\xa4.txt"));
}

TEST_F(ZipRead, FolderEntriesAndDates) {
  VEL_NEED_PYTHON();
  const QString path = Path("folders.zip");
  // Each folder has just one of the two marks: the first a final slash with attributes 0, the
  // second the DOS directory bit 0x10 with no slash. Either must be enough.
  ASSERT_TRUE(MakeArchive(path, {{QStringLiteral("jarfolder/"), {}, false, 0},
                                 {QStringLiteral("dosfolder"), {}, false, 0x10},
                                 {QStringLiteral("file.txt"), "text", true, 0x21}}));
  TArZip zip;
  zip.Open(path, true);
  ASSERT_EQ(zip.Entries().Count(), 3);
  EXPECT_TRUE(zip.Entries()[0]->IsFolder());
  EXPECT_TRUE(zip.Entries()[1]->IsFolder());
  EXPECT_FALSE(zip.Entries()[2]->IsFolder());
  // The low byte holds the DOS attributes, here 0x20 (archive) plus 0x01 (read-only). The mask
  // leaves out the upper half, where a Unix mode may stand.
  EXPECT_EQ(zip.Entries()[2]->Attributes() & 0xFF, 0x21u);
  // DOS times count in steps of two seconds, so an even second such as 30 comes back exactly.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", zip.Entries()[2]->Date()), "2021-06-14 10:20:30");
  EXPECT_EQ(zip.Entries()[2]->CompressionType(), ctNormal);
  EXPECT_EQ(zip.Entries()[0]->CompressionType(), ctUnknown);
}

} // namespace
