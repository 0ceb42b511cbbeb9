// The compare window's tool bar images, drawn with lines and shapes so that they follow the style.
#include "compare/TextDiffImages.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace TextDiffImages {

// Draws one 16 by 16 tool bar icon, chosen by number, on a transparent pixmap with ink and accent
// colours that suit a dark or light style. The shared painter carries its pen and brush from step
// to step, so each case relies on what was set last. A number without a case gives a fully
// transparent icon.
QIcon DiffImage(int image, bool dark) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = dark ? QColor(230, 230, 230) : QColor(40, 40, 40);
  const QColor accent = dark ? QColor(120, 180, 255) : QColor(0, 90, 200);
  p.setPen(QPen(ink, 1.5));
  auto arrow = [&](QPointF from, QPointF to) {
    p.setPen(QPen(accent, 2));
    p.drawLine(from, to);
    // Dividing by the length gives a unit direction; the floor of 1 keeps equal end points from
    // dividing by zero.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    // The tip lies 2 beyond the end point: from (8, 2) to (8, 12), d is (0, 1), so the head has
    // corners (8, 14), (4, 8) and (12, 8).
    p.drawPolygon(QPolygonF({to + d * 2, to - d * 4 + n * 4, to - d * 4 - n * 4}));
  };
  QFont f = p.font();
  // A size in pixels keeps the text in proportion to the fixed 16 pixel square.
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  switch (image) {
  case 0: // close
    p.setPen(QPen(ink, 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    break;
  case 1: // side by side
    p.drawRect(QRectF(1.5, 2.5, 5.5, 11));
    p.drawRect(QRectF(9, 2.5, 5.5, 11));
    break;
  case 2: // one above the other
    p.drawRect(QRectF(2.5, 1.5, 11, 5.5));
    p.drawRect(QRectF(2.5, 9, 11, 5.5));
    break;
  case 3: // next difference
    arrow({8, 2}, {8, 12});
    break;
  case 4: // previous difference
    arrow({8, 14}, {8, 4});
    break;
  case 5: // source code
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
    p.drawLine(QPointF(5.5, 11), QPointF(9, 11));
    break;
  case 6: // compare
    p.drawRect(QRectF(1.5, 2.5, 5.5, 11));
    p.drawRect(QRectF(9, 2.5, 5.5, 11));
    p.setPen(QPen(accent, 1.5));
    p.drawLine(QPointF(3, 7), QPointF(13, 7));
    p.drawLine(QPointF(3, 10), QPointF(13, 10));
    break;
  case 7: // only the differences
    // The ink pen set before the switch still outlines this filled shape.
    p.setBrush(accent);
    p.drawPolygon(QPolygonF({{2, 3}, {14, 3}, {9.5, 8.5}, {9.5, 14}, {6.5, 12}, {6.5, 8.5}}));
    break;
  case 8:
    arrow({14, 8}, {4, 8});
    break;
  case 9:
    arrow({2, 8}, {12, 8});
    break;
  case 10:
    arrow({8, 14}, {8, 4});
    // The arrow leaves no pen set, so without this the bar at its tip would not show.
    p.setPen(QPen(ink, 2));
    p.drawLine(3, 2, 13, 2);
    break;
  case 11:
    arrow({8, 2}, {8, 12});
    p.setPen(QPen(ink, 2));
    p.drawLine(3, 14, 13, 14);
    break;
  case 12: // ignore case
    p.setPen(ink);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("Aa"));
    break;
  case 13: // ignore blanks
    p.setPen(QPen(ink, 1.5));
    p.drawPolyline(QPolygonF({{2, 8}, {2, 12}, {14, 12}, {14, 8}}));
    break;
  case 14: // paragraph marks
    p.setPen(ink);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(0x00B6)));
    break;
  }
  return QIcon(pm);
}
} // namespace TextDiffImages
