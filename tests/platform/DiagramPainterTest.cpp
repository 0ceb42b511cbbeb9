// The painter adapter's pixel rules: rectangles without their right and bottom edge, lines
// without their end pixel, dashes, pen widths of rounded rectangles, rounding halves to even.
#include "platform/DiagramPainter.h"

#include <QImage>
#include <QPainter>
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
  EXPECT_EQ(img.pixelColor(14, 11), black);   // the last pixel inside
  EXPECT_EQ(img.pixelColor(15, 11), white);   // the right edge lies outside
  EXPECT_EQ(img.pixelColor(14, 12), white);   // and so does the bottom edge
  EXPECT_EQ(img.pixelColor(10, 8), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(29, 20), black);
  EXPECT_EQ(img.pixelColor(30, 20), white);   // the line leaves out its end pixel
  EXPECT_EQ(img.pixelColor(22, 31), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(23, 31), white);
  EXPECT_EQ(img.pixelColor(17, 38), black);   // dashes: 18 drawn ...
  EXPECT_EQ(img.pixelColor(18, 38), white);   // ... 6 left out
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
