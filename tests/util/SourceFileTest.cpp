/*
 * Checks how source files are decoded, converted, encoded and written to disk. The decode tests
 * feed byte arrays in and compare text, encoding and line break, and the round trips send the
 * decoded text on through ConvertLineBreaks and Encode to compare bytes again. The write tests
 * work on real files and read them back with plain QFile helpers, so WriteFile is judged by what
 * lies on the disk. The last test uses Decode followed by ExpandTextTabs as the reference for
 * DecodeInPieces. The kill and link tests use fork, signals and symbolic links and so need a Unix
 * system.
 */
#include "util/SourceFile.h"
#include "platform/Exception.h"

#include <QDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include "tests/common/SmallDisk.h"
#include "tests/common/TestBytes.h"

using namespace SourceFile;

namespace {

// Returns a value, so it can only use the non-fatal EXPECT: a file that cannot be opened fails the
// test but still yields an empty array, and the comparison after it fails as well.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// Replaces what the file held. The QFile closes at the end of the function, so the bytes are
// written out before the caller goes on. A failed ASSERT leaves only this helper, not the test
// that called it.
void WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

} // namespace

TEST(SourceFileDecode, DetectsTheEncodingOfTheWholeFile) {
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *encoding;
  };
  const QByteArray umlaut = QByteArray("x = '") + Bytes({0xC3, 0xA4}) + "';\n";
  // A valid UTF-8 sequence early and a lone 0xE4 later: reading it as UTF-8 would lose a byte.
  QByteArray mixed = QByteArray("a") + Bytes({0xC3, 0xA4}) + QByteArray(20000, 'b') + Bytes({0xE4});
  // A byte-order mark only counts when the bytes after it fit: FF after the UTF-8 mark, five bytes
  // of UTF-16, or the unit D800 followed by 'a' instead of a low surrogate all fall back to ANSI.
  // The pair D83D DE00 is complete and stays UTF-16LE. Without a mark, bytes beyond ASCII must
  // form valid UTF-8 throughout, and pure ASCII counts as ANSI.
  const Case cases[] = {
      {"pure ASCII", "program p;\r\nbegin end.\r\n", "ANSI"},
      {"empty", "", "ANSI"},
      {"UTF-8 with BOM", Bytes({0xEF, 0xBB, 0xBF}) + "abc", "UTF-8"},
      {"UTF-8 with BOM, ASCII only", Bytes({0xEF, 0xBB, 0xBF}), "UTF-8"},
      {"UTF-8 without BOM", umlaut, "UTF-8"},
      {"ANSI umlaut", QByteArray("x = '") + Bytes({0xE4}) + "';", "ANSI"},
      {"valid start, invalid later", mixed, "ANSI"},
      {"BOM but invalid UTF-8", Bytes({0xEF, 0xBB, 0xBF, 0xFF, 0x41}), "ANSI"},
      {"UTF-16LE", Bytes({0xFF, 0xFE, 'a', 0, 0xE4, 0}), "UTF-16LE"},
      {"UTF-16BE", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE4}), "UTF-16BE"},
      {"UTF-16 odd length", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), "ANSI"},
      {"UTF-16 lone surrogate", Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0}), "ANSI"},
      {"UTF-16 surrogate pair", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "UTF-16LE"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DetectEncoding(c.bytes).toStdString(), c.encoding) << c.name;
}

