// Adding entries: what other readers see of the result, folder chains, names, batches and the
// entry stream.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

// About one byte in eight is random and the rest repeats a text of 27 characters. The fixed seed
// gives the same bytes in each run, so a failure can be repeated.
QByteArray Mixed(int size, quint32 seed) {
  // Text-like bytes with some noise: compressible, but not trivially.
  QRandomGenerator random(seed);
  QByteArray data(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i)
    data[i] = random.bounded(8) == 0 ? char(random.bounded(256)) : "begin end; var x: Integer;\n"[i % 27];
  return data;
}

class ZipWrite : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
  // CreateZip first puts an empty archive on disk, which Open then opens for writing.
  void NewArchive(TArZip &zip, const QString &name = QStringLiteral("new.zip")) {
    TArZip::CreateZip(Path(name));
    zip.Open(Path(name), false);
    ASSERT_TRUE(zip.IsZipFile());
  }
  static QStringList Names(const TArZip &zip) {
    QStringList names;
    for (int i = 0; i < zip.Entries().Count(); ++i)
      names.append(zip.Entries()[i]->FileName());
    return names;
  }
};

TEST_F(ZipWrite, AddedStreamsWithTheirFolderChainsReadBackElsewhere) {
  VEL_NEED_PYTHON();
  TArZip zip;
  NewArchive(zip);
  QList<int> changes;
  QStringList added;
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  zip.OnAddItem = [&](TArZip *, const QString &name) { added.append(name); };
  QByteArray text = Mixed(70000, 1);
  QBuffer source(&text);
  source.open(QIODevice::ReadOnly);
  // The missing parent folders become entries of their own in front of the file. That makes three
  // change notices with the number 2, while OnAddItem is called once, with the name as the caller
  // wrote it.
  zip.AddStream(QStringLiteral("a\\b\\c.txt"), &source);
  EXPECT_EQ(Names(zip), (QStringList{"a/", "a/b/", "a/b/c.txt"}));
  EXPECT_EQ(changes, (QList<int>{2, 2, 2}));
  EXPECT_EQ(added, QStringList{"a\\b\\c.txt"});
  EXPECT_TRUE(zip.Entries()[0]->IsFolder());

  QByteArray nothing;
  QBuffer empty(&nothing);
  empty.open(QIODevice::ReadOnly);
  const TArZipEntriesEntry *e = zip.AddStream(QStringLiteral("empty.txt"), 0x20, &empty, 44000.5);
  // Deflating nothing would still produce a few bytes, so an empty source is stored with method 0
  // and a packed size of 0.
  EXPECT_EQ(e->CompressionMethod(), 0);
  EXPECT_EQ(e->SizeCompressed(), 0u);
  EXPECT_EQ(e->CRC32(), 0u);
  EXPECT_EQ(e->Date(), 44000.5);

  zip.Close();
  EXPECT_EQ(PythonCheck(Path("new.zip")), "ok");
  // The packed size depends on the compressor, so it is taken from the listing itself and is not
  // really checked here. Name, size and CRC are checked, the CRC as eight hex digits with leading
  // zeros like python's %08x.
  EXPECT_EQ(PythonListing(Path("new.zip")),
            (QStringList{"a/\t0\t0\t00000000", "a/b/\t0\t0\t00000000",
                         QStringLiteral("a/b/c.txt\t70000\t%1\t%2")
                             .arg(PythonListing(Path("new.zip")).value(2).section('\t', 2, 2))
                             .arg(UpdateCRC32(text), 8, 16, QLatin1Char('0')),
                         "empty.txt\t0\t0\t00000000"}));
  const QString unzip = Program(QStringLiteral("unzip"));
  if (!unzip.isEmpty()) {
    EXPECT_EQ(RunProgram(unzip, {QStringLiteral("-tqq"), Path("new.zip")}), 0);
  }
}

TEST_F(ZipWrite, EverySaveMethodAndLevelInflatesToTheSource) {
  VEL_NEED_PYTHON();
  const QByteArray data = Mixed(200000, 7);
  for (TZipSaveMethod method : {FastSave, RebuildAll})
    for (TZipCompressionType type : {ctMaximum, ctNormal, ctFast, ctNone}) {
      SCOPED_TRACE(std::to_string(method) + "/" + std::to_string(type));
      TArZip zip;
      // Each combination gets a file of its own, eight archives in all.
      NewArchive(zip, QStringLiteral("m%1-%2.zip").arg(method).arg(type));
      zip.setSaveMethod(method);
      zip.setCompressionType(type);
      for (const char *name : {"first.bin", "second.bin"}) {
        QByteArray copy = data;
        QBuffer source(&copy);
        source.open(QIODevice::ReadOnly);
        zip.AddStream(QString::fromLatin1(name), &source);
      }
      ASSERT_EQ(zip.Entries().Count(), 2);
      EXPECT_EQ(zip.Entries()[1]->CRC32(), UpdateCRC32(data));
      // Method 8 is deflate. It is expected for ctNone as well, so that type does not switch to
      // stored entries.
      EXPECT_EQ(zip.Entries()[1]->CompressionMethod(), 8);
      // The first entry is tested after the second was added, which shows that the later write
      // left it intact.
      EXPECT_TRUE(zip.Entries()[0]->Test());
      const QString path = zip.FileName();
      zip.Close();
      EXPECT_EQ(PythonCheck(path), "ok");
    }
}

