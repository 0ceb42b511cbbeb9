// Files read from disk as the compare window reads them, large enough for every step of the
// reading (large pages, the wide steps of the breaks): the lines that the plain split of the
// decoded text gives, and the change records of those lines, whatever the breaks, the encoding
// and the order of the files.
#include "compare/core/TCompareSides.h"
#include "compare/core/TDiff.h"
#include "compare/core/TLinesCopy.h"
#include "util/SourceFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// The lines of a file split one at a time, as nothing but a loop over the decoded text's
// characters: what the reading of the bytes must give.
TLinesCopy PlainLines(const QByteArray &bytes) {
  return TLinesCopy::FromUtf8(QByteArrayView(SourceFile::Decode(bytes).Text.toUtf8()));
}

TCompareSide ReadSide(const QString &path) { return ReadCompareSide(SourceFile::ReadFileBytes(path)); }

std::vector<TChangeRec> Records(const TLinesCopy &lines1, const TLinesCopy &lines2) {
  TDiff diff;
  int head = 0;
  EXPECT_TRUE(CompareCopies(diff, lines1, lines2, false, false, head));
  std::vector<TChangeRec> records;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    TChangeRec r = diff.GetChanges(i);
    r.x += head;
    r.y += r.Kind == ckDelete ? 0 : head;
    records.push_back(r);
  }
  return records;
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

enum class Breaks { CrLf, Lf, Cr, CrLfAndLf, CrLfAndCr };

struct TPairCase {
  const char *Name;
  Breaks LineBreaks;
  QByteArray Letters; // what lines are made of besides ASCII
  int Lines;
  bool FinalBreak;
  std::vector<int> Edited; // lines that get " // changed" in the second file
};

QByteArray Text(const TPairCase &c, bool edited) {
  std::mt19937 random(7); // the same lines for both files
  static const char *common[] = {"", "begin", "end;", "  end;", "    Result := 0;", "  inherited Create;"};
  QByteArray text;
  size_t next = 0;
  for (int i = 0; i < c.Lines; ++i) {
    const unsigned pick = random() % 10;
    if (pick < 4)
      text += common[random() % 6];
    else
      text += "  x" + QByteArray::number(random() % 5000) + " := y; { " +
              QByteArray(int(random() % 40), 'a' + char(random() % 26)) + " }";
    if (!c.Letters.isEmpty() && random() % 50 == 0)
      text += " " + c.Letters;
    if (edited && next < c.Edited.size() && c.Edited[next] == i) {
      text += " // changed";
      ++next;
    }
    if (i + 1 == c.Lines && !c.FinalBreak)
      break;
    const unsigned mixed = random() % 7;
    switch (c.LineBreaks) {
    case Breaks::CrLf:
      text += "\r\n";
      break;
    case Breaks::Lf:
      text += "\n";
      break;
    case Breaks::Cr:
      text += "\r";
      break;
    case Breaks::CrLfAndLf:
      text += mixed ? "\r\n" : "\n";
      break;
    case Breaks::CrLfAndCr:
      text += mixed ? "\r\n" : "\r";
      break;
    }
  }
  return text;
}

