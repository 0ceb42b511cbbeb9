// Pictures of the diagram: PNG, WMF, the clipboard and printing.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "uml/TDMUMLModule.h"
#include "uml/TDiagramIntegrator.h"
#include "uml/TRtfdDiagram.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

class PictureTest : public UMLTest {
protected:
  TFUMLForm *Shapes() { return Typical({Fixture("Shapes.pas")}, Path("Shapes.uml")); }
  static quint32 BigEndian(const QByteArray &b, int at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint8(b[at + 3]);
  }
};

TEST_F(PictureTest, EveryNameButWmfGivesAnEightBitPalettePng) {
  TFUMLForm *f = Shapes();
  int w = 0, h = 0;
  f->Diagram()->GetDiagramSize(w, h);
  for (const char *name : {"d.png", "d.bmp", "d"}) {
    ASSERT_TRUE(f->Diagram()->SaveAsPicture(Path(name))) << name;
    const QByteArray png = Read(Path(name));
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << name;
    EXPECT_EQ(png.mid(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(png, 16), quint32(w));
    EXPECT_EQ(BigEndian(png, 20), quint32(h));
    EXPECT_EQ(int(png[24]), 8); // bits per sample
    EXPECT_EQ(int(png[25]), 3); // palette
  }
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// The palette picture keeps the colours it can hold: the background outside and inside the
// boxes, the lines and the text come out as painted, with no dithered dots in plain areas.
TEST_F(PictureTest, PngKeepsThePaintedColoursWithoutDithering) {
  TFUMLForm *f = Shapes();
  const QImage painted = f->Diagram()->DiagramImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x)
      ++counts[painted.pixel(x, y)];
  QList<std::pair<int, QRgb>> byCount;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    byCount.append({it.value(), it.key()});
  std::sort(byCount.begin(), byCount.end(), std::greater<>());
  ASSERT_TRUE(f->Diagram()->SaveAsPicture(Path("d.png")));
  const QImage png(Path("d.png"));
  ASSERT_EQ(png.size(), painted.size());
  // The most frequent colours (background, box fill, frames, text) are exact everywhere.
  QSet<QRgb> frequent;
  for (int i = 0; i < std::min<qsizetype>(byCount.size(), 32); ++i)
    frequent.insert(byCount[i].second);
  int wrong = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x)
      if (frequent.contains(painted.pixel(x, y)) && png.pixel(x, y) != painted.pixel(x, y))
        ++wrong;
  EXPECT_EQ(wrong, 0);
  // Outside the boxes and inside one, the background is the screen's.
  const kiv::TRtfdBox *b = Box(f, "TShape");
  ASSERT_TRUE(b);
  EXPECT_EQ(png.pixel(painted.width() - 2, painted.height() - 2),
            painted.pixel(painted.width() - 2, painted.height() - 2));
  const QPoint inside = b->geometry().bottomRight() - QPoint(3, 3);
  EXPECT_EQ(png.pixel(inside), painted.pixel(inside));
}

// A picture of more colours than a palette holds, as anti-aliased text on a coloured box gives:
// its plain areas keep their exact colour and take no dots of others; the rare shades go to the
// nearest kept colour.
TEST(PaletteImage, PlainAreasStayExactBesideMoreThan256Colours) {
  QImage image(64, 48, QImage::Format_RGB32);
  const QRgb background = qRgb(240, 240, 240), box = qRgb(255, 255, 225);
  image.fill(background);
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 60; ++x)
      image.setPixel(x, y, box);
  for (int i = 0; i < 300; ++i) // 300 single shades along the top rows
    image.setPixel(i % 64, i / 64, qRgb(i % 256, (i * 7) % 256, 100));
  const QImage out = TDiagramIntegrator::ToPaletteImage(image);
  ASSERT_EQ(out.format(), QImage::Format_Indexed8);
  ASSERT_LE(out.colorCount(), 256);
  for (int y = 5; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(out.pixel(x, y), image.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 100)); // a colour kept
  // Few colours come out unchanged everywhere.
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(background);
  small.setPixel(3, 3, qRgb(1, 2, 3));
  EXPECT_EQ(TDiagramIntegrator::ToPaletteImage(small).convertToFormat(QImage::Format_RGB32), small);
}

