// Puzzle mode with its four files, picture export, printing and the clipboard pictures.
#include "StructogramWindowSupport.h"
#include "tests/common/SmallDisk.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScreen>

namespace {
// Cuts the element out of the algorithm and leaves the piece beside it.
void CutOut(TFStructogram *w, TStrElement *e, QPoint by) {
  TListImage *p = w->ImageOf(e->list);
  const QPoint at((e->rct.Left + e->rct.Right) / 2, (e->rct.Top + e->rct.Bottom) / 2);
  QTest::mousePress(p, Qt::LeftButton, {}, at);
  QTest::mouseMove(p, at + by / 2);
  QTest::mouseMove(p, at + by);
  QTest::mouseRelease(p, Qt::LeftButton, {}, at + by);
}
} // namespace

TEST_F(StructogramTest, PuzzleModeStartsOnlyFromASingleAlgorithm) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  CutOut(w, Chain(w->getAlgorithm())[1], QPoint(250, 150));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  w->MIPuzzleClick();
  EXPECT_EQ(w->PuzzleMode(), 0);
  // A single loose diagram is no start either.
  w->curElement = w->getAlgorithm();
  w->MIDeleteClick();
  w->MIPuzzleClick();
  EXPECT_EQ(w->PuzzleMode(), 0);
  EXPECT_FALSE(w->MIPuzzle->isChecked());
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith("Wechseln Sie in den Puzzlemodus"));
}

TEST_F(StructogramTest, SavingAPuzzleWritesItsFourVariants) {
  TFStructogram *w = FromPascal("a := 1; b := summe + zahl * 2000; c := 3;");
  w->MIPuzzleClick();
  ASSERT_EQ(w->PuzzleMode(), 1);
  EXPECT_TRUE(w->TBPuzzle->isVisible());
  const QString solution = w->Doc.Solution;
  TStrAlgorithm *a = w->getAlgorithm();
  CutOut(w, Chain(a)[1], QPoint(250, 150));
  ASSERT_EQ(w->Doc.Diagrams.size(), 2);
  // A file of a variant that is there already is someone's: the user is asked.
  ConfigSandbox::Write(Path("SortSchwer.jsg"), "old");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  w->Save(true);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("SortSchwer.jsg"));
  EXPECT_EQ(Read(Path("SortSchwer.jsg")), "old");
  EXPECT_TRUE(Read(Path("SortMittel.jsg")).contains("PuzzleMode: 2"));
  EXPECT_TRUE(Read(Path("SortSehrSchwer.jsg")).contains("PuzzleMode: 4"));
  EXPECT_TRUE(Read(Path("SortLeicht.jsg")).contains("PuzzleMode: 1"));
  EXPECT_EQ(w->Pathname, Path("SortLeicht.jsg"));
  EXPECT_EQ(host.calls.filter(QStringLiteral("addtab %1").arg(w->Number)).size(), 1);
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(QFileInfo::exists(Path("SortLeicht.~sg")));

  // In the very hard file the placeholders are gone.
  auto *hard = qobject_cast<TFStructogram *>(GibTDIFensterTyp(host, Path("SortSehrSchwer.jsg"), "%S%"));
  ASSERT_NE(hard, nullptr);
  EXPECT_EQ(Texts(hard->getAlgorithm()), (QStringList{"a = 1", "c = 3"}));
  EXPECT_EQ(hard->Doc.Diagrams.size(), 2);
  EXPECT_FALSE(Read(Path("SortSehrSchwer.jsg")).contains("    |"));

  // Opened again, a variant shows the check button; saving the easy one writes only itself.
  auto *medium = qobject_cast<TFStructogram *>(GibTDIFensterTyp(host, Path("SortMittel.jsg"), "%S%"));
  ASSERT_NE(medium, nullptr);
  EXPECT_EQ(medium->PuzzleMode(), 2);
  EXPECT_TRUE(medium->MIPuzzle->isChecked());
  QFile::remove(Path("SortMittel.jsg"));
  w->SetFontSize(1);
  w->Save(true);
  EXPECT_FALSE(QFileInfo::exists(Path("SortMittel.jsg")));
  EXPECT_TRUE(Read(Path("SortLeicht.jsg")).contains("FontSize: 13"));

  // The learner's check counts the algorithm alone; left-over pieces do not matter.
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  w->BBPuzzleClick();
  TListImage *piece =
      w->ImageOf(w->Doc.Diagrams.first() == w->getAlgorithm() ? w->Doc.Diagrams.last() : w->Doc.Diagrams.first());
  Drag(piece, QPoint(5, 5), w->ImageOf(w->getAlgorithm()), Mid(Chain(w->getAlgorithm())[1]->rct));
  ASSERT_EQ(w->Doc.Diagrams.size(), 1);
  EXPECT_EQ(w->getAlgorithm()->asString(), solution);
  w->BBPuzzleClick();
  ASSERT_EQ(dialogs.questions.size(), 3);
  EXPECT_EQ(dialogs.questions[1].text, "Versuche es nochmal!");
  EXPECT_EQ(dialogs.questions[2].text, "Prima, gelöst!");

  // Saving under the original name again renews the open variants, which keep their one tab.
  dialogs.AnswerMessage(mrNo).AnswerMessage(mrYes); // SortSchwer.jsg is still someone's, SortLeicht.jsg too
  w->Pathname = Path("Sort.jsg");
  w->Save(true);
  EXPECT_TRUE(QFileInfo::exists(Path("SortMittel.jsg")));
  EXPECT_EQ(qobject_cast<TFStructogram *>(GibTDIFensterTyp(host, Path("SortMittel.jsg"), "%S%")), medium);
  EXPECT_EQ(host.calls.filter(QStringLiteral("addtab %1").arg(medium->Number)).size(), 1);
  EXPECT_EQ(medium->Doc.Diagrams.size(), 1) << "the solved algorithm alone";
  EXPECT_EQ(w->Pathname, Path("SortLeicht.jsg"));
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

