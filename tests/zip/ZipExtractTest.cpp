// Extraction: data checks, refused entries, names that would leave the target, the overwrite
// policy and attributes.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ZipTest;

namespace {

// Most tests follow one path: Make builds an archive with Python and returns its bytes, the test
// may patch them, and Open writes them to a second file and opens that. Patches therefore reach
// the opened archive and leave made.zip as it was.
class ZipExtract : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }

  // An archive with python; the bytes can be patched afterwards.
  QByteArray Make(const QList<Item> &items) {
    const QString path = Path("made.zip");
    if (!MakeArchive(path, items))
      return {};
    return ReadFile(path);
  }
  // ASSERT macros need a function returning void, which is why the component comes in by
  // reference. A failure leaves this function only; the calling test runs on.
  void Open(TArZip &zip, const QByteArray &bytes, const QString &name = QStringLiteral("test.zip")) {
    WriteFile(Path(name), bytes);
    zip.Open(Path(name), true);
    ASSERT_TRUE(zip.IsZipFile());
  }
};

// The tests damage the middle entry, so one.txt and three.txt show whether its neighbours are
// affected. two.txt holds 8 * 3 + 7 = 31 bytes, a number the size cases below depend on.
const QList<Item> kThree = {{QStringLiteral("one.txt"), QByteArray(3000, '1')},
                            {QStringLiteral("two.txt"), QByteArray("two two two two two two two two")},
                            {QStringLiteral("three.txt"), QByteArray(2000, '3')}};

TEST_F(ZipExtract, AFlippedByteFailsExactlyThatEntryAndLeavesNoFile) {
  VEL_NEED_PYTHON();
  QByteArray bytes = Make(kThree);
  // A byte in the middle of the second entry's deflate data.
  const quint32 local = LocalHeaderOffset(bytes, 1);
  // The name and extra lengths are taken from the local header, since its extra field may differ
  // in length from the one in the central record.
  const qint64 data = local + 30 + Get16(bytes, local + 26) + Get16(bytes, local + 28);
  // Offset 20 of the central record is the compressed size, so half of it lies inside the data.
  // XOR with a value other than 0 is sure to change the byte.
  bytes[data + Get32(bytes, CentralRecordOffset(bytes, 1) + 20) / 2] ^= 0x55;
  TArZip zip;
  Open(zip, bytes);
  EXPECT_TRUE(zip.Entries()[0]->Test());
  EXPECT_FALSE(zip.Entries()[1]->Test());
  EXPECT_TRUE(zip.Entries()[2]->Test());

  // A new target does not appear; an existing one keeps its old contents.
  zip.setOverwriteAction(oaOverwriteAll);
  const QString message = MessageOf([&] { zip.ExtractToFile(1, Path("two.txt")); });
  EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot process file \"two.txt\": "))) << message.toStdString();
  EXPECT_FALSE(QFile::exists(Path("two.txt")));
  WriteFile(Path("two.txt"), "old");
  EXPECT_FALSE(MessageOf([&] { zip.ExtractToFile(1, Path("two.txt")); }).isEmpty());
  EXPECT_EQ(ReadFile(Path("two.txt")), QByteArray("old"));
  // Hidden files are listed too, so a temporary file left behind by a failed extraction would be
  // noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"made.zip", "test.zip", "two.txt"}));
}