TEST_F(PictureTest, WmfIsAPlaceableMetafileOfTheDiagram) {
  TFUMLForm *f = Shapes();
  int w = 0, h = 0;
  f->Diagram()->GetDiagramSize(w, h);
  const QString wmf = Path("d.WMF");
  ASSERT_TRUE(f->Diagram()->SaveAsPicture(wmf));
  const QByteArray b = Read(wmf);
  ASSERT_GT(b.size(), 40);
  EXPECT_EQ(b.left(4), QByteArray("\xD7\xCD\xC6\x9A"));
  EXPECT_EQ(quint8(b[10]) | (quint8(b[11]) << 8), w);
  EXPECT_EQ(quint8(b[12]) | (quint8(b[13]) << 8), h);
  EXPECT_TRUE(b.contains("TShape"));
  EXPECT_TRUE(b.contains("TCircle"));
  const QString tool = QStandardPaths::findExecutable("wmf2svg");
  if (tool.isEmpty())
    return;
  QProcess p;
  p.start(tool, {"-o", Path("d.svg"), wmf});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(Read(Path("d.svg")).contains("TShape"));
}

TEST_F(PictureTest, APictureThatCannotBeWrittenIsReported) {
  TFUMLForm *f = Shapes();
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  EXPECT_FALSE(f->Diagram()->SaveAsPicture(Path("missing/d.png")));
  EXPECT_FALSE(f->Diagram()->SaveAsPicture(Path("missing/d.wmf")));
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
}

TEST_F(PictureTest, SaveDialogAddsTheExtensionOfTheChosenEntry) {
  TFUMLForm *f = Shapes();
  dialogs.AnswerSave(Path("chosen"), 3).AnswerSave(Path("first"), 1);
  f->MainModul->SaveDiagramActionExecute();
  f->MainModul->SaveDiagramActionExecute();
  EXPECT_TRUE(Read(Path("chosen.wmf")).startsWith("\xD7\xCD\xC6\x9A"));
  EXPECT_TRUE(Read(Path("first.png")).startsWith("\x89PNG"));
  // the formats by their names, "all files" in the interface's language (German here)
  EXPECT_EQ(dialogs.questions[0].request.filter, "PNG (*.png)|*.png|WMF (*.wmf)|*.wmf|Alle Dateien (*.*)|*.*");
  // the diagram's name is proposed
  EXPECT_EQ(dialogs.questions[0].request.fileName, "Shapes");
}

TEST_F(PictureTest, ClipboardHoldsTheWholeDiagramOrTheSelection) {
  TFUMLForm *f = Shapes();
  int w = 0, h = 0;
  f->Diagram()->GetDiagramSize(w, h);
  f->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(w, h));
  kiv::TRtfdBox *circle = Box(f, "TCircle");
  View(f)->Panel->FindManagedControl(circle)->SetSelected(true);
  const TRect sel = f->Diagram()->GetSelectedRect();
  f->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(sel.Width() + 2, sel.Height() + 2));
}

TEST_F(PictureTest, PrintsTheWholeDiagram) {
  TFUMLForm *f = Shapes();
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path("d.pdf"));
  f->MainModul->Print(printer);
  EXPECT_TRUE(Read(Path("d.pdf")).startsWith("%PDF"));
}

