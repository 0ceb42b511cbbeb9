/*
 * Paints on a WmfDevice with QPainter and checks the metafile bytes it produces. The helpers read
 * little-endian words and cut the file into records, which the tests then look up by function
 * number and compare word by word. Painting happens in an inner block or through a widget's render
 * call, and the bytes are read only afterwards. The last tests write files to a temporary folder,
 * one of them for the external tool wmf2svg to convert.
 */
#include "platform/wmf/WmfDevice.h"

#include "platform/Exception.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {

// The quint8 casts keep bytes from 0x80 upwards from being sign-extended. Both bytes must lie
// inside the array.
quint16 Word(const QByteArray &b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }
// The low word comes first; it is widened before the shift so that its top bit does not land in a
// signed int.
quint32 DWord(const QByteArray &b, int at) { return Word(b, at) | (quint32(Word(b, at + 2)) << 16); }

// One metafile record without its size field: params starts after the six bytes of size and
// function number.
struct Record {
  quint16 fn;
  QByteArray params;
  // The index counts words, not bytes. The result is signed because values such as a font height
  // can be negative.
  qint16 P(int i) const { return qint16(Word(params, 2 * i)); }
  // The first n parameter words as signed numbers.
  std::vector<int> Ps(int n) const {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
      v.push_back(P(i));
    return v;
  }
};
using Ints = std::vector<int>;

// The records after the two headers; fails the test when the sizes do not add up.
std::vector<Record> Records(const QByteArray &file) {
  std::vector<Record> out;
  // The first header takes 22 bytes and the second 18, so the first record starts at byte 40.
  int at = 22 + 18;
  while (at + 6 <= file.size()) {
    const quint32 words = DWord(file, at);
    EXPECT_GE(words, 3u);
    // Three words are the least a record can have, and a size of zero would keep the loop on the
    // same spot. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    if (words < 3 || at + int(words) * 2 > file.size())
      break;
    out.push_back({Word(file, at + 4), file.mid(at + 6, int(words) * 2 - 6)});
    at += int(words) * 2;
    // Function number 0 ends the file; bytes after it make the size comparison below fail.
    if (out.back().fn == 0)
      break;
  }
  EXPECT_EQ(at, file.size());
  return out;
}

int Count(const std::vector<Record> &recs, quint16 fn) {
  return int(std::count_if(recs.begin(), recs.end(), [fn](const Record &r) { return r.fn == fn; }));
}

// The pointer leads into recs, so the vector must outlive it. A missing record gives nullptr,
// which is why callers assert before they read.
const Record *First(const std::vector<Record> &recs, quint16 fn, size_t from = 0) {
  for (size_t i = from; i < recs.size(); ++i)
    if (recs[i].fn == fn)
      return &recs[i];
  return nullptr;
}

} // namespace

TEST(WmfDevice, HeadersDescribeTheFile) {
  WmfDevice dev(300, 200);
  {
    // The block destroys the painter, which ends the painting before data() is read.
    QPainter p(&dev);
    p.setPen(Qt::black);
    p.drawLine(10, 10, 100, 10);
  }
  const QByteArray f = dev.data();
  ASSERT_GT(f.size(), 40);
  EXPECT_EQ(DWord(f, 0), 0x9AC6CDD7u);
  EXPECT_EQ(qint16(Word(f, 6)), 0);
  EXPECT_EQ(qint16(Word(f, 8)), 0);
  EXPECT_EQ(qint16(Word(f, 10)), 300);
  EXPECT_EQ(qint16(Word(f, 12)), 200);
  EXPECT_EQ(Word(f, 14), 96);
  // The checksum is the XOR of the ten words in front of it, bytes 0 to 19.
  quint16 sum = 0;
  for (int i = 0; i < 20; i += 2)
    sum ^= Word(f, i);
  EXPECT_EQ(Word(f, 20), sum);
  // Metafile header: type, header words, version, size in words, objects, largest record.
  EXPECT_EQ(Word(f, 22), 1);
  EXPECT_EQ(Word(f, 24), 9);
  EXPECT_EQ(Word(f, 26), 0x0300);
  // The size is counted in words from byte 22 on, leaving the first header out.
  EXPECT_EQ(DWord(f, 28), quint32((f.size() - 22) / 2));
  const auto recs = Records(f);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().fn, 0); // end record
  // A record's length includes three words for size and function number, so 8 bytes of parameters
  // make 7 words.
  quint32 largest = 0;
  for (const Record &r : recs)
    largest = std::max<quint32>(largest, quint32(3 + r.params.size() / 2));
  EXPECT_EQ(DWord(f, 34), largest);
  EXPECT_GE(Word(f, 32), 1); // at least the pen
}