// Decoding one file after another into the same text, as a search does, gives each file what
// decoding it alone gives: nothing of the one before stays, whatever the encodings and lengths.
TEST(SourceFileDecode, DecodingIntoTheSameTextForgetsTheFileBefore) {
  // The order puts unlike files side by side: 70003 bytes of ANSI come before a few bytes of
  // UTF-16BE, so a length, encoding, mark or byte order left over from the file before would show
  // in the next comparison.
  const QByteArray files[] = {
      QByteArray(70000, 'x') + Bytes({0x80, 0x9F, 0xE4}), // ANSI, the code page's own 0x80..0x9F
      Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE4}),
      Bytes({0xEF, 0xBB, 0xBF}) + "k" + Bytes({0xC3, 0xA4}),
      "ab\r\n",
      Bytes({0xEF, 0xBB, 0xBF, 0xFF, 0x41}),
      Bytes({0xFF, 0xFE, 'a', 0}),
      QByteArray("x") + Bytes({0xE2, 0x82, 0xAC}),
      "",
  };
  // The second direction gives the files other predecessors. Forwards the text mostly has to
  // shrink from the long first file, backwards it starts with the empty file and has to grow to
  // 70003 characters at the end.
  for (const bool backwards : {false, true}) {
    // Lives across the whole inner loop on purpose; declared inside it, there would be no earlier
    // file to forget.
    DecodedText reused;
    for (int k = 0; k < int(std::size(files)); ++k) {
      const QByteArray &bytes = files[backwards ? int(std::size(files)) - 1 - k : k];
      DecodeWithoutLineBreak(bytes, reused);
      const DecodedText alone = DecodeWithoutLineBreak(bytes);
      EXPECT_EQ(reused.Text, alone.Text) << k << " " << backwards;
      EXPECT_EQ(reused.Encoding, alone.Encoding) << k << " " << backwards;
      EXPECT_EQ(reused.BOM, alone.BOM) << k << " " << backwards;
      EXPECT_EQ(reused.BigEndian, alone.BigEndian) << k << " " << backwards;
    }
  }
  // The escape takes exactly four hex digits, so the literal is the euro sign followed by the
  // letter A: byte 0x80 becomes U+20AC and 0x41 stays A.
  EXPECT_EQ(DecodeWithoutLineBreak(Bytes({0x80, 0x41})).Text, QStringLiteral("\u20ACA"));
}

// Every file comes back byte for byte when it is saved with the encoding and line break it was
// read with; only a UTF-8 byte-order mark is dropped and UTF-16 is written little-endian.
TEST(SourceFileDecode, RoundTripsKeepEveryByte) {
  struct Case {
    const char *name;
    QByteArray in;
    QByteArray out;
  };
  QByteArray all256; // every byte but CR, which would make a second kind of line break
  for (int i = 0; i < 256; ++i)
    if (i != '\r')
      all256.append(char(i));
  // Where in and out differ, the change is the expected normalisation: the UTF-8 mark goes, and
  // the big-endian euro sign 20 AC comes out as AC 20 behind the little-endian mark FF FE.
  const Case cases[] = {
      {"ANSI, every byte but CR", all256, all256},
      {"ANSI, CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"ANSI, CR only", "a\rb\r", "a\rb\r"},
      {"no final line break", "a\nb", "a\nb"},
      {"UTF-8 BOM dropped", Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\n'}), Bytes({0xC3, 0xA4, '\n'})},
      {"UTF-8 with NUL", Bytes({'a', 0, 0xE2, 0x82, 0xAC}), Bytes({'a', 0, 0xE2, 0x82, 0xAC})},
      {"UTF-16BE to LE", Bytes({0xFE, 0xFF, 0, 'a', 0x20, 0xAC, 0, '\n'}),
       Bytes({0xFF, 0xFE, 'a', 0, 0xAC, 0x20, '\n', 0})},
      {"UTF-16LE surrogates", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})},
  };
  for (const Case &c : cases) {
    const DecodedText d = Decode(c.in);
    // Starts as false so that the check below passes only if Encode really sets it to true.
    bool lossless = false;
    // Decode's own line break and encoding go back in, so the file's properties have to be
    // recognised correctly for the bytes to match.
    const QByteArray out = Encode(ConvertLineBreaks(d.Text, d.LineBreak), d.Encoding, &lossless);
    EXPECT_TRUE(lossless) << c.name;
    // Compared as hex so that a failure shows NULs and bytes beyond ASCII in readable form.
    EXPECT_EQ(out.toHex().toStdString(), c.out.toHex().toStdString()) << c.name;
  }
}

