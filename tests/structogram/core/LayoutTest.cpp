#include "structogram/core/StructogramTestSupport.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStructogramSettings.h"
#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// An else-if chain of the given depth behind at, every branch a statement.
void AddElseIfChain(TStrList *d, TStrElement *at, int depth) {
  TStrListHead *into = nullptr;
  for (int i = 0; i < depth; ++i) {
    auto *e = new TStrIf(d);
    e->text = QStringLiteral("n = %1").arg(i);
    e->then_elem->next->text = QStringLiteral("x := %1").arg(i);
    if (!into) {
      d->insert(at, e);
    } else {
      TStrElement *placeholder = into->next;
      d->insert(into, e);
      d->deleteElem(placeholder);
    }
    into = e->else_elem;
  }
  if (into)
    into->next->text = QStringLiteral("x := none");
}

// A diagram with every kind of element, nested.
void Fill(TStrAlgorithm &a) {
  a.text = QStringLiteral("Algorithmus Mixed(a, b)");
  TStrElement *at = &a;
  auto add = [&](TStrElement *where, TStrElement *e) {
    a.insert(where, e);
    return e;
  };
  at = add(at, Statement(&a, QStringLiteral("first line\r\nsecond line")));
  auto *sw = static_cast<TStrSwitch *>(add(at, new TStrSwitch(&a)));
  sw->text = QStringLiteral("k");
  sw->case_elems[0]->Label()->text = QStringLiteral("1,\r\n2");
  sw->case_elems[1]->Label()->text = QStringLiteral("3");
  auto *w = new TStrWhile(&a);
  w->text = QStringLiteral("wiederhole solange a long condition of the loop");
  a.insert(sw->case_elems[1]->First(), w);
  auto *r = new TStrRepeat(&a);
  r->text = QStringLiteral("until done");
  a.insert(w->do_elem->next, r);
  AddElseIfChain(&a, r->do_elem->next, 4);
  auto *sub = new TStrSubprogram(&a);
  sub->text = QStringLiteral("Call");
  a.insert(sw, sub);
  auto *ex = new TStrExit(&a);
  a.insert(sub, ex);
}

QList<QList<int>> Geometry(const TStrList &d) {
  QList<QList<int>> g;
  g.append({d.rct.Left, d.rct.Top, d.rct.Right, d.rct.Bottom, d.rctList.Bottom});
  CollectGeometry(d.next, g);
  return g;
}

// The rules every laid-out list keeps: its elements stand below each other, touching, from the
// list's left to its right edge, and compound elements frame their lists.
void ExpectNested(const TStrListHead *h, const TStrList &d) {
  const TStrElement *first = h->next;
  int top = h->rct.Top;
  for (const TStrElement *e = first; e; e = e->next) {
    EXPECT_EQ(e->rct.Top, top) << qPrintable(e->debug());
    EXPECT_EQ(e->rct.Left, h->rct.Left) << qPrintable(e->debug());
    EXPECT_EQ(e->rct.Right, h->rct.Right) << qPrintable(e->debug());
    top = e->rct.Bottom;
    const int head = d.getWidthHeigthOfText(e->text).height();
    if (const auto *i = dynamic_cast<const TStrIf *>(e)) {
      // a line more than the condition, for yes and no below it
      EXPECT_EQ(i->then_elem->rct.Left, i->rct.Left);
      EXPECT_EQ(i->else_elem->rct.Left, i->then_elem->rct.Right);
      EXPECT_EQ(i->else_elem->rct.Right, i->rct.Right);
      EXPECT_EQ(i->then_elem->rct.Top, i->rct.Top + head + d.LineHeight);
      EXPECT_EQ(i->else_elem->rct.Top, i->rct.Top + head + d.LineHeight);
      EXPECT_EQ(i->then_elem->Last()->rct.Bottom, i->rct.Bottom);
      EXPECT_EQ(i->else_elem->Last()->rct.Bottom, i->rct.Bottom);
    } else if (const auto *sw = dynamic_cast<const TStrSwitch *>(e)) {
      EXPECT_EQ(sw->case_elems.first()->rct.Left, sw->rct.Left);
      EXPECT_EQ(sw->case_elems.last()->rct.Right, sw->rct.Right);
      for (const TStrListHead *c : sw->case_elems)
        EXPECT_EQ(c->Last()->rct.Bottom, sw->rct.Bottom);
    } else if (const auto *w = dynamic_cast<const TStrWhile *>(e)) {
      EXPECT_EQ(w->do_elem->rct.Left, w->rct.Left + 22);
      EXPECT_EQ(w->do_elem->rct.Right, w->rct.Right);
      if (w->Kind == kRepeat) {
        EXPECT_EQ(w->do_elem->rct.Top, w->rct.Top);
        EXPECT_EQ(w->rct.Bottom, w->do_elem->rct.Bottom + head);
      } else {
        EXPECT_EQ(w->do_elem->rct.Top, w->rct.Top + w->getLines() * d.LineHeight);
        EXPECT_EQ(w->do_elem->Last()->rct.Bottom, w->rct.Bottom);
      }
    }
    for (const TStrListHead *l : e->Lists())
      if (e->Kind != kSwitch)
        ExpectNested(l, d);
  }
  EXPECT_EQ(top, h->rct.Bottom);
}

