/*
 * Paints the window's icons in code instead of loading them, so one set of shapes serves light and
 * dark styles. An index picks the shape and PensFor supplies the colours; the waste bin is drawn
 * by a shared routine that scales to the rectangle it gets. The popup menu borrows two of its
 * pictures from the tool bar.
 */
#include "structogram/StructogramImages.h"

#include <QPainter>
#include <QPainterPath>

namespace StructogramImages {

namespace {
// The colours of one style: ink for outlines, accent for highlighted parts, fill for the inside of
// shapes.
struct Pens {
  QColor ink, accent, fill;
};
Pens PensFor(bool dark) {
  return dark ? Pens{QColor(225, 225, 225), QColor(120, 180, 255), QColor(70, 70, 70)}
              : Pens{QColor(40, 40, 40), QColor(0, 90, 200), QColor(255, 255, 255)};
}

// Each measure is a fraction of r, so the same bin fits the 16 pixel icon and the larger picture
// of the side strip.
void Bin(QPainter &p, const Pens &c, const QRectF &r) {
  // The line width grows with the picture: 16 pixels give about 1.3, 20 pixels about 1.7.
  p.setPen(QPen(c.ink, r.width() / 12));
  p.setBrush(c.fill);
  const double w = r.width(), h = r.height();
  p.drawRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.25, w * 0.6, h * 0.7));
  p.drawLine(QPointF(r.left() + w * 0.1, r.top() + h * 0.2), QPointF(r.right() - w * 0.1, r.top() + h * 0.2));
  p.drawRect(QRectF(r.left() + w * 0.4, r.top() + h * 0.08, w * 0.2, h * 0.12));
  // Three ribs at fractions of the width; in a 16 pixel bin they stand at about x = 6.1, 8 and
  // 9.9.
  for (double f : {0.38, 0.5, 0.62})
    p.drawLine(QPointF(r.left() + w * f, r.top() + h * 0.35), QPointF(r.left() + w * f, r.top() + h * 0.85));
}
} // namespace

// The index equals the position of the action in the tool bar, with 14 for the bin after the last
// button. An index without a case gives a fully transparent picture.
QPixmap ToolBar(int index, bool dark) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const Pens c = PensFor(dark);
  // These are the defaults for the plain line icons; cases that need a thicker pen, a brush or
  // smoothing set their own.
  p.setPen(QPen(c.ink, 1));
  p.setBrush(Qt::NoBrush);
  // A one pixel outline of this rectangle runs from x = 1 to 14 and from y = 2 to 13, one more
  // than width and height suggest. The inner lines of the element icons end on these coordinates
  // to meet the border.
  const QRect box(1, 2, 13, 11);
  switch (index) {
  case 0: // close
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.ink, 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    break;
  case 1: // statement
    p.drawRect(box);
    p.drawLine(4, 7, 11, 7);
    break;
  case 2: // if else
    p.drawRect(box);
    p.drawLine(1, 2, 8, 7);
    p.drawLine(14, 2, 8, 7);
    p.drawLine(1, 7, 14, 7);
    p.drawLine(8, 7, 8, 13);
    break;
  case 3: // switch
    p.drawRect(box);
    p.drawLine(1, 2, 11, 7);
    p.drawLine(1, 7, 14, 7);
    p.drawLine(5, 7, 5, 13);
    p.drawLine(9, 7, 9, 13);
    p.drawLine(11, 5, 11, 13);
    break;
  case 4: // while
    p.drawRect(box);
    p.drawLine(4, 6, 14, 6);
    p.drawLine(4, 6, 4, 13);
    break;
  case 5: // do while
    p.drawRect(box);
    p.drawLine(4, 2, 4, 9);
    p.drawLine(4, 9, 14, 9);
    break;
  case 6: // for
    p.drawRect(box);
    p.drawLine(4, 6, 14, 6);
    p.drawLine(4, 6, 4, 13);
    p.drawLine(4, 10, 14, 10);
    break;
  case 7: // sub-program
    p.drawRect(box);
    p.drawLine(3, 2, 3, 13);
    p.drawLine(12, 2, 12, 13);
    break;
  case 8: // break
    p.drawRect(box);
    p.drawLine(1, 7, 5, 2);
    p.drawLine(1, 7, 5, 13);
    break;
  case 9: // algorithm
    p.drawRect(QRect(1, 1, 13, 13));
    p.fillRect(QRect(2, 2, 12, 3), c.accent);
    p.drawRect(QRect(3, 6, 9, 6));
    break;
  case 10: { // Pascal code
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c.accent);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("P"));
    break;
  }
  // Both zoom icons share the lens, the handle and the horizontal stroke; only index 12 adds the
  // vertical stroke that turns minus into plus.
  case 11: // zoom out
  case 12: // zoom in
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.ink, 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (index == 12)
      p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    break;
  case 13: // puzzle
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c.accent);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(2, 5, 9, 9));
    p.drawEllipse(QRectF(4.5, 1, 4, 5));
    p.drawEllipse(QRectF(9.5, 7.5, 5, 4));
    break;
  case 14: // waste bin
    p.setRenderHint(QPainter::Antialiasing);
    Bin(p, c, QRectF(0, 0, 16, 16));
    break;
  }
  return pm;
}

QPixmap WasteBin(bool dark, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  Bin(p, PensFor(dark), QRectF(0, 0, size, size));
  return pm;
}

// Indices 0 to 4 have a case of their own, and any other index gives the configuration picture, so
// the result is never empty.
QPixmap Popup(int index, bool dark) {
  switch (index) {
  case 0: { // delete
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    return pm;
  }
  case 1: { // copy
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const Pens c = PensFor(dark);
    p.setPen(c.ink);
    p.setBrush(c.fill);
    p.drawRect(1, 1, 9, 10);
    p.drawRect(5, 4, 9, 10);
    return pm;
  }
  // The code and puzzle entries look like their tool bar buttons because they use the same
  // drawing.
  case 2:
    return ToolBar(10, dark);
  case 3:
    return ToolBar(13, dark);
  case 4: { // font
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(PensFor(dark).ink);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    return pm;
  }
  default: { // configuration
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const Pens c = PensFor(dark);
    p.setPen(QPen(c.ink, 2));
    p.drawEllipse(QRectF(4, 4, 8, 8));
    // Eight teeth, one every 45 degrees, each a line from radius 4 to 7 around the centre (8, 8).
    // Save and restore are needed because translate and rotate would otherwise add up from tooth
    // to tooth.
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(8, 8);
      p.rotate(45 * i);
      p.drawLine(QPointF(0, 4), QPointF(0, 7));
      p.restore();
    }
    return pm;
  }
  }
}

} // namespace StructogramImages