TEST(SourceFileDecode, AnsiCannotHoldEveryCharacter) {
  EXPECT_TRUE(CanEncode(QStringLiteral("äöü € ß"), QStringLiteral("ANSI")));
  EXPECT_FALSE(CanEncode(QStringLiteral("Ωmega"), QStringLiteral("ANSI")));
  EXPECT_TRUE(CanEncode(QStringLiteral("Ωmega"), QStringLiteral("UTF-8")));
  // Starts as true, the opposite of the expected result, so Encode has to report the loss itself.
  bool lossless = true;
  Encode(QStringLiteral("Ω"), QStringLiteral("ANSI"), &lossless);
  EXPECT_FALSE(lossless);
}

// A text without a break counts as LF. One CR LF against two LF gives LF, since the CR LF pair is
// one break and its LF is not counted for the other kind. Converting also treats the pair as one,
// so the mixed text with three breaks gets three CR LF and not four. SplitLines opens no line
// after the final break, but keeps an empty line before it: "a\n\n" gives "a" and "".
TEST(SourceFileLineBreaks, DetectsAndConverts) {
  EXPECT_EQ(DetectLineBreak(QStringLiteral("a\nb\n")), LF);
  EXPECT_EQ(DetectLineBreak(QStringLiteral("a\r\nb\r\n")), CRLF);
  EXPECT_EQ(DetectLineBreak(QStringLiteral("a\rb\r")), CR);
  EXPECT_EQ(DetectLineBreak(QStringLiteral("one line")), LF);
  EXPECT_EQ(DetectLineBreak(QStringLiteral("a\r\nb\nc\n")), LF); // the most used one
  EXPECT_EQ(ConvertLineBreaks(QStringLiteral("a\r\nb\nc\rd"), CRLF), QStringLiteral("a\r\nb\r\nc\r\nd"));
  EXPECT_EQ(ConvertLineBreaks(QStringLiteral("a\r\n\r\n"), LF), QStringLiteral("a\n\n"));
  EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\n")), QStringList({"a", "b"}));
  EXPECT_EQ(SplitLines(QStringLiteral("a\n\n")), QStringList({"a", ""}));
}

TEST(SourceFileNames, EncodingAndLineBreakNames) {
  // Case does not matter and what follows the slash is dropped, so "ansi/Dos" gives ANSI. Some
  // names are mapped, as cp1252 to ANSI and Unicode to UTF-16, while latin1 just comes back in
  // capitals.
  const std::pair<const char *, const char *> encodings[] = {
      {"ANSI", "ANSI"},         {"ansi/Dos", "ANSI"},  {"us-ascii", "ASCII"}, {"utf-8", "UTF-8"},
      {"UTF-16/Mac", "UTF-16"}, {"Unicode", "UTF-16"}, {"cp1252", "ANSI"},    {"latin1", "LATIN1"}};
  for (const auto &[in, out] : encodings)
    EXPECT_EQ(EncodingAsString(QString::fromLatin1(in)).toStdString(), out) << in;
  EXPECT_EQ(LinebreakAsString(CRLF), QStringLiteral("Dos"));
  EXPECT_EQ(LinebreakAsString(LF), QStringLiteral("Unix"));
  EXPECT_EQ(LinebreakAsString(CR), QStringLiteral("Mac"));
  EXPECT_EQ(LinebreakAsCtrls(QStringLiteral("Dos")), CRLF);
  EXPECT_EQ(LinebreakAsCtrls(QStringLiteral("Unix")), LF);
  // Reading the name back has no error result: a text that is neither Dos nor Unix gives CR, the
  // same as Mac.
  EXPECT_EQ(LinebreakAsCtrls(QStringLiteral("anything")), CR);
}

TEST(SourceFileNames, BackupNames) {
  // The tilde takes the place of the first letter of the extension, so "pas" becomes "~as" and a
  // lone "h" just "~". A name without an extension gets ".~" appended, and a dot in a folder's
  // name, as in dir.d, does not count as one. XML files in either case still have a backup name,
  // but MakesBackup says no for them.
  const std::tuple<const char *, const char *, bool> cases[] = {
      {"/src/Unit1.pas", "/src/Unit1.~as", true},
      {"/src/Main.java", "/src/Main.~ava", true},
      {"/src/a.h", "/src/a.~", true},
      {"/src/Makefile", "/src/Makefile.~", true},
      {"/src/dir.d/README", "/src/dir.d/README.~", true},
      {"/src/a.", "/src/a.~", true},
      {"/src/test.xml", "/src/test.~ml", false},
      {"/src/TEST.XML", "/src/TEST.~ML", false},
      {"/src/Test.Xml", "/src/Test.~ml", false},
  };
  for (const auto &[path, backup, makes] : cases) {
    EXPECT_EQ(BackupName(QString::fromLatin1(path)).toStdString(), backup) << path;
    EXPECT_EQ(MakesBackup(QString::fromLatin1(path)), makes) << path;
  }
}