bool IsDark(QRgb c) { return qGray(c) < 128; }
} // namespace

TEST(StrLayout, DefaultWidthFollowsTheFontSize) {
  for (const auto &[points, width] : {std::pair{10, 62}, {12, 75}, {14, 88}}) {
    TStrList d(0, TestFont(points));
    EXPECT_EQ(d.getDefaultRectWidth(), width) << points;
  }
}

TEST(StrLayout, StatementBoxes) {
  TStrList d(0, TestFont());
  const int lh = d.LineHeight;
  struct Row {
    QString text;
    int width, height;
  } rows[] = {{"a", 75, lh}, {"a\r\nb", 75, 2 * lh}, {"a\r\n", 75, 2 * lh}};
  for (const Row &r : rows) {
    TStrStatement s(&d);
    s.text = r.text;
    s.Resize(10, 20);
    EXPECT_EQ(s.rct, (TRect{10, 20, 10 + r.width, 20 + r.height})) << qPrintable(r.text);
    EXPECT_EQ(s.textPos, QPoint(15, 22));
  }
  // a text ending in a line break counts one line in a loop head
  TStrWhile w(&d);
  w.text = "a\r\n";
  w.Resize(0, 0);
  EXPECT_EQ(w.do_elem->rct.Top, lh);
  const QString wide = QStringLiteral("a body statement much wider than its loop head");
  w.do_elem->next->text = wide;
  w.Resize(0, 0);
  EXPECT_EQ(w.rct.Width(), d.getWidthOfLines(wide) + 22);
}

TEST(StrLayout, PuzzleModesKeepTheBoxes) {
  TStrList d(0, TestFont());
  TStrStatement s(&d);
  s.text = "a";
  s.Resize(0, 0);
  const TRect before = s.rct;
  s.text = "a much longer text\r\nwith two lines";
  d.PuzzleMode = 1;
  s.Resize(0, 0);
  EXPECT_EQ(s.rct, before);
  d.PuzzleMode = 2;
  s.Resize(0, 0);
  EXPECT_EQ(s.rct.Width(), before.Width());
  EXPECT_EQ(s.rct.Height(), 2 * d.LineHeight);
}

TEST(StrLayout, AlternativeWidensItsBranchesByHalves) {
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus ";
  auto *i = new TStrIf(&a);
  a.insert(&a, i);
  i->then_elem->next->text = "a";
  i->else_elem->next->text = "b";
  // a condition whose head needs an odd number of pixels more than the two branches
  QString cond = QStringLiteral("condition");
  int excess = 0;
  for (; cond.size() < 60; cond += QLatin1Char('x')) {
    i->text = cond;
    a.ResizeAll();
    excess = i->rct.Width() - 150;
    if (excess > 0 && excess % 2 == 1)
      break;
  }
  ASSERT_EQ(excess % 2, 1);
  // at least half as wide again as the condition, and more where its sides would cut it
  EXPECT_GE(i->rct.Width(), RoundEven(1.5 * a.getWidthOfLines(cond)));
  EXPECT_EQ(i->then_elem->rct.Width(), 75 + excess / 2);
  EXPECT_EQ(i->else_elem->rct.Width(), 75 + excess - excess / 2); // the odd pixel goes right
  EXPECT_EQ(i->else_elem->rct.Left, i->then_elem->rct.Right);
  EXPECT_EQ(i->then_elem->rct.Top, i->rct.Top + 2 * a.LineHeight);
  EXPECT_EQ(i->getHeadHeight(), 2 * a.LineHeight);
  // the condition stands around the split point
  EXPECT_NEAR(i->percent, double(i->then_elem->rct.Width()) / i->rct.Width(), 1e-9);
  EXPECT_EQ(i->textPos.y(), i->rct.Top);
}