// Every file the puzzle save writes is the program's own: the window that shows it asks about
// it, at its file-age check and before it saves over it, exactly when another program changed it
// since. Each variant in turn is changed outside, with the easy file open in a window of its own
// beforehand or not.
TEST_F(StructogramTest, TheFilesOfAPuzzleSaveAreNewsOnlyWhenChangedOutside) {
  const QStringList words = {"Leicht", "Mittel", "Schwer", "SehrSchwer"};
  const QStringList changes = QStringList(words) << QString(); // the last: none
  int row = 0;
  for (bool easyOpenBefore : {false, true})
    for (const QString &changed : changes) {
      const QString name = QStringLiteral("Sort%1").arg(row++);
      SCOPED_TRACE((name + u' ' + (changed.isEmpty() ? QStringLiteral("none") : changed) +
                    (easyOpenBefore ? QStringLiteral(", easy file open before") : QString()))
                       .toStdString());
      QPointer<TFStructogram> before;
      if (easyOpenBefore) {
        before = FromPascal(QStringLiteral("z := 0;"), name + QStringLiteral("Leicht.jsg"));
        before->Save(false);
        ASSERT_FALSE(before->Modified());
      }
      TFStructogram *w = FromPascal(QStringLiteral("a := 1; b := 2;"), name + QStringLiteral(".jsg"));
      w->MIPuzzleClick();
      ASSERT_EQ(w->PuzzleMode(), 1);
      w->Save(true);
      ASSERT_EQ(w->Pathname, Path(name + QStringLiteral("Leicht.jsg")));
      QCoreApplication::processEvents();
      QList<TFStructogram *> shows;
      for (const QString &word : words) {
        const QString file = Path(name + word + QStringLiteral(".jsg"));
        auto *v = word == words[0] ? w : qobject_cast<TFStructogram *>(GibTDIFensterTyp(host, file, "%S%"));
        ASSERT_NE(v, nullptr) << word.toStdString();
        shows << v;
        if (easyOpenBefore && word == words[0]) {
          ASSERT_TRUE(before);
          shows << before.data();
          EXPECT_TRUE(Read(file).contains("PuzzleMode: 1"));
          EXPECT_EQ(Texts(before->getAlgorithm()), Texts(w->getAlgorithm())) << "shows what was written";
        }
        if (word == changed) {
          // Another program writes the file, a little later than the save.
          const QByteArray bytes = Read(file);
          QFile f(file);
          ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
          f.write(bytes);
          ASSERT_TRUE(f.flush());
          ASSERT_TRUE(f.setFileTime(QFileInfo(file).lastModified().addSecs(10), QFileDevice::FileModificationTime));
        }
      }
      const auto news = [&](TFStructogram *v) {
        return !changed.isEmpty() && v->Pathname == Path(name + changed + QStringLiteral(".jsg"));
      };
      // With an unsaved edit in the window, the file-age check asks; a No keeps the edit.
      for (TFStructogram *v : shows) {
        SCOPED_TRACE(QFileInfo(v->Pathname).fileName().toStdString());
        v->setModified(true);
        ScriptedDialogs dialogs;
        dialogs.AnswerMessage(mrNo);
        v->CheckAge();
        ASSERT_EQ(dialogs.questions.size(), news(v) ? 1 : 0);
        if (news(v)) {
          EXPECT_TRUE(dialogs.questions[0].text.contains(v->Pathname)) << dialogs.questions[0].text.toStdString();
        }
        EXPECT_TRUE(v->Modified());
      }
      // The save asks before it writes over a change made outside; a No writes nothing.
      for (TFStructogram *v : shows) {
        if (v == before)
          continue; // a second window of the easy file, which the first one's save writes
        SCOPED_TRACE(QFileInfo(v->Pathname).fileName().toStdString());
        const QByteArray onDisk = Read(v->Pathname);
        ScriptedDialogs dialogs;
        dialogs.AnswerMessage(mrNo);
        v->Save(false);
        ASSERT_EQ(dialogs.questions.size(), news(v) ? 1 : 0);
        EXPECT_EQ(v->Modified(), news(v));
        if (news(v)) {
          EXPECT_TRUE(dialogs.questions[0].text.contains(v->Pathname)) << dialogs.questions[0].text.toStdString();
          EXPECT_EQ(Read(v->Pathname), onDisk) << "the outside change stays";
        }
        EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
      }
      for (TFFormular *f : QList<TFFormular *>(host.docs))
        delete f;
    }
}