TEST_F(ZipExtract, DamagedEntriesRaiseTheirMessages) {
  VEL_NEED_PYTHON();
  const QByteArray good = Make(kThree);
  struct Case {
    const char *what;
    // Each patch works on its own copy of the sound archive, so the cases do not add up.
    std::function<void(QByteArray &)> patch;
    QString message;
  };
  // This writes 32-bit fields of the second central record: 16 is the CRC, 20 the compressed and
  // 24 the uncompressed size. Flags at 8 and method at 10 are 16 bits wide and use Put16 directly,
  // as a 32-bit write would spill into the next field.
  const auto central = [&](QByteArray &b, int field, quint32 value) {
    Put32(b, CentralRecordOffset(b, 1) + field, value);
  };
  // Sizes 30 and 32 lie one below and one above the true 31 bytes, so the smallest deviation
  // either way must be caught. Apart from the missing header, the patches change the central
  // record alone, which shows that the reader goes by its values and not by the local header's.
  const Case cases[] = {
      {"encrypted", [&](QByteArray &b) { Put16(b, CentralRecordOffset(b, 1) + 8, 1); },
       "Cannot process file \"two.txt\": File is encrypted"},
      {"method 12", [&](QByteArray &b) { Put16(b, CentralRecordOffset(b, 1) + 10, 12); },
       "Cannot process file \"two.txt\": Unknown compression method 12"},
      {"local header missing", [&](QByteArray &b) { b[LocalHeaderOffset(b, 1)] = 'X'; },
       "Cannot process file \"two.txt\": Local header is missing"},
      {"stated size too small", [&](QByteArray &b) { central(b, 24, 30); },
       "Cannot process file \"two.txt\": Data is longer than its size"},
      {"stated size too large", [&](QByteArray &b) { central(b, 24, 32); },
       "Cannot process file \"two.txt\": Data is shorter than its size"},
      {"wrong CRC", [&](QByteArray &b) { central(b, 16, 0x12345678); }, "Cannot process file \"two.txt\": CRC error"},
      {"data beyond the end", [&](QByteArray &b) { central(b, 20, 0x7FFFFFF0); },
       "Cannot process file \"two.txt\": Data ends beyond the archive"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = good;
    c.patch(bytes);
    TArZip zip;
    Open(zip, bytes);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(MessageOf([&] { zip.ExtractToStream(zip.Entries()[1], &out); }), c.message);
    // An encrypted entry passes Test although it cannot be extracted; the other damages fail both.
    // Callers must not take a true result as a promise that extraction will work.
    EXPECT_EQ(zip.Entries()[1]->Test(), QByteArray(c.what) == "encrypted");
    // ExtractAll stops at the entry, after the ones before it.
    const QString target = Path(QStringLiteral("all-%1").arg(QString::fromLatin1(c.what).replace(' ', '-')));
    QDir().mkpath(target);
    EXPECT_EQ(MessageOf([&] { zip.ExtractAll(target); }), c.message);
    // one.txt comes before the damaged entry and stays on disk, while three.txt after it is not
    // reached.
    EXPECT_EQ(TreeOf(target), QStringList{"one.txt"});
  }
}

TEST_F(ZipExtract, NamesThatLeaveTheTargetAreRefusedBeforeTouchingTheDisk) {
  VEL_NEED_PYTHON();
  const char *evil[] = {"../evil.txt",
                        "/abs/evil.txt",
                        "C:\\evil.txt",
                        "C:evil.txt",
                        "\\\\server\\share\\evil.txt",
                        "a/../../evil.txt",
                        "a\\..\\..\\evil.txt",
                        "deep/er/../../../evil.txt",
                        "..\\evil.txt"};
  QList<Item> items;
  for (const char *name : evil)
    items.append({QString::fromLatin1(name), QByteArray("evil")});
  items.append({QStringLiteral("fine/ok.txt"), QByteArray("fine")});
  items.append({QStringLiteral("a/./b/../c.txt"), QByteArray("dot segments that stay inside")});
  const QByteArray bytes = Make(items);
  TArZip zip;
  Open(zip, bytes);
  QStringList refused;
  zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &) { refused.append(name); };
  // The target lies one folder below box, so a name climbing out by one level would leave its file
  // in box, where the tree check sees it.
  const QString target = Path("box/target");
  ASSERT_TRUE(QDir().mkpath(target));
  zip.ExtractAll(target);
  // Nine hostile names and one more: a/./b/../c.txt is refused too, although it would resolve to
  // a/c.txt inside the target. A .. segment is enough for refusal, wherever the name ends up.
  EXPECT_EQ(refused.size(), int(std::size(evil)) + 1) << refused.join(' ').toStdString();
  // Nothing beside the target, nothing inside but the sound entries.
  EXPECT_EQ(TreeOf(Path("box")), (QStringList{"target/", "target/fine/", "target/fine/ok.txt"}));
  EXPECT_FALSE(QFile::exists(Path("evil.txt")));
}

TEST_F(ZipExtract, NothingIsWrittenThroughSymbolicLinks) {
  VEL_NEED_PYTHON();
  const QByteArray bytes = Make({{QStringLiteral("link/inside.txt"), QByteArray("through the link")},
                                 {QStringLiteral("file"), QByteArray("replaces the link itself")}});
  TArZip zip;
  Open(zip, bytes);
  const QString target = Path("target"), outside = Path("outside");
  ASSERT_TRUE(QDir().mkpath(target));
  ASSERT_TRUE(QDir().mkpath(outside));
  WriteFile(outside + "/file", "outside file");
  // The two links test different rules: link stands for a folder on an entry's way, file stands at
  // the very place where an entry is to be written.
  ASSERT_TRUE(QFile::link(outside, target + "/link"));
  ASSERT_TRUE(QFile::link(outside + "/file", target + "/file"));
  QStringList refused;
  zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &) { refused.append(name); };
  // The link named file already exists in the target, so without this policy the entry might be
  // skipped and the replacement not tested.
  zip.setOverwriteAction(oaOverwriteAll);
  zip.ExtractAll(target);
  // A link on the way gets the entry refused. A link at the final name is replaced by a plain
  // file, so its target outside keeps its contents.
  EXPECT_EQ(refused, QStringList{"link/inside.txt"});
  EXPECT_EQ(TreeOf(outside), QStringList{"file"});
  EXPECT_EQ(ReadFile(outside + "/file"), QByteArray("outside file"));
  EXPECT_FALSE(QFileInfo(target + "/file").isSymLink());
  EXPECT_EQ(ReadFile(target + "/file"), QByteArray("replaces the link itself"));
}