TEST(StrLayout, SwitchAlignsItsLabelsAndBottoms) {
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus ";
  auto *sw = new TStrSwitch(&a);
  a.insert(&a, sw);
  sw->text = "k";
  sw->case_elems[0]->Label()->text = "1,\r\n2";
  sw->case_elems[1]->Label()->text = "3";
  a.insert(sw->case_elems[2]->First(), Statement(&a, "two in this case"));
  a.ResizeAll();
  const int top = sw->case_elems[0]->First()->rct.Top;
  for (TStrListHead *h : sw->case_elems) {
    EXPECT_EQ(h->First()->rct.Top, top);
    EXPECT_EQ(h->Label()->rct.Bottom, top);
    EXPECT_EQ(h->rct.Bottom, sw->rct.Bottom);
    EXPECT_EQ(h->Last()->rct.Bottom, sw->rct.Bottom); // the last element stretches down
  }
  for (int c = 1; c < sw->case_elems.size(); ++c)
    EXPECT_EQ(sw->case_elems[c]->rct.Left, sw->case_elems[c - 1]->rct.Right);
  EXPECT_EQ(sw->case_elems.last()->rct.Right, sw->rct.Right);
}

// Alternatives and selections measure their lists once and move them into place; laying the
// lists out a second time at their places gives the same boxes.
TEST(StrLayout, MeasuringOnceMatchesLayingOutTwice) {
  for (int depth : {1, 5, 9}) {
    TStrAlgorithm once(0, TestFont()), twice(0, TestFont());
    for (TStrAlgorithm *a : {&once, &twice}) {
      Fill(*a);
      AddElseIfChain(a, a->Last(), depth);
    }
    twice.MeasureOnce = false;
    once.ResizeAll();
    twice.ResizeAll();
    EXPECT_EQ(Geometry(once), Geometry(twice)) << depth;
    EXPECT_EQ(once.asString(), twice.asString());
  }
}

TEST(StrLayout, ListsNestInTheirElements) {
  TStrAlgorithm a(0, TestFont());
  Fill(a);
  AddElseIfChain(&a, a.Last(), 6);
  a.ResizeAll();
  // the top chain, seen as a list below the title
  TStrListHead top(&a, nullptr, true);
  top.rct = {0, a.next->rct.Top, a.next->rct.Right, a.rctList.Bottom};
  top.next = a.next;
  ExpectNested(&top, a);
  top.next = nullptr;
}

TEST(StrLayout, LayingOutAgainChangesNothing) {
  TStrAlgorithm a(0, TestFont());
  Fill(a);
  a.ResizeAll();
  const auto first = Geometry(a);
  a.ResizeAll();
  EXPECT_EQ(Geometry(a), first);
}

