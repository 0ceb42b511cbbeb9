// Structograms far larger than a picture: they open at their start, are drawn wherever they are
// scrolled, and their pictures (export, clipboard, print) stay within bounds.
#include "LongPascal.h"
#include "StructogramWindowSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

namespace {
bool IsDark(QRgb c) { return qGray(c) < 128; }

// What the scroll box shows now.
QImage Shown(TFStructogram *w) {
  QCoreApplication::processEvents();
  return w->ScrollBox->viewport()->grab().toImage();
}

int DarkIn(const QImage &image, const QRect &r) {
  int n = 0;
  const QRect in = r.intersected(image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      n += IsDark(image.pixel(x, y));
  return n;
}

QPoint Scrolled(TFStructogram *w) {
  return {w->ScrollBox->horizontalScrollBar()->value(), w->ScrollBox->verticalScrollBar()->value()};
}

// Where a point of the diagram's picture stands in the view.
QPoint InView(TFStructogram *w, const TStrList *d, QPoint p) { return d->ImagePos + p - Scrolled(w); }

// The title and the left frame line of the diagram's first element are in view.
void ExpectStartShown(TFStructogram *w, const TStrList *d) {
  const QImage view = Shown(w);
  const QPoint title = InView(w, d, d->textPos);
  EXPECT_TRUE(view.rect().contains(title)) << title.x() << "," << title.y();
  EXPECT_GT(DarkIn(view, QRect(title, QSize(d->TextWidth(d->text), d->LineHeight))), 30) << "the title";
  const QPoint corner = InView(w, d, QPoint(d->next->rct.Left, d->next->rct.Top));
  const int rows = std::min(view.height() - corner.y(), d->next->rct.Height());
  ASSERT_GT(rows, 20);
  EXPECT_EQ(DarkIn(view, QRect(corner.x(), corner.y(), 1, rows)), rows) << "the left edge";
}
} // namespace

TEST_F(StructogramTest, AWideStructogramShowsItsStartAndIsDrawnWhereverItIsScrolled) {
  TFStructogram *w = FromPascal(WideProcedure(), QStringLiteral("Wide.jsg"));
  const TStrAlgorithm *a = w->getAlgorithm();
  ASSERT_GT(a->PictureSize().width(), 65535);
  ASSERT_TRUE(w->ScrollBox->viewport()->isVisible());
  EXPECT_EQ(Scrolled(w), QPoint(0, 0));
  ExpectStartShown(w, a);
  EXPECT_TRUE(a->Image.isNull()) << "no whole picture of a diagram this large";

  // Far right: the right frame line runs down the view, and the view is not blank.
  QScrollBar *h = w->ScrollBox->horizontalScrollBar();
  h->setValue(h->maximum());
  QImage view = Shown(w);
  const TStrElement *first = a->next;
  const QPoint right = InView(w, a, QPoint(first->rct.Right, first->rct.Top));
  ASSERT_TRUE(view.rect().contains(right)) << right.x();
  const int rows = std::min(view.height() - right.y(), first->rct.Height());
  EXPECT_EQ(DarkIn(view, QRect(right.x(), right.y(), 1, rows)), rows);
  EXPECT_GT(DarkIn(view, view.rect()), 2000);
  // And in the middle.
  h->setValue(h->maximum() / 2);
  view = Shown(w);
  EXPECT_GT(DarkIn(view, view.rect()), 2000);

  // Generated again after the user has scrolled away, it shows its start again.
  w->RenewFromText(WideProcedure(7));
  EXPECT_EQ(Scrolled(w), QPoint(0, 0));
  ExpectStartShown(w, w->getAlgorithm());
}

TEST_F(StructogramTest, ATallStructogramIsDrawnDownToItsEnd) {
  TFStructogram *w = FromPascal(TallProcedure(), QStringLiteral("Tall.jsg"));
  const TStrAlgorithm *a = w->getAlgorithm();
  ASSERT_GT(a->PictureSize().height(), 32767);
  ExpectStartShown(w, a);
  QScrollBar *v = w->ScrollBox->verticalScrollBar();
  v->setValue(v->maximum());
  const QImage view = Shown(w);
  // The bottom frame line of the last element runs along its width; the shadow lies below.
  const TStrElement *last = a->Last();
  const QPoint bottom = InView(w, a, QPoint(last->rct.Left, last->rct.Bottom));
  ASSERT_TRUE(view.rect().contains(bottom)) << bottom.y();
  const int columns = std::min(view.width() - bottom.x(), last->rct.Width());
  EXPECT_EQ(DarkIn(view, QRect(bottom.x(), bottom.y(), columns, 1)), columns);
  EXPECT_GT(DarkIn(view, QRect(bottom.x(), 0, columns, bottom.y())), 500) << "the elements above it";
}

TEST_F(StructogramTest, AFileOpensWithItsAlgorithmInView) {
  struct Row {
    QPoint at;       // where the algorithm stands on the scroll box
    QPoint scrolled; // where the window opens
  } rows[] = {{{100, 150}, {0, 0}}, {{5000, 4000}, {4990, 3990}}, {{300, 9000}, {0, 8990}}};
  for (const Row &r : rows) {
    TFStructogram *made = FromPascal("a := 1; while a < 10 do a := a * 2;", QStringLiteral("Far.jsg"));
    made->getAlgorithm()->ImagePos = r.at;
    made->Save(false);
    made->Close();
    QCoreApplication::processEvents();
    auto *w = new TFStructogram(&host.window);
    ASSERT_TRUE(w->Open(Path("Far.jsg")));
    // As far as the scroll box reaches.
    const QPoint most(w->ScrollBox->horizontalScrollBar()->maximum(), w->ScrollBox->verticalScrollBar()->maximum());
    EXPECT_EQ(Scrolled(w), QPoint(std::min(r.scrolled.x(), most.x()), std::min(r.scrolled.y(), most.y())))
        << r.at.x() << "," << r.at.y();
    ExpectStartShown(w, w->getAlgorithm());
    w->Close();
    QCoreApplication::processEvents();
  }
}

TEST_F(StructogramTest, PicturesOfAStructogramLargerThanAPictureAreRefusedWithItsSize) {
  TFStructogram *w = FromPascal(WideProcedure(), QStringLiteral("Wide.jsg"));
  const QSize size = w->PicturesRect().size();
  ASSERT_FALSE(TFStructogram::FitsInPicture(size));
  EXPECT_TRUE(w->getBitmap().isNull());
  const QString width = QString::number(size.width());
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(Path("wide.png"), 1).AnswerMessage(mrOk);
    w->Export();
    EXPECT_FALSE(QFileInfo::exists(Path("wide.png")));
    ASSERT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(dialogs.questions[1].type, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogs.questions[1].text.contains(width)) << qPrintable(dialogs.questions[1].text);
    EXPECT_TRUE(dialogs.questions[1].text.contains(QStringLiteral("32000"))) << qPrintable(dialogs.questions[1].text);
  }
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w->CopyToClipboard();
    w->curList = w->getAlgorithm();
    w->MICopyDiagramClipboard();
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
  }
  // Its metafile needs no picture: lines and texts are drawn as they are.
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(Path("wide.wmf"), 3);
    w->Export();
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(Read(Path("wide.wmf")).startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)));
  }
  // Printing makes it smaller until all of it fits on the page, its proportions kept.
  QImage page(800, 1100, QImage::Format_RGB32);
  page.fill(Qt::magenta);
  page.setDotsPerMeterX(int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchX() / 0.0254)));
  page.setDotsPerMeterY(int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 0.0254)));
  w->PrintTo(page);
  const QRect all = w->PicturesRect();
  const int high = int(std::floor(all.height() * double(page.width()) / all.width()));
  EXPECT_NE(page.pixelColor(page.width() - 1, 0), QColor(Qt::magenta)) << "drawn across the whole width";
  EXPECT_NE(page.pixelColor(0, std::max(0, high - 1)), QColor(Qt::magenta));
  EXPECT_EQ(page.pixelColor(0, high + 1), QColor(Qt::magenta)) << "the page below the diagram is untouched";
  // Its end is on the page as well as its start.
  EXPECT_GT(DarkIn(page, QRect(0, 0, page.width() / 10, high)), 20);
  EXPECT_GT(DarkIn(page, QRect(page.width() * 9 / 10, 0, page.width() / 10, high)), 20);
}