TEST_F(ZipExtract, OverwritePolicy) {
  VEL_NEED_PYTHON();
  const QByteArray bytes = Make(
      {{QStringLiteral("a.txt"), "new a"}, {QStringLiteral("b.txt"), "new b"}, {QStringLiteral("sub/c.txt"), "new c"}});
  struct Case {
    const char *what;
    TOverwriteAction start;
    std::function<void(QString &, TOverwriteAction &)> handler; // empty: none
    // An empty string stands for a file that does not exist, which is how moved.txt reads in the
    // cases without renaming.
    QStringList expected; // contents of a.txt, b.txt, sub/c.txt and moved.txt afterwards
    // This counts the handler's calls. Only a.txt and b.txt exist beforehand, so it cannot exceed
    // 2; sub/c.txt is new each time and written without asking.
    int asked;
  };
  // This builds a handler that gives the same answer for each file and leaves the name alone.
  const auto answer = [](TOverwriteAction a) { return [a](QString &, TOverwriteAction &act) { act = a; }; };
  // oaSkip and oaOverwrite ask the handler for each existing file and apply directly if there is
  // none. The two All actions do not ask, so a handler set beside them counts 0 calls. Answering
  // with an All action ends the questions: a.txt is asked about, b.txt is not, which gives 1.
  const Case cases[] = {
      {"skip without handler", oaSkip, {}, {"old a", "old b", "new c", ""}, 0},
      {"overwrite without handler", oaOverwrite, {}, {"new a", "new b", "new c", ""}, 0},
      {"overwrite all", oaOverwriteAll, answer(oaSkip), {"new a", "new b", "new c", ""}, 0},
      {"skip all", oaSkipAll, answer(oaOverwrite), {"old a", "old b", "new c", ""}, 0},
      {"handler answers skip all once", oaSkip, answer(oaSkipAll), {"old a", "old b", "new c", ""}, 1},
      {"handler answers overwrite all once", oaOverwrite, answer(oaOverwriteAll), {"new a", "new b", "new c", ""}, 1},
      {"handler overwrites one by one", oaSkip, answer(oaOverwrite), {"new a", "new b", "new c", ""}, 2},
      {"handler renames",
       oaSkip,
       [](QString &name, TOverwriteAction &act) {
         // The name arrives by reference with its full path, and changing it moves the output. For
         // b.txt the handler touches nothing, so the action still standing from a.txt,
         // oaOverwrite, applies and b.txt is replaced.
         if (name.endsWith("a.txt")) {
           name = QFileInfo(name).path() + "/moved.txt";
           act = oaOverwrite;
         }
       },
       {"old a", "new b", "new c", "new a"},
       2}, // the answer for a.txt carries to b.txt
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TArZip zip;
    Open(zip, bytes);
    const QString target = Path(QString::fromLatin1(c.what).replace(' ', '-'));
    ASSERT_TRUE(QDir().mkpath(target));
    WriteFile(target + "/a.txt", "old a");
    WriteFile(target + "/b.txt", "old b");
    int asked = 0;
    zip.setOverwriteAction(c.start);
    // An empty std::function would throw when called, so the event stays unset for cases without a
    // handler.
    if (c.handler)
      zip.OnOverwriteFile = [&](TArZip *, QString &name, TOverwriteAction &act) {
        ++asked;
        c.handler(name, act);
      };
    zip.ExtractAll(target);
    const QStringList got = {
        QString::fromLatin1(ReadFile(target + "/a.txt")), QString::fromLatin1(ReadFile(target + "/b.txt")),
        QString::fromLatin1(ReadFile(target + "/sub/c.txt")),
        QFile::exists(target + "/moved.txt") ? QString::fromLatin1(ReadFile(target + "/moved.txt")) : QString()};
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(zip.OverwriteAction(), c.start); // the carried action is the extraction's own
  }
}

