#pragma once
// The drawing surface of a structogram: a QPainter with the canvas rules the diagrams are drawn
// by. A rectangle (l, t, r, b) covers l..r-1 and t..b-1, a line leaves out its end pixel, nothing
// but text is antialiased, and pen, brush and font are state of the canvas.
#include "platform/Colors.h"
#include <QFont>
#include <QPoint>
#include <QString>
#include <QVector>

class QPainter;

class TStrCanvas {
public:
  explicit TStrCanvas(QPainter &painter);

  TColor PenColor = clBlack;
  TColor BrushColor = clWhite;
  bool BrushClear = false; // text and shapes leave the background as it is
  TColor FontColor = clBlack;
  void SetFont(const QFont &font);
  const QFont &Font() const { return FFont; }

  void MoveTo(int x, int y) { FPos = QPoint(x, y); }
  void LineTo(int x, int y);
  QPoint PenPos() const { return FPos; }
  void Polyline(const QVector<QPoint> &points);
  void Rectangle(int l, int t, int r, int b);
  void FillRect(int l, int t, int r, int b);
  void Ellipse(int l, int t, int r, int b);
  // Draws the text with its top left at (x, y); the pen position moves to the text's end.
  void TextOut(int x, int y, const QString &text);
  int TextWidth(const QString &text) const;
  int TextHeight(const QString &text) const;

private:
  QPainter &FPainter;
  QFont FFont;
  QPoint FPos;
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double v);
