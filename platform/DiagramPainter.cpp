/*
 * Draws lines, shapes and text through a QPainter with pen, brush, font and position kept in the
 * object. The setters just store values; a drawing method hands Qt the colours it needs when it is
 * called. Outlines of Rectangle and Polygon pass through Polyline to LineTo, which sends thin
 * lines to StrokeThin and wide ones to Qt. StrokeThin fills straight solid runs as one rectangle
 * and lets PlotLine work out the pixels of the others. Text is split by TextLines, measured line
 * by line and drawn from the top of its box.
 */
#include "platform/DiagramPainter.h"
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <vector>
#include <cmath>
#include <cstdlib>

int RoundEven(double v) { return int(std::nearbyint(v)); }

TDiagramPainter::TDiagramPainter(QPainter &painter) : p_(painter), font_(painter.font()) {
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setRenderHint(QPainter::TextAntialiasing, true);
}

// A width below 1 becomes 1, so LineTo's test for a thin line holds for 0 and negative widths too.
void TDiagramPainter::SetPen(TColor color, int width, TPenStyle style) {
  penColor_ = color;
  penWidth_ = width < 1 ? 1 : width;
  penStyle_ = style;
}

void TDiagramPainter::SetFont(const QFont &font) { font_ = font; }

void TDiagramPainter::SetClip(const TRect &r) { p_.setClipRect(r.ToQRect()); }

void TDiagramPainter::ClearClip() { p_.setClipping(false); }

