// Archives made to unpack to far more than they hold: entries sharing their data, entries running
// into the central directory, a bound on what one extraction writes, and names of great depth.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

class ZipBounds : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
  // mkpath also succeeds on a folder that exists, so repeated calls within a test give the same
  // target with its contents kept.
  QString Target() {
    const QString t = Path("target");
    QDir().mkpath(t);
    return t;
  }
};

// The archive with every central record repeated copies times under new names, all pointing at
// the first record's local header: one body, many entries.
QByteArray ShareOneBody(const QByteArray &zip, int copies) {
  const qint64 end = EndRecordOffset(zip);
  const qint64 dirStart = Get32(zip, end + 16);
  const qint64 first = CentralRecordOffset(zip, 0);
  // A central record is 46 fixed bytes, then name, extra field and comment, whose lengths stand at
  // 28, 30 and 32. For body.txt with neither extra field nor comment that is 46 + 8 = 54 bytes.
  const qint64 recordSize = 46 + Get16(zip, first + 28) + Get16(zip, first + 30) + Get16(zip, first + 32);
  const QByteArray record = zip.mid(first, recordSize);
  QByteArray out = zip.left(dirStart);
  QByteArray directory;
  for (int i = 0; i < copies; ++i) {
    const QByteArray name = QByteArray("copy") + QByteArray::number(i) + ".txt";
    // The 46 fixed bytes carry the CRC, the sizes and the local header offset, so each copy leads
    // to the same body. Extra field and comment are dropped, and their lengths must become 0, or a
    // reader would take the next record's bytes for them.
    QByteArray r = record.left(46) + name;
    Put16(r, 28, quint16(name.size()));
    Put16(r, 30, 0);
    Put16(r, 32, 0);
    directory += r;
  }
  // Only the 22 fixed bytes of the end record are kept, so the comment length at 20 has to be 0
  // too. The entry counts at 8 and 10 are 16 bits wide, which limits copies to 65535.
  QByteArray endRecord = zip.mid(end, 22);
  Put16(endRecord, 8, quint16(copies));
  Put16(endRecord, 10, quint16(copies));
  Put32(endRecord, 12, quint32(directory.size()));
  Put32(endRecord, 16, quint32(out.size()));
  Put16(endRecord, 20, 0);
  return out + directory + endRecord;
}

} // namespace

TEST_F(ZipBounds, EntriesSharingTheirDataOrReachingIntoTheDirectoryAreRefused) {
  VEL_NEED_PYTHON();
  ASSERT_TRUE(MakeArchive(Path("one.zip"), {{QStringLiteral("body.txt"), QByteArray(200000, 'x')}}));
  const QByteArray sound = ReadFile(Path("one.zip"));
  WriteFile(Path("shared.zip"), ShareOneBody(sound, 50));

  TArZip zip;
  zip.Open(Path("shared.zip"), true);
  ASSERT_TRUE(zip.IsZipFile());
  ASSERT_EQ(zip.Entries().Count(), 50);
  EXPECT_TRUE(zip.HasBadEntries());
  // The first entry fails like the rest: sharing a body spoils all its sharers, not just the later
  // ones.
  for (int i = 0; i < zip.Entries().Count(); ++i)
    EXPECT_FALSE(zip.Entries()[i]->Test()) << i;
  const QString target = Target();
  const QString refusal = MessageOf([&] { zip.ExtractAll(target); });
  EXPECT_TRUE(refusal.contains("overlap")) << refusal.toStdString();
  EXPECT_EQ(TreeOf(target), QStringList());
  QBuffer copy;
  copy.open(QIODevice::ReadWrite);
  EXPECT_TRUE(MessageOf([&] { zip.SaveToStream(&copy); }).contains("overlap"));
  zip.Close();

  // One entry alone is sound; stretched into the central directory it is not.
  QByteArray stretched = sound;
  const qint64 central = CentralRecordOffset(stretched, 0);
  const quint32 dirStart = Get32(stretched, EndRecordOffset(stretched) + 16);
  const quint32 local = LocalHeaderOffset(stretched, 0);
  // The data starts after the 30 fixed bytes, name and extra field of the local header. With the
  // header at 0, an 8-byte name, no extra field and the directory at D, reach is D + 10 - 38, so
  // the data ends at D + 10, ten bytes inside the directory.
  const quint32 reach = dirStart + 10 - (local + 30 + Get16(stretched, local + 26) + Get16(stretched, local + 28));
  Put32(stretched, central + 20, reach);
  WriteFile(Path("stretched.zip"), stretched);
  TArZip other;
  other.Open(Path("stretched.zip"), true);
  ASSERT_TRUE(other.IsZipFile());
  EXPECT_TRUE(other.HasBadEntries());
  EXPECT_TRUE(MessageOf([&] { other.ExtractAll(Target()); }).contains("overlap"));

  // The unpatched archive is the control: it passes, so the refusals above come from the patches.
  TArZip good;
  good.Open(Path("one.zip"), true);
  EXPECT_FALSE(good.HasBadEntries());
  EXPECT_TRUE(good.Entries()[0]->Test());
}