// A tab fills up to the next multiple of the width, so it adds between one and width spaces. With
// width 4, "ab" is at column 2 and gets two, while "abcd" already stands on a stop and gets four
// more. Width 0 acts like width 1, one space for each tab.
TEST(SourceFileTabs, ExpandsToTheNextTabStop) {
  EXPECT_EQ(ExpandTabs(QStringLiteral("\tx"), 4), QStringLiteral("    x"));
  EXPECT_EQ(ExpandTabs(QStringLiteral("ab\tx"), 4), QStringLiteral("ab  x"));
  EXPECT_EQ(ExpandTabs(QStringLiteral("abcd\tx"), 4), QStringLiteral("abcd    x"));
  EXPECT_EQ(ExpandTabs(QStringLiteral("a\t\tb"), 2), QStringLiteral("a   b"));
  EXPECT_EQ(ExpandTabs(QStringLiteral("a\tb"), 0), QStringLiteral("a b"));
}

// A whole text expands as its lines one by one would: columns start again after every kind of
// line break, which stay as they are.
TEST(SourceFileTabs, AWholeTextExpandsLineByLine) {
  // The last case counts columns in characters, not bytes: the umlaut takes two bytes in UTF-8 but
  // one column, so the tab after it adds seven spaces at width 8, not six.
  const struct {
    const char *text;
    int width;
    const char *expanded;
  } cases[] = {
      {"", 4, ""},
      {"no tabs\r\nat all\n", 4, "no tabs\r\nat all\n"},
      {"\tx\r\nab\tc\r\n\t\t", 4, "    x\r\nab  c\r\n        "},
      {"abc\tx\nab\tc\rabcd\t\r\n\t", 4, "abc x\nab  c\rabcd    \r\n    "},
      {"x\t\n\ty\t", 3, "x  \n   y  "},
      {"a\tb\r\n\tc", 1, "a b\r\n c"},
      {"a\tb\r\n\tc", 0, "a b\r\n c"},
      {"\xc3\xa4\t\xc3\xbc\n\tend", 8, "\xc3\xa4       \xc3\xbc\n        end"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ExpandTextTabs(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expanded))
        << c.text << " width " << c.width;
}

// The limit itself is still allowed: three lines of 500 pass although the text holds over 1500
// characters, and 501 in one line do not. An empty text has length 0, which is not longer than 0.
TEST(SourceFileTabs, LongLinesAreCountedBetweenLineBreaks) {
  const QString a500(500, u'a');
  EXPECT_FALSE(HasLineLongerThan(a500 + QStringLiteral("\r\n") + a500 + u'\r' + a500, 500));
  EXPECT_TRUE(HasLineLongerThan(QStringLiteral("x\n") + a500 + u'a', 500));
  EXPECT_FALSE(HasLineLongerThan(QString(), 0));
}

// Googletest builds a new fixture object for each test, so each one gets its own dir member and
// does not see the files another test left.
class SourceFileWrite : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(SourceFileWrite, BackupReplacesTheOlderBackup) {
  const QString file = Path("Unit1.pas");
  WriteAll(file, "version 1");
  WriteAll(Path("Unit1.~as"), "version 0");
  WriteFile(file, "version 2", true);
  EXPECT_EQ(ReadAll(file), QByteArray("version 2"));
  EXPECT_EQ(ReadAll(Path("Unit1.~as")), QByteArray("version 1"));
  // Without the backup flag the older backup stays as it is: it still holds version 1, although
  // the text just replaced was version 2.
  WriteFile(file, "version 3", false);
  EXPECT_EQ(ReadAll(Path("Unit1.~as")), QByteArray("version 1"));
}

// A program ended at any moment of a save with backup leaves the file whole and a backup
// beside it: the old backup is replaced in one step, never deleted first.
TEST_F(SourceFileWrite, AKillDuringTheSaveLeavesAWholeFileAndABackup) {
  for (const char *name : {"Unit1.pas", "Main.java"}) {
    const QString file = Path(name), backup = BackupName(file);
    // The two versions differ in length as well as in content, so a cut-off file or a mixture of
    // both equals neither of them.
    const QByteArray versions[] = {QByteArray(20000, 'a'), QByteArray(30000, 'b')};
    // The first save only creates the file, the second makes the first backup. Both must exist
    // before the first kill, or the checks after it would have nothing to find.
    WriteFile(file, versions[0], true);
    WriteFile(file, versions[1], true);
    ASSERT_TRUE(QFileInfo::exists(backup));
    // The wait before the kill runs from 200 to 3199 microseconds. Round 1 waits 200 + 7919 % 3000
    // = 2119 and round 2 waits 1038; as 7919 and 3000 share no factor, the 150 rounds have 150
    // different waits and hit the save at different points.
    for (int round = 0; round < 150; ++round) {
      const pid_t child = ::fork();
      if (child == 0) {
        // The child saves without end and never leaves this loop, so it does not run on into the
        // checks below, which belong to the parent.
        for (int i = 0;; ++i)
          WriteFile(file, versions[i % 2], true);
      }
      ::usleep(useconds_t(200 + (round * 7919) % 3000));
      ::kill(child, SIGKILL);
      // Waiting for the child makes sure it has ended before the files are read; kill alone only
      // sends the signal. It also keeps ended children from piling up over the rounds.
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(QFileInfo::exists(backup)) << name << " round " << round;
      const QByteArray now = ReadAll(file), old = ReadAll(backup);
      ASSERT_TRUE(now == versions[0] || now == versions[1]) << name << " round " << round;
      ASSERT_TRUE(old == versions[0] || old == versions[1]) << name << " round " << round;
    }
  }
}

// A file opened through a link: the file the link names takes the new text, the link stays, and
// the backup beside the link is a copy of the old text, at every save.
TEST_F(SourceFileWrite, SavingThroughALinkKeepsTheLinkAndBacksUpTheOldText) {
  QDir(dir.path()).mkdir(QStringLiteral("real"));
  for (const char *name : {"a.pas", "b.jsg", "c.jsd"}) {
    // The link lies in the test folder and its target in the folder below. The link is made with
    // the relative text "real/...", which the system resolves from the link's own folder and not
    // from the current one.
    const QString link = Path(name), real = Path("real/") + QString::fromLatin1(name);
    WriteAll(real, "version 1");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/") + QString::fromLatin1(name), link));
    const QString backup = BackupName(link);
    for (const char *next : {"version 2", "version 3"}) {
      // Read before the save, since this is the text the backup must hold afterwards: version 1 in
      // the first pass and version 2 in the second.
      const QByteArray old = ReadAll(real);
      WriteFile(link, next, true);
      EXPECT_TRUE(QFileInfo(link).isSymLink()) << name;
      EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath()) << name;
      EXPECT_EQ(ReadAll(real), QByteArray(next)) << name;
      // Renaming the opened path to the backup's name would move the link itself there, and the
      // backup would then follow the new text.
      EXPECT_FALSE(QFileInfo(backup).isSymLink()) << name;
      EXPECT_EQ(ReadAll(backup), old) << name;
    }
  }
  // A link that names no file yet makes it; one that goes round is refused.
  ASSERT_TRUE(QFile::link(QStringLiteral("real/new.pas"), Path("new.pas")));
  WriteFile(Path("new.pas"), "x", true);
  EXPECT_EQ(ReadAll(Path("real/new.pas")), QByteArray("x"));
  EXPECT_TRUE(QFileInfo(Path("new.pas")).isSymLink());
  // Each link names the other, so following them never reaches a file. WriteFile has to notice
  // this and throw instead of going round.
  ASSERT_TRUE(QFile::link(Path("loop2.pas"), Path("loop1.pas")));
  ASSERT_TRUE(QFile::link(Path("loop1.pas"), Path("loop2.pas")));
  EXPECT_THROW(WriteFile(Path("loop1.pas"), "x", true), EFileError);
}