// The pixels of Bresenham's line from a to b, without b itself, that lie in the visible area
// (all of them without one); dashed: 18 pixels drawn, 6 left out. The walk steps the longer axis
// every time; after t steps the shorter axis has moved floor((2 * short * t + long) /
// (2 * long)), so the steps that fall into the area are found without walking to them.
void TDiagramPainter::PlotLine(QPoint a, QPoint b, bool dashed, QVector<QPoint> &out) const {
  // Without a visible area the box around both ends stands in for it. It holds the whole line, so
  // the same range and contains tests then reject nothing.
  const QRect area = area_.isEmpty() ? QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                             QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                                     : area_;
  // Widened before subtracting, as the distance between two int coordinates may not fit an int.
  const qint64 dx = std::abs(qint64(b.x()) - a.x()), dy = std::abs(qint64(b.y()) - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  const bool xMajor = dx >= dy;
  const qint64 along = xMajor ? dx : dy, across = xMajor ? dy : dx;
  if (along == 0)
    return;
  const int m0 = xMajor ? a.x() : a.y(), s = xMajor ? sx : sy;
  // Example: from x = 100 to x = 0 with an area of 20 to 50, s is -1, so first is 100 - 50 = 50
  // and last is 100 - 20 = 80. Those steps cover x = 50 down to 20.
  const int lo = xMajor ? area.left() : area.top(), hi = xMajor ? area.right() : area.bottom();
  // Steps t in [0, along) whose coordinate m0 + s * t lies in [lo, hi].
  qint64 first = s > 0 ? qint64(lo) - m0 : qint64(m0) - hi;
  qint64 last = s > 0 ? qint64(hi) - m0 : qint64(m0) - lo;
  first = std::max<qint64>(first, 0);
  // along - 1 keeps b itself out. If the area lies beside the line, first ends up above last and
  // the loop does not run.
  last = std::min<qint64>(last, along - 1);
  for (qint64 t = first; t <= last; ++t) {
    // t counts from a even when the walk starts later, so the dashes keep their place whatever
    // area is visible.
    if (dashed && t % 24 >= 18)
      continue;
    // Example with along = 5 and across = 2: steps 0 to 4 give 0, 0, 1, 1, 2.
    const qint64 moved = (2 * across * t + along) / (2 * along);
    const QPoint p = xMajor ? QPoint(int(a.x() + sx * t), int(a.y() + sy * moved))
                            : QPoint(int(a.x() + sx * moved), int(a.y() + sy * t));
    // The range of steps bounds the longer axis alone; a slanting line can still leave the area on
    // the shorter one.
    if (area.contains(p))
      out.append(p);
  }
}

void TDiagramPainter::StrokeThin(QPoint a, QPoint b) {
  const QTransform &t = p_.transform();
  // The shortcut needs whole pixels on the device: a scaled, rotated or fractionally shifted
  // painter goes through PlotLine instead, and so does a dashed line, which has gaps.
  if (penStyle_ != TPenStyle::psDash && (a.x() == b.x() || a.y() == b.y()) && t.type() <= QTransform::TxTranslate &&
      std::floor(t.dx()) == t.dx() && std::floor(t.dy()) == t.dy()) {
    // A straight solid line is a run of pixels from its start up to its end pixel, which it leaves
    // out: one rectangle of them, as the walk gives them.
    const bool across = a.y() == b.y();
    const qint64 from = across ? a.x() : a.y(), to = across ? b.x() : b.y();
    if (from == to)
      return;
    // The start pixel belongs to the line and the end pixel does not, whichever way it runs: 4 to
    // 10 covers 4..9, 10 to 4 covers 5..10.
    qint64 lo = from < to ? from : to + 1, hi = from < to ? to - 1 : from;
    const qint64 at = across ? a.y() : a.x();
    // Only the pixels on the device (and in the visible area) are drawn.
    QRect bounds = p_.device()
                       ? QRect(0, 0, p_.device()->width(), p_.device()->height()).translated(-int(t.dx()), -int(t.dy()))
                       : QRect();
    // The device's bounds were shifted back by the translation, so they can be intersected with
    // the area, which is in the same coordinates as the line.
    if (!area_.isEmpty())
      bounds = bounds.isNull() ? area_ : bounds.intersected(area_);
    if (bounds.isEmpty())
      return;
    lo = std::max<qint64>(lo, across ? bounds.left() : bounds.top());
    hi = std::min<qint64>(hi, across ? bounds.right() : bounds.bottom());
    if (lo > hi || at < (across ? bounds.top() : bounds.left()) || at > (across ? bounds.bottom() : bounds.right()))
      return;
    const QRect run = across ? QRect(QPoint(int(lo), int(at)), QPoint(int(hi), int(at)))
                             : QRect(QPoint(int(at), int(lo)), QPoint(int(at), int(hi)));
    p_.fillRect(run, TColorToQColor(penColor_));
    return;
  }
  QVector<QPoint> pts;
  PlotLine(a, b, penStyle_ == TPenStyle::psDash, pts);
  if (pts.isEmpty())
    return;
  p_.setPen(QPen(TColorToQColor(penColor_), 1));
  p_.drawPoints(pts.constData(), int(pts.size()));
}

// The position moves even with a clear pen, so a following LineTo starts where this one ended.
void TDiagramPainter::LineTo(int x, int y) {
  QPoint to(x, y);
  if (penStyle_ != TPenStyle::psClear) {
    if (penWidth_ <= 1) {
      StrokeThin(pos_, to);
    } else {
      // Wide lines are left to Qt, with round caps and Qt's own dash pattern; the rule of the left
      // out end pixel is kept by the thin path alone.
      QPen pen(TColorToQColor(penColor_), penWidth_, penStyle_ == TPenStyle::psDash ? Qt::DashLine : Qt::SolidLine,
               Qt::RoundCap, Qt::RoundJoin);
      p_.setPen(pen);
      p_.drawLine(pos_, to);
    }
  }
  pos_ = to;
}

// A segment leaves out its end pixel and the next one begins there, so inner points are still
// drawn. The last point stays undrawn unless the line comes back to its start.
void TDiagramPainter::Polyline(const QVector<QPoint> &pts) {
  if (pts.isEmpty())
    return;
  MoveTo(pts[0].x(), pts[0].y());
  for (int i = 1; i < pts.size(); ++i)
    LineTo(pts[i].x(), pts[i].y());
}

// The filling comes first, without a pen, so that the outline lies on top of it. Repeating the
// first point closes the outline, which also leaves no end pixel missing.
void TDiagramPainter::Polygon(const QVector<QPoint> &pts) {
  if (pts.size() < 2)
    return;
  if (!brushClear_) {
    p_.setPen(Qt::NoPen);
    p_.setBrush(TColorToQColor(brushColor_));
    p_.drawPolygon(pts.constData(), int(pts.size()));
    p_.setBrush(Qt::NoBrush);
  }
  QVector<QPoint> closed = pts;
  closed.append(pts[0]);
  Polyline(closed);
}

// Fills with the brush colour even when the brush is clear; Rectangle tests that before it calls.
void TDiagramPainter::FillRect(const TRect &r) {
  if (r.IsEmpty())
    return;
  p_.fillRect(r.ToQRect(), TColorToQColor(brushColor_));
}

void TDiagramPainter::Rectangle(int l, int t, int r, int b) {
  if (r <= l || b <= t)
    return;
  if (!brushClear_)
    FillRect({l, t, r, b});
  if (penStyle_ == TPenStyle::psClear)
    return;
  // The outline runs on the rectangle's outermost pixels, dashed like any line.
  const int width = penWidth_;
  // The width is lent out as 1 so that LineTo takes the thin path, and put back afterwards.
  penWidth_ = 1;
  // For (0, 0, 10, 5) the corners are (0, 0), (9, 0), (9, 4) and (0, 4), the last pixels inside
  // the excluded right and bottom edges.
  Polyline({{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}});
  penWidth_ = width;
}

void TDiagramPainter::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  if (r <= l || b <= t)
    return;
  p_.setBrush(brushClear_ ? QBrush(Qt::NoBrush) : QBrush(TColorToQColor(brushColor_)));
  if (penStyle_ == TPenStyle::psClear)
    p_.setPen(Qt::NoPen);
  else
    p_.setPen(QPen(TColorToQColor(penColor_), penWidth_));
  // Qt draws a one pixel outline one pixel beyond the width and height given, hence the - 1. cw
  // and ch are whole corner diameters, Qt wants radii.
  p_.drawRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), cw / 2.0, ch / 2.0);
  p_.setBrush(Qt::NoBrush);
}