TEST_F(ZipWrite, NamesOfNewEntries) {
  VEL_NEED_PYTHON();
  TArZip zip;
  NewArchive(zip);
  QByteArray bytes("x");
  QBuffer source(&bytes);
  source.open(QIODevice::ReadOnly);
  // Without relative paths just the file name is kept, so the entry becomes x.txt.
  zip.setStoreRelativePath(false);
  zip.AddStream(QStringLiteral("dir\\sub\\x.txt"), &source);
  zip.setStoreRelativePath(true);
  // With folder entries turned off the names keep their paths, but no entries for Temp/ or abs/
  // appear.
  zip.setStoreFolders(false);
  // The addition before has read the source, so it is set back to its start.
  source.seek(0);
  zip.AddStream(QStringLiteral("C:\\Temp\\Größe\\Übung.txt"), &source);
  source.seek(0);
  zip.AddStream(QStringLiteral("/abs/path.txt"), &source);
  // The drive and a leading slash are dropped, which leaves names relative to the place of
  // extraction.
  EXPECT_EQ(Names(zip), (QStringList{"x.txt", "Temp/Größe/Übung.txt", "abs/path.txt"}));
  // The length counts UTF-8 bytes and not characters: the name has 20 characters, three of them
  // take two bytes, so the field must say 23.
  EXPECT_EQ(zip.Entries()[1]->FCentralDirectoryFile.FilenameLength,
            QStringLiteral("Temp/Größe/Übung.txt").toUtf8().size());

  // The same name again replaces the entry, reported as one addition.
  QList<int> changes;
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  QByteArray other("replaced");
  QBuffer second(&other);
  second.open(QIODevice::ReadOnly);
  zip.AddStream(QStringLiteral("X.TXT"), &second);
  // The old x.txt is found in spite of its case. The new entry stands at the end and has the new
  // spelling.
  EXPECT_EQ(Names(zip), (QStringList{"Temp/Größe/Übung.txt", "abs/path.txt", "X.TXT"}));
  EXPECT_EQ(changes, QList<int>{2});
  zip.Close();
  EXPECT_EQ(PythonCheck(Path("new.zip")), "ok");
  TArZip again;
  again.Open(Path("new.zip"), true);
  EXPECT_EQ(Names(again), (QStringList{"Temp/Größe/Übung.txt", "abs/path.txt", "X.TXT"}));
  // The lookup accepts backslashes and ignores case for umlauts too.
  EXPECT_EQ(again.IndexOf(QStringLiteral("temp\\größe\\übung.txt")), 0);
}

TEST_F(ZipWrite, AddFolderTakesTheMaskRelativeNamesAndNoLinkedFolders) {
  VEL_NEED_PYTHON();
  const QString root = Path("tree");
  // The folder has to be made first, because WriteFile does not create one.
  for (const char *f : {"a.txt", "b.pas", "sub/c.txt", "sub/deeper/d.txt", "sub/deeper/e.pas", "outside/o.txt"})
    QDir().mkpath(QFileInfo(root + "/" + f).path()), WriteFile(root + "/" + f, QByteArray("content of ") + f);
  // The link leads to a folder that is in the tree anyway. Following it would add o.txt a second
  // time below sub/linked/.
  ASSERT_TRUE(QFile::link(root + "/outside", root + "/sub/linked"));
  TArZip zip;
  NewArchive(zip);
  QList<int> changes;
  zip.OnZipChange = [&](TArZip *, int change) { changes.append(change); };
  EXPECT_TRUE(zip.AddFolder(root, root, true, QStringLiteral("*.txt")));
  // A folder is added as one batch with a single notice, unlike AddStream, which reports each new
  // entry.
  EXPECT_EQ(changes, QList<int>{2});
  QStringList files;
  for (const QString &name : Names(zip))
    if (!name.endsWith('/'))
      files.append(name);
  // The list is sorted because the test does not depend on the order in which the folder is read.
  files.sort();
  EXPECT_EQ(files, (QStringList{"a.txt", "outside/o.txt", "sub/c.txt", "sub/deeper/d.txt"}));
  EXPECT_TRUE(Names(zip).contains("sub/deeper/"));
  EXPECT_FALSE(Names(zip).join(' ').contains("linked"));
  zip.Close();
  EXPECT_EQ(PythonCheck(Path("new.zip")), "ok");
}

