// Archives as other tools write them: names in code page 437, comments of any length, archives
// inside comments, Unix modes beside odd DOS bytes, two entries to one path, cut-off archives; and
// what an open reads of the archive.
#include "common/TestDir.h"
#include "ZipTestSupport.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"
#include "zip/TArZip.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ZipTest;

namespace {

class ZipFromOtherTools : public ::testing::Test {
protected:
  TTestDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }

  // An archive by python whose placeholder names are then replaced, byte for byte, by the names
  // another tool would have written (python writes non-ASCII names as UTF-8 with the flag).
  QByteArray Make(const QList<Item> &items, const QList<QPair<QByteArray, QByteArray>> &names = {},
                  const QByteArray &comment = {}) {
    const QString path = Path("made.zip");
    if (!MakeArchive(path, items, comment))
      return {};
    QByteArray bytes = ReadFile(path);
    for (const auto &[placeholder, name] : names) {
      EXPECT_EQ(placeholder.size(), name.size());
      EXPECT_EQ(bytes.count(placeholder), 2) << placeholder.toStdString(); // local and central
      bytes.replace(placeholder, name);
    }
    return bytes;
  }
  QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("test.zip")) {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
};

QStringList Names(const TArZip &zip) {
  QStringList names;
  for (int i = 0; i < zip.Entries().Count(); ++i)
    names.append(zip.Entries()[i]->FileName());
  return names;
}

QStringList NamesOf(const QStringList &listing) {
  QStringList names;
  for (const QString &line : listing)
    names.append(line.section(QLatin1Char('\t'), 0, 0));
  return names;
}

// Every byte above 0x7F in a name without the language flag, the way a DOS or Windows tool wrote
// it: each is its code page 437 character, as python's zipfile reads it, and every entry comes
// out as a file of its own.
TEST_F(ZipFromOtherTools, NamesThatAreNotUtf8AreCodePage437) {
  VEL_NEED_PYTHON();
  QList<Item> items;
  QList<QPair<QByteArray, QByteArray>> names;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const QByteArray placeholder = QByteArray("n") + QByteArray::number(b, 16) + "_#.txt";
    QByteArray name = placeholder;
    name[name.indexOf('#')] = char(b);
    items.append({QString::fromLatin1(placeholder), QByteArray::number(b)});
    names.append({placeholder, name});
  }
  // Valid UTF-8 without the flag stays UTF-8, as other tools read it.
  items.append({QStringLiteral("Gr1234e.txt"), "utf-8"});
  names.append({"Gr1234e.txt", QString::fromUtf8("Größe.txt").toUtf8()});
  const QString path = Write(Make(items, names));
  TArZip zip;
  zip.Open(path, true);
  ASSERT_TRUE(zip.IsZipFile());
  const QStringList python = NamesOf(PythonListing(path));
  ASSERT_EQ(python.size(), 129);
  EXPECT_EQ(Names(zip), python);
  EXPECT_EQ(Names(zip).mid(1, 3), (QStringList{QString::fromUtf8("n81_ü.txt"), QString::fromUtf8("n82_é.txt"),
                                               QString::fromUtf8("n83_â.txt")}));
  EXPECT_EQ(Names(zip).at(0xE1 - 0x80), QString::fromUtf8("ne1_ß.txt"));
  EXPECT_EQ(Names(zip).last(), QString::fromUtf8("Größe.txt"));
  EXPECT_TRUE(zip.IndexOf(QString::fromUtf8("n8e_Ä.txt")) >= 0);

  zip.ExtractAll(Path("out"));
  const QStringList files = TreeOf(Path("out"));
  EXPECT_EQ(files.size(), 129);
  QFile nb(Path("out/") + QString::fromUtf8("n94_ö.txt"));
  ASSERT_TRUE(nb.open(QIODevice::ReadOnly));
  EXPECT_EQ(nb.readAll(), QByteArray::number(0x94));
}