TEST_F(SourceFileWrite, NoBackupForXmlOrANewFile) {
  for (const char *name : {"test.xml", "TEST.XML"}) {
    WriteAll(Path(name), "old");
    WriteFile(Path(name), "new", true);
    EXPECT_EQ(ReadAll(Path(name)), QByteArray("new"));
  }
  WriteFile(Path("fresh.pas"), "x", true);
  // The exact list of files proves more than a missing backup: no temporary file stayed behind
  // either. The new file has no old text to back up, although the flag asks for it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"TEST.XML", "fresh.pas", "test.xml"}));
}

TEST_F(SourceFileWrite, KeepsThePermissionsAndRefusesReadOnlyFiles) {
  const QString file = Path("a.txt");
  WriteAll(file, "old");
  // Others may read but the group may not, which is unlike the usual rights of a new file, so a
  // save that replaces the file without carrying its rights over would show.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  const auto before = QFileInfo(file).permissions();
  WriteFile(file, "new", false);
  EXPECT_EQ(QFileInfo(file).permissions(), before);
  // The refusal has to come before anything is touched: the text stays "new", and no backup a.~xt
  // appears although one was asked for.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
  EXPECT_THROW(WriteFile(file, "newer", true), EFileError);
  EXPECT_EQ(ReadAll(file), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(Path("a.~xt")));
}