TEST(WmfDevice, ShapesTextAndPixelRunsBecomeRecords) {
  WmfDevice dev(400, 300);
  {
    QPainter p(&dev);
    p.setPen(QColor(0x11, 0x22, 0x33));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(10, 20, 30, 40));
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(100, 100, 10, 5), QColor(0, 0, 255));
    // A diagonal plotted pixel by pixel, as the diagrams draw thin lines.
    QVector<QPoint> run;
    for (int i = 0; i < 60; ++i)
      run << QPoint(200 + i, 10 + i / 2);
    p.setPen(Qt::black);
    p.drawPoints(run.constData(), int(run.size()));
    p.drawPoint(390, 290);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    p.drawText(50, 250, QStringLiteral("Grüße"));
  }
  const auto recs = Records(dev.data());
  const Record *pen = First(recs, 0x02FA);
  ASSERT_TRUE(pen);
  // Red is in the lowest byte, so 0x11, 0x22, 0x33 reads back as 0x332211.
  EXPECT_EQ(DWord(pen->params, 6), 0x332211u);
  // Rectangles leave out their right and bottom edge: an outline of width 30 ends at 41.
  const Record *rect = First(recs, 0x041B);
  ASSERT_TRUE(rect);
  // The outline covers x = 10 to 10 + 30 = 40, and the excluded edge is 41; downwards it is 20 +
  // 40 + 1 = 61.
  EXPECT_EQ(rect->Ps(4), (Ints{61, 41, 20, 10})); // bottom, right, top, left
  const Record *brush = nullptr;
  // Only solid brushes, style 0, count, and the last one found wins.
  for (const Record &r : recs)
    if (r.fn == 0x02FC && r.P(0) == 0)
      brush = &r;
  ASSERT_TRUE(brush);
  EXPECT_EQ(DWord(brush->params, 2), 0xFF0000u);
  // The 60 points are one straight piece that reaches one pixel past the last point.
  const Record *poly = First(recs, 0x0325);
  ASSERT_TRUE(poly);
  // The leading 2 is the number of points. The last plotted point is 200 + 59 = 259 and 10 + 59 /
  // 2 = 39, so the line ends at 260, 39.
  EXPECT_EQ(poly->Ps(5), (Ints{2, 200, 10, 260, 39}));
  const Record *pixel = First(recs, 0x041F);
  ASSERT_TRUE(pixel);
  EXPECT_EQ(pixel->Ps(4)[2], 290);
  EXPECT_EQ(pixel->Ps(4)[3], 390);
  // Text in the ANSI code page, after a font of 16 pixels (12 points at 96 per inch).
  const Record *font = First(recs, 0x02FB);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->P(0), -16);
  // The face name follows five words and eight single bytes, hence offset 18.
  EXPECT_TRUE(font->params.mid(18).startsWith("DejaVu Sans"));
  const Record *text = First(recs, 0x0A32);
  ASSERT_TRUE(text);
  // The order is y, x, length in bytes; an options word follows, so the characters begin at byte
  // 8.
  ASSERT_EQ(text->Ps(3), (Ints{250, 50, 5}));
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(text->params.mid(8, 5), QByteArray("Gr\xFC\xDF"
                                               "e"));
}

