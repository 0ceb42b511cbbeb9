#pragma once
// The one place where diagrams meet QPainter. It keeps the drawing rules of the diagrams:
// a rectangle (l, t, r, b) covers l..r-1 and t..b-1, a line leaves out its end pixel, nothing is
// antialiased, and the pen, brush and font state lives here as it does on the class library's
// canvas (text is drawn on an opaque background of the brush colour unless the brush is clear).
#include "platform/Colors.h"
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// A rectangle given by its edges; Right and Bottom lie outside.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect &o) const = default;
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect FromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v);

enum class TPenStyle { psSolid, psDash, psClear };

// Text layout flags of DrawText.
enum TTextFlag : unsigned {
  dtLeft = 0,
  dtCenter = 1,
  dtRight = 2,
  dtVCenter = 4,
  dtWordBreak = 16,
  dtSingleLine = 32,
  dtExpandTabs = 64,
  dtNoPrefix = 2048,
  dtCalcRect = 1024,
  dtEditControl = 8192
};

class TDiagramPainter {
public:
  explicit TDiagramPainter(QPainter &painter);
  QPainter &Painter() { return p_; }

  void SetPen(TColor color, int width = 1, TPenStyle style = TPenStyle::psSolid);
  void SetPenColor(TColor color) { penColor_ = color; }
  TColor PenColor() const { return penColor_; }
  int PenWidth() const { return penWidth_; }
  void SetBrush(TColor color) {
    brushColor_ = color;
    brushClear_ = false;
  }
  void ClearBrush() { brushClear_ = true; }
  TColor BrushColor() const { return brushColor_; }
  bool BrushIsClear() const { return brushClear_; }
  void SetFont(const QFont &font);
  const QFont &Font() const { return font_; }
  void SetFontColor(TColor c) { fontColor_ = c; }
  TColor FontColor() const { return fontColor_; }

  void SetClip(const TRect &r);
  void ClearClip();
  // A picture drawn by parts: only the pixels of thin lines inside the area are worked out, so a
  // line costs what it shows of itself. Empty: everything.
  void SetVisibleArea(const QRect &area) { area_ = area; }
  const QRect &VisibleArea() const { return area_; }

  void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
  void LineTo(int x, int y);
  void Line(QPoint a, QPoint b) {
    MoveTo(a.x(), a.y());
    LineTo(b.x(), b.y());
  }
  void Polyline(const QVector<QPoint> &pts);
  void Polygon(const QVector<QPoint> &pts);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect &r);
  void RoundRect(int l, int t, int r, int b, int cw, int ch);
  // The ellipse inside (l, t, r, b), filled with the brush unless it is clear.
  void Ellipse(int l, int t, int r, int b);
  void SetPixel(int x, int y, TColor c);
  void TextOut(int x, int y, const QString &text);
  // Draws the text into r by the flags; with dtCalcRect only measures and answers the rect.
  TRect DrawText(const TRect &r, const QString &text, unsigned flags);

  // Measurements in the current font.
  int TextWidth(const QString &text) const;
  int TextHeight(const QString &text) const;

private:
  void PlotLine(QPoint a, QPoint b, bool dashed, QVector<QPoint> &out) const;
  void StrokeThin(QPoint a, QPoint b);

  QPainter &p_;
  TColor penColor_ = clBlack, brushColor_ = clWhite, fontColor_ = clBlack;
  int penWidth_ = 1;
  TPenStyle penStyle_ = TPenStyle::psSolid;
  bool brushClear_ = false;
  QFont font_;
  QPoint pos_;
  QRect area_;
};

// The size a text needs when its lines break only at explicit line breaks.
QSize MeasureText(const QFont &font, const QString &text);
// Lines of a text split at CR LF, CR or LF.
QStringList TextLines(const QString &text);
