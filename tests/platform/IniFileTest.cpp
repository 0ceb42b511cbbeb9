/*
 * Pins down how IniFile parses, looks up, edits and saves INI text. The tests on pure text give it
 * an empty name and feed it through SetText; the others put exact bytes into a temporary folder,
 * load them, change keys, call UpdateFile and compare what then lies on disk. Edits stay in memory
 * until UpdateFile, and Modified tells whether one is pending. Error cases expect EFileError and
 * look at what a failed save leaves behind.
 */
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/Win1252.h"

#include <QFile>
#include "common/TestDir.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own folder and the same
// file name can be used again without one test seeing another's data.
class IniFileTest : public ::testing::Test {
protected:
  TTestDir dir;
  QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
  // ASSERT_TRUE leaves only this helper, not the calling test. The file is closed when f goes out
  // of scope, so the bytes are on disk before an IniFile opens the same path.
  void writeBytes(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // EXPECT_TRUE instead of ASSERT_TRUE, which works only in functions returning void. A file that
  // cannot be opened gives a failure and an empty array.
  QByteArray readBytes(const QString &file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};

// Copies the UTF-16 units as they lie in memory, which is little-endian only on a little-endian
// host. The size is doubled because size() counts units of two bytes; the caller adds the byte
// order mark.
QByteArray utf16le(const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }

// The mode bits, without Qt's extra flags for the current user.
QFile::Permissions modeOf(const QString &file) {
  // For a file of mode 0440 owned by the running user, Qt reports ReadUser beside ReadOwner and
  // ReadGroup, which would never equal a set made of owner and group bits alone.
  return QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// The lookup test depends on the details here: a key repeated in other case, an equals sign within
// a value, blanks around a key and its value, an empty value, and a section name with two blanks
// inside.
const char *kSample = "; leading comment\n"
                      "[Options]\n"
                      "Language=english.ini\n"
                      "List=a,b\n"
                      "Format=%s\n"
                      "Amp=&\n"
                      "Pair=a=b\n"
                      "  Spaced  =  some value  \n"
                      "Empty=\n"
                      "language=second wins never\n"
                      "\n"
                      "[Box:  - TFoo]\n"
                      "X=10\n";

TEST_F(IniFileTest, LookupIsCaseInsensitiveAndValuesStayRaw) {
  IniFile ini(QString{});
  ini.SetText(QString::fromLatin1(kSample));
  const struct {
    const char *section, *key, *expected;
  } cases[] = {
      {"Options", "Language", "english.ini"},
      {"OPTIONS", "language", "english.ini"}, // first of two equal keys wins
      {"options", "LIST", "a,b"},
      {"Options", "Format", "%s"},
      {"Options", "Amp", "&"},
      {"Options", "Pair", "a=b"},
      {"Options", "spaced", "some value"},
      {"Options", "Empty", ""}, // present and empty is not the default
      {"Options", "Missing", "<def>"},
      {"Nowhere", "Language", "<def>"},
      {"box:  - tfoo", "x", "10"},
      {"Box: - TFoo", "X", "<def>"}, // inner blanks of a section name count
  };
  // The default is a text that does not occur in the sample, so a key that is missing can be told
  // from one that is there with an empty value.
  for (const auto &c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected)) << c.section << " / " << c.key;
  EXPECT_TRUE(ini.ValueExists("options", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("options", "; leading comment"));
  EXPECT_TRUE(ini.SectionExists("BOX:  - TFOO"));

  // Keys come in file order and in their stored spelling. The section has eight key lines but
  // gives seven names, as the second "language" equals the first without regard to case.
  StringList keys;
  ini.ReadSection("options", keys);
  EXPECT_EQ(keys.toQStringList(), (QStringList{"Language", "List", "Format", "Amp", "Pair", "Spaced", "Empty"}));
  // The list still holds the seven names from before. Index 4 is "Pair=a=b" only if the call
  // replaces them; appended lines would leave the bare "Pair" there. Values splits at the first
  // equals sign, so "a=b" comes back whole.
  ini.ReadSectionValues("Options", keys);
  EXPECT_EQ(keys.Strings(4), "Pair=a=b");
  EXPECT_EQ(keys.Values("pair"), "a=b");
  StringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.toQStringList(), (QStringList{"Options", "Box:  - TFoo"}));
}

// A section may stand twice; its keys are looked up across both, the first wins, and writing
// between reads keeps every lookup right, whichever section was asked for first.
TEST_F(IniFileTest, RepeatedSectionsAndWritesBetweenReads) {
  IniFile ini(QString{});
  ini.SetText(QStringLiteral("[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n"));
  EXPECT_EQ(ini.ReadString("B", "y", "-"), "2");
  ini.WriteString("A", "w", "5"); // after the first block's last key
  ini.WriteString("C", "v", "6"); // a new section
  ini.WriteString("a", "z", "7"); // the key of the second block
  const struct {
    const char *section, *key, *expected;
  } cases[] = {{"A", "x", "1"}, {"A", "z", "7"}, {"a", "w", "5"}, {"B", "y", "2"}, {"C", "v", "6"}, {"C", "x", "-"}};
  for (const auto &c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
  // The new key w goes into the first [A] block, while z is changed where it stood, in the second.
  // The hidden x=3 is kept, and the added section gets a blank line before it.
  EXPECT_EQ(ini.ToText(), QStringLiteral("[A]\nx=1\nw=5\n[B]\ny=2\n[a]\nx=3\nz=7\n\n[C]\nv=6\n"));
}

TEST_F(IniFileTest, NumbersAndBooleans) {
  IniFile ini(QString{});
  ini.SetText("[N]\ndec=42\nneg=-7\ndollar=$1F\nhex=0x1f\nallbits=$FFFFFFFF\nbig=2147483648\n"
              "min=-2147483648\ntext=abc\nempty=\nt=True\nf=FALSE\nminus1=-1\nfloat=1.5\n"
              "comma=2,25\n");
  // Both "$1F" and "0x1f" are hexadecimal, 16 + 15 = 31. $FFFFFFFF is taken as a 32-bit pattern
  // and gives -1, but the decimal 2147483648 is one above INT_MAX and falls back to the default,
  // as do text, an empty value and a missing key.
  const struct {
    const char *key;
    int expected;
  } ints[] = {{"dec", 42}, {"neg", -7},      {"dollar", 31}, {"hex", 31},   {"allbits", -1},
              {"big", 99}, {"min", INT_MIN}, {"text", 99},   {"empty", 99}, {"missing", 99}};
  for (const auto &c : ints)
    EXPECT_EQ(ini.ReadInteger("n", c.key, 99), c.expected) << c.key;
  // Numbers count as true when they are not zero, here -1 and 0x1f. The empty value is asked for
  // with both defaults to show that it returns whichever was passed, and "t" and "f" get the
  // opposite default so that it cannot be mistaken for the answer.
  EXPECT_TRUE(ini.ReadBool("N", "minus1", false));
  EXPECT_FALSE(ini.ReadBool("N", "empty", false));
  EXPECT_TRUE(ini.ReadBool("N", "empty", true));
  EXPECT_TRUE(ini.ReadBool("N", "t", false));
  EXPECT_FALSE(ini.ReadBool("N", "f", true));
  EXPECT_TRUE(ini.ReadBool("N", "hex", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "float", 0), 1.5);
  // Point and comma both work as the decimal separator when reading: "2,25" gives 2.25.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", 0), 2.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "text", 3.5), 3.5);

  ini.WriteBool("W", "b", true);
  ini.WriteInteger("W", "i", -12);
  ini.WriteFloat("W", "f", 0.1);
  // The stored text is checked, not the value read back: true is saved as "1", and 0.1 in its
  // short form without the digits of its binary rounding.
  EXPECT_EQ(ini.ReadString("W", "b", ""), "1");
  EXPECT_EQ(ini.ReadString("W", "i", ""), "-12");
  EXPECT_EQ(ini.ReadString("W", "f", ""), "0.1");
}

TEST_F(IniFileTest, RewriteKeepsOrderCommentsAndUnknownLines) {
  writeBytes(path(), "; head\n[B]\n; about k\nk = 1\nloose line\n\n[a]\nz=2\n");
  IniFile ini(path());
  // Loading a file does not count as a change.
  EXPECT_FALSE(ini.Modified());
  ini.WriteString("b", "K", "3");     // replaced in place, stored spelling kept
  ini.WriteString("B", "new", "x,y"); // after the section's last key
  ini.WriteString("C", "c", "%d");    // a new section at the end
  ini.WriteString("A", "z", "2");     // unchanged value: nothing to do
  EXPECT_TRUE(ini.Modified());
  ini.UpdateFile();
  EXPECT_FALSE(ini.Modified());
  // Only the line that was written loses its blanks, "k = 1" becoming "k=3". The new key stands
  // before "loose line" because it follows the last key and not the last line of the section.
  EXPECT_EQ(readBytes(path()), "; head\n[B]\n; about k\nk=3\nnew=x,y\nloose line\n\n[a]\nz=2\n\n[C]\nc=%d\n");

  // A second object loads what was just saved, so the output is also shown to parse. Erasing [a]
  // takes its key along and leaves a single blank line before [C]; DeleteKey finds "new" by "NEW".
  IniFile again(path());
  again.EraseSection("a");
  again.DeleteKey("B", "NEW");
  again.WriteString("Fresh", "k", "v");
  EXPECT_EQ(again.ToText(), "; head\n[B]\n; about k\nk=3\nloose line\n\n[C]\nc=%d\n\n[Fresh]\nk=v\n");
}

TEST_F(IniFileTest, LineBreaksInWrittenTextCannotForgeLines) {
  IniFile ini(path());
  // The value carries two CR LF pairs. Written as they are, they would end the line and make a
  // section of [Evil] on the next load; instead each of the four characters becomes a blank, hence
  // the double blanks in the text read back.
  ini.WriteString("S", "k", "one\r\n[Evil]\r\nx=1");
  ini.UpdateFile();
  IniFile back(path());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.ReadString("S", "k", ""), "one  [Evil]  x=1");
}

TEST_F(IniFileTest, ReadsEveryEncodingAndWritesUtf8) {
  const QString expected = QString::fromUtf8("Grüße €");
  const struct {
    const char *name;
    QByteArray bytes;
    bool bom;
  } cases[] = {
      {"utf8",
       QByteArray("[S]\r\nk=Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC\r\n"),
       false},
      {"utf8-bom",
       QByteArray("\xEF\xBB\xBF[S]\nk=Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC\n"),
       true},
      {"utf16le", QByteArray("\xFF\xFE") + utf16le("[S]\nk=" + expected), true},
      {"cp1252",
       QByteArray("[S]\r\nk=Gr\xFC\xDF"
                  "e \x80\r\n"),
       false},
  };
  // Whatever the input encoding, the saved file is UTF-8. It starts with a UTF-8 mark if the input
  // had a mark of either kind, so the UTF-16 file keeps one in its new form, and CR LF is kept
  // where the input used it. The cp1252 case has no mark and is recognised by bytes that are not
  // valid UTF-8, such as FC.
  for (const auto &c : cases) {
    const QString file = path(QString::fromLatin1(c.name) + ".ini");
    writeBytes(file, c.bytes);
    IniFile ini(file);
    EXPECT_EQ(ini.ReadString("s", "K", ""), expected) << c.name;
    // Gives the save a change to write; without it the file could stay in its old encoding.
    ini.WriteString("S", "k2", "x");
    ini.UpdateFile();
    const QByteArray out = readBytes(file);
    EXPECT_EQ(out.startsWith("\xEF\xBB\xBF"), c.bom) << c.name;
    EXPECT_TRUE(out.contains("k=Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC"))
        << c.name;
    EXPECT_EQ(out.contains("\r\n"), c.bytes.contains("\r\n")) << c.name;
  }

  // Big-endian text is put together by hand, high byte first: the euro sign U+20AC becomes 20 AC.
  QByteArray be("\xFE\xFF");
  for (QChar ch : QString("[S]\nk=" + expected)) {
    be.append(char(ch.unicode() >> 8));
    be.append(char(ch.unicode() & 0xFF));
  }
  writeBytes(path("be.ini"), be);
  EXPECT_EQ(IniFile(path("be.ini")).ReadString("S", "k", ""), expected);

  // Windows-1252 whose last byte would start a UTF-8 sequence, the rest being ASCII
  for (const char *last : {"\xDF", "\xC4", "\xE9"}) {
    // DF and C4 announce a two-byte sequence and E9 one of three bytes, but the file ends there.
    // Such a broken tail must make the whole file Windows-1252, so that "Gro" and DF read as
    // "Groß" and the last letter is not lost.
    writeBytes(path("cut.ini"), QByteArray("[S]\nk=Gro") + last);
    EXPECT_EQ(IniFile(path("cut.ini")).ReadString("S", "k", ""), "Gro" + Win1252::Decode(QByteArray(last))) << last;
  }
}

TEST_F(IniFileTest, DiagramStyleOutputHasBomAndCrLf) {
  IniFile ini(path("d.uml"));
  // Both settings have to be made before UpdateFile, which puts them into effect. The blank line
  // between the sections uses the chosen break too, and none stands before the first section.
  ini.SetWriteBOM(true);
  ini.SetLineBreak("\r\n");
  ini.WriteString("Files", "File0", "/a/b.pas");
  ini.WriteString("Diagram", "comments", "0");
  ini.UpdateFile();
  EXPECT_EQ(readBytes(path("d.uml")), "\xEF\xBB\xBF[Files]\r\nFile0=/a/b.pas\r\n\r\n[Diagram]\r\ncomments=0\r\n");
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFile) {
  // A path below a regular file can never be created, not even by root.
  writeBytes(path("plain"), "x");
  // Building the object does not fail, since a path with no file counts as an empty INI; the error
  // comes with UpdateFile. Modified stays true afterwards, so the change is not taken for saved.
  IniFile below(path("plain") + "/sub.ini");
  below.WriteString("S", "k", "v");
  EXPECT_THROW(below.UpdateFile(), EFileError);
  EXPECT_TRUE(below.Modified());

  // A file without write bits counts as read-only, whoever runs.
  writeBytes(path(), "[S]\nk=old\n");
  QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup);
  IniFile ro(path());
  ro.WriteString("S", "k", "new");
  // Root could write to the file in spite of its mode, so the refusal has to come from the
  // permission bits themselves. Content and mode are then compared, as a failed save may touch
  // neither.
  EXPECT_THROW(ro.UpdateFile(), EFileError);
  EXPECT_EQ(readBytes(path()), "[S]\nk=old\n");
  EXPECT_EQ(modeOf(path()), QFile::ReadOwner | QFile::ReadGroup);
}

TEST_F(IniFileTest, SaveKeepsPermissions) {
  writeBytes(path(), "[S]\nk=old\n");
  const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
  QFile::setPermissions(path(), perms);
  IniFile ini(path());
  ini.WriteString("S", "k", "new");
  ini.UpdateFile();
  // Mode 0640 must survive. A save that put a newly created file in the old one's place would
  // otherwise leave it with the default mode.
  EXPECT_EQ(modeOf(path()), perms);
  EXPECT_EQ(readBytes(path()), "[S]\nk=new\n");
}

TEST_F(IniFileTest, RefusesUnreadableInput) {
  {
    // One byte over 16 MiB, 16777217 in all, is refused. The inner block closes the file before
    // IniFile opens it.
    QFile big(path("big.ini"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
  }
  EXPECT_THROW(IniFile(path("big.ini")), EFileError);
  EXPECT_THROW(IniFile(dir.path()), EFileError); // a folder
  IniFile missing(path("missing.ini"));          // a missing file is an empty INI
  StringList s;
  missing.ReadSections(s);
  EXPECT_TRUE(s.isEmpty());
}

} // namespace