TEST_F(ZipBounds, OneExtractionWritesNoMoreThanItsBound) {
  VEL_NEED_PYTHON();
  EXPECT_EQ(TArZip().MaxExtractedSize(), TArZip::DefaultMaxExtractedSize);
  EXPECT_GE(TArZip::DefaultMaxExtractedSize, qint64(256) << 20); // room for a real update or JDK archive
  // Each entry holds 716800 bytes, which fits below the 1048576 set next, while both together make
  // 1433600 and do not.
  ASSERT_TRUE(MakeArchive(Path("two.zip"), {{QStringLiteral("a.bin"), QByteArray(700 * 1024, 'a')},
                                            {QStringLiteral("b/b.bin"), QByteArray(700 * 1024, 'b')}}));
  TArZip zip;
  zip.Open(Path("two.zip"), true);
  zip.setMaxExtractedSize(qint64(1) << 20);
  const QString target = Target();
  const QString message = MessageOf([&] { zip.ExtractAll(target); });
  // The needed size is rounded up in the message: 1433600 bytes are about 1.37 MB and read as 2
  // MB.
  EXPECT_TRUE(message.contains("2 MB") && message.contains("1 MB allowed")) << message.toStdString();
  EXPECT_EQ(TreeOf(target), QStringList()); // refused before anything was written

  zip.Select(QStringLiteral("a.bin"));
  zip.ExtractSelected(target); // one entry fits
  EXPECT_EQ(TreeOf(target), QStringList{"a.bin"});
  // 524288 bytes are less than the 716800 of entry 1, so the bound holds for a single file as
  // well.
  zip.setMaxExtractedSize(512 * 1024);
  EXPECT_FALSE(MessageOf([&] { zip.ExtractToFile(1, Path("b.bin")); }).isEmpty());
  EXPECT_FALSE(QFile::exists(Path("b.bin")));
  zip.setMaxExtractedSize(0); // no bound
  zip.ExtractAll(target);
  EXPECT_EQ(TreeOf(target), (QStringList{"a.bin", "b/", "b/b.bin"}));
}

TEST_F(ZipBounds, DeepNamesMakeTheirFoldersAndOverlongOnesAreRefused) {
  VEL_NEED_PYTHON();
  QString deep, overlong;
  for (int i = 0; i < 900; ++i)
    deep += QStringLiteral("d/");
  // 32000 times two characters plus x.txt make 64005 bytes. That still fits the 16-bit name length
  // of the ZIP format but is far beyond Linux's path limit of 4096, while the deep name with its
  // 1805 bytes stays below it.
  for (int i = 0; i < 32000; ++i)
    overlong += QStringLiteral("a/");
  // The overlong name comes first, so the two files read back below show that extraction goes on
  // after a refusal.
  ASSERT_TRUE(MakeArchive(Path("deep.zip"), {{overlong + "x.txt", QByteArray("never")},
                                             {deep + "f.txt", QByteArray("deep")},
                                             {QStringLiteral("ok.txt"), QByteArray("ok")}}));
  TArZip zip;
  zip.Open(Path("deep.zip"), true);
  QStringList refused;
  zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &) { refused << name; };
  const QString target = Target();
  zip.ExtractAll(target);
  EXPECT_EQ(refused, QStringList{overlong + "x.txt"});
  EXPECT_FALSE(QFileInfo::exists(target + "/a")); // no folder made for the refused name
  EXPECT_EQ(ReadFile(target + "/" + deep + "f.txt"), QByteArray("deep"));
  EXPECT_EQ(ReadFile(target + "/ok.txt"), QByteArray("ok"));
}