// Two entries whose names lead to one path: the first is written, the second is refused with a
// message, through the refusal event or, without a listener, by the extraction's error.
TEST_F(ZipFromOtherTools, TwoEntriesNeverGoToOnePathWithoutAMessage) {
  VEL_NEED_PYTHON();
  const struct {
    const char *first, *second;
  } pairs[] = {{"a.txt", "a.txt"}, {"d/b.txt", "d//b.txt"}, {"d/c.txt", "./d/c.txt"}, {"e/f.txt", "e\\f.txt"}};
  QList<Item> items;
  for (const auto &p : pairs) {
    items.append({QString::fromLatin1(p.first), QByteArray("first ") + p.first});
    items.append({QString::fromLatin1(p.second), QByteArray("second ") + p.second});
  }
  items.append({QStringLiteral("other.txt"), "other"});
  const QString path = Write(Make(items));

  TArZip zip;
  zip.Open(path, true);
  ASSERT_EQ(zip.Entries().Count(), 9);
  QStringList refused;
  zip.OnRefuseFile = [&](TArZip *, const QString &name, const QString &reason) { refused << name + ": " + reason; };
  zip.ExtractAll(Path("heard"));
  QStringList expected;
  for (const auto &p : pairs) {
    expected << QString::fromLatin1(p.second) + ": an entry before it goes to the same path";
    EXPECT_EQ(ReadFile(Path("heard/") + QString::fromLatin1(p.first)), QByteArray("first ") + p.first) << p.first;
  }
  EXPECT_EQ(refused, expected);
  EXPECT_EQ(TreeOf(Path("heard")).filter(QStringLiteral(".txt")).size(), 5);

  TArZip quiet;
  quiet.Open(path, true);
  EXPECT_EQ(MessageOf([&] { quiet.ExtractAll(Path("quiet")); }),
            "Cannot process file \"a.txt\": an entry before it goes to the same path");
  EXPECT_EQ(ReadFile(Path("quiet/other.txt")), "other"); // the rest came out before the error
  EXPECT_EQ(ReadFile(Path("quiet/a.txt")), "first a.txt");
}

