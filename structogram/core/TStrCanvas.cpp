/*
 * Draws lines, boxes, ellipses and text on a QPainter pixel by pixel, so that shapes cover exactly
 * the coordinates given. Colours, font and pen position are held here and handed to the painter at
 * each drawing call.
 */
#include "structogram/core/TStrCanvas.h"
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstdlib>

// Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

// Only a reference is kept, so the painter must outlive the canvas.
TStrCanvas::TStrCanvas(QPainter &painter) : FPainter(painter), FFont(painter.font()) {
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

void TStrCanvas::SetFont(const QFont &font) { FFont = font; }

// Bresenham from the pen position to (x, y), without the end point.
void TStrCanvas::LineTo(int x, int y) {
  int x0 = FPos.x(), y0 = FPos.y();
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // dy is held negative, so err balances both axes. From (0,0) to (3,1) err starts at 2 and the
  // points are (0,0), (1,0) and (2,1).
  int err = dx + dy;
  QVector<QPoint> points;
  points.reserve(std::max(dx, -dy));
  while (x0 != x || y0 != y) {
    points.append(QPoint(x0, y0));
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
  FPainter.setPen(QPen(TColorToQColor(PenColor), 1));
  FPainter.drawPoints(points.constData(), int(points.size()));
  FPos = QPoint(x, y);
}

// A closed outline gets all its corners, as each line draws the pixel the one before left out.
void TStrCanvas::Polyline(const QVector<QPoint> &points) {
  if (points.isEmpty())
    return;
  MoveTo(points[0].x(), points[0].y());
  for (qsizetype i = 1; i < points.size(); ++i)
    LineTo(points[i].x(), points[i].y());
}

void TStrCanvas::FillRect(int l, int t, int r, int b) {
  if (r > l && b > t)
    FPainter.fillRect(QRect(l, t, r - l, b - t), TColorToQColor(BrushColor));
}

void TStrCanvas::Rectangle(int l, int t, int r, int b) {
  if (r <= l || b <= t)
    return;
  if (!BrushClear)
    FillRect(l, t, r, b);
  // Polyline moves the pen, but a rectangle must leave it where it was.
  const QPoint pos = FPos;
  Polyline({{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}});
  FPos = pos;
}

void TStrCanvas::Ellipse(int l, int t, int r, int b) {
  if (r - l < 2 || b - t < 2)
    return;
  FPainter.setPen(QPen(TColorToQColor(PenColor), 1));
  FPainter.setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(TColorToQColor(BrushColor)));
  // A one pixel pen reaches one pixel past the given size, hence the 1 taken off.
  FPainter.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
  FPainter.setBrush(Qt::NoBrush);
}

void TStrCanvas::TextOut(int x, int y, const QString &text) {
  const QFontMetrics fm(FFont);
  const int w = fm.horizontalAdvance(text);
  if (!BrushClear)
    FPainter.fillRect(QRect(x, y, w, fm.height()), TColorToQColor(BrushColor));
  FPainter.setFont(FFont);
  FPainter.setPen(TColorToQColor(FontColor));
  // Qt places text by its baseline, so the ascent leads down from the top.
  FPainter.drawText(x, y + fm.ascent(), text);
  FPos = QPoint(x + w, y);
}

int TStrCanvas::TextWidth(const QString &text) const { return QFontMetrics(FFont).horizontalAdvance(text); }

int TStrCanvas::TextHeight(const QString &) const { return QFontMetrics(FFont).height(); }