TEST(StrPaint, PictureSizeAndShadow) {
  TSettingsScope scope;
  StoredStructogramSettings().StructogramShadowWidth = 3;
  TStrAlgorithm a(0, TestFont());
  a.text = "Algorithmus x";
  a.insert(&a, Statement(&a, "s"));
  a.ResizeAll();
  a.Paint();
  EXPECT_EQ(a.Image.width(), a.getWidth() + 3 + 1);
  EXPECT_EQ(a.Image.height(), a.getHeight() + 3 + 1);
  // the innermost shadow ring is two thirds of the way from the background to the pen
  const int right = a.next->rct.Right + 3;
  const int midY = (a.next->rct.Top + a.next->rct.Bottom) / 2;
  EXPECT_EQ(a.Image.pixel(right - 2, midY), qRgb(85, 85, 85));
  EXPECT_EQ(a.Image.pixel(right - 1, midY), qRgb(170, 170, 170));
  EXPECT_EQ(a.Image.pixel(right, midY), qRgb(255, 255, 255));
  // the statement's frame includes its right and bottom edge
  EXPECT_TRUE(IsDark(a.Image.pixel(a.next->rct.Right, midY)));
  EXPECT_TRUE(IsDark(a.Image.pixel(a.next->rct.Left + 20, a.next->rct.Bottom)));

  StoredStructogramSettings().StructogramShadowWidth = 0;
  a.Paint();
  EXPECT_EQ(a.Image.width(), a.getWidth() + 1);
  EXPECT_EQ(a.Image.pixel(a.next->rct.Right - 2, a.next->rct.Bottom - 2), qRgb(255, 255, 255));

  // a loose list never has a shadow
  StoredStructogramSettings().StructogramShadowWidth = 3;
  TStrList loose(0, TestFont());
  loose.insert(&loose, Statement(&loose, "s"));
  loose.ResizeAll();
  loose.Paint();
  EXPECT_EQ(loose.Image.width(), loose.getWidth() + 1);
  EXPECT_EQ(loose.Image.height(), loose.getHeight() + 1);
}

TEST(StrPaint, EmptyTitleShowsTheEmptySign) {
  TSettingsScope scope;
  StoredStructogramSettings().StructogramShadowWidth = 0;
  auto darkAfterWord = [](const QString &title) {
    TStrAlgorithm a(0, TestFont());
    a.text = title;
    a.insert(&a, Statement(&a, "s"));
    a.ResizeAll();
    a.Paint();
    const int from = a.textPos.x() + a.TextWidth(QStringLiteral("Algorithmus ")) + 9;
    int dark = 0;
    for (int x = from; x < from + 10 && x < a.Image.width(); ++x)
      for (int y = 0; y < a.rct.Bottom; ++y)
        dark += IsDark(a.Image.pixel(x, y));
    return dark;
  };
  EXPECT_GT(darkAfterWord(QStringLiteral("Algorithmus ")), 4);
  EXPECT_EQ(darkAfterWord(QStringLiteral("Algorithmus x")), 0);
}

TEST(StrPaint, AlternativeLinesMeetTheSplitPoint) {
  TSettingsScope scope;
  StoredStructogramSettings().StructogramShadowWidth = 0;
  TStrList d(0, TestFont());
  auto *i = new TStrIf(&d);
  d.insert(&d, i);
  i->then_elem->next->text = "a";
  i->else_elem->next->text = "b";
  d.ResizeAll();
  d.Paint();
  const int split = i->then_elem->rct.Right, band = i->then_elem->rct.Top;
  // the line between the branches runs from below the head down to the bottom
  for (int y = band + 1; y <= i->rct.Bottom; ++y)
    EXPECT_TRUE(IsDark(d.Image.pixel(split, y))) << y;
  // the head's bottom line spans the element
  for (int x = i->rct.Left; x <= i->rct.Right; ++x)
    EXPECT_TRUE(IsDark(d.Image.pixel(x, band))) << x;
  // the diagonals end short of the split point's column at the head's bottom line
  EXPECT_TRUE(IsDark(d.Image.pixel(i->rct.Left, i->rct.Top + 1)));
}

namespace {
// The part of a diagram's picture in area, drawn by parts.
QImage Part(TStrList &d, const QRect &area) {
  QImage img(area.size(), QImage::Format_RGB32);
  img.fill(Qt::magenta); // what the part leaves undrawn shows
  QPainter p(&img);
  p.translate(-area.topLeft());
  d.PaintPart(p, area);
  return img;
}

// Counts what a painter is asked to draw.
class TCountingEngine : public QPaintEngine {
public:
  TCountingEngine() : QPaintEngine(AllFeatures) {}
  int texts = 0, points = 0, rects = 0;
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState &) override {}
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
  void drawTextItem(const QPointF &, const QTextItem &) override { ++texts; }
  void drawPoints(const QPointF *, int n) override { points += n; }
  void drawPoints(const QPoint *, int n) override { points += n; }
  void drawRects(const QRect *, int n) override { rects += n; }
  void drawRects(const QRectF *, int n) override { rects += n; }
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
  Type type() const override { return User; }
};
class TCountingDevice : public QPaintDevice {
public:
  mutable TCountingEngine engine;
  QPaintEngine *paintEngine() const override { return &engine; }
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth:
    case PdmHeight:
      return 2000;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return 0;
    }
  }
};

