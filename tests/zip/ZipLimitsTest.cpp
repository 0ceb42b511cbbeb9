// What the plain records hold: a write that would need a ZIP64 record (one entry too many, a
// source too large) is refused with a message, and the archive still opens in our own reader.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ZipTest;

namespace {

const QString kNeedsZip64 = QStringLiteral("The archive would need ZIP64 records, which are not supported");
constexpr int kMostEntries = 65534; // 0xFFFF in the end record stands for "see the ZIP64 record"

// An archive of count empty stored entries e00000, e00001, ...; without its central directory and
// end record when cut, so that only the recovery scan finds them.
QByteArray ManyEmptyEntries(int count, bool cut = false) {
  QByteArray locals, directory;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "e" + QByteArray::number(i).rightJustified(5, '0');
    QByteArray local(30, 0);
    Put32(local, 0, 0x04034B50);
    Put16(local, 4, 20);
    Put32(local, 10, 0x00210000); // 1 January 1980
    Put16(local, 26, quint16(name.size()));
    QByteArray central(46, 0);
    Put32(central, 0, 0x02014B50);
    Put16(central, 4, 20);
    Put16(central, 6, 20);
    Put32(central, 12, 0x00210000);
    Put16(central, 28, quint16(name.size()));
    Put32(central, 38, 0x20);
    Put32(central, 42, quint32(locals.size()));
    locals += local + name;
    directory += central + name;
  }
  if (cut)
    return locals;
  QByteArray end(22, 0);
  Put32(end, 0, 0x06054B50);
  Put16(end, 8, quint16(count));
  Put16(end, 10, quint16(count));
  Put32(end, 12, quint32(directory.size()));
  Put32(end, 16, quint32(locals.size()));
  return locals + directory + end;
}

class ZipLimits : public ::testing::Test {
protected:
  void SetUp() override { UseEnglishTexts(); }
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
  static void AddText(TArZip &zip, const QString &name, const QByteArray &text) {
    QByteArray bytes = text;
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    zip.AddStream(name, &source);
  }
  static QByteArray Extracted(TArZip &zip, const QString &name) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.ExtractToStream(zip.Entries()[zip.IndexOf(name)], &out);
    return out.data();
  }
};

} // namespace

