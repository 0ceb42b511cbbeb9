/*
 * Draws small pictures with QPainter instead of loading them from files. UMLIcon prepares a
 * transparent 16 x 16 pixmap, picks the colours for the light or dark set and passes the index to
 * the drawing function of the list. These functions share the small shapes at the top, which work
 * in pixel coordinates and leave their pen and brush set in the painter, so a caller sets its own
 * again before it draws on. UMLAssociationPicture uses the same line drawing on a wider pixmap.
 */
#include "uml/UMLImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The strokes use line, the inside of shapes paper; accent marks what an action adds or does, and
// red stands for deleting and for connections switched off.
struct Ink {
  QColor line, paper, accent, red;
};

Ink InkFor(bool dark) {
  return dark ? Ink{QColor(0xE8, 0xE8, 0xE8), QColor(0x3A, 0x3F, 0x46), QColor(0x6C, 0xB4, 0xFF),
                    QColor(0xFF, 0x7A, 0x6E)}
              : Ink{QColor(0x30, 0x30, 0x30), QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x6F, 0xD0),
                    QColor(0xC8, 0x32, 0x28)};
}

// A class box: head and one compartment.
void Box(QPainter &g, const Ink &c, QRectF r) {
  g.setPen(QPen(c.line, 1));
  g.setBrush(c.paper);
  g.drawRect(r);
  // The head takes 40 percent of the height: a box from y = 3.5 with height 10 gets its dividing
  // line at 7.5.
  const qreal y = r.top() + r.height() * 0.4;
  g.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

void Plus(QPainter &g, const QColor &col, QPointF m) {
  g.setPen(QPen(col, 1.6));
  g.drawLine(m + QPointF(-3, 0), m + QPointF(3, 0));
  g.drawLine(m + QPointF(0, -3), m + QPointF(0, 3));
}

void Cross(QPainter &g, const QColor &col, QRectF r) {
  g.setPen(QPen(col, 1.8, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(r.topLeft(), r.bottomRight());
  g.drawLine(r.topRight(), r.bottomLeft());
}

// The line from the tip towards from is cut to length 5 and turned by 28 degrees to either side,
// so from gives only the direction. An open head is these two strokes in the current pen; a closed
// one is a triangle, filled with the line colour or with paper.
void ArrowHead(QPainter &g, const Ink &c, QPointF tip, QPointF from, bool open, bool filled) {
  QLineF l(tip, from);
  l.setLength(5);
  QLineF a = l, b = l;
  a.setAngle(l.angle() + 28);
  b.setAngle(l.angle() - 28);
  if (open) {
    g.drawLine(a);
    g.drawLine(b);
    return;
  }
  g.setBrush(filled ? c.line : c.paper);
  g.drawPolygon(QPolygonF({tip, a.p2(), b.p2()}));
}

// The diamond begins at the given point and reaches 6 pixels to the right, 2.5 up and 2.5 down. It
// is not turned with the line, so it suits lines that run from left to right.
void Diamond(QPainter &g, const Ink &c, QPointF at, bool filled) {
  g.setBrush(filled ? c.line : c.paper);
  g.drawPolygon(QPolygonF({at, at + QPointF(3, -2.5), at + QPointF(6, 0), at + QPointF(3, 2.5)}));
}

void Magnifier(QPainter &g, const Ink &c, bool in) {
  g.setPen(QPen(c.line, 1.4));
  g.setBrush(c.paper);
  g.drawEllipse(QRectF(2, 2, 9, 9));
  g.drawLine(QPointF(10, 10), QPointF(14, 14));
  g.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
  if (in)
    g.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

void Note(QPainter &g, const Ink &c, QRectF r) {
  QPainterPath p;
  p.moveTo(r.topLeft());
  p.lineTo(r.right() - 3, r.top());
  p.lineTo(r.right(), r.top() + 3);
  p.lineTo(r.bottomRight());
  p.lineTo(r.bottomLeft());
  p.closeSubpath();
  g.setPen(QPen(c.line, 1));
  g.setBrush(QColor(0xF0, 0xE6, 0x9C));
  g.drawPath(p);
}

void RoundArrow(QPainter &g, const Ink &c) {
  g.setPen(QPen(c.accent, 1.6));
  g.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
  // at 60 degrees and spans 280, which leaves a gap of 80 degrees for the arrow head.
  g.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
  g.setBrush(c.accent);
  g.setPen(Qt::NoPen);
  g.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14, 4.5), QPointF(9.5, 6.5)}));
}