// Less than 2 pixels either way would leave Qt a width or height of 0 or less. The outline is one
// pixel wide and solid whatever pen width or dash is set.
void TDiagramPainter::Ellipse(int l, int t, int r, int b) {
  if (r - l < 2 || b - t < 2)
    return;
  p_.setBrush(brushClear_ ? QBrush(Qt::NoBrush) : QBrush(TColorToQColor(brushColor_)));
  if (penStyle_ == TPenStyle::psClear)
    p_.setPen(Qt::NoPen);
  else
    p_.setPen(QPen(TColorToQColor(penColor_), 1));
  p_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
  p_.setBrush(Qt::NoBrush);
}

void TDiagramPainter::SetPixel(int x, int y, TColor c) {
  p_.setPen(QPen(TColorToQColor(c), 1));
  p_.drawPoint(x, y);
}

// y is the top of the text, while Qt places text by its baseline; the ascent makes up the
// difference.
void TDiagramPainter::TextOut(int x, int y, const QString &text) {
  QFontMetrics fm(font_);
  int w = fm.horizontalAdvance(text);
  if (!brushClear_)
    p_.fillRect(QRect(x, y, w, fm.height()), TColorToQColor(brushColor_));
  p_.setFont(font_);
  p_.setPen(TColorToQColor(fontColor_));
  p_.drawText(x, y + fm.ascent(), text);
}