TEST_F(StructogramTest, TheExportedPictureHoldsTheRightAndBottomBorders) {
  TFStructogram *w = FromPascal("if x > 1 then a := 1 else b := 2; while c < 100000 do c := c * 2 + summe;");
  const TStrAlgorithm *a = w->getAlgorithm();
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path("whole.png"), 1);
  w->Export();
  const QImage picture(Path("whole.png"), "PNG");
  ASSERT_FALSE(picture.isNull());
  const QColor black(Qt::black);
  // the right border runs down the whole list, the bottom border along its whole width
  const int right = a->rct.Right, bottom = a->rctList.Bottom;
  for (int y = a->rct.Bottom + 1; y < bottom; y += 5) // below the title
    EXPECT_EQ(picture.pixelColor(right, y), black) << y;
  for (int x = 1; x < right; x += 5)
    EXPECT_EQ(picture.pixelColor(x, bottom), black) << x;
}

namespace {
constexpr int kWmfLineTo = 0x0213, kWmfPolyline = 0x0325, kWmfTextOut = 0x0A32, kWmfStretchDib = 0x0F43;

// The function numbers of a placeable metafile's records, in order.
QList<int> MetafileRecords(const QByteArray &wmf) {
  QList<int> functions;
  const auto word = [&](qsizetype at) { return int(quint8(wmf[at])) | int(quint8(wmf[at + 1])) << 8; };
  qsizetype at = 22 + 18; // behind the placeable and the metafile header
  while (at + 6 <= wmf.size()) {
    const qsizetype size = qsizetype(word(at)) | qsizetype(word(at + 2)) << 16; // in words
    functions << word(at + 4);
    if (size < 3)
      break;
    at += 2 * size;
  }
  return functions;
}
} // namespace