// The cases are the picture numbers that menus and buttons use, so a number must keep its picture.
// Numbers without a case, such as 12 or 14, get the small class box of the default branch.
void Toolbar(QPainter &g, const Ink &c, int i) {
  switch (i) {
  case 0:
    Cross(g, c.line, QRectF(4, 4, 8, 8));
    break; // close
  case 1:
    Box(g, c, QRectF(1.5, 3.5, 10, 10));
    Plus(g, c.accent, {12, 4});
    break; // new class
  case 2:  // open class
    Box(g, c, QRectF(1.5, 5.5, 10, 9));
    g.setPen(QPen(c.accent, 1.6));
    g.drawLine(QPointF(13, 8), QPointF(13, 1.5));
    ArrowHead(g, c, {13, 1}, {13, 8}, true, false);
    break;
  case 3: // insert class
    Box(g, c, QRectF(1.5, 5.5, 10, 9));
    g.setPen(QPen(c.accent, 1.6));
    g.drawLine(QPointF(13, 1), QPointF(13, 7.5));
    ArrowHead(g, c, {13, 8}, {13, 1}, true, false);
    break;
  case 4:
  case 5: // connections on, off
    Box(g, c, QRectF(0.5, 0.5, 6, 6));
    Box(g, c, QRectF(9.5, 9.5, 6, 6));
    // Both pictures are the same but for this colour: 4 draws the connection in the line colour, 5
    // in red.
    g.setPen(QPen(i == 4 ? c.line : c.red, 1.2));
    g.drawLine(QPointF(6.5, 6.5), QPointF(9.5, 9.5));
    break;
  case 6: // attributes and methods
    Box(g, c, QRectF(1.5, 1.5, 13, 13));
    g.setPen(QPen(c.accent, 1));
    for (qreal y : {8.5, 11.5})
      g.drawLine(QPointF(4, y), QPointF(12, y));
    break;
  case 7:
    Magnifier(g, c, false);
    break;
  case 8:
    Magnifier(g, c, true);
    break;
  case 9:
  case 23: // comment, new comment
    Note(g, c, QRectF(2.5, 2.5, 11, 11));
    if (i == 23)
      Plus(g, c.accent, {12, 12});
    break;
  case 10: // layout
    Box(g, c, QRectF(5.5, 0.5, 5, 4));
    Box(g, c, QRectF(0.5, 11.5, 5, 4));
    Box(g, c, QRectF(10.5, 11.5, 5, 4));
    g.setPen(QPen(c.line, 1));
    g.drawLine(QPointF(8, 4.5), QPointF(3, 11.5));
    g.drawLine(QPointF(8, 4.5), QPointF(13, 11.5));
    break;
  case 11:
    RoundArrow(g, c);
    break; // refresh
  case 13: // configuration: a gear
    g.setPen(QPen(c.line, 1.2));
    g.setBrush(c.paper);
    for (int k = 0; k < 8; ++k) {
      // setAngle keeps the start point and the length of 6.5, so the spokes all start in the
      // centre. The circle of radius 4.5 drawn afterwards covers their inner part with paper, and
      // 2 pixels of each stay visible as teeth.
      QLineF spoke(QPointF(8, 8), QPointF(8, 1.5));
      spoke.setAngle(90 + 45 * k);
      g.drawLine(spoke);
    }
    g.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    g.drawEllipse(QRectF(6.5, 6.5, 3, 3));
    break;
  case 16: // interface
    Box(g, c, QRectF(1.5, 3.5, 13, 10));
    g.setPen(QPen(c.accent, 1));
    g.drawEllipse(QRectF(6, 4.5, 4, 4));
    break;
  case 17:
  case 22: // open class, open source
    g.setPen(QPen(c.line, 1));
    g.setBrush(c.paper);
    g.drawRect(QRectF(2.5, 1.5, 10, 13));
    g.setPen(QPen(i == 22 ? c.accent : c.line, 1));
    for (qreal y : {4.5, 7.5, 10.5})
      g.drawLine(QPointF(4.5, y), QPointF(10.5, y));
    break;
  case 18: // connect
    Box(g, c, QRectF(0.5, 4.5, 5, 7));
    Box(g, c, QRectF(10.5, 4.5, 5, 7));
    g.setPen(QPen(c.accent, 1.4));
    g.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
    break;
  default: // further pictures of the list: a small class box
    Box(g, c, QRectF(3.5, 3.5, 9, 9));
    break;
  }
}

// Only 0, 4 and 5 have pictures of their own here; other numbers fall through to the tool bar's
// pictures with the same index.
void UMLList(QPainter &g, const Ink &c, int i) {
  if (i == 0) { // a class: its editing and the classes under "Verbinde mit"
    Box(g, c, QRectF(1.5, 3.5, 12, 10));
    return;
  }
  if (i == 4) {
    Cross(g, c.red, QRectF(3, 3, 10, 10)); // delete
    return;
  }
  if (i == 5) { // copy as picture
    g.setPen(QPen(c.line, 1));
    g.setBrush(c.paper);
    g.drawRect(QRectF(4.5, 4.5, 10, 10));
    g.drawRect(QRectF(1.5, 1.5, 10, 10));
    g.setPen(QPen(c.accent, 1));
    g.drawLine(QPointF(3, 9), QPointF(6, 5));
    g.drawLine(QPointF(6, 5), QPointF(10, 10));
    return;
  }
  Toolbar(g, c, i);
}