TRect TDiagramPainter::DrawText(const TRect &r, const QString &text, unsigned flags) {
  QFontMetrics fm(font_);
  // For a single line the breaks are removed, not replaced by blanks: "a", LF, "b" becomes "ab".
  QStringList lines = (flags & dtSingleLine)
                          ? QStringList{QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))}
                          : TextLines(text);
  if (flags & dtWordBreak) {
    // Break lines that are wider than the rectangle at blanks.
    QStringList broken;
    for (const QString &line : lines) {
      // A rectangle without width gives nothing to break at, so the line stays whole.
      if (r.Width() <= 0 || fm.horizontalAdvance(line) <= r.Width()) {
        broken << line;
        continue;
      }
      QString cur;
      for (const QString &word : line.split(' ')) {
        QString trial = cur.isEmpty() ? word : cur + ' ' + word;
        // Words are gathered until the next one would no longer fit. If "aa bb" fits but "aa bb
        // cc" does not, the lines are "aa bb" and "cc". A single word wider than the rectangle
        // gets a line of its own and is not cut.
        if (!cur.isEmpty() && fm.horizontalAdvance(trial) > r.Width()) {
          broken << cur;
          cur = word;
        } else {
          cur = trial;
        }
      }
      broken << cur;
    }
    lines = broken;
  }
  if (flags & dtExpandTabs)
    for (QString &l : lines)
      l.replace('\t', QStringLiteral("        "));
  // Each line is measured once: a measure shapes the whole line.
  std::vector<int> widths;
  widths.reserve(size_t(lines.size()));
  int w = 0;
  for (const QString &l : lines) {
    widths.push_back(fm.horizontalAdvance(l));
    w = std::max(w, widths.back());
  }
  int h = int(lines.size()) * fm.height();
  // The answer starts at r's top left corner with the measured size, whatever alignment the flags
  // ask for.
  TRect out{r.Left, r.Top, r.Left + w, r.Top + h};
  if (flags & dtCalcRect)
    return out;
  // Like the system's text drawing, the text stays inside its rectangle.
  p_.save();
  // A clip already set is narrowed, not lost, and the restore at the end brings it back.
  p_.setClipRect(r.ToQRect(), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p_.setFont(font_);
  int y = r.Top;
  // Only a single line is centred vertically: with a height of 20 and a line of 14 it starts 3
  // pixels below the top.
  if ((flags & dtVCenter) && (flags & dtSingleLine))
    y = r.Top + (r.Height() - h) / 2;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &l = lines[i];
    const int lw = widths[size_t(i)];
    int x = r.Left;
    if (flags & dtCenter)
      x = r.Left + (r.Width() - lw) / 2;
    else if (flags & dtRight)
      x = r.Right - lw;
    if (!brushClear_)
      p_.fillRect(QRect(x, y, lw, fm.height()), TColorToQColor(brushColor_));
    p_.setPen(TColorToQColor(fontColor_));
    p_.drawText(x, y + fm.ascent(), l);
    y += fm.height();
  }
  p_.restore();
  return out;
}

int TDiagramPainter::TextWidth(const QString &text) const { return QFontMetrics(font_).horizontalAdvance(text); }

int TDiagramPainter::TextHeight(const QString &text) const { return QFontMetrics(font_).height(); }

QStringList TextLines(const QString &text) {
  // Most texts are one line: they are taken as they are, without the expression's pass.
  if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return {text};
  // CR LF stands first, so the pair counts as one break; otherwise a Windows line end would yield
  // an extra empty line. The expression is built once and kept.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  return text.split(breaks);
}

// A tab counts as eight blanks, as DrawText draws it with dtExpandTabs. An empty text is still one
// line, so it has width 0 and the height of a line.
QSize MeasureText(const QFont &font, const QString &text) {
  QFontMetrics fm(font);
  const QStringList lines = TextLines(text);
  int w = 0;
  for (const QString &l : lines)
    w = std::max(w, fm.horizontalAdvance(QString(l).replace('\t', QStringLiteral("        "))));
  return QSize(w, int(lines.size()) * fm.height());
}