TEST_F(SourceFileWrite, AFailedWriteLeavesTheOldFile) {
  // A file in place of the folder: the temporary sibling cannot be created.
  WriteAll(Path("notadir"), "x");
  EXPECT_THROW(WriteFile(Path("notadir/a.pas"), "new", true), EFileError);
  EXPECT_EQ(ReadAll(Path("notadir")), QByteArray("x"));
}

// On a full disk neither the file nor its backup change, at the first save and at the next.
TEST(SourceFileFullDisk, TheFileAndItsBackupStay) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  const QString file = disk.Path("Unit1.pas"), backup = disk.Path("Unit1.~as");
  WriteAll(file, "version 1");
  WriteAll(backup, "version 0");
  // Filled only after both files are written, so that the space runs out during the save and not
  // during the preparation.
  disk.Fill();
  // The second save meets the same full disk and must fail the same way, which it could not if the
  // first had left the file or the backup changed.
  for (int save = 0; save < 2; ++save) {
    // A try block instead of EXPECT_THROW, because the message of the exception is checked as
    // well.
    try {
      WriteFile(file, "version 2", true);
      ADD_FAILURE() << "a save onto a full disk reported success";
    } catch (const EFileError &e) {
      EXPECT_TRUE(e.Message.contains("Datenträger voll")) << e.Message.toStdString();
    }
    EXPECT_EQ(ReadAll(file), QByteArray("version 1"));
    EXPECT_EQ(ReadAll(backup), QByteArray("version 0"));
  }
  // Also shows that the failed saves left no partly written file on the disk.
  EXPECT_EQ(disk.Files(), QStringList({"Unit1.pas", "Unit1.~as"}));
}

TEST_F(SourceFileWrite, ReadRefusesFoldersAndMissingFiles) {
  EXPECT_THROW(ReadFileBytes(dir.path()), EFileError);
  EXPECT_THROW(ReadFileBytes(Path("missing.pas")), EFileError);
}

