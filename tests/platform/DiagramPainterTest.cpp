// The painter adapter's pixel rules: rectangles without their right and bottom edge, lines
// without their end pixel, dashes, pen widths of rounded rectangles, rounding halves to even.
#include "platform/DiagramPainter.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(Painter, RectanglesExcludeRightAndBottomAndLinesOmitTheirEnd) {
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    TDiagramPainter painter(p);
    painter.SetPen(clBlack);
    painter.SetBrush(clRed);
    painter.Rectangle(5, 5, 15, 12);
    painter.MoveTo(20, 20);
    painter.LineTo(30, 20);
    painter.SetBrush(clBlue);
    painter.FillRect({20, 30, 23, 32});
    painter.SetPen(clBlack, 1, TPenStyle::psDash);
    painter.Line({0, 38}, {40, 38});
  }
  const QColor black(Qt::black), white(Qt::white);
  EXPECT_EQ(img.pixelColor(5, 5), black);
  EXPECT_EQ(img.pixelColor(14, 11), black); // the last pixel inside
  EXPECT_EQ(img.pixelColor(15, 11), white); // the right edge lies outside
  EXPECT_EQ(img.pixelColor(14, 12), white); // and so does the bottom edge
  EXPECT_EQ(img.pixelColor(10, 8), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(29, 20), black);
  EXPECT_EQ(img.pixelColor(30, 20), white); // the line leaves out its end pixel
  EXPECT_EQ(img.pixelColor(22, 31), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(23, 31), white);
  EXPECT_EQ(img.pixelColor(17, 38), black); // dashes: 18 drawn ...
  EXPECT_EQ(img.pixelColor(18, 38), white); // ... 6 left out
  EXPECT_EQ(img.pixelColor(24, 38), black);
  // A rounded rectangle takes the pen's width (the rings of a rounded shadow are 2 wide).
  QImage round(40, 40, QImage::Format_RGB32);
  round.fill(Qt::white);
  {
    QPainter p(&round);
    TDiagramPainter painter(p);
    painter.SetPen(clBlack, 2);
    painter.ClearBrush();
    painter.RoundRect(10, 5, 30, 35, 8, 8);
  }
  int ring = 0;
  for (int x = 0; x < 20; ++x)
    ring += round.pixelColor(x, 20) == black;
  EXPECT_EQ(ring, 2);
  EXPECT_EQ(RoundEven(2.5), 2);
  EXPECT_EQ(RoundEven(3.5), 4);
  EXPECT_EQ(RoundEven(-2.5), -2);
}

TEST(Painter, EllipseStaysInsideItsRectangle) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    TDiagramPainter painter(p);
    painter.SetPen(clBlack);
    painter.SetBrush(clRed);
    painter.Ellipse(4, 4, 14, 14);
  }
  const QColor black(Qt::black), white(Qt::white);
  EXPECT_EQ(img.pixelColor(4, 9), black);  // the left edge lies inside
  EXPECT_EQ(img.pixelColor(13, 9), black); // the last column inside
  EXPECT_EQ(img.pixelColor(14, 9), white); // the right edge lies outside
  EXPECT_EQ(img.pixelColor(9, 14), white); // and so does the bottom edge
  EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::red));
}

namespace {
// Bresenham's walk from a to b, without b itself; dashed: 18 pixels drawn, 6 left out.
QImage WalkedLine(QSize size, QPoint a, QPoint b, bool dashed) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  int x0 = a.x(), y0 = a.y();
  const int x1 = b.x(), y1 = b.y();
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (int i = 0; x0 != x1 || y0 != y1; ++i) {
    if ((!dashed || i % 24 < 18) && img.valid(x0, y0))
      img.setPixel(x0, y0, qRgb(0, 0, 0));
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return img;
}
} // namespace