// A diagram too big for image viewers is written smaller, in its proportions and within the
// bounds, so that an image reader with its usual memory limit opens it and shows the boxes.
TEST_F(PictureTest, ABigDiagramIsWrittenSmallEnoughToOpen) {
  TFUMLForm *f = Shapes();
  kiv::TRtfdBox *far = Box(f, "TCircle");
  ASSERT_TRUE(far);
  far->move(40000, 9000); // a canvas of about 40,000 by 9,000 pixels
  View(f)->Panel->RecalcSize();
  int w = 0, h = 0;
  f->Diagram()->GetDiagramSize(w, h);
  ASSERT_GT(qint64(w) * h, TDiagramIntegrator::MaxPicturePixels);
  ASSERT_TRUE(f->Diagram()->SaveAsPicture(Path("big.png")));
  QImageReader reader(Path("big.png"));
  const QImage png = reader.read();
  ASSERT_FALSE(png.isNull()) << reader.errorString().toStdString();
  EXPECT_LE(std::max(png.width(), png.height()), TDiagramIntegrator::MaxPictureSide);
  EXPECT_LE(qint64(png.width()) * png.height(), TDiagramIntegrator::MaxPicturePixels);
  EXPECT_NEAR(double(png.width()) / png.height(), double(w) / h, 0.01);
  // The far box is drawn where it stands, scaled: its frame darkens its corner.
  const double scale = double(png.width()) / w;
  const QRect at(QPoint(int(far->x() * scale), int(far->y() * scale)), QSize(int(far->width() * scale) + 1, 3));
  int dark = 0;
  for (int x = at.left(); x <= at.right(); ++x)
    for (int y = at.top(); y <= at.bottom(); ++y)
      dark += qGray(png.pixel(std::min(x, png.width() - 1), std::min(y, png.height() - 1))) < 128;
  EXPECT_GT(dark, 0);
  // Within the bounds nothing is scaled.
  EXPECT_EQ(TDiagramIntegrator::PictureScale(2000, 1000), 1.0);
  EXPECT_EQ(TDiagramIntegrator::PictureScale(TDiagramIntegrator::MaxPictureSide, 100), 1.0);
  EXPECT_LT(TDiagramIntegrator::PictureScale(TDiagramIntegrator::MaxPictureSide + 1, 100), 1.0);
}

namespace {

// A unit of classes, each with fields, methods and an ancestor among the ones before.
QByteArray ManyClasses(int count) {
  QByteArray text = "unit Many;\n\ninterface\n\ntype\n";
  for (int i = 0; i < count; ++i) {
    text += "  TClass" + QByteArray::number(i) + " = class" +
            (i > 0 ? "(TClass" + QByteArray::number(i / 2) + ")" : QByteArray()) + "\n  private\n";
    for (int k = 0; k < 3; ++k)
      text += "    FValue" + QByteArray::number(k) + ": Integer;\n";
    text += "  public\n    procedure Run(const Name: string);\n    function Count: Integer;\n  end;\n\n";
  }
  return text + "implementation\n\nend.\n";
}

} // namespace

// The picture is drawn and written in bands: whatever their height, and whether the bands are
// kept as runs until written, given up on the way or drawn again, the PNG holds the palette and
// the pixels of the whole picture drawn at once, also for a picture drawn smaller.
TEST_F(PictureTest, APngWrittenInBandsIsThePictureDrawnWhole) {
  struct Diagram {
    const char *name;
    TFUMLForm *form;
    std::vector<int> rows; // 0: the bands of a few megabytes
  };
  const Diagram diagrams[] = {{"shapes", Shapes(), {1, 7, 64, 0}},
                              {"many", Typical({Write("Many.pas", ManyClasses(40))}, Path("Many.uml")), {29, 0}}};
  for (const Diagram &d : diagrams)
    for (const double scale : {1.0, 0.37})
      for (const int rows : d.rows)
        for (const qint64 kept : {qint64(-1), qint64(0), qint64(2000)}) {
          SCOPED_TRACE(testing::Message() << d.name << " scale " << scale << " rows " << rows << " kept " << kept);
          const QImage whole = TDiagramIntegrator::ToPaletteImage(d.form->Diagram()->DiagramImage(scale));
          d.form->Diagram()->SavePng(Path("b.png"), scale, rows, kept);
          const QImage banded(Path("b.png"));
          ASSERT_EQ(banded.size(), whole.size());
          ASSERT_EQ(banded.format(), QImage::Format_Indexed8);
          EXPECT_EQ(banded.colorTable(), whole.colorTable());
          int differ = 0;
          for (int y = 0; y < whole.height(); ++y)
            differ += std::memcmp(banded.constScanLine(y), whole.constScanLine(y), size_t(whole.width())) != 0;
          EXPECT_EQ(differ, 0);
          EXPECT_EQ(banded.dotsPerMeterX(), whole.dotsPerMeterX());
        }
}