// The line of a connection kind from a to b with its end marks; the pen is set by the caller.
void KindLine(QPainter &g, const Ink &c, int i, QPointF a, QPointF b) {
  g.drawLine(a, b);
  // The end marks get a solid pen of their own, otherwise the dashes of kinds 8 and 9 would also
  // break up the arrow head.
  g.setPen(QPen(c.line, 1));
  // Arrows stand at b, the diamond at a, and kind 2 has an arrow at both ends. Kind 6, for
  // example, gets an open arrow at b and a filled diamond at a; 7 and 8 get a hollow triangle at
  // b; 0 and 10 stay a plain line.
  if (i == 1 || i == 2 || i == 4 || i == 6 || i == 9)
    ArrowHead(g, c, b, a, true, false);
  if (i == 2)
    ArrowHead(g, c, a, b, true, false);
  if (i == 3 || i == 4)
    Diamond(g, c, a, false);
  if (i == 5 || i == 6)
    Diamond(g, c, a, true);
  if (i == 7 || i == 8)
    ArrowHead(g, c, b, a, false, false);
}

// Numbers 0 to 9 are connection kinds and go to KindLine; from 10 on they are actions of the menu.
// A number above 12 shows the self connection.
void Association(QPainter &g, const Ink &c, int i) {
  const QPointF a(1, 12), b(15, 4);
  QPen pen(c.line, 1);
  if (i == 8 || i == 9)
    pen.setStyle(Qt::DashLine);
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
  switch (i) {
  case 0:
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
    KindLine(g, c, i, a, b);
    break;
  case 10: // turn
    g.setPen(QPen(c.accent, 1.4));
    g.drawLine(QPointF(2, 5), QPointF(14, 5));
    g.drawLine(QPointF(2, 11), QPointF(14, 11));
    ArrowHead(g, c, {14, 5}, {2, 5}, true, false);
    ArrowHead(g, c, {2, 11}, {14, 11}, true, false);
    break;
  case 11:
    Cross(g, c.red, QRectF(3, 3, 10, 10));
    break;   // delete
  case 12: { // multiplicity
    QFont f = g.font();
    f.setPixelSize(9);
    g.setFont(f);
    g.setPen(c.line);
    g.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1..*"));
    break;
  }
  default: // self connection
    Box(g, c, QRectF(1.5, 6.5, 9, 8));
    g.setPen(QPen(c.line, 1));
    g.drawLine(QPointF(7, 6.5), QPointF(7, 2));
    g.drawLine(QPointF(7, 2), QPointF(14, 2));
    g.drawLine(QPointF(14, 2), QPointF(14, 10));
    g.drawLine(QPointF(14, 10), QPointF(10.5, 10));
    break;
  }
}

void Align(QPainter &g, const Ink &c, int i) {
  g.setPen(QPen(c.accent, 1));
  // Numbers 0 to 2 align along a vertical guide, 3 to 5 along a horizontal one; the remainder by 3
  // chooses the near edge, the middle or the far edge.
  const bool vertical = i < 3;
  const qreal guide = i % 3 == 0 ? 1.5 : i % 3 == 1 ? 8 : 14.5;
  if (vertical)
    g.drawLine(QPointF(guide, 0), QPointF(guide, 16));
  else
    g.drawLine(QPointF(0, guide), QPointF(16, guide));
  g.setPen(QPen(c.line, 1));
  g.setBrush(c.paper);
  const qreal lengths[] = {11, 7};
  for (int k = 0; k < 2; ++k) {
    const qreal len = lengths[k], across = 3 + 6 * k;
    // The two bars touch the guide or are centred on it. With lengths 11 and 7 the middle
    // alignment starts them at 2.5 and 4.5, the far edge at 3.5 and 7.5.
    const qreal start = i % 3 == 0 ? 1.5 : i % 3 == 1 ? 8 - len / 2 : 14.5 - len;
    if (vertical)
      g.drawRect(QRectF(start, across, len, 4));
    else
      g.drawRect(QRectF(across, start, 4, len));
  }
}

} // namespace

QIcon UMLIcon(TUMLImageList list, int index, bool dark) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  const Ink c = InkFor(dark);
  switch (list) {
  case TUMLImageList::UMLToolbar:
    Toolbar(g, c, index);
    break;
  case TUMLImageList::UML:
    UMLList(g, c, index);
    break;
  case TUMLImageList::Assoziationen:
    Association(g, c, index);
    break;
  case TUMLImageList::Align:
    Align(g, c, index);
    break;
  }
  // Painting ends before the pixmap is copied into the icon.
  g.end();
  return QIcon(pm);
}

QPixmap UMLAssociationPicture(int kind, bool dark) {
  QPixmap pm(52, 21);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  const Ink c = InkFor(dark);
  // A comment connection stops at 36 instead of 47, which leaves room for the note drawn from 37.5
  // on.
  const QPointF a(4, 10.5), b(kind == 10 ? 36 : 47, 10.5);
  QPen pen(c.line, 1);
  // Implementation, instance and comment connections are dashed.
  if (kind == 8 || kind == 9 || kind == 10)
    pen.setStyle(Qt::DashLine);
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
  KindLine(g, c, kind, a, b);
  if (kind == 10)
    Note(g, c, QRectF(37.5, 4.5, 11, 12));
  g.end();
  return pm;
}