TEST(SourceFileRealFiles, FreePascalSourcesComeBackUnchanged) {
  struct Case {
    const char *path;
    const char *encoding;
    int bomLength;
  };
  const Case cases[] = {
      {"/usr/share/fpcsrc/3.2.2/rtl/objpas/unicodedata.pas", "UTF-8", 3},
      {"/usr/share/fpcsrc/3.2.2/packages/numlib/src/typ.pas", "ANSI", 0},
  };
  // Counts the sources present on this machine. Those missing are passed over, and the test
  // reports itself as skipped only if none was found.
  int found = 0;
  for (const Case &c : cases) {
    const QString path = QString::fromLatin1(c.path);
    if (!QFileInfo::exists(path))
      continue;
    ++found;
    const QByteArray original = ReadAll(path);
    const DecodedText d = LoadFile(path);
    EXPECT_EQ(d.Encoding.toStdString(), c.encoding) << c.path;
    EXPECT_EQ(d.LineBreak, LF) << c.path;
    const QByteArray saved = Encode(ConvertLineBreaks(d.Text, d.LineBreak), d.Encoding);
    // A BOM is dropped on saving, so the comparison starts behind it, at byte 3 for the first
    // file. EXPECT_TRUE on the result keeps a failure from printing two whole files.
    EXPECT_TRUE(saved == original.mid(c.bomLength)) << c.path;
  }
  if (found == 0)
    GTEST_SKIP() << "Free Pascal sources are not installed";
}

namespace {
// The largest line of a text in UTF-16 units, counted between its line breaks.
qsizetype LongestLineOf(const QString &text) {
  qsizetype longest = 0, column = 0;
  for (const QChar c : text) {
    // A break sets the column to 0 and is not counted itself. CR LF resets it twice, which changes
    // nothing, and a character outside the basic plane counts as two.
    column = (c == u'\n' || c == u'\r') ? 0 : column + 1;
    longest = qMax(longest, column);
  }
  return longest;
}
} // namespace