// A run of n loops, each holding an alternative of two statements.
void AddLoops(TStrList &d, int n) {
  TAppend add(&d);
  for (int i = 0; i < n; ++i) {
    auto *w = add(new TStrWhile(&d));
    w->text = QStringLiteral("wiederhole solange i < n");
    auto *alt = new TStrIf(&d);
    alt->text = QStringLiteral("a[i] > 0");
    alt->then_elem->next->text = QStringLiteral("s = s + a[i]");
    d.insert(w->do_elem->next, alt);
    d.deleteElem(w->do_elem->next);
  }
}
} // namespace

TEST(StrPaint, APartDrawnAloneEqualsThatPartOfTheWholePicture) {
  TSettingsScope scope;
  StoredStructogramSettings().StructogramShadowWidth = 3;
  TStrAlgorithm a(0, TestFont());
  Fill(a);
  a.ResizeAll();
  a.Paint();
  ASSERT_FALSE(a.Image.isNull());
  const QSize size = a.Image.size();
  // Parts that cut through boxes, lines, diagonals, texts and the shadow, and the whole.
  const QRect areas[] = {QRect(QPoint(0, 0), size),
                         {0, 0, 40, 30},
                         {size.width() / 3, size.height() / 4, 57, 43},
                         {size.width() - 30, size.height() - 20, 30, 20},
                         {13, size.height() / 2, size.width() - 26, 9},
                         {size.width() / 2, 0, 1, size.height()}};
  for (const QRect &area : areas)
    EXPECT_EQ(Part(a, area), a.Image.copy(area))
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

TEST(StrPaint, ADiagramTooLargeForAWholePictureIsDrawnByPartsAtTheCostOfThePart) {
  TSettingsScope scope;
  StoredStructogramSettings().StructogramShadowWidth = 3;
  TStrAlgorithm small(0, TestFont()), large(0, TestFont());
  small.text = large.text = QStringLiteral("Algorithmus Sum");
  AddLoops(small, 20);
  AddLoops(large, 2000);
  small.ResizeAll();
  large.ResizeAll();
  ASSERT_GT(large.PictureSize().height(), 65535);
  large.Paint();
  EXPECT_TRUE(large.Image.isNull()) << "no whole picture of " << large.PictureSize().height() << " pixels";
  EXPECT_EQ(large.Canvas, nullptr);
  // Its start and its end are drawn: the title, and the last loop's frame and the shadow.
  const QImage start = Part(large, QRect(0, 0, 300, 60));
  int dark = 0;
  for (int y = 0; y < large.rct.Bottom; ++y)
    for (int x = 0; x < 300; ++x)
      dark += IsDark(start.pixel(x, y));
  EXPECT_GT(dark, 20) << "the title";
  const TStrElement *last = large.Last();
  const QRect end(0, last->rct.Top - 5, large.PictureSize().width(), large.PictureSize().height() - last->rct.Top + 5);
  const QImage bottom = Part(large, end);
  EXPECT_TRUE(IsDark(bottom.pixel(last->rct.Left + 30, last->rct.Bottom - end.top())));
  EXPECT_EQ(bottom.pixel(last->rct.Right + 1, last->rct.Bottom - end.top()), qRgb(85, 85, 85)); // the shadow
  EXPECT_EQ(bottom.pixelColor(0, end.height() - 1), QColor(Qt::white));

  // The same part of a diagram a hundred times as long asks the painter for the same work.
  const auto work = [](TStrList &d) {
    TCountingDevice device;
    QPainter p(&device);
    d.PaintPart(p, QRect(0, 0, 800, 600));
    p.end();
    return std::vector<int>{device.engine.texts, device.engine.points, device.engine.rects};
  };
  const std::vector<int> few = work(small), many = work(large);
  EXPECT_EQ(Part(small, QRect(0, 0, 800, 600)), Part(large, QRect(0, 0, 800, 600)));
  EXPECT_GT(few[0], 10);
  EXPECT_EQ(many, few);
}
