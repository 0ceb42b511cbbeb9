// A compare side read from a file's bytes, and the cut of equal lines at both ends of long
// texts: the same lines, encoding, line break and line ids as the decoded text gives.
#include "compare/core/TCompareSides.h"
#include "compare/core/TDiff.h"
#include "compare/core/TLineTable.h"
#include "compare/core/TLinesCopy.h"
#include "platform/Win1252.h"
#include "util/SourceFile.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>
#include <random>

namespace {

// The side as the editor's loading reads the file: decoded, then split into lines.
TCompareSide DecodedSide(const QByteArray &bytes) {
  const SourceFile::DecodedText d = SourceFile::Decode(bytes);
  TCompareSide side;
  side.Encoding = SourceFile::EncodingAsString(d.Encoding);
  side.LineBreak = d.LineBreak;
  side.ByteOrderMark = d.BOM;
  side.Lines = TLinesCopy::FromText(d.Text);
  return side;
}

std::string Shown(const QByteArray &bytes) { return bytes.toHex(' ').left(300).toStdString(); }

void ExpectSameSide(const QByteArray &bytes) {
  const TCompareSide expected = DecodedSide(bytes);
  const TCompareSide side = ReadCompareSide(QByteArray(bytes));
  EXPECT_EQ(side.Encoding, expected.Encoding) << Shown(bytes);
  EXPECT_EQ(side.LineBreak, expected.LineBreak) << Shown(bytes);
  EXPECT_EQ(side.ByteOrderMark, expected.ByteOrderMark) << Shown(bytes);
  EXPECT_EQ(side.Lines.Count(), expected.Lines.Count()) << Shown(bytes);
  EXPECT_EQ(side.Lines.Bytes(), expected.Lines.Bytes()) << Shown(bytes);
}

// Bytes drawn from those that decide the encoding and the lines: breaks, a UTF-8 sequence and
// its parts, byte-order marks, ANSI letters, the undefined code-page bytes.
QByteArray RandomBytes(std::mt19937 &random, int size) {
  static const QList<QByteArray> pieces{"a",
                                        "b c",
                                        "\r",
                                        "\n",
                                        "\r\n",
                                        "\xC3\xA4",
                                        "\xC3",
                                        "\xA4",
                                        "\xE4",
                                        "\x81",
                                        "\x9D",
                                        "\x80",
                                        "\xEF\xBB\xBF",
                                        "\xFF\xFE",
                                        "\xF0\x9F\x98\x80",
                                        QByteArray(1, '\0'),
                                        "\xED\xA0\x80"};
  QByteArray bytes;
  while (bytes.size() < size)
    bytes += pieces[random() % pieces.size()];
  return bytes;
}

// Every way a file can be read: ASCII, UTF-8 with and without a mark, a mark before bytes that
// are no UTF-8, ANSI, UTF-16 of both orders and broken UTF-16, each line break and none.
TEST(ReadCompareSide, GivesTheLinesOfTheDecodedText) {
  QByteArray allBytes;
  for (int b = 0; b < 256; ++b)
    allBytes += char(b);
  const QByteArray utf16le("\xFF\xFE"
                           "a\0\r\0\n\0\xE4\0",
                           10),
      utf16be("\xFE\xFF\0a\0\n\0\xE4", 8);
  const QList<QByteArray> cases{
      "", "\n", "\r", "\r\n", "a", "a\nb", "a\r\nb\r\n", "a\rb\rc\n", "\xEF\xBB\xBF",
      "\xEF\xBB\xBF"
      "a\r\nb",
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "a",
      "\xEF\xBB\xBF\xE4\n", "x \xC3\xA4 y\n\xE2\x82\xAC\n", "x \xE4 y\r\nz", "\xC3", "a\xC3\n\xA4", "\xED\xA0\x80\n",
      "\xF4\x90\x80\x80", QByteArray("a\0b\n", 4), allBytes, utf16le, utf16be,
      QByteArray("\xFF\xFE"
                 "a",
                 3),
      QByteArray("\xFF\xFE\0\xD8", 4),
      // long enough for the sixteen-byte steps, a CR on every place of a step
      QByteArray(100, 'x') + "\r" + QByteArray(15, 'y') + "\r\n" + QByteArray(40, 'z') + "\xE4",
      QByteArray(4096, 'a') + "\n\xC3\xA4\n" + QByteArray(4096, 'b')};
  for (const QByteArray &bytes : cases)
    ExpectSameSide(bytes);
  std::mt19937 random(51);
  for (int round = 0; round < 2000; ++round)
    ExpectSameSide(RandomBytes(random, int(random() % 200)));
  for (int round = 0; round < 20; ++round)
    ExpectSameSide(QByteArray(int(random() % 3000), 'q') + RandomBytes(random, 20) + QByteArray(500, 'r'));
}

// Windows-1252 to UTF-8 byte by byte: every byte as the code page decodes it.
TEST(TLinesCopy, FromAnsiEncodesEveryByteAsTheCodePageDecodesIt) {
  QByteArray all;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n')
      all += char(b);
  all += '\n';
  for (const QByteArray &text :
       {all, QByteArray(40, 'a') + all + QByteArray(40, 'b') + all, QByteArray("\xE4\n"), QByteArray("plain\n")}) {
    const TLinesCopy utf8 = TLinesCopy::FromAnsi(TLinesCopy::Take(QByteArray(text)));
    EXPECT_EQ(utf8.Bytes(), Win1252::Decode(text).toUtf8()) << Shown(text);
    EXPECT_EQ(utf8.Count(), text.count('\n')) << Shown(text);
  }
}

// Lines of a few kinds, many alike, with every line break.
QString RandomLines(std::mt19937 &random, int lines) {
  static const char *texts[] = {"", "begin", "end;", "  x := 1;", "a", "b"};
  static const char *breaks[] = {"\n", "\r\n", "\r"};
  QString text;
  for (int i = 0; i < lines; ++i) {
    text += QLatin1String(texts[random() % 6]);
    if (random() % 40 == 0)
      text += QString::number(random() % 1000);
    if (i + 1 < lines || random() % 2)
      text += QLatin1String(breaks[random() % 3]);
  }
  return text;
}

// The equal head and tail of long texts are cut by blocks of characters: as many lines as the
// line-by-line comparison cuts, and ids that are equal exactly for equal lines between.
TEST(TrimmedLineIds, CutLongTextsLikeTheirLines) {
  std::mt19937 random(5151);
  for (int round = 0; round < 150; ++round) {
    const QString a = RandomLines(random, 200 + int(random() % 800));
    const qsizetype at = qsizetype(random() % quint32(a.size() + 1));
    const qsizetype cut = qsizetype(random() % 30);
    const QString b = round % 5 == 0 ? a : a.left(at) + RandomLines(random, int(random() % 3)) + a.mid(at + cut);
    const QStringList lines1 = SourceFile::SplitLines(a), lines2 = SourceFile::SplitLines(b);
    int head = 0, tail = 0;
    while (head < lines1.size() && head < lines2.size() && lines1[head] == lines2[head])
      ++head;
    while (tail < lines1.size() - head && tail < lines2.size() - head &&
           lines1[lines1.size() - 1 - tail] == lines2[lines2.size() - 1 - tail])
      ++tail;
    const QByteArray a8 = a.toLatin1(), b8 = b.toLatin1();
    for (const TTrimmedLineIds &ids :
         {TrimmedLineIds(QByteArrayView(a8), QByteArrayView(b8)), TrimmedLineIds(QStringView(a), QStringView(b))}) {
      const std::string context = "round " + std::to_string(round);
      ASSERT_EQ(ids.Head, head) << context;
      ASSERT_EQ(ids.Tail, tail) << context;
      ASSERT_EQ(qsizetype(ids.Ids1.size()), lines1.size() - head - tail) << context;
      ASSERT_EQ(qsizetype(ids.Ids2.size()), lines2.size() - head - tail) << context;
      QHash<qint32, QString> textOf;
      QHash<QString, qint32> idOf;
      const auto agree = [&](qint32 id, const QString &line) {
        return textOf.value(id, line) == line && idOf.value(line, id) == id;
      };
      for (size_t i = 0; i < ids.Ids1.size(); ++i) {
        const QString &line = lines1[head + qsizetype(i)];
        ASSERT_TRUE(agree(ids.Ids1[i], line)) << context;
        textOf.insert(ids.Ids1[i], line);
        idOf.insert(line, ids.Ids1[i]);
      }
      for (size_t i = 0; i < ids.Ids2.size(); ++i) {
        const QString &line = lines2[head + qsizetype(i)];
        ASSERT_TRUE(agree(ids.Ids2[i], line)) << context;
        textOf.insert(ids.Ids2[i], line);
        idOf.insert(line, ids.Ids2[i]);
      }
    }
  }
}

// A long table of equal entries with a few lines edited, read and compared as the window does:
// each edited line is one replaced line where it stands, however long the run of equal lines
// around it (the same edit count with a deleted line at the run's far end would show an added
// and a deleted line tens of thousands of lines apart).
TEST(CompareCopies, GivesEachEditedLineOfALongTableAsOneReplacedLine) {
  const QByteArray unused = "       (unicode : 0; flag : umf_unused; reserved: 0),";
  QList<QByteArray> lines;
  for (int i = 0; i < 270; ++i)
    lines << "  // head " + QByteArray::number(i);
  for (int run = 0; run < 3; ++run) {
    for (int i = 0; i < 22000; ++i)
      lines << unused;
    for (int i = 0; i < 200; ++i)
      lines << "       (unicode : " + QByteArray::number(run * 1000 + i) + "; flag : umf_noinfo; reserved: 0),";
  }
  lines << "end.";
  struct Case {
    const char *name;
    std::vector<int> edited; // 0-based lines that get " // x"
  };
  const int inRun = 270 + 7000, unique = 270 + 22000 + 50, nearEnd = int(lines.size()) - 150;
  const Case cases[] = {
      {"inside a run of equal lines", {inRun}},
      {"at a run's first and last line", {270, 270 + 21999}},
      {"in a run, on a line of its own, near the end", {inRun, unique, nearEnd}},
  };
  for (const Case &c : cases) {
    QList<QByteArray> edited = lines;
    for (const int at : c.edited)
      edited[at] += " // x";
    TCompareSide side1 = ReadCompareSide(QByteArray(lines.join('\n') + '\n'));
    TCompareSide side2 = ReadCompareSide(QByteArray(edited.join('\n') + '\n'));
    TDiff diff;
    int head = 0;
    ASSERT_TRUE(CompareCopies(diff, side1.Lines, side2.Lines, false, false, head)) << c.name;
    std::vector<TChangeRec> expected, records;
    for (const int at : c.edited)
      expected.push_back({ckModify, at, at, 1});
    for (int i = 0; i < diff.ChangeCount(); ++i) {
      TChangeRec r = diff.GetChanges(i);
      r.x += head;
      r.y += head;
      records.push_back(r);
    }
    EXPECT_EQ(records, expected) << c.name;
  }
}

} // namespace
