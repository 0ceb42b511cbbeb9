// CRC-32 and the small streams.
#include "zip/TCRC32Stream.h"
#include <QBuffer>
#include <QDir>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {

TEST(ZipStream, Crc32OfKnownTexts) {
  const struct {
    const char *text;
    quint32 crc;
  } cases[] = {{"", 0}, {"The quick brown fox jumps over the lazy dog", 0x414FA339}, {"123456789", 0xCBF43926}};
  // The empty text covers the start value: a sum over no bytes must be 0.
  for (const auto &c : cases)
    EXPECT_EQ(UpdateCRC32(QByteArray(c.text)), c.crc) << c.text;
  EXPECT_NO_THROW(TCRC32Stream::SelfTest());
}

TEST(ZipStream, Crc32StreamPassesBytesOnAndSumsThem) {
  const QByteArray text("The quick brown fox jumps over the lazy dog");
  QBuffer whole, single;
  whole.open(QIODevice::ReadWrite);
  single.open(QIODevice::ReadWrite);
  TCRC32Stream a(&whole), b(&single);
  EXPECT_EQ(a.write(text), text.size());
  // Writing byte by byte must end in the same sum as one large write, which shows that the state
  // is carried from call to call.
  for (char c : text)
    b.write(&c, 1);
  EXPECT_EQ(whole.data(), text);
  EXPECT_EQ(single.data(), text);
  EXPECT_EQ(a.GetCRC32(), 0x414FA339u);
  EXPECT_EQ(b.GetCRC32(), a.GetCRC32());
  EXPECT_EQ(b.TotalBytes(), text.size());

  // Without a target the stream still accepts and counts bytes, but it has nothing to read from.
  TCRC32Stream counter;
  EXPECT_EQ(counter.write("12345", 5), 5);
  EXPECT_EQ(counter.TotalBytes(), 5);
  char buffer[4];
  try {
    counter.read(buffer, 4);
    FAIL() << "no exception";
  } catch (const EZipError &e) {
    EXPECT_EQ(e.Message, "Cannot read from CRC stream when no target stream is present");
  }
}

TEST(ZipStream, TempFileStreamLeavesNothingBehind) {
  TTestDir dir;
  const QString name = dir.filePath("work.tmp");
  {
    // The inner block ends the stream's life. Its destructor has to delete the file, which is why
    // the file is looked for once inside the block and once after it.
    TTempFileStream stream(name, QIODevice::ReadWrite);
    EXPECT_EQ(stream.write("data"), 4);
    EXPECT_TRUE(QFile::exists(name));
  }
  EXPECT_FALSE(QFile::exists(name));
}

} // namespace