// The end record stands anywhere in the last 65,557 bytes, whatever the size of the archive; its
// directory keeps the modes, folder flags and comments.
TEST_F(ZipFromOtherTools, CommentsOfAnyLengthKeepTheDirectory) {
  VEL_NEED_PYTHON();
  const mode_t savedMask = ::umask(022);
  for (const int length : {0, 1, 300, 1000, 4000, 30000, 65535}) {
    SCOPED_TRACE(length);
    QByteArray comment(length, 'c');
    for (int i = 0; i < length; i += 97)
      comment[i] = 'P'; // signature starts that lead nowhere
    const QString path = Write(Make({{QStringLiteral("bin/"), {}, false, (040755u << 16) | 0x10},
                                     {QStringLiteral("bin/run"), "#!/bin/sh\n", true, 0100755u << 16}},
                                    {}, comment));
    TArZip zip;
    zip.Open(path, true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_FALSE(zip.HasBadEntries());
    EXPECT_EQ(Names(zip), (QStringList{"bin/", "bin/run"}));
    EXPECT_EQ(zip.Entries()[1]->UnixMode(), 0755u);
    EXPECT_EQ(zip.Comment().Text().toLatin1().left(length), comment);
    zip.ExtractAll(Path("out"));
    EXPECT_EQ(QFileInfo(Path("out/bin/run")).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    QDir(Path("out")).removeRecursively();
  }
  ::umask(savedMask);
}

// An archive kept in the comment of another (a self-describing bundle) or a bare end record
// there does not stand for the archive: the outer one is read.
TEST_F(ZipFromOtherTools, AnEndRecordInsideTheCommentDoesNotHideTheRealOne) {
  VEL_NEED_PYTHON();
  const QByteArray inner = Make({{QStringLiteral("inner.txt"), "inside"}, {QStringLiteral("inner2.txt"), "in"}});
  QByteArray bare(22, '\0');
  bare.replace(0, 4, "PK\x05\x06");
  for (const QByteArray &comment : {inner, bare, QByteArray("note ") + bare + "more text"}) {
    SCOPED_TRACE(comment.size());
    const QString path = Write(Make({{QStringLiteral("outer.txt"), "outside"}}, {}, comment));
    TArZip zip;
    zip.Open(path, true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_FALSE(zip.HasBadEntries());
    EXPECT_EQ(Names(zip), QStringList{"outer.txt"});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.ExtractToStream(zip.Entries()[0], &out);
    EXPECT_EQ(out.data(), "outside");
  }
}

// Made on Unix, the mode says what an entry is; the DOS byte beside it may hold anything. Made
// elsewhere, the DOS byte says it.
TEST_F(ZipFromOtherTools, TheUnixModeDecidesForAnArchiveMadeOnUnix) {
  VEL_NEED_PYTHON();
  const mode_t savedMask = ::umask(022);
  const struct {
    const char *name;
    quint32 attributes;
    int madeBy; // the system byte of "made by"
    bool folder;
    bool writable;
  } cases[] = {
      {"file-ff", (0100644u << 16) | 0xFF, 3, false, true},
      {"file-ro-bit", (0100644u << 16) | 0x01, 3, false, true},
      {"file-0444", 0100444u << 16, 3, false, false},
      {"dir-mode", 040755u << 16, 3, true, true},
      {"dos-dir", 0x10, 0, true, true},
      {"dos-ro", 0x01, 0, false, false},
      {"dos-ff-beside-a-mode", (0100644u << 16) | 0xFF, 0, true, true},
      {"unix-no-mode-dir-bit", 0x10, 3, true, true},
  };
  QList<Item> items;
  for (const auto &c : cases)
    items.append({QString::fromLatin1(c.name), c.folder ? QByteArray() : QByteArray("data"), true, c.attributes});
  QByteArray bytes = Make(items);
  for (int i = 0; i < int(std::size(cases)); ++i)
    bytes[CentralRecordOffset(bytes, i) + 5] = char(cases[i].madeBy);
  TArZip zip;
  zip.Open(Write(bytes), true);
  ASSERT_EQ(zip.Entries().Count(), int(std::size(cases)));
  zip.ExtractAll(Path("out"));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const auto &c = cases[i];
    EXPECT_EQ(zip.Entries()[i]->IsFolder(), c.folder) << c.name;
    const QFileInfo info(Path("out/") + QString::fromLatin1(c.name));
    EXPECT_EQ(info.isDir(), c.folder) << c.name;
    EXPECT_EQ(info.isFile(), !c.folder) << c.name;
    if (!c.folder) {
      EXPECT_EQ(bool(info.permissions() & QFile::WriteOwner), c.writable) << c.name;
    }
  }
  ::umask(savedMask);
}

// A device that counts where it is read, for what an open reads.
class WatchedBytes : public QIODevice {
public:
  explicit WatchedBytes(const QByteArray &bytes) : bytes_(bytes) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  qint64 lowestRead = -1; // the lowest offset read since the last Forget()
  void Forget() { lowestRead = -1; }
  bool isSequential() const override { return false; }
  qint64 size() const override { return bytes_.size(); }

protected:
  qint64 readData(char *data, qint64 max) override {
    const qint64 at = pos();
    const qint64 n = std::min(max, qint64(bytes_.size()) - at);
    if (n <= 0)
      return 0;
    std::memcpy(data, bytes_.constData() + at, size_t(n));
    if (lowestRead < 0 || at < lowestRead)
      lowestRead = at;
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray bytes_;
};

// Opening reads the end record's reach (the last 65,557 bytes) and the central directory; an
// entry's local header and data are read when the entry is used, and a local header that is
// missing is still found.
TEST_F(ZipFromOtherTools, OpeningReadsTheDirectoryOnly) {
  VEL_NEED_PYTHON();
  QByteArray bytes = Make({{QStringLiteral("one.txt"), QByteArray(100000, '1'), false},
                           {QStringLiteral("two.txt"), QByteArray(100000, '2'), false},
                           {QStringLiteral("three.txt"), QByteArray(100000, '3'), false}});
  const qint64 reach = bytes.size() - 65557;
  ASSERT_GT(reach, qint64(LocalHeaderOffset(bytes, 2)));
  {
    WatchedBytes device(bytes);
    TArZip zip;
    int opened = 0;
    zip.OnZipOpen = [&](TArZip *, int, int) { ++opened; };
    zip.Open(&device);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_EQ(opened, 3);
    EXPECT_GE(device.lowestRead, reach);
    EXPECT_EQ(Names(zip), (QStringList{"one.txt", "two.txt", "three.txt"}));
    device.Forget();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.ExtractToStream(zip.Entries()[1], &out);
    EXPECT_EQ(out.data(), QByteArray(100000, '2'));
    EXPECT_EQ(device.lowestRead, LocalHeaderOffset(bytes, 1));
    EXPECT_FALSE(zip.HasBadEntries());
    EXPECT_EQ(device.lowestRead, 0);
  }
  // The first local header's signature gone: the archive opens, then tells.
  bytes[LocalHeaderOffset(bytes, 0)] = 'X';
  WatchedBytes device(bytes);
  TArZip zip;
  zip.Open(&device);
  ASSERT_TRUE(zip.IsZipFile());
  EXPECT_GE(device.lowestRead, reach);
  EXPECT_TRUE(zip.HasBadEntries());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_EQ(MessageOf([&] { zip.ExtractToStream(zip.Entries()[0], &out); }),
            "Cannot process file \"one.txt\": Local header is missing");
}

// An archive cut anywhere in its data, its directory or its end record tells that it is not
// whole, and lists the entries that are.
TEST_F(ZipFromOtherTools, ACutArchiveHasBadEntries) {
  VEL_NEED_PYTHON();
  QList<Item> items;
  for (int i = 0; i < 10; ++i)
    items.append({QStringLiteral("f%1.bin").arg(i), QByteArray(1000 + 37 * i, char('a' + i)), i % 2 == 0});
  const QByteArray whole = Make(items);
  TArZip sound;
  sound.Open(Write(whole, "whole.zip"), true);
  EXPECT_FALSE(sound.HasBadEntries());
  // The entries whose data end before the cut.
  const auto complete = [&](qint64 cut) {
    int n = 0;
    while (n < 10 && (n < 9 ? qint64(LocalHeaderOffset(whole, n + 1)) : CentralRecordOffset(whole, 0)) <= cut)
      ++n;
    return n;
  };
  for (const qint64 cut : {qint64(whole.size() / 2), qint64(LocalHeaderOffset(whole, 4) + 10),
                           CentralRecordOffset(whole, 3), qint64(whole.size() - 10)}) {
    SCOPED_TRACE(cut);
    TArZip zip;
    zip.Open(Write(whole.left(cut), "cut.zip"), true);
    ASSERT_TRUE(zip.IsZipFile());
    EXPECT_TRUE(zip.HasBadEntries());
    EXPECT_EQ(zip.Entries().Count(), complete(cut));
  }
}

// The component's messages are German unless a language file gives them.
TEST_F(ZipFromOtherTools, MessagesFollowTheLanguage) {
  const auto missing = [&] {
    TArZip zip;
    return MessageOf([&] { zip.Open(Path("none.zip"), true); });
  };
  EXPECT_EQ(missing(), "File \"" + Path("none.zip") + "\" not found!");
  MessageTexts::SetFrom(StringList());
  EXPECT_EQ(missing(), "Datei \"" + Path("none.zip") + "\" nicht gefunden!");
  UseEnglishTexts();
}

// A damaged deflate stream says why in the language in use, zlib's reason included.
TEST_F(ZipFromOtherTools, ADamagedStreamSaysWhyInTheLanguage) {
  VEL_NEED_PYTHON();
  QByteArray text;
  for (int i = 0; i < 600; ++i)
    text += char('a' + (i * 7919 % 26));
  const QByteArray whole = Make({{"d/one.txt", text}});
  const qint64 local = LocalHeaderOffset(whole, 0);
  const qint64 data = local + 30 + Get16(whole, local + 26) + Get16(whole, local + 28);
  const auto language = [](const QString &file) {
    StringList common;
    if (!file.isEmpty())
      IniFile(QStringLiteral(VEL_FIXTURES "/../../languages/") + file)
          .ReadSectionValues(QStringLiteral("Common"), common);
    MessageTexts::SetFrom(common);
  };
  const struct {
    QByteArray stream; // the first bytes of the entry's data
    const char *file, *message;
  } cases[] = {
      {QByteArray("\x05\x00\x02\x24", 4), "",
       "Die Datei \"d/one.txt\" kann nicht verarbeitet werden: Datenfehler (ungültige Wiederholung einer Bitlänge)"},
      {QByteArray("\x05\x00\x02\x24", 4), "english.ini",
       "Cannot process file \"d/one.txt\": Data error (invalid bit length repeat)"},
      {QByteArray("\x05\x00\x02\x24", 4), "dutch.ini",
       "Het bestand \"d/one.txt\" kan niet worden verwerkt: Gegevensfout (ongeldige herhaling van een bitlengte)"},
      {QByteArray("\x07", 1), "",
       "Die Datei \"d/one.txt\" kann nicht verarbeitet werden: Datenfehler (ungültiger Blocktyp)"},
      {QByteArray("\x07", 1), "pt-br.ini", ""},
  };
  for (const auto &c : cases) {
    QByteArray bytes = whole;
    bytes.replace(data, c.stream.size(), c.stream);
    TArZip zip;
    zip.Open(Write(bytes), true);
    ASSERT_TRUE(zip.IsZipFile());
    language(QLatin1String(c.file));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const QString message = MessageOf([&] { zip.ExtractToStream(zip.Entries()[0], &out); });
    if (*c.message) {
      EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.file;
    } else {
      EXPECT_TRUE(message.contains("(tipo de bloco inválido)")) << message.toStdString();
    }
  }
  UseEnglishTexts();
}

} // namespace