// The text in pieces is the text Decode and ExpandTextTabs give, with the same encoding, line
// break and facts, for every encoding, across the pieces' borders too.
TEST(SourceFileDecode, PiecesGiveTheTextOfTheWholeDecode) {
  // Over two pieces of a megabyte: tabs, CR LF pairs and multi-byte characters at every offset.
  QByteArray bigUtf8, bigAnsi;
  // 5 << 19 is 2621440 bytes, two and a half times 2 to the 20th. The run of 0 to 6 letters shifts
  // each line against the one before, so the borders of the pieces do not meet the same spot of
  // the pattern.
  for (int i = 0; bigUtf8.size() < (qsizetype(5) << 19); ++i) {
    bigUtf8 += QByteArray("\tx") + QByteArray(i % 7, 'a') + Bytes({0xC3, 0xA4}) + "\t" +
               Bytes({0xF0, 0x9F, 0x98, 0x80}) +
               (i % 3   ? "\r\n"
                : i % 5 ? "\n"
                        : "\r");
    bigAnsi += QByteArray("\t") + QByteArray(i % 11, 'b') + Bytes({0xE4, 0x80, 0x81}) + "\t;" + (i % 4 ? "\r\n" : "\n");
  }
  QByteArray bigUtf16 = Bytes({0xFF, 0xFE});
  // The cut at 700000 bytes may fall inside a character; fromUtf8 then puts a replacement
  // character there, so the UTF-16 built from it is still valid. The low byte goes first, to match
  // the mark FF FE.
  for (const QChar c : QString::fromUtf8(bigUtf8.left(700000))) {
    bigUtf16.append(char(c.unicode() & 0xFF));
    bigUtf16.append(char(c.unicode() >> 8));
  }
  struct Case {
    const char *name;
    QByteArray bytes;
  };
  // The long ASCII line is measured for width 8: its first tab stands at column 1048570 and fills
  // up to 1048576, which is 2 to the 20th, and the second follows at 1048578, just beyond. A
  // column lost between two pieces would change the spaces of the second tab.
  const Case cases[] = {
      {"empty", ""},
      {"ASCII with tabs", "program p;\r\n\tbegin\t end.\r\n"},
      {"tab after a line break at every kind", "a\tb\n\tc\r\td\r\n\t\te"},
      {"CR at the end", "ab\r"},
      {"UTF-8 with BOM", Bytes({0xEF, 0xBB, 0xBF}) + "a\t" + Bytes({0xC3, 0xA4}) + "\tb\n"},
      {"UTF-8 BOM, ASCII only", Bytes({0xEF, 0xBB, 0xBF}) + "x\ty"},
      {"UTF-8, a character of two units before a tab", Bytes({0xF0, 0x9F, 0x98, 0x80, '\t', 'z'})},
      {"BOM but invalid UTF-8", Bytes({0xEF, 0xBB, 0xBF, 0xFF, '\t', 0x41})},
      {"ANSI with every byte",
       [] {
         // CR may be included here, unlike in the round trips, since nothing is converted back and
         // both ways of decoding see the same mixture of breaks.
         QByteArray b;
         for (int i = 0; i < 256; ++i)
           b.append(char(i));
         return b;
       }()},
      {"UTF-8 with NUL", Bytes({'a', 0, 0xE2, 0x82, 0xAC})},
      {"UTF-16LE", Bytes({0xFF, 0xFE, 'a', 0, '\t', 0, 0xE4, 0, '\r', 0, '\n', 0, 0x3D, 0xD8, 0x00, 0xDE, '\t', 0})},
      {"UTF-16BE", Bytes({0xFE, 0xFF, 0, 'a', 0, '\t', 0x20, 0xAC, 0, '\r'})},
      {"UTF-16 lone surrogate", Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0})},
      {"UTF-16 odd length", Bytes({0xFF, 0xFE, 'a', 0, 'b'})},
      {"big UTF-8", bigUtf8},
      {"big ANSI", bigAnsi},
      {"big UTF-16", bigUtf16},
      {"a line of plain ASCII longer than a piece, a tab on each side of the piece's end",
       QByteArray(1048570, 'x') + "\tyy\t" + QByteArray(300000, 'z') + "\r\n"},
      {"ANSI after a line of plain ASCII longer than a piece",
       QByteArray((qsizetype(1) << 20) + 5, 'q') + Bytes({0xE4, '\t', 0x80}) + "\n"},
  };
  for (const Case &c : cases) {
    const DecodedText d = Decode(c.bytes);
    for (const int width : {1, 2, 8}) {
      QByteArray joined;
      int pieces = 0;
      const TextFacts f = DecodeInPieces(c.bytes, width, [&](QByteArrayView piece) {
        joined += piece;
        ++pieces;
        // A piece may exceed 2 to the 20th bytes by 64 at most, so a caller can rely on 1048640 as
        // the upper bound.
        EXPECT_LE(piece.size(), (qsizetype(1) << 20) + 64) << c.name;
      });
      const QString expanded = ExpandTextTabs(d.Text, width);
      EXPECT_TRUE(joined == expanded.toUtf8()) << c.name << " width " << width;
      EXPECT_EQ(f.Encoding, d.Encoding) << c.name;
      EXPECT_EQ(f.LineBreak, d.LineBreak) << c.name;
      // The expected facts are worked out from the decoded text, not from the bytes. For an empty
      // text all_of is true, so an empty file has to count as ASCII.
      EXPECT_EQ(f.Ascii, std::all_of(d.Text.cbegin(), d.Text.cend(), [](QChar ch) { return ch.unicode() < 0x80; }))
          << c.name;
      EXPECT_EQ(f.Nul, d.Text.contains(QChar(0))) << c.name;
      EXPECT_EQ(f.LongestLine, LongestLineOf(d.Text)) << c.name;
      // LongestLine is taken before the tabs are expanded, LongestExpanded after: a line of x,
      // tab, y has 3 units, and 9 at width 8.
      EXPECT_EQ(f.LongestExpanded, LongestLineOf(expanded)) << c.name;
      EXPECT_EQ(f.Utf8Size, joined.size()) << c.name;
      // Without a sink the same facts, from the same pass.
      const TextFacts alone = DecodeInPieces(c.bytes, width, {});
      EXPECT_EQ(alone.LongestExpanded, f.LongestExpanded) << c.name;
      EXPECT_EQ(alone.Encoding, f.Encoding) << c.name;
      EXPECT_EQ(alone.Utf8Size, f.Utf8Size) << c.name;
      EXPECT_EQ(alone.BOM, f.BOM) << c.name;
    }
  }
}