TEST_F(ZipLimits, AnEntryPastTheMostTheRecordsHoldIsRefusedAndTheArchiveStillOpens) {
  const QByteArray full = ManyEmptyEntries(kMostEntries);
  struct Case {
    const char *what;
    TZipSaveMethod method;
    std::function<void(TArZip &)> add;
  };
  const Case cases[] = {
      {"a stream, written in place", FastSave, [](TArZip &zip) { AddText(zip, "new.txt", "data"); }},
      {"a stream, archive rebuilt", RebuildAll, [](TArZip &zip) { AddText(zip, "new.txt", "data"); }},
      {"an entry stream", FastSave,
       [](TArZip &zip) {
         auto stream = zip.AddEntryThroughStream("new.txt");
         stream->write("data");
         stream->Finish();
       }},
      {"a folder", FastSave, [](TArZip &zip) { zip.CreateFolder("new", Now()); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("full.zip"), full);
    {
      TArZip zip;
      zip.Open(Path("full.zip"), false);
      ASSERT_TRUE(zip.IsZipFile());
      zip.setSaveMethod(c.method);
      EXPECT_EQ(MessageOf([&] { c.add(zip); }), kNeedsZip64);
    }
    TArZip again;
    ASSERT_EQ(MessageOf([&] { again.Open(Path("full.zip"), true); }), QString());
    ASSERT_TRUE(again.IsZipFile());
    EXPECT_EQ(again.Entries().Count(), kMostEntries);
    EXPECT_EQ(again.IndexOf("new.txt"), -1);
    EXPECT_EQ(again.IndexOf("new/"), -1);
  }

  // At the limit an entry is still replaced, and one removed makes room for another.
  WriteFile(Path("full.zip"), full);
  {
    TArZip zip;
    zip.Open(Path("full.zip"), false);
    AddText(zip, "e00000", "replaced");
    zip.Remove(QStringLiteral("e00001"));
    AddText(zip, "new.txt", "data");
  }
  TArZip again;
  again.Open(Path("full.zip"), true);
  ASSERT_TRUE(again.IsZipFile());
  EXPECT_EQ(again.Entries().Count(), kMostEntries);
  EXPECT_EQ(again.IndexOf("e00001"), -1);
  EXPECT_EQ(Extracted(again, "e00000"), QByteArray("replaced"));
  EXPECT_EQ(Extracted(again, "new.txt"), QByteArray("data"));
}

// The recovery scan lists one entry more than the records hold: rewriting it would drop entries
// or write a count our reader refuses, so the rewrite is refused and the file stays as it was.
TEST_F(ZipLimits, ARecoveredArchiveWithMoreEntriesThanTheRecordsHoldIsNotRewritten) {
  const QByteArray cut = ManyEmptyEntries(kMostEntries + 2, true);
  WriteFile(Path("cut.zip"), cut);
  TArZip zip;
  zip.Open(Path("cut.zip"), false);
  ASSERT_TRUE(zip.IsZipFile());
  ASSERT_GT(zip.Entries().Count(), kMostEntries);
  EXPECT_EQ(MessageOf([&] { zip.Rebuild(); }), kNeedsZip64);
  EXPECT_EQ(ReadFile(Path("cut.zip")), cut);
  QBuffer copy;
  copy.open(QIODevice::ReadWrite);
  EXPECT_EQ(MessageOf([&] { zip.SaveToStream(&copy); }), kNeedsZip64);
  EXPECT_EQ(copy.size(), 0);
}

TEST_F(ZipLimits, ASourceTooLargeForTheRecordsIsRefusedBeforeAnythingIsWritten) {
  // One byte short of 4 GiB: its size would be the value that stands for "see the ZIP64 record".
  // A sparse file, so that it takes no room on the disk.
  QFile big(Path("big.bin"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(0xFFFFFFFFll));
  big.close();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(big.fileName()).constData(), &st), 0);
  if (qint64(st.st_blocks) * 512 > (qint64(1) << 20))
    GTEST_SKIP() << "the file system keeps no sparse files";

  TArZip::CreateZip(Path("a.zip"));
  TArZip zip;
  zip.Open(Path("a.zip"), false);
  AddText(zip, "kept.txt", "kept");
  const QByteArray before = ReadFile(Path("a.zip"));
  for (const TZipSaveMethod method : {FastSave, RebuildAll}) {
    zip.setSaveMethod(method);
    EXPECT_EQ(MessageOf([&] { zip.AddFile(big.fileName(), "dir/big.bin"); }), kNeedsZip64);
    EXPECT_EQ(ReadFile(Path("a.zip")), before);
    EXPECT_EQ(zip.Entries().Count(), 1);
  }

  // Through an entry stream the size shows only as the bytes come: the write that would take the
  // entry past the records is refused, and the entry leaves the archive again.
  ASSERT_TRUE(big.open(QIODevice::ReadOnly));
  uchar *bytes = big.map(0, big.size());
  ASSERT_TRUE(bytes);
  {
    auto stream = zip.AddEntryThroughStream("big.bin");
    EXPECT_EQ(stream->write("start"), 5);
    EXPECT_EQ(stream->write(reinterpret_cast<const char *>(bytes), big.size()), -1);
    EXPECT_EQ(MessageOf([&] { stream->Finish(); }), kNeedsZip64);
  }
  big.unmap(bytes);
  big.close();
  EXPECT_EQ(zip.Entries().Count(), 1);
  EXPECT_EQ(ReadFile(Path("a.zip")), before);
  zip.Close();
  TArZip again;
  again.Open(Path("a.zip"), true);
  ASSERT_TRUE(again.IsZipFile());
  EXPECT_EQ(Extracted(again, "kept.txt"), QByteArray("kept"));
}