TEST(WmfDevice, ClipChangesRestoreAndReselect) {
  WmfDevice dev(200, 200);
  {
    QPainter p(&dev);
    p.setPen(Qt::red);
    p.drawLine(0, 0, 50, 0);
    p.setClipRect(QRect(10, 10, 20, 20));
    p.drawLine(0, 5, 50, 5);
    p.setClipping(false);
    p.drawLine(0, 9, 50, 9);
  }
  const auto recs = Records(dev.data());
  // Zero doubles as "not found", which the assertion below relies on.
  size_t clipAt = 0;
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i].fn == 0x0416)
      clipAt = i;
  ASSERT_GT(clipAt, 0u);
  EXPECT_EQ(recs[clipAt].Ps(4), (Ints{30, 30, 10, 10})); // right and bottom lie outside
  // Every restore is followed by a selection of the pen before the next line.
  for (size_t i = 0; i < recs.size(); ++i) {
    // A restore followed by an object deletion or by the end of the file belongs to the closing
    // records and has no drawing after it to check.
    if (recs[i].fn != 0x0127 || i + 1 == recs.size() || recs[i + 1].fn == 0x01F0 || recs[i + 1].fn == 0)
      continue;
    size_t j = i + 1;
    bool selected = false;
    // Looks for a pen selection up to the next move record, which starts a line; if none comes,
    // there is nothing to verify.
    for (; j < recs.size() && recs[j].fn != 0x0214; ++j)
      selected = selected || recs[j].fn == 0x012D;
    if (j < recs.size()) {
      EXPECT_TRUE(selected) << "restore at record " << i;
    }
  }
  EXPECT_EQ(Count(recs, 0x001E), Count(recs, 0x0127)); // saves and restores pair up
}

TEST(WmfDevice, WidgetRendersIntoIt) {
  QLabel label(QStringLiteral("TShape"));
  label.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  label.resize(120, 40);
  WmfDevice dev(120, 40);
  label.render(&dev);
  const auto recs = Records(dev.data());
  // Collecting all text records keeps the check valid if the label arrives in pieces. The length
  // word cuts off any padding byte.
  QByteArray texts;
  for (const Record &r : recs)
    if (r.fn == 0x0A32)
      texts += r.params.mid(8, r.P(2));
  EXPECT_TRUE(texts.contains("TShape")) << texts.constData();
}

TEST(WmfDevice, OversizedPicturesAreScaledIntoTheCoordinates) {
  // Coordinates are signed 16-bit words, so a width of 40000 cannot be stored as it is.
  WmfDevice dev(40000, 1000);
  {
    QPainter p(&dev);
    p.setPen(Qt::black);
    p.drawLine(39000, 500, 39990, 500);
  }
  const QByteArray f = dev.data();
  EXPECT_LE(qint16(Word(f, 10)), 32767);
  EXPECT_GT(qint16(Word(f, 10)), 30000);
  EXPECT_LT(Word(f, 14), 96); // fewer units per inch keep the size
  for (const Record &r : Records(f))
    if (r.fn == 0x0213) {
      // Even at the lowest accepted scale, 30000 / 40000 = 0.75, the line's left end 39000 becomes
      // 29250.
      EXPECT_GT(r.P(1), 28000);
    }
}

TEST(WmfDevice, SaveReportsAFolderThatIsMissing) {
  TTestDir dir;
  WmfDevice dev(10, 10);
  const QString good = dir.filePath(QStringLiteral("a.wmf"));
  dev.save(good);
  EXPECT_TRUE(QFile::exists(good));
  EXPECT_THROW(dev.save(dir.filePath(QStringLiteral("missing/a.wmf"))), EFileError);
}

TEST(WmfDevice, Wmf2svgReadsTheOutput) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
  if (tool.isEmpty())
    GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  TTestDir dir;
  WmfDevice dev(320, 200);
  {
    QPainter p(&dev);
    p.fillRect(QRect(0, 0, 320, 200), Qt::white);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 200));
    p.drawRect(20, 20, 120, 60);
    p.drawPolygon(QPolygon({QPoint(200, 20), QPoint(260, 80), QPoint(180, 80)}));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    p.drawText(30, 50, QStringLiteral("TCircle"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    p.drawImage(QPoint(300, 180), img);
  }
  const QString in = dir.filePath(QStringLiteral("t.wmf")), out = dir.filePath(QStringLiteral("t.svg"));
  dev.save(in);
  QProcess proc;
  proc.start(tool, {QStringLiteral("-o"), out, in});
  // The exit code means something only once the process has finished, so a timeout stops the test
  // here.
  ASSERT_TRUE(proc.waitForFinished(20000));
  EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
  QFile svg(out);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray s = svg.readAll();
  EXPECT_TRUE(s.contains("TCircle"));
  EXPECT_TRUE(s.contains("polygon") || s.contains("path")) << s.left(400).constData();
  // The message of the exit code check is evaluated only on failure, so after a zero exit code the
  // error output is still unread here.
  EXPECT_FALSE(proc.readAllStandardError().contains("ERROR"));
}