// A picture drawn whole or by parts: lines give the pixels of Bresenham's walk, with a visible
// area those inside it and nothing outside; solid and dashed, in every direction.
TEST(Painter, ALineInAVisibleAreaDrawsItsOwnPixelsThere) {
  const QSize size(90, 70);
  const QRect areas[] = {{20, 15, 31, 22}, {0, 0, 90, 70}, {60, 5, 1, 60}, {3, 40, 80, 1}};
  uint32_t seed = 7;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  for (int k = 0; k < 400; ++k) {
    const QPoint a(next(size.width()), next(size.height()));
    QPoint b(next(size.width()), next(size.height()));
    // Straight lines too, across and down, in both directions, also of one pixel.
    if (k % 4 == 1)
      b.setY(a.y());
    else if (k % 4 == 2)
      b.setX(a.x());
    else if (k % 40 == 3)
      b = a + QPoint(k % 80 == 3 ? 1 : 0, k % 80 == 3 ? 0 : -1);
    const TPenStyle style = k % 3 == 0 ? TPenStyle::psDash : TPenStyle::psSolid;
    const auto draw = [&](const QRect &area) {
      QImage img(size, QImage::Format_RGB32);
      img.fill(Qt::white);
      QPainter p(&img);
      TDiagramPainter painter(p);
      painter.SetPen(clBlack, 1, style);
      painter.SetVisibleArea(area);
      painter.Line(a, b);
      p.end();
      return img;
    };
    const QImage whole = WalkedLine(size, a, b, style == TPenStyle::psDash);
    ASSERT_EQ(draw(QRect()), whole) << k << ": (" << a.x() << "," << a.y() << ")-(" << b.x() << "," << b.y() << ")";
    for (const QRect &area : areas) {
      const QImage part = draw(area);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QRgb expected = area.contains(x, y) ? whole.pixel(x, y) : qRgb(255, 255, 255);
          ASSERT_EQ(part.pixel(x, y), expected)
              << k << ": (" << a.x() << "," << a.y() << ")-(" << b.x() << "," << b.y() << ") at " << x << "," << y;
        }
    }
  }
  // Drawn moved by whole pixels, as a band of a larger picture is, a line gives the same pixels
  // moved, also where it leaves the band.
  for (const QPoint shift : {QPoint(0, 0), QPoint(-13, 0), QPoint(0, -29), QPoint(-40, -50)}) {
    QImage moved(size, QImage::Format_RGB32);
    moved.fill(Qt::white);
    {
      QPainter p(&moved);
      p.translate(shift);
      TDiagramPainter painter(p);
      painter.SetPen(clBlack);
      painter.Line({-5, 60}, {85, 60});
      painter.Line({70, 80}, {70, -8});
      painter.Line({20, 10}, {20, 11});
    }
    const QImage across = WalkedLine(size, QPoint(-5, 60) + shift, QPoint(85, 60) + shift, false);
    const QImage down = WalkedLine(size, QPoint(70, 80) + shift, QPoint(70, -8) + shift, false);
    const QImage dot = WalkedLine(size, QPoint(20, 10) + shift, QPoint(20, 11) + shift, false);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        const bool dark = across.pixel(x, y) != qRgb(255, 255, 255) || down.pixel(x, y) != qRgb(255, 255, 255) ||
                          dot.pixel(x, y) != qRgb(255, 255, 255);
        ASSERT_EQ(moved.pixel(x, y) != qRgb(255, 255, 255), dark)
            << shift.x() << "," << shift.y() << " at " << x << "," << y;
      }
  }
  // A line far longer than the area costs what it shows: a line across two billion pixels.
  QImage img(10, 10, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  TDiagramPainter painter(p);
  painter.SetPen(clBlack);
  painter.SetVisibleArea(QRect(0, 0, 10, 10));
  painter.Line({-1000000000, 5}, {1000000000, 5});
  painter.Line({-1000000000, -1000000000}, {1000000000, 1000000000});
  p.end();
  EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(9, 5), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(3, 4), QColor(Qt::white));
}