TEST_F(ZipWrite, ABatchWritesTheSameBytesAsSingleAdditions) {
  QStringList files;
  for (int i = 0; i < 40; ++i) {
    files.append(Path(QStringLiteral("src/f%1.txt").arg(i)));
    QDir().mkpath(Path("src"));
    // Sizes run from 500 to 1943 bytes and each file has its own seed, so a mix-up of entries
    // would change the archive.
    WriteFile(files.last(), Mixed(500 + i * 37, i));
  }
  for (TZipSaveMethod method : {FastSave, RebuildAll}) {
    SCOPED_TRACE(int(method));
    TArZip batch, single;
    NewArchive(batch, "batch.zip");
    NewArchive(single, "single.zip");
    for (TArZip *z : {&batch, &single}) {
      // Both archives need the same settings. Without folder entries the count below is exactly
      // the 40 files.
      z->setStoreFolders(false);
      z->setSaveMethod(method);
    }
    EXPECT_TRUE(batch.AddFiles(files));
    for (const QString &f : files)
      single.AddFile(f);
    batch.Close();
    single.Close();
    // Comparing whole files covers headers, data, directory and the order of the entries at once.
    EXPECT_EQ(ReadFile(Path("batch.zip")), ReadFile(Path("single.zip")));
    TArZip check;
    check.Open(Path("batch.zip"), true);
    EXPECT_EQ(check.Entries().Count(), 40);
    EXPECT_TRUE(check.Entries()[39]->Test());
  }
}

TEST_F(ZipWrite, EntryStreamsDeflateWhatIsWrittenIntoThem) {
  VEL_NEED_PYTHON();
  TArZip zip;
  NewArchive(zip);
  const QByteArray data = Mixed(1 << 20, 3);
  {
    // The entry is checked after this block, when the stream has been destroyed and the sizes and
    // CRC are complete.
    std::unique_ptr<TArZIPStream> out = zip.AddEntryThroughStream(QStringLiteral("big.bin"));
    // The data goes in as pieces of 10000 bytes. Of the 1048576 bytes, 104 full pieces leave a
    // last one of 8576, which std::min keeps from running past the end.
    for (qint64 at = 0; at < data.size(); at += 10000)
      ASSERT_EQ(out->write(data.constData() + at, std::min<qint64>(10000, data.size() - at)),
                std::min<qint64>(10000, data.size() - at));
    // Seeking and reading must fail without harming the entry, whose contents are checked later.
    // ADD_FAILURE lets the test go on where FAIL would leave it.
    try {
      out->seek(0);
      ADD_FAILURE() << "seek did not raise";
    } catch (const EZipError &e) {
      EXPECT_EQ(e.Message, "Cannot seek a zip compressor stream");
    }
    char c;
    try {
      out->read(&c, 1);
      ADD_FAILURE() << "read did not raise";
    } catch (const EZipError &e) {
      EXPECT_EQ(e.Message, "Cannot read from zip compressor stream");
    }
  }
  { std::unique_ptr<TArZIPStream> nothing = zip.AddEntryThroughStream(QStringLiteral("nothing.bin")); }
  ASSERT_EQ(zip.Entries().Count(), 2);
  const TArZipEntriesEntry *big = zip.Entries()[0], *nothing = zip.Entries()[1];
  EXPECT_EQ(big->SizeUncompressed(), quint32(data.size()));
  EXPECT_EQ(big->CRC32(), UpdateCRC32(data));
  EXPECT_EQ(big->CompressionMethod(), 8);
  // A stream destroyed without any write still leaves an entry, stored and empty like one added
  // from an empty source.
  EXPECT_EQ(nothing->CompressionMethod(), 0);
  EXPECT_EQ(nothing->SizeCompressed(), 0u);
  EXPECT_EQ(nothing->SizeUncompressed(), 0u);
  EXPECT_EQ(nothing->CRC32(), 0u);
  zip.Close();
  EXPECT_EQ(PythonCheck(Path("new.zip")), "ok");
}

TEST_F(ZipWrite, AnArchiveOpenedReadOnlyRefusesWrites) {
  TArZip::CreateZip(Path("ro.zip"));
  const QByteArray before = ReadFile(Path("ro.zip"));
  TArZip zip;
  // Opening read-only succeeds; the refusal comes with the first attempt to write.
  zip.Open(Path("ro.zip"), true);
  ASSERT_TRUE(zip.ReadOnly());
  QByteArray bytes("x");
  QBuffer source(&bytes);
  source.open(QIODevice::ReadOnly);
  try {
    zip.AddStream(QStringLiteral("x.txt"), &source);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, "Stream write error");
  }
  zip.Close();
  // The failed addition must not have changed a single byte on disk.
  EXPECT_EQ(ReadFile(Path("ro.zip")), before);
}

} // namespace
