/*
 * Paints the small pictures of the sequence window with QPainter onto transparent pixmaps, so no
 * image files are needed. Toolbar picks a drawing by index and builds it from the helpers for
 * arrow, box and figure; the message pictures use the same arrow helper, so a kind looks alike in
 * the menu and in the dialog. The dark flag changes the stroke colour through Ink, while the
 * yellow, red and green parts stay the same in both sets.
 */
#include "sequence/SequenceImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor Ink(bool dark) { return dark ? QColor(230, 230, 230) : QColor(40, 40, 40); }
const QColor Yellow(255, 255, 0);

// An arrow of a kind from (x0, y) to (x1, y).
void Arrow(QPainter &p, int kind, int x0, int x1, int y, bool dark) {
  QPen pen(Ink(dark), 1, kind == 2 ? Qt::DotLine : Qt::SolidLine);
  p.setPen(pen);
  p.drawLine(x0, y, x1 - 1, y);
  p.setPen(QPen(Ink(dark), 1));
  // The sign turns the head's base back towards the start. From 4 to 44 at y 10 it is 1 and the
  // head runs (38, 7), (44, 10), (38, 13); from 44 to 4 it is -1 and the base lies at x 10.
  const int dir = x1 > x0 ? 1 : -1, hl = 6, hw = 3;
  const QPolygon head({QPoint(x1 - dir * hl, y - hw), QPoint(x1, y), QPoint(x1 - dir * hl, y + hw)});
  if (kind == 1 || kind == 2) {
    p.drawPolyline(head);
  } else {
    p.setBrush(Ink(dark));
    p.drawPolygon(head);
    // The brush is taken back because later rectangles and ellipses on the same painter would
    // otherwise be filled.
    p.setBrush(Qt::NoBrush);
  }
}

void Box(QPainter &p, const QRect &r, bool dark) {
  p.setPen(QPen(Ink(dark), 1));
  p.setBrush(Yellow);
  p.drawRect(r);
  p.setBrush(Qt::NoBrush);
}

void Figure(QPainter &p, int cx, int top, bool dark) {
  p.setPen(QPen(Ink(dark), 1));
  p.drawEllipse(QRect(cx - 2, top, 4, 4));
  p.drawLine(cx, top + 4, cx, top + 9);
  p.drawLine(cx - 3, top + 6, cx + 3, top + 6);
  p.drawLine(cx, top + 9, cx - 3, top + 13);
  p.drawLine(cx, top + 9, cx + 3, top + 13);
}

QPixmap Blank(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  return pm;
}

QPixmap Toolbar(int index, bool dark) {
  QPixmap pm = Blank(16, 16);
  QPainter p(&pm);
  const QPen ink(Ink(dark), 1.5);
  switch (index) {
  case 0: // close
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.drawLine(4, 4, 11, 11);
    p.drawLine(11, 4, 4, 11);
    break;
  case 1: // lifeline
  case 3: // create lifeline
  case 8: // delete lifeline
    // The three lifeline pictures share the head and the dashed line; a green plus or a red cross
    // is added on top for creating and deleting.
    Box(p, QRect(3, 1, 10, 5), dark);
    p.setPen(QPen(Ink(dark), 1, Qt::DashLine));
    p.drawLine(8, 7, 8, 15);
    if (index == 3) {
      p.setPen(QPen(QColor(0, 140, 0), 2));
      p.drawLine(10, 11, 15, 11);
      p.drawLine(12, 8, 12, 14);
    } else if (index == 8) {
      p.setPen(QPen(QColor(200, 40, 40), 2));
      p.drawLine(10, 9, 15, 14);
      p.drawLine(15, 9, 10, 14);
    }
    break;
  case 2: // actor
    Figure(p, 8, 1, dark);
    break;
  case 4: // zoom out
  case 5: // zoom in
    p.setPen(ink);
    p.drawEllipse(QRect(2, 2, 9, 9));
    p.drawLine(10, 10, 14, 14);
    p.drawLine(4, 6, 9, 6);
    if (index == 5)
      p.drawLine(6, 4, 6, 9);
    break;
  case 6: // new layout
    Box(p, QRect(1, 1, 5, 4), dark);
    Box(p, QRect(10, 1, 5, 4), dark);
    Arrow(p, 0, 3, 13, 11, dark);
    break;
  case 7: { // refresh
    p.setPen(ink);
    // QPainter counts angles in sixteenths of a degree: the arc starts at 30 degrees and spans
    // 300, which leaves a gap of 60 for the arrowhead.
    p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
    p.setBrush(Ink(dark));
    p.drawPolygon(QPolygon({QPoint(11, 1), QPoint(14, 5), QPoint(10, 6)}));
    break;
  }
  case 9: // as text
    p.setPen(ink);
    p.drawRect(3, 1, 10, 14);
    for (int y = 4; y < 14; y += 3)
      p.drawLine(5, y, 11, y);
    break;
  case 10: // configuration
    p.setPen(QPen(Ink(dark), 2));
    p.drawEllipse(QRect(4, 4, 8, 8));
    // Four strokes through the centre, turned by 0, 45, 90 and 135 degrees, give the eight teeth
    // of a wheel. Saving and restoring keeps the turns from adding up.
    for (int i = 0; i < 4; ++i) {
      p.save();
      p.translate(8, 8);
      p.rotate(45.0 * i);
      p.drawLine(-7, 0, 7, 0);
      p.restore();
    }
    break;
  default: // connect
    Arrow(p, 0, 1, 15, 8, dark);
    break;
  }
  return pm;
}

} // namespace

QPixmap SequenceKindPicture(int kind, bool dark) {
  QPixmap pm = Blank(52, 21);
  QPainter p(&pm);
  p.setPen(QPen(Ink(dark), 1, Qt::DashLine));
  p.drawLine(4, 2, 4, 19);
  if (kind == 3) { // creation: the arrow ends at a new head
    Arrow(p, kind, 4, 34, 10, dark);
    Box(p, QRect(34, 5, 14, 10), dark);
  } else {
    p.drawLine(44, 2, 44, 19);
    // A return runs from the right line to the left one, the other kinds from left to right.
    Arrow(p, kind, kind == 2 ? 44 : 4, kind == 2 ? 4 : 44, 10, dark);
    if (kind == 4) {
      p.setPen(QPen(Ink(dark), 1.5));
      p.drawLine(40, 5, 48, 15);
      p.drawLine(48, 5, 40, 15);
    }
  }
  return pm;
}

QIcon SequenceToolbarIcon(int index, bool dark) { return QIcon(Toolbar(index, dark)); }

QIcon SequenceMessageIcon(int index, bool dark) {
  if (index < 5) {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    Arrow(p, index, index == 2 ? 15 : 1, index == 2 ? 1 : 15, 8, dark);
    return QIcon(pm);
  }
  // The entries after the five kinds borrow tool bar pictures: 5 takes 9, 6 takes 7, and the rest
  // takes 8.
  return SequenceToolbarIcon(index == 5 ? 9 : index == 6 ? 7 : 8, dark);
}