TEST_F(ZipExtract, FoldersEmptyEntriesAndAttributes) {
  VEL_NEED_PYTHON();
  // The fields after the data are deflate, attributes and compression level. The first two entries
  // are folders for different reasons: empty/ by its trailing slash without any attribute, dos by
  // attribute 0x10 without a slash. Both must come out as folders.
  const QByteArray bytes = Make({{QStringLiteral("empty/"), {}, false, 0},
                                 {QStringLiteral("dos"), {}, false, 0x10},
                                 {QStringLiteral("stored0.txt"), {}, false},
                                 {QStringLiteral("deflated0.txt"), {}, true},
                                 {QStringLiteral("ro.txt"), "read only", true, 0x01},
                                 {QStringLiteral("max.txt"), QByteArray(5000, 'm'), true, 0, 9}});
  TArZip zip;
  Open(zip, bytes);
  const QString target = Path("t");
  ASSERT_TRUE(QDir().mkpath(target));
  zip.ExtractAll(target);
  EXPECT_EQ(TreeOf(target), (QStringList{"deflated0.txt", "dos/", "empty/", "max.txt", "ro.txt", "stored0.txt"}));
  EXPECT_EQ(QFileInfo(target + "/stored0.txt").size(), 0);
  EXPECT_EQ(QFileInfo(target + "/deflated0.txt").size(), 0);
  // The DOS read-only bit takes away the write right of owner, group and others alike, not just
  // the owner's.
  EXPECT_EQ(QFileInfo(target + "/ro.txt").permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
            0);
  EXPECT_NE(QFileInfo(target + "/max.txt").permissions() & QFile::WriteOwner, 0);
  // Without the attribute option the read-only mark is not applied.
  zip.setApplyAtributes(false);
  zip.setOverwriteAction(oaOverwriteAll);
  zip.ExtractToFile(QStringLiteral("ro.txt"), Path("ro-plain.txt"));
  EXPECT_NE(QFileInfo(Path("ro-plain.txt")).permissions() & QFile::WriteOwner, 0);
  // A folder entry extracted to a file name makes the folder.
  zip.ExtractToFile(0, Path("made/folder"));
  EXPECT_TRUE(QFileInfo(Path("made/folder")).isDir());
  // The maximum-compression flag bits change nothing in what comes out.
  QByteArray flagged = bytes;
  // Bits 1 and 2 of the flags tell how hard deflate worked; the value 2 stands for maximum
  // compression. The field is 16 bits wide at offset 8 of the central record.
  Put16(flagged, CentralRecordOffset(flagged, 5) + 8, 2);
  TArZip other;
  // A second file name is needed here, because test.zip is still in use by the first component.
  Open(other, flagged, "flagged.zip");
  EXPECT_EQ(other.Entries()[5]->CompressionType(), ctMaximum);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  other.ExtractToStream(other.Entries()[5], &out);
  EXPECT_EQ(out.data(), QByteArray(5000, 'm'));
  // Archives hold raw deflate data without a zlib header, so these two bytes are added by
  // GetCompressedData. 78 DA is the zlib header for maximum compression, matching the type read
  // from the flags.
  EXPECT_EQ(other.Entries()[5]->GetCompressedData().left(2), QByteArray("\x78\xDA"));
}

TEST_F(ZipExtract, SelectionAndExtractByName) {
  VEL_NEED_PYTHON();
  const QByteArray bytes = Make(
      {{QStringLiteral("src/a.pas"), "a"}, {QStringLiteral("src/b.txt"), "b"}, {QStringLiteral("doc/C.PAS"), "c"}});
  TArZip zip;
  Open(zip, bytes);
  // The mask ignores case and its star spans folders: *.pas picks both src/a.pas and doc/C.PAS.
  zip.Select(QStringLiteral("*.pas"));
  EXPECT_TRUE(zip.Entries()[0]->Selected());
  EXPECT_FALSE(zip.Entries()[1]->Selected());
  EXPECT_TRUE(zip.Entries()[2]->Selected());
  zip.InvertSelection();
  EXPECT_TRUE(zip.Entries()[1]->Selected());
  // Inverting twice brings back the first selection, which both extractions below rely on.
  zip.InvertSelection();
  const QString target = Path("sel");
  ASSERT_TRUE(QDir().mkpath(target));
  zip.ExtractSelected(target);
  EXPECT_EQ(TreeOf(target), (QStringList{"doc/", "doc/C.PAS", "src/", "src/a.pas"}));
  // The lookup by name ignores case and treats a backslash as a slash, so this finds src/b.txt.
  // The entry is not selected, which does not matter when it is named.
  zip.ExtractToFile(QStringLiteral("SRC\\B.TXT"), Path("b.txt"));
  EXPECT_EQ(ReadFile(Path("b.txt")), QByteArray("b"));
  EXPECT_FALSE(MessageOf([&] { zip.ExtractToFile(QStringLiteral("none.txt"), Path("none.txt")); }).isEmpty());

  // An empty target is the current folder.
  const QString here = Path("here"), before = QDir::currentPath();
  ASSERT_TRUE(QDir().mkpath(here));
  ASSERT_TRUE(QDir::setCurrent(here));
  zip.ExtractSelected(QString());
  // The current folder belongs to the whole process, so it is put back before anything else runs.
  QDir::setCurrent(before);
  EXPECT_EQ(TreeOf(here), (QStringList{"doc/", "doc/C.PAS", "src/", "src/a.pas"}));
}

} // namespace

