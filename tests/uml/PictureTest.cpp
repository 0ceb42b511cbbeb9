// Pictures of the diagram: PNG, WMF, the clipboard and printing.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "uml/TDMUMLModule.h"
#include "uml/TRtfdDiagram.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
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
  EXPECT_EQ(dialogs.questions[0].request.filter, "PNG files (*.png)|*.png|WMF files (*.wmf)|*.wmf|All files (*.*)|*.*");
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
