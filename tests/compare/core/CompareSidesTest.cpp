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
#include <functional>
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

// The ids of two texts as TrimmedLineIds gives them from the bytes and from the UTF-16 text: as
// many lines cut at each end as the line-by-line comparison cuts, and ids that are equal
// exactly for equal lines between.
void ExpectIdsOfTheLines(const QString &a, const QString &b, const std::string &context) {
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
    ASSERT_EQ(ids.Head, head) << context;
    ASSERT_EQ(ids.Tail, tail) << context;
    ASSERT_EQ(qsizetype(ids.Ids1.size()), lines1.size() - head - tail) << context;
    ASSERT_EQ(qsizetype(ids.Ids2.size()), lines2.size() - head - tail) << context;
    QHash<qint32, QString> textOf;
    QHash<QString, qint32> idOf;
    const auto agree = [&](qint32 id, const QString &line) {
      return textOf.value(id, line) == line && idOf.value(line, id) == id;
    };
    for (const auto &[ids, lines] : {std::pair{&ids.Ids1, &lines1}, std::pair{&ids.Ids2, &lines2}})
      for (size_t i = 0; i < ids->size(); ++i) {
        const QString &line = (*lines)[head + qsizetype(i)];
        ASSERT_TRUE(agree((*ids)[i], line)) << context << ", line " << i;
        textOf.insert((*ids)[i], line);
        idOf.insert(line, (*ids)[i]);
      }
  }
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
    ExpectIdsOfTheLines(a, b, "round " + std::to_string(round));
  }
}

// The second text's lines are matched against the first's as they come, in order: ids stay
// equal exactly for equal lines whatever the second text does with the first's lines, moved
// on or back, repeated, left out, mixed with lines of its own or with lines the first has
// twice, whatever the breaks.
TEST(TrimmedLineIds, GiveEqualIdsExactlyToEqualLinesWhateverTheEdit) {
  QStringList unique, repeated;
  for (int i = 0; i < 400; ++i)
    unique << QStringLiteral("  line %1;").arg(i);
  for (int i = 0; i < 400; ++i)
    repeated << (i % 7 == 0 ? QStringLiteral("  end;") : i % 5 == 0 ? QString() : QStringLiteral("  x%1;").arg(i % 90));
  const auto moved = [](QStringList l, int from, int count, int to) {
    const QStringList block = l.mid(from, count);
    l.remove(from, count);
    for (int i = 0; i < block.size(); ++i)
      l.insert(std::min<qsizetype>(to + i, l.size()), block[i]);
    return l;
  };
  const auto edited = [](QStringList l, std::initializer_list<int> at, const QString &text) {
    for (const int i : at)
      l[i] = text.isNull() ? l[i] + QStringLiteral(" // x") : text;
    return l;
  };
  const auto inserted = [](QStringList l, int at, const QStringList &lines) {
    for (int i = 0; i < lines.size(); ++i)
      l.insert(at + i, lines[i]);
    return l;
  };
  struct Case {
    const char *name;
    std::function<QStringList(const QStringList &)> edit;
  };
  const Case cases[] = {
      {"three lines edited",
       [&](const QStringList &l) {
         return edited(l, {10, 150, 390}, QString());
       }},
      {"a block moved on", [&](const QStringList &l) { return moved(l, 20, 50, 300); }},
      {"a block moved back", [&](const QStringList &l) { return moved(l, 300, 50, 20); }},
      {"a block repeated", [&](const QStringList &l) { return inserted(l, 200, l.mid(30, 60)); }},
      {"a block left out", [](const QStringList &l) { return l.mid(0, 100) + l.mid(180); }},
      {"lines of its own, twice",
       [&](const QStringList &l) {
         return inserted(inserted(l, 50, {QStringLiteral("new"), QStringLiteral("new2")}), 250,
                         {QStringLiteral("new2"), QStringLiteral("new")});
       }},
      {"a far line brought to the front", [&](const QStringList &l) { return inserted(l, 5, {l[380]}); }},
      {"the halves swapped", [](const QStringList &l) { return l.mid(200) + l.mid(0, 200); }},
      {"in reverse",
       [](const QStringList &l) {
         QStringList r(l.rbegin(), l.rend());
         return r;
       }},
      {"nothing of the first",
       [](const QStringList &l) {
         QStringList r;
         for (const QString &line : l)
           r << line + u'!';
         return r;
       }},
      {"empty", [](const QStringList &) { return QStringList(); }},
  };
  static const char *breaks[] = {"\n", "\r\n", "\r"};
  std::mt19937 random(8080);
  const auto joined = [&](const QStringList &l, bool final) {
    QString text;
    for (qsizetype i = 0; i < l.size(); ++i) {
      text += l[i];
      if (i + 1 < l.size() || final)
        text += QLatin1String(breaks[random() % 3]);
    }
    return text;
  };
  for (const Case &c : cases)
    for (const QStringList *base : {&unique, &repeated})
      for (const bool forward : {true, false}) {
        const QString a = joined(*base, true), b = joined(c.edit(*base), random() % 2);
        const std::string context =
            std::string(c.name) + (base == &unique ? ", unique" : ", repeated") + (forward ? "" : ", the other way");
        if (forward)
          ExpectIdsOfTheLines(a, b, context);
        else
          ExpectIdsOfTheLines(b, a, context);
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