// An update's programs must stay programs: the Unix mode bits of entries made on Unix are kept
// as unzip keeps them, within rwxr-xr-x; set-uid, set-gid, sticky bits and others' write right
// never come out of an archive, and links are written as plain files.
TEST_F(ZipExtract, UnixModeBitsAreKeptWithinRwxrXrX) {
  VEL_NEED_PYTHON();
  // The expected rights hold under umask 022 alone, so it is fixed here and put back at the end.
  const mode_t savedMask = ::umask(022);
  const struct {
    const char *name;
    quint32 attributes; // st_mode in the high half, as zipfile stores it
    mode_t expected;
  } cases[] = {
      {"Velmora", 0100755u << 16, 0755},  {"setup", 0104777u << 16, 0755},
      {"data.ini", 0100666u << 16, 0644}, {"private", 0100600u << 16, 0600},
      {"sticky", 0101775u << 16, 0755},   {"plain", 0x20, 0644}, // no Unix mode stored: the umask's
      {"link", 0120777u << 16, 0644},
  };
  QList<Item> items;
  for (const auto &c : cases)
    items.append({QString::fromLatin1(c.name), "#!/bin/sh\n", true, c.attributes});
  TArZip zip;
  Open(zip, Make(items));
  const QString target = Path("t");
  zip.ExtractAll(target);
  for (const auto &c : cases) {
    struct stat st {};
    // lstat does not follow links, so the check below proves that the entry stored as a link
    // became a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(target + "/" + c.name).constData(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
  }
  ::umask(savedMask);
}

// A folder entry made on Unix gives its folder its rights as a file's are kept (within
// rwxr-xr-x, the umask applied), never wider; a folder without the right to write still gets
// its files, and one with no entry of its own keeps what the umask gives.
TEST_F(ZipExtract, AFolderGetsNoWiderRightsThanItsEntryGives) {
  VEL_NEED_PYTHON();
  const mode_t savedMask = ::umask(022);
  const struct {
    const char *folder;
    quint32 mode; // st_mode as zipfile stores it in the high half
    mode_t expected;
  } cases[] = {{"group", 040750u, 0750},
               {"own", 040700u, 0700},
               {"all", 040777u, 0755},
               {"readonly", 040555u, 0555},
               {"odd", 040751u, 0751}};
  QList<Item> items;
  for (const auto &c : cases) {
    // The folder's entry stands before its file, which goes into a subfolder without an entry of
    // its own. An ordinary user cannot create inner in a folder that already has 0555, so the
    // rights have to be set after the contents are written.
    items.append({QString::fromLatin1(c.folder) + "/", {}, false, (c.mode << 16) | 0x10});
    items.append({QString::fromLatin1(c.folder) + "/inner/a.txt", "text", true, 0100644u << 16});
  }
  items.append({QStringLiteral("plain/b.txt"), "text", true, 0100644u << 16});
  TArZip zip;
  Open(zip, Make(items));
  const QString target = Path("t");
  zip.ExtractAll(target);
  for (const auto &c : cases) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(target + "/" + c.folder).constData(), &st), 0) << c.folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.folder;
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.folder;
    EXPECT_EQ(ReadFile(target + "/" + c.folder + "/inner/a.txt"), QByteArray("text")) << c.folder;
  }
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(target + "/plain").constData(), &st), 0);
  // plain has no entry, so it gets 0777 less the umask's 022, which is 0755.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  for (const auto &c : cases) // the test folder can be removed again
    ::chmod(QFile::encodeName(target + "/" + c.folder).constData(), 0755);
  ::umask(savedMask);
}