// Two files of near-identical lines, three lines 30,000 lines apart edited (or one), read from
// disk in either order: each side has the lines of the plain split, and the records are one
// replaced line at each edit, as the plain split's lines give them.
TEST(CompareFiles, ReadFromDiskGiveThePlainLinesAndOneReplacedLineAtEachEdit) {
  const TPairCase cases[] = {
      {"CR LF, ANSI", Breaks::CrLf, "\xE4\x80\x9D", 95000, true, {20000, 50000, 80000}},
      {"CR LF, UTF-8", Breaks::CrLf, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 95000, true, {20000, 50000, 80000}},
      {"CR LF, ASCII, no final break", Breaks::CrLf, "", 95000, false, {20000, 50000, 94999}},
      {"LF, ANSI", Breaks::Lf, "\xE4", 95000, true, {20000, 50000, 80000}},
      {"CR LF and LF", Breaks::CrLfAndLf, "\xC3\xA4", 95000, true, {20000, 50000, 80000}},
      {"CR LF and lone CR", Breaks::CrLfAndCr, "\xE4", 95000, true, {20000, 50000, 80000}},
      {"lone CR", Breaks::Cr, "\xE4", 95000, false, {0, 30000, 60000}},
      {"CR LF, small", Breaks::CrLf, "\xE4", 300, true, {150}},
      {"CR LF, one line", Breaks::CrLf, "", 1, false, {0}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const TPairCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray bytes[2] = {Text(c, false), Text(c, true)};
    const QString paths[2] = {dir.filePath("a.pas"), dir.filePath("b.pas")};
    Write(paths[0], bytes[0]);
    Write(paths[1], bytes[1]);
    TCompareSide sides[2] = {ReadSide(paths[0]), ReadSide(paths[1])};
    const TLinesCopy plain[2] = {PlainLines(bytes[0]), PlainLines(bytes[1])};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(sides[k].Lines.Count(), c.Lines);
      EXPECT_EQ(sides[k].Lines.Count(), plain[k].Count());
      EXPECT_TRUE(sides[k].Lines.Bytes() == plain[k].Bytes());
      EXPECT_EQ(sides[k].LineBreak, SourceFile::Decode(bytes[k]).LineBreak);
    }
    for (const auto &[first, second] : {std::pair{0, 1}, std::pair{1, 0}}) {
      std::vector<TChangeRec> expected;
      for (const int line : c.Edited)
        expected.push_back({ckModify, line, line, 1});
      EXPECT_EQ(Records(sides[first].Lines, sides[second].Lines), expected) << "files " << first << ", " << second;
      EXPECT_EQ(Records(plain[first], plain[second]), expected) << "files " << first << ", " << second;
    }
  }
}

// An empty file against a file of lines, and a file against itself with other breaks: all lines
// added, or none changed.
TEST(CompareFiles, AnEmptyFileAndOtherBreaksOfTheSameLines) {
  const TPairCase lines{"", Breaks::CrLfAndLf, "\xC3\xA4", 20000, true, {}};
  QByteArray withCrLf = Text(lines, false), withLf = withCrLf, withCr = withCrLf;
  withLf.replace("\r\n", "\n");
  withCr.replace("\r\n", "\r").replace('\n', '\r');
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString empty = dir.filePath("empty.pas"), crlf = dir.filePath("crlf.pas"), lf = dir.filePath("lf.pas"),
                cr = dir.filePath("cr.pas");
  Write(empty, {});
  Write(crlf, withCrLf);
  Write(lf, withLf);
  Write(cr, withCr);
  EXPECT_EQ(ReadSide(empty).Lines.Count(), 0);
  EXPECT_EQ(Records(ReadSide(empty).Lines, ReadSide(crlf).Lines),
            (std::vector<TChangeRec>{{ckAdd, 0, 0, lines.Lines}}));
  EXPECT_EQ(Records(ReadSide(crlf).Lines, ReadSide(empty).Lines),
            (std::vector<TChangeRec>{{ckDelete, 0, 0, lines.Lines}}));
  for (const QString &a : {crlf, lf, cr})
    for (const QString &b : {crlf, lf, cr})
      EXPECT_TRUE(Records(ReadSide(a).Lines, ReadSide(b).Lines).empty()) << qPrintable(a) << " " << qPrintable(b);
}

// Every source of the Free Pascal tree, as it is and with CR LF breaks: the lines of the plain
// split, and a file and its CR LF copy compare without a change.
TEST(CompareFiles, EverySourceOfTheFreePascalTreeReadsAsItsPlainLines) {
  const QString root = QStringLiteral("/usr/share/fpcsrc");
  if (!QDir(root).exists())
    GTEST_SKIP() << "no Free Pascal sources";
  int files = 0;
  QDirIterator it(root, {"*.pas", "*.pp", "*.inc"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QByteArray bytes = f.readAll();
    QByteArray crlf = bytes;
    crlf.replace("\r\n", "\n").replace("\n", "\r\n");
    const TCompareSide side = ReadSide(path), crlfSide = ReadCompareSide(QByteArray(crlf));
    ASSERT_TRUE(side.Lines.Bytes() == PlainLines(bytes).Bytes()) << qPrintable(path);
    ASSERT_TRUE(crlfSide.Lines.Bytes() == PlainLines(crlf).Bytes()) << qPrintable(path);
    if (side.Encoding == crlfSide.Encoding) {
      ASSERT_TRUE(Records(side.Lines, crlfSide.Lines).empty()) << qPrintable(path);
    }
    ++files;
  }
  EXPECT_GT(files, 1000);
}

} // namespace