TEST_F(StructogramTest, ExportWritesThePictureKindOfTheName) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  const QImage bitmap = w->getBitmap();
  EXPECT_EQ(bitmap.size(), w->getAlgorithm()->PictureSize() + QSize(3, 3));
  struct Case {
    const char *answer;
    int filter;
    const char *written;
    const char *format;
  };
  const Case cases[] = {
      {"p.png", 1, "p.png", "PNG"}, {"q", 2, "q.bmp", "BMP"}, {"r", 1, "r.png", "PNG"}, {"s", 3, "s.wmf", nullptr}};
  for (const Case &c : cases) {
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(Path(c.answer), c.filter);
    w->Export();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].request.fileName, Path("Sort"));
    EXPECT_EQ(dialogs.questions[0].request.filter, "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|WMF (*.wmf)|*.wmf|");
    ASSERT_TRUE(QFileInfo::exists(Path(c.written))) << c.written;
    if (c.format) {
      QImage read(Path(c.written), c.format);
      EXPECT_EQ(read.size(), bitmap.size()) << c.written;
    } else {
      const QByteArray wmf = Read(Path(c.written));
      EXPECT_TRUE(wmf.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4))) << "a placeable metafile";
      // Drawn as lines and texts, no picture inside.
      const QList<int> records = MetafileRecords(wmf);
      EXPECT_TRUE(records.contains(kWmfLineTo) || records.contains(kWmfPolyline));
      EXPECT_TRUE(records.contains(kWmfTextOut));
      EXPECT_FALSE(records.contains(kWmfStretchDib));
      EXPECT_TRUE(wmf.contains("a = 1"));
      EXPECT_TRUE(wmf.contains("b = 2"));
    }
  }
  EXPECT_EQ(config->Sourcepath, dir.path());

  // A kind the program does not write is reported; an existing file is replaced only on Yes.
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path("t.gif")).AnswerMessage(mrOk).AnswerSave(Path("p.png")).AnswerMessage(mrNo);
  w->Export();
  EXPECT_FALSE(QFileInfo::exists(Path("t.gif")));
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].type, TMsgDlgType::mtError);
  QFile::resize(Path("p.png"), 0);
  w->Export();
  EXPECT_EQ(QFileInfo(Path("p.png")).size(), 0);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

// A picture that does not fit on the disk leaves the old file as it was and says why.
TEST_F(StructogramTest, AnExportThatDoesNotFitKeepsTheOldPicture) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  const QString old = disk.Path(QStringLiteral("old.png"));
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the old picture");
  }
  disk.Fill();
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(old, 1).AnswerMessage(mrYes).AnswerMessage(mrOk);
  w->Export();
  EXPECT_EQ(Read(old), "the old picture");
  ASSERT_EQ(dialogs.questions.size(), 3);
  EXPECT_EQ(dialogs.questions[2].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[2].text.startsWith(old)) << dialogs.questions[2].text.toStdString();
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("old.png")});
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

TEST_F(StructogramTest, PrintingPutsThePictureOnThePageAtScreenSize) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path("print.pdf"));
  w->Print(printer);
  EXPECT_TRUE(Read(Path("print.pdf")).startsWith("%PDF"));
  // On a page of three times the screen's resolution the picture is three times as wide.
  const double screen = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  QImage page(2000, 2000, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(int(std::lround(3 * screen / 0.0254)));
  page.setDotsPerMeterY(int(std::lround(3 * screen / 0.0254)));
  w->PrintTo(page);
  // The inked part of the page against that of the picture on the screen.
  const auto extent = [](const QImage &image) {
    QSize e;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255))
          e = e.expandedTo(QSize(x + 1, y + 1));
    return e;
  };
  const QSize printed = extent(page), shown = extent(w->getBitmap());
  EXPECT_NEAR(printed.width(), 3 * shown.width(), 4);
  EXPECT_NEAR(printed.height(), 3 * shown.height(), 4);
}

TEST_F(StructogramTest, TheClipboardGetsAllDiagramsOrTheOneUnderTheMouse) {
  TFStructogram *w = FromPascal("a := 1; b := 2;");
  CutOut(w, Chain(w->getAlgorithm())[1], QPoint(300, 200));
  w->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->image().size(), w->getBitmap().size());
  TStrList *piece = w->Doc.Diagrams.last();
  w->curList = piece;
  w->MICopyDiagramClipboard();
  EXPECT_EQ(QApplication::clipboard()->image().size(), piece->PictureSize() + QSize(3, 3));
  // While editing, the clipboard commands work on the editor's text.
  w->DoEdit(Chain(w->getAlgorithm())[0], QString());
  w->EditMemo->selectAll();
  w->CutToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "a = 1");
  w->PasteFromClipboard();
  w->PasteFromClipboard();
  w->CloseEdit(true);
  EXPECT_EQ(Chain(w->getAlgorithm())[0]->text, "a = 1a = 1");
}
