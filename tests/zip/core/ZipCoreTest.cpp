// The archive's reading core alone, on archives written byte by byte here: the table, the
// extraction of each entry, refused names, folder rights, cut-off and damaged archives.
#include "zip/core/ZipFolders.h"
#include "zip/core/ZipIndex.h"
#include "zip/core/ZipInflate.h"
#include "zip/core/ZipMessages.h"
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace ZipCore;

namespace {

// Tests fill this by position, so the order of the fields is part of every sample:
// {"described.txt", text, true, 0, true} means deflated, no attributes, with a descriptor. A new
// field belongs at the end.
struct Item {
  std::string name;
  std::string data;
  bool deflate = true;
  uint32_t attributes = 0; // external attributes; a mode in the high half makes it a Unix entry
  bool descriptor = false; // sizes and CRC in a data descriptor after the data
};

// Negative window bits give a raw deflate stream without zlib's own header and checksum, which is
// the form a zip entry holds. The buffer is sized from deflateBound, so one call with Z_FINISH
// takes the whole input, and total_out then trims the unused rest.
std::string deflated(const std::string &data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Low byte first, whatever the byte order of the machine: 0x0314 goes out as 14 03.
void put16(std::string &s, uint16_t v) {
  s += char(v);
  s += char(v >> 8);
}
// Low half first, so 0x5A210000 becomes 00 00 21 5A. Two neighbouring 16-bit fields can therefore
// be written by one call.
void put32(std::string &s, uint32_t v) {
  put16(s, uint16_t(v));
  put16(s, uint16_t(v >> 16));
}

// An archive as a zip writer lays it out: local headers with their data, the directory, the end.
std::string archiveOf(const std::vector<Item> &items, const std::string &comment = {}) {
  std::string zip, directory;
  for (const Item &item : items) {
    const std::string body = item.deflate ? deflated(item.data) : item.data;
    const uint32_t crc = UpdateCrc(0, item.data.data(), int64_t(item.data.size()));
    // Flag bit 3 announces a data descriptor. Method 8 is deflate and 0 is stored, where body and
    // data are the same bytes.
    const uint16_t flag = item.descriptor ? 8 : 0, method = item.deflate ? 8 : 0;
    // Taken before the header is appended, so it is the position of the header's signature, which
    // the directory record needs.
    const uint32_t offset = uint32_t(zip.size());
    put32(zip, kLocalSignature);
    put16(zip, 20);
    put16(zip, flag);
    put16(zip, method);
    put32(zip, 0x5A210000);
    // With a descriptor the local header holds zeros for the CRC and both sizes. The true values
    // follow the data and also stand in the directory, so a reader without the directory has to
    // find them behind the data.
    put32(zip, item.descriptor ? 0 : crc);
    put32(zip, item.descriptor ? 0 : uint32_t(body.size()));
    put32(zip, item.descriptor ? 0 : uint32_t(item.data.size()));
    put16(zip, uint16_t(item.name.size()));
    put16(zip, 0);
    zip += item.name + body;
    if (item.descriptor) {
      put32(zip, kDescriptorSignature);
      put32(zip, crc);
      put32(zip, uint32_t(body.size()));
      put32(zip, uint32_t(item.data.size()));
    }
    put32(directory, kCentralSignature);
    // The high byte names the system that made the entry: 3 is Unix, which tells a reader to look
    // for a mode in the upper half of the attributes. A plain 20 leaves that byte 0, for DOS.
    put16(directory, (item.attributes >> 16) ? 0x0314 : 20);
    put16(directory, 20);
    put16(directory, flag);
    put16(directory, method);
    put32(directory, 0x5A210000);
    put32(directory, crc);
    put32(directory, uint32_t(body.size()));
    put32(directory, uint32_t(item.data.size()));
    put16(directory, uint16_t(item.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, item.attributes);
    put32(directory, offset);
    directory += item.name;
  }
  // Must be read before the directory is appended, as the end record gives the offset of the
  // directory's first byte.
  const uint32_t start = uint32_t(zip.size());
  zip += directory;
  put32(zip, kEndSignature);
  // Two 16-bit disk numbers in one go, both 0 for an archive in a single piece.
  put32(zip, 0);
  put16(zip, uint16_t(items.size()));
  put16(zip, uint16_t(items.size()));
  put32(zip, uint32_t(directory.size()));
  put32(zip, start);
  put16(zip, uint16_t(comment.size()));
  return zip + comment;
}

// Every byte value, and text long enough to pass through several buffers.
std::string mixed(size_t n) {
  // The i / 251 term shifts the pattern by one after each 251 bytes, so it does not simply repeat
  // every 256. Neighbours differ by 7, or by 8 at a shift: byte 250 is 214 and byte 251 is 222.
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s += char((i * 7 + i / 251) % 256);
  return s;
}

// The set pairs both methods with empty, short and large data, and adds a folder and an entry with
// a descriptor. Folder names end in "/", which the listing test uses to decide what IsFolder must
// answer.
std::vector<Item> sampleItems() {
  return {{"folder/", "", false, 0x10},
          {"folder/stored.txt", "stored bytes", false},
          {"folder/deflated.txt", std::string(5000, 'a') + "tail", true},
          {"empty-stored", "", false},
          {"empty-deflated", "", true},
          {"big.bin", mixed(300 * 1024), true},
          {"big-stored.bin", mixed(200 * 1024), false},
          {"described.txt", "sizes after the data", true, 0, true}};
}

// The bytes are those handed over before the end or the fault. A fault does not clear them, so
// they mean something only together with it.
struct Extracted {
  Fault fault = Fault::None;
  std::string bytes;
};

// Sizes, CRC and method come from the directory record, not from the local header. A test that
// alters the directory therefore changes what the extraction is checked against.
Extracted extract(const ByteSource &source, const ZipIndex &index, int i) {
  Extracted e;
  const CentralRecord &r = index.Record(i);
  const EntryData data{r.Flag, r.Method, r.Crc, r.Compressed, r.Uncompressed, r.LocalOffset};
  std::string reason;
  // The overlap check is passed as a callable bound to this entry, and the sink appends, so data
  // arriving in several pieces ends up joined in order.
  e.fault = Extract(
      source, data, [&] { return index.Overlaps(source, i); },
      [&](const char *p, int64_t n) { e.bytes.append(p, size_t(n)); }, nullptr, &reason);
  return e;
}

// The end record is followed by a comment of 0, 18 or 4464 bytes, so the reader must find it at
// different distances from the end of the archive.
TEST(ZipCore, ListsAndExtractsEveryEntryOfAnArchive) {
  const std::vector<Item> items = sampleItems();
  for (const std::string &comment :
       {std::string(), std::string("an archive comment"), std::string(70000 - 65536, 'c')}) {
    const std::string zip = archiveOf(items, comment);
    const MemorySource source(zip.data(), int64_t(zip.size()));
    ZipIndex index;
    ASSERT_EQ(index.Read(source), ZipIndex::Status::Read);
    // Fatal, because the loop below uses the index's positions to address items.
    ASSERT_EQ(index.Count(), int(items.size()));
    EXPECT_FALSE(index.HasBadEntries(source));
    EXPECT_EQ(index.ArchiveComment(), comment);
    for (int i = 0; i < index.Count(); ++i) {
      SCOPED_TRACE(items[size_t(i)].name);
      EXPECT_EQ(index.Name(i), items[size_t(i)].name);
      EXPECT_EQ(index.Record(i).Uncompressed, items[size_t(i)].data.size());
      EXPECT_EQ(index.IsFolder(i), items[size_t(i)].name.back() == '/');
      const Extracted e = extract(source, index, i);
      EXPECT_EQ(e.fault, Fault::None);
      // Compared inside EXPECT_TRUE so that a mismatch does not print both strings, which for
      // big.bin are 307200 bytes each.
      EXPECT_TRUE(e.bytes == items[size_t(i)].data);
    }
  }
}

// The same archive read from a file, in pieces, gives the same table as from memory.
TEST(ZipCore, AFileReadsAsTheSameBytesInMemory) {
  const std::string zip = archiveOf(sampleItems());
  // A writable array, since mkstemp puts the real name in place of the X's, and unlink needs that
  // name later.
  char path[] = "/tmp/zipcoreXXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, zip.data(), zip.size()), ssize_t(zip.size()));
  // After the write the descriptor stands at the end of the file and nothing here rewinds it, so
  // the test relies on FileSource setting its own read position.
  const FileSource file(fd);
  const MemorySource memory(zip.data(), int64_t(zip.size()));
  ZipIndex fromFile, fromMemory;
  ASSERT_EQ(fromFile.Read(file), ZipIndex::Status::Read);
  ASSERT_EQ(fromMemory.Read(memory), ZipIndex::Status::Read);
  ASSERT_EQ(fromFile.Count(), fromMemory.Count());
  for (int i = 0; i < fromFile.Count(); ++i) {
    EXPECT_EQ(fromFile.Name(i), fromMemory.Name(i));
    EXPECT_EQ(extract(file, fromFile, i).bytes, extract(memory, fromMemory, i).bytes);
  }
  ::close(fd);
  ::unlink(path);
}

// Cut anywhere, an archive lists only entries that are whole, each of which extracts to its own
// bytes, and says it is not whole.
TEST(ZipCore, ACutOffArchiveListsWhatIsWholeAndSaysSo) {
  // One entry of each sort the recovery must cope with: stored, folder, deflated and described.
  // The folder has to stay second, as IsFolder(1) is checked below.
  const std::vector<Item> items = {{"a.txt", std::string(700, 'a'), false},
                                   {"b/", "", false, 0x10},
                                   {"b/c.txt", std::string(900, 'c'), true},
                                   {"d.txt", "described", true, 0, true},
                                   {"e.txt", std::string(400, 'e'), false}};
  const std::string zip = archiveOf(items);
  // The full length is left out, so each pass has lost at least the last byte of the end record,
  // and an index that can be read must report bad entries.
  for (size_t cut = 0; cut < zip.size(); ++cut) {
    SCOPED_TRACE(cut);
    const MemorySource source(zip.data(), int64_t(cut));
    ZipIndex index;
    // A cut that yields no table at all is accepted. The checks below concern only what gets
    // listed.
    if (index.Read(source) != ZipIndex::Status::Read)
      continue;
    EXPECT_TRUE(index.HasBadEntries(source));
    for (int i = 0; i < index.Count(); ++i) {
      const auto found =
          std::find_if(items.begin(), items.end(), [&](const Item &it) { return it.name == index.Name(i); });
      // Stops the test before found is dereferenced, should a cut produce a name that was never
      // written.
      ASSERT_NE(found, items.end());
      const Extracted e = extract(source, index, i);
      // A fault is allowed for a listed entry. What may not happen is a result without a fault
      // whose bytes differ.
      if (e.fault == Fault::None) {
        EXPECT_TRUE(e.bytes == found->data);
      }
    }
  }
  // Cut just before the directory, every entry is listed from its local header.
  const MemorySource beforeDirectory(zip.data(), int64_t(zip.find("PK\x01\x02")));
  // With the directory gone, names and sizes can come only from the local headers and, for d.txt,
  // from its descriptor. The entries must also keep their order, as they are compared with items
  // by position.
  ZipIndex index;
  ASSERT_EQ(index.Read(beforeDirectory), ZipIndex::Status::Read);
  EXPECT_TRUE(index.Recovered());
  ASSERT_EQ(index.Count(), int(items.size()));
  EXPECT_TRUE(index.IsFolder(1));
  for (int i = 0; i < index.Count(); ++i)
    EXPECT_EQ(extract(beforeDirectory, index, i).bytes, items[size_t(i)].data);
}

// A changed byte anywhere in an entry's data never extracts as other bytes without a fault.
TEST(ZipCore, DamagedDataIsNeverTakenForTheEntry) {
  for (const bool deflate : {false, true}) {
    const std::string data = mixed(3000);
    const std::string zip = archiveOf({{"x.bin", data, deflate}});
    // The data begins after the 30 fixed bytes of the local header and the 5 of "x.bin", and ends
    // where the directory starts. For the stored entry that is 35 up to, not including, 3035.
    const size_t from = 30 + 5, to = zip.find("PK\x01\x02");
    for (size_t at = from; at < to; ++at) {
      std::string bad = zip;
      // XOR with a non-zero value changes the byte whatever it was.
      bad[at] = char(bad[at] ^ 0x24);
      const MemorySource source(bad.data(), int64_t(bad.size()));
      ZipIndex index;
      ASSERT_EQ(index.Read(source), ZipIndex::Status::Read);
      const Extracted e = extract(source, index, 0);
      // In a deflate stream a changed bit may leave the output as it was, so no fault is
      // acceptable if the bytes are equal. Other damage may show up as different faults, and the
      // test does not say which.
      if (e.fault == Fault::None) {
        EXPECT_TRUE(e.bytes == data) << at;
      } else if (!deflate) {
        // Stored bytes reach the output unchanged, so the damage shows only in the checksum. A
        // CRC-32 detects every change confined to a single byte.
        EXPECT_EQ(e.fault, Fault::CrcError);
      }
    }
  }
  // The directory's CRC wrong.
  std::string zip = archiveOf({{"x.txt", "some text"}});
  // The CRC stands 16 bytes into a directory record. The local header keeps the right one, so the
  // fault proves that the directory's value is the one compared.
  zip[zip.find("PK\x01\x02") + 16] ^= 1;
  const MemorySource source(zip.data(), int64_t(zip.size()));
  ZipIndex index;
  ASSERT_EQ(index.Read(source), ZipIndex::Status::Read);
  EXPECT_EQ(extract(source, index, 0).fault, Fault::CrcError);
}

TEST(ZipCore, EntriesSharingBytesAreRefused) {
  std::string zip = archiveOf({{"one.txt", std::string(100, '1'), false}, {"two.txt", std::string(100, '2'), false}});
  // The second record points at the first entry's header.
  const size_t second = zip.find("PK\x01\x02", zip.find("PK\x01\x02") + 4);
  // The local header offset fills bytes 42 to 45 of the record. It was 137, that is 30 + 7 + 100
  // for the first entry, and becomes 0.
  zip[second + 42] = zip[second + 43] = zip[second + 44] = zip[second + 45] = 0;
  const MemorySource source(zip.data(), int64_t(zip.size()));
  ZipIndex index;
  ASSERT_EQ(index.Read(source), ZipIndex::Status::Read);
  EXPECT_TRUE(index.HasBadEntries(source));
  // The first entry is refused too, although its own record is untouched: nothing tells which of
  // the two claims on the bytes is the true one.
  EXPECT_EQ(extract(source, index, 0).fault, Fault::Overlap);
  EXPECT_EQ(extract(source, index, 1).fault, Fault::Overlap);
}

// A local header whose name or extra field would run past the archive's end is no header.
TEST(ZipCore, AHeaderRunningPastTheEndIsNone) {
  // In a local header the name length is at 26 and the extra field length at 28. Either becomes
  // 65535, far more than the 235 bytes of the whole archive.
  for (const int field : {26, 28}) {
    std::string zip = archiveOf({{"a.txt", std::string(40, 'a'), false}, {"b.txt", "b", false}});
    // Searching from 4 skips the signature at the very start and finds the header of b.txt at 75.
    const size_t second = zip.find("PK\x03\x04", 4);
    zip[second + size_t(field)] = zip[second + size_t(field) + 1] = char(0xFF);
    const MemorySource source(zip.data(), int64_t(zip.size()));
    ZipIndex index;
    ASSERT_EQ(index.Read(source), ZipIndex::Status::Read);
    EXPECT_EQ(extract(source, index, 0).bytes, std::string(40, 'a'));
    EXPECT_EQ(extract(source, index, 1).fault, Fault::NoLocalHeader) << field;
    // A length of -1 means no usable header, which is different from an entry of length 0.
    EXPECT_EQ(index.LocalLength(source, 1), -1);
    EXPECT_TRUE(index.HasBadEntries(source));
  }
}

TEST(ZipCore, Zip64ArchivesAreNotMisread) {
  const std::string zip = archiveOf({{"a.txt", "a"}});
  const size_t end = zip.rfind("PK\x05\x06"), record = zip.find("PK\x01\x02");
  // In the end record these are the two entry counts, the directory's size and its offset; in the
  // directory record, the two sizes and the header offset. A field with all bits set says that the
  // real value is in a Zip64 record, and one such field is enough for the status.
  const struct {
    size_t at;
    int width;
  } saturated[] = {{end + 8, 2},     {end + 10, 2},    {end + 12, 4},   {end + 16, 4},
                   {record + 20, 4}, {record + 24, 4}, {record + 42, 4}};
  for (const auto &s : saturated) {
    std::string bad = zip;
    for (int k = 0; k < s.width; ++k)
      bad[s.at + size_t(k)] = char(0xFF);
    const MemorySource source(bad.data(), int64_t(bad.size()));
    ZipIndex index;
    EXPECT_EQ(index.Read(source), ZipIndex::Status::Zip64) << s.at;
  }
}

// Both slashes separate parts, and empty parts and "." are dropped. A ".." part is refused even
// when the path would stay inside, as in a\..\b, while dots within a longer part, as in "a..b",
// are ordinary characters. The ß case has a drive letter of two UTF-8 bytes.
TEST(ZipCore, NamesLeavingTheFolderAreRefused) {
  const struct {
    const char *name;
    Refusal refusal;
    const char *relative;
  } cases[] = {{"a/b/c.txt", Refusal::None, "a/b/c.txt"},
               {"a\\b\\c.txt", Refusal::None, "a/b/c.txt"},
               {"./a//b/./c", Refusal::None, "a/b/c"},
               {"dir/", Refusal::None, "dir"},
               {"Größe/ü.txt", Refusal::None, "Größe/ü.txt"},
               {"..", Refusal::NameLeaves, ""},
               {"../up.txt", Refusal::NameLeaves, ""},
               {"a/../../b", Refusal::NameLeaves, ""},
               {"a\\..\\b", Refusal::NameLeaves, ""},
               {"/etc/passwd", Refusal::NameAbsolute, ""},
               {"\\server\\x", Refusal::NameAbsolute, ""},
               {"C:x.txt", Refusal::NameDrive, ""},
               {"ß:x.txt", Refusal::NameDrive, ""},
               {"", Refusal::NameEmpty, ""},
               {"./", Refusal::NameEmpty, ""},
               {"a..b/c..", Refusal::None, "a..b/c.."}};
  for (const auto &c : cases) {
    std::vector<std::string> parts;
    EXPECT_EQ(TargetParts(c.name, parts), c.refusal) << c.name;
    if (c.refusal == Refusal::None) {
      EXPECT_EQ(JoinParts(parts, parts.size()), c.relative);
    }
  }
  std::vector<std::string> parts;
  // The length is given explicitly, because a plain C string would end at the NUL and pass as the
  // harmless name "a".
  EXPECT_EQ(TargetParts(std::string_view("a\0b", 3), parts), Refusal::NameHasNul);
}

// Each test gets its own new directory under /tmp, and root holds its path without a closing
// slash.
class ZipCoreFolders : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/zipcorefoldersXXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = templ;
  }
  // Rights are restored first, since a test may leave folders without write permission, and rm
  // could not remove what is inside them.
  void TearDown() override { std::system(("chmod -R u+rwx '" + root + "' && rm -rf '" + root + "'").c_str()); }
  std::string root;
};

// A folder never gets wider rights than its entry gives, and still takes its files first.
TEST_F(ZipCoreFolders, AFolderKeepsTheRightsOfItsEntry) {
  // The expected values depend on the umask of the process running the test, so it is read rather
  // than assumed.
  const unsigned mask = ProcessUmask();
  // With a umask of 022, 0777 and 02775 both come out as 0755: write permission for group and
  // others is cut, and so is the set-group bit. 0555 stays 0555, as nothing is added.
  const struct { uint32_t mode; } cases[] = {{0750}, {0700}, {0755}, {0555}, {0777}, {02775}};
  for (const auto &c : cases) {
    CentralRecord r;
    r.VersionMadeBy = 0x0314;
    // The Unix mode with its directory type goes in the upper half, and the DOS folder bit in the
    // lower.
    r.ExternalAttributes = (040000u | c.mode) << 16 | 0x10;
    const int mode = FolderMode(r);
    // Checked before the casts below, where -1 would turn into a mode with all bits set.
    ASSERT_GE(mode, 0);
    EXPECT_EQ(unsigned(mode) & ~c.mode, 0u) << std::oct << c.mode;
    EXPECT_EQ(unsigned(mode), c.mode & 0755 & ~mask) << std::oct << c.mode;
  }
  // Without a Unix mode the answer is -1, which keeps "no rights given" apart from a mode of 0.
  CentralRecord dos;
  dos.ExternalAttributes = 0x10;
  EXPECT_EQ(FolderMode(dos), -1);

  FolderTarget target(root + "/");
  const std::vector<std::string> shut = {"shut"}, inner = {"shut", "inner"};
  ASSERT_EQ(MakeFolders(target.Root(), inner, inner.size()).kind, FolderResult::Made);
  // Mode 0500 lets nobody but root add names to the folder, so the rights are only noted here and
  // applied after the file inside has been committed.
  target.KeepFolderMode(shut, 0500);
  target.KeepFolderMode(inner, 0700);
  FileWriter file;
  ASSERT_EQ(file.Open(root + "/shut/inner/f.txt"), 0);
  ASSERT_EQ(file.Write("x", 1), 0);
  ASSERT_EQ(file.Commit(false, 0), 0);
  EXPECT_EQ(target.ApplyFolderModes().kind, FolderResult::Made);
  struct stat st;
  ASSERT_EQ(::stat((root + "/shut").c_str(), &st), 0);
  // Masking with 07777 compares the special bits as well, not just the nine permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0500u & ~mask);
  ASSERT_EQ(::stat((root + "/shut/inner").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u & ~mask);
  ASSERT_EQ(::stat((root + "/shut/inner/f.txt").c_str(), &st), 0);
}

TEST_F(ZipCoreFolders, NothingIsWrittenThroughALinkOrAFile) {
  ASSERT_EQ(::mkdir((root + "/real").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), (root + "/link").c_str()), 0);
  FileWriter file;
  ASSERT_EQ(file.Open(root + "/file"), 0);
  ASSERT_EQ(file.Commit(false, 0), 0);
  // The order counts: the first case makes real/new, and the third then has to pass through that
  // existing folder to make one below it.
  const struct {
    std::vector<std::string> parts;
    FolderResult::Kind kind;
    Refusal reason;
  } cases[] = {{{"real", "new"}, FolderResult::Made, Refusal::None},
               {{"link", "new"}, FolderResult::Refused, Refusal::WayIsLink},
               {{"real", "new", "deeper"}, FolderResult::Made, Refusal::None},
               {{"file", "new"}, FolderResult::Refused, Refusal::WayIsFile}};
  for (const auto &c : cases) {
    const FolderResult r = MakeFolders(root, c.parts, c.parts.size());
    EXPECT_EQ(r.kind, c.kind) << c.parts[0];
    EXPECT_EQ(r.reason, c.reason) << c.parts[0];
  }
  struct stat st;
  // The refusal must come before anything is made behind the link. lstat would also notice a
  // dangling link left under that name.
  EXPECT_NE(::lstat((root + "/elsewhere/new").c_str(), &st), 0);
}

// A write that fails leaves the old file as it was and no file beside it.
TEST_F(ZipCoreFolders, AFileIsReplacedOnlyWhenWhole) {
  const std::string path = root + "/f.txt";
  {
    FileWriter file;
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.Write("old", 3), 0);
    ASSERT_EQ(file.Commit(true, 0), 0);
  }
  {
    // The writer leaves this block without Commit, so its destructor runs before the checks and
    // has to drop the unfinished data. Open must succeed although the old file is read-only.
    FileWriter file;
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.Write("new, not finished", 17), 0);
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  // The old file was committed with true, which took its write bits, and the abandoned attempt
  // must not bring them back.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // ls -A counts hidden names too, so a leftover temporary file would make it 2.
  EXPECT_EQ(std::system(("test $(ls -A '" + root + "' | wc -l) -eq 1").c_str()), 0);
}

} // namespace
