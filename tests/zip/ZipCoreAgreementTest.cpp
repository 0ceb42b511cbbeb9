// The reading core and the component say the same of an archive: its listing, its names as text
// and its messages in the built-in language.
#include "ZipTestSupport.h"
#include "common/JdkSources.h"
#include "platform/MessageTexts.h"
#include "zip/TArZip.h"
#include "zip/core/ZipIndex.h"
#include "zip/core/ZipMessages.h"
#include "zip/core/ZipNames.h"
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The real archives on the machine: the JDKs' sources and the jars of the Java packages.
QStringList realArchives() {
  QStringList archives;
  if (const QString jdk = JdkSourceArchive(); !jdk.isEmpty())
    archives << jdk;
  // Folders here may be links to one another. Comparing canonical paths lists a src.zip reached by
  // several names once.
  for (const QString &jdk : QDir(QStringLiteral("/usr/lib/jvm")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString src = QStringLiteral("/usr/lib/jvm/%1/lib/src.zip").arg(jdk);
    if (QFileInfo(src).isFile() && !archives.contains(QFileInfo(src).canonicalFilePath()))
      archives << QFileInfo(src).canonicalFilePath();
  }
  for (const QString &jar : QDir(QStringLiteral("/usr/share/java")).entryList({QStringLiteral("*.jar")}, QDir::Files))
    archives << QStringLiteral("/usr/share/java/") + jar;
  archives.removeDuplicates();
  return archives;
}

TEST(ZipCoreAgreement, TheCoreListsEveryRealArchiveAsTheComponentDoes) {
  const QStringList archives = realArchives();
  // Without archives the loop would check nothing and still pass, so the test reports itself as
  // skipped.
  if (archives.isEmpty())
    GTEST_SKIP() << "no JDK sources or jars on this machine";
  for (const QString &path : archives) {
    SCOPED_TRACE(path.toStdString());
    TArZip zip;
    zip.Open(path, true);
    // The core reads from a descriptor while the component opens the path itself. The test closes
    // the descriptor, on the early continue as well as at the end of the loop.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ZipCore::FileSource source(fd);
    ZipCore::ZipIndex index;
    const bool read = index.Read(source) == ZipCore::ZipIndex::Status::Read;
    // Both must also agree on what is not an archive. Such a file has no entries to compare, so
    // the loop moves on.
    EXPECT_EQ(read, zip.IsZipFile());
    if (!read) {
      ::close(fd);
      continue;
    }
    TArZipEntries &entries = zip.Entries();
    // This has to stop the test on a difference, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(index.Count(), entries.Count());
    for (int i = 0; i < index.Count(); ++i) {
      const TArZipEntriesEntry *e = entries[i];
      const ZipCore::CentralRecord &r = index.Record(i);
      // Names are compared first as raw bytes, with their length given since they may hold a zero
      // byte, and further down as decoded text.
      ASSERT_EQ(QByteArray(index.Name(i).data(), qsizetype(index.Name(i).size())), e->FCentralDirectoryFile.FileName);
      ASSERT_EQ(r.Uncompressed, e->SizeUncompressed());
      ASSERT_EQ(r.Compressed, e->SizeCompressed());
      ASSERT_EQ(r.Crc, e->CRC32());
      ASSERT_EQ(r.LocalOffset, e->LocalOffset());
      ASSERT_EQ(index.IsFolder(i), e->IsFolder());
      ASSERT_EQ(ZipCore::NameText(index.Name(i), r.Flag), e->FileName().toUtf8().toStdString());
    }
    // The check takes the source again, so the descriptor must stay open until here.
    EXPECT_EQ(index.HasBadEntries(source), zip.HasBadEntries());
    ::close(fd);
  }
}

// What the tool prints of a name is what the component shows of it, whatever its bytes.
TEST(ZipCoreAgreement, NamesReadAsTheComponentReadsThem) {
  // The split literals keep a hex escape from swallowing a following letter that is also a hex
  // digit, such as the e of e.txt. The last name needs its length, because a plain char pointer
  // would end at the zero byte.
  const QByteArray names[] = {"plain.txt",
                              "Gr\xC3\xB6\xC3\x9F"
                              "e.txt",
                              "caf\x82.txt",
                              "\xFF\xFE",
                              "\xE2\x82",
                              "a\xE2\x82\xACz",
                              "\xED\xA0\x80x",
                              "\xF0\x9F\x98\x80.txt",
                              "\xF4\x90\x80\x80",
                              "\xC0\xAF",
                              "\xE0\x80\xAF",
                              "x\xF0\x9F\x98",
                              QByteArray("n\0ul", 4)};
  // Bit 0x800 of an entry's flags marks its name as UTF-8. Each of the 13 names is read with and
  // without it, as the flag chooses how the bytes are decoded.
  for (const QByteArray &bytes : names)
    for (const quint16 flag : {quint16(0), quint16(0x800)}) {
      SCOPED_TRACE(bytes.toHex().toStdString() + (flag ? " flagged" : ""));
      const std::string core = ZipCore::NameText(std::string_view(bytes.constData(), size_t(bytes.size())), flag);
      EXPECT_EQ(QByteArray::fromStdString(core), DecodeZipText(bytes, flag).toUtf8());
      // With the flag set, Qt's own decoder is a second yardstick, so core and component cannot
      // agree on a common mistake with malformed bytes.
      if (flag) {
        EXPECT_EQ(QByteArray::fromStdString(core), QString::fromUtf8(bytes).toUtf8());
      }
    }
}

// The tool speaks the component's built-in language.
TEST(ZipCoreAgreement, TheCoresMessagesAreTheComponentsGermanTexts) {
  int coreCount = 0, count = 0;
  const ZipCore::Message *core = ZipCore::Messages(&coreCount);
  const MessageTexts::Entry *entries = MessageTexts::Entries(&count);
  ASSERT_GT(coreCount, 0);
  for (int i = 0; i < coreCount; ++i) {
    SCOPED_TRACE(core[i].Key);
    // The lookup goes by key and from the core's table to the component's, so order does not
    // matter and the component may have texts the core lacks.
    const MessageTexts::Entry *match = std::find_if(
        entries, entries + count, [&](const MessageTexts::Entry &e) { return qstrcmp(e.Key, core[i].Key) == 0; });
    // A missing key leaves match at the end of the table, which must not be dereferenced below.
    ASSERT_NE(match, entries + count);
    EXPECT_STREQ(core[i].German, match->German);
  }
}

} // namespace
