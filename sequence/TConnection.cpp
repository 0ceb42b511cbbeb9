#include "sequence/TConnection.h"

#include "platform/DiagramPainter.h"

#include <QPainter>
#include <cmath>

namespace sequence {

namespace {

int CentreX(const TParticipant *p) { return p->Left + p->Width / 2; }

// Where a message meets its receiver: the centre line, but for a creation message the edge of
// the created head that faces the sender, so that its arrowhead is never under the head.
int ReceiverX(const TMessage &m) {
  if (m.ArrowStyle != TArrowStyle::casNew)
    return CentreX(m.To);
  return CentreX(m.From) <= m.To->Left ? m.To->Left : m.To->Left + m.To->Width;
}

void SetPenBrushArrow(TDiagramPainter &c, const TMessage &m, TColor fg) {
  c.SetPen(fg, 1, TPenStyle::psSolid);
  // A return is dotted; Qt's dot line stands in for the one-pixel dots of the drawing rules.
  if (m.ArrowStyle == TArrowStyle::casReturn) {
    QPen pen = c.Painter().pen();
    pen.setStyle(Qt::DotLine);
    c.Painter().setPen(pen);
  }
}

void DottedLine(TDiagramPainter &c, QPoint a, QPoint b) {
  // Dots every other pixel, the end pixel left out as for every line.
  const int dx = b.x() - a.x(), dy = b.y() - a.y();
  const int n = std::max(std::abs(dx), std::abs(dy));
  for (int i = 0; i < n; i += 2)
    c.SetPixel(a.x() + dx * i / n, a.y() + dy * i / n, c.PenColor());
}

void Segment(TDiagramPainter &c, const TMessage &m, QPoint a, QPoint b) {
  if (m.ArrowStyle == TArrowStyle::casReturn)
    DottedLine(c, a, b);
  else
    c.Line(a, b);
}

bool OpenHead(TArrowStyle s) { return s == TArrowStyle::casAsynchron || s == TArrowStyle::casReturn; }

void Head(TDiagramPainter &c, const TMessage &m, QPoint p1, QPoint tip, QPoint p2, TColor fg, TColor bg) {
  c.SetPen(fg, 1);
  if (OpenHead(m.ArrowStyle)) {
    c.Polyline({p1, tip, p2});
    c.SetPixel(p2.x(), p2.y(), fg);
  } else {
    c.SetBrush(fg);
    c.Polygon({p1, tip, p2});
    c.SetBrush(bg);
  }
}

// The ends of the line: at the edges of the bars drawn there, else on the lifelines' lines; a
// creation message at the created head.
void Ends(const TMessage &m, const TSizes &z, int &start, int &end) {
  const int from = CentreX(m.From);
  const int to = ReceiverX(m);
  const bool leftwards = m.From->Left > m.To->Left;
  const int aw = z.ActivationWidth;
  start = from + (leftwards ? m.FromLeft : m.FromRight) * aw;
  end = m.ArrowStyle == TArrowStyle::casNew ? to : to + (leftwards ? m.ToRight : m.ToLeft) * aw;
}

// Hit rectangle of a segment: 10 pixels on both sides across it and 10 beyond its end.
QRect SegmentHitRect(QPoint a, QPoint b) {
  TRect r;
  if (a.y() == b.y()) {
    r = b.x() > a.x() ? TRect{a.x(), a.y() - 10, b.x() + 10, b.y() + 10}
                      : TRect{b.x() - 10, b.y() - 10, a.x(), a.y() + 10};
  } else {
    r = b.y() > a.y() ? TRect{a.x() - 10, a.y(), b.x() + 10, b.y() + 10}
                      : TRect{b.x() - 10, b.y() - 10, a.x() + 10, a.y()};
  }
  return r.ToQRect();
}

} // namespace

std::array<QPoint, 4> CalcPolyline(const TMessage &m, const TSizes &z) {
  const int cx = CentreX(m.From);
  const QPoint p0(cx + m.FromRight * z.ActivationWidth, m.YPos);
  const QPoint p3(cx + m.ToRight * z.ActivationWidth, m.YPos + z.DistY / 2);
  const int back = m.ArrowStyle == TArrowStyle::casReturn ? z.ActivationWidth : 0;
  return {p0, QPoint(p0.x() + z.DistX - back, p0.y()), QPoint(p0.x() + z.DistX - back, p0.y() + z.DistY / 2), p3};
}

void DrawMessage(TDiagramPainter &c, TMessage &m, const TSizes &z, TColor bg, TColor fg) {
  c.SetFontColor(fg);
  c.SetBrush(bg);
  const int h = c.TextHeight(QStringLiteral("A"));
  if (m.isRecursiv()) {
    const std::array<QPoint, 4> p = CalcPolyline(m, z);
    SetPenBrushArrow(c, m, fg);
    Segment(c, m, p[0], p[1]);
    Segment(c, m, p[1], p[2]);
    Segment(c, m, p[2], p[3]);
    const int sign = p[2].x() > p[3].x() ? 1 : (p[2].x() < p[3].x() ? -1 : 0);
    const int bx = p[3].x() + sign * z.HeadLength;
    Head(c, m, QPoint(bx, p[3].y() - z.HeadHalfWidth), p[3], QPoint(bx, p[3].y() + z.HeadHalfWidth), fg, bg);
    // the text above the path's first stretch
    const int left = p[0].x() + 5 + (m.ArrowStyle == TArrowStyle::casReturn ? z.ActivationWidth : 0);
    const TRect extent = c.DrawText(TRect{0, 0, 0, 0}, m.Message, dtCalcRect | dtNoPrefix | dtExpandTabs);
    TRect r{left, p[0].y() - 1 - extent.Height(), left + extent.Width(), p[0].y() - 1};
    c.DrawText(r, m.Message, dtWordBreak | dtExpandTabs | dtNoPrefix);
    m.TextRect = r.ToQRect();
    return;
  }
  const int fromX = CentreX(m.From);
  const int toX = ReceiverX(m);
  const int dx = toX - fromX;
  if (dx == 0 || std::abs(dx) > 20000) {
    m.TextRect = QRect();
    return;
  }
  const int y = m.YPos;
  // the text beside the start, above the line
  const int w = m.Message.isEmpty() ? 100 : c.TextWidth(m.Message);
  const int x =
      fromX < toX ? fromX + m.FromRight * z.ActivationWidth + 5 : fromX + m.FromLeft * z.ActivationWidth - 5 - w;
  m.TextRect = QRect(x, y - h - 1, w, h);
  if (!m.Message.isEmpty())
    c.DrawText(TRect::FromQRect(m.TextRect), m.Message, dtLeft | dtSingleLine | dtNoPrefix);
  SetPenBrushArrow(c, m, fg);
  int start = 0, end = 0;
  Ends(m, z, start, end);
  // A close message points at the cross on the receiver's line.
  if (m.ArrowStyle == TArrowStyle::casClose)
    end = toX - z.ActivationWidth;
  Segment(c, m, QPoint(start, y), QPoint(end, y));
  // the head at the end, pointing along the message
  const int ux = dx > 0 ? 1 : -1;
  const int baseX = end - z.HeadLength * ux;
  Head(c, m, QPoint(baseX, y - ux * z.HeadHalfWidth), QPoint(end, y), QPoint(baseX, y + ux * z.HeadHalfWidth), fg, bg);
  if (m.ArrowStyle == TArrowStyle::casClose) {
    c.SetPen(fg, 1);
    const int aw2 = 2 * z.ActivationWidth;
    c.Line(QPoint(end, y - z.HeadLength), QPoint(end + aw2, y + z.HeadLength));
    c.Line(QPoint(end + aw2, y - z.HeadLength), QPoint(end, y + z.HeadLength));
  }
  c.SetPen(fg, 1);
}

bool IsClicked(const TMessage &m, QPoint p, const TSizes &z) {
  if (m.isRecursiv()) {
    const std::array<QPoint, 4> q = CalcPolyline(m, z);
    for (int i = 0; i < 3; ++i)
      if (SegmentHitRect(q[size_t(i)], q[size_t(i + 1)]).contains(p))
        return true;
    return false;
  }
  int start = 0, end = 0;
  Ends(m, z, start, end);
  return p.x() >= std::min(start, end) && p.x() <= std::max(start, end) && p.y() >= m.YPos - 10 && p.y() <= m.YPos + 10;
}

} // namespace sequence
