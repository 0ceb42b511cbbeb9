/*
 * Turns a connection between two boxes, or from a box to itself, into a list of drawing
 * primitives, an outline for collision tests, and end points with the box sides they lie on.
 * Straight connections go from StraightEnds through line, figures and texts to SeparateTexts;
 * loops go from LoopEnds and LoopBends through the outline to the figures and texts. In both,
 * Square gathers offsets first, and term adds the real points as the last step, so widening has to
 * come before term. Primitives are painted in list order, which lets a filled figure cover the
 * line beneath it. Sides count 1 right, 2 top, 3 left, 4 bottom, with y growing downwards.
 */
#include "kivmodel/Components/ConnectionGeometry.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kiv {

// The style decides pen width and dash through PenWidthOf and PenStyleOf. asInheritends alone gets
// csNormal, the 3 pixel pen, and ComputeStraight shortens such a line under its triangle.
TkivConnectionStyle ArrowToConnect(TkivConnectionArrowStyle arrow) {
  switch (arrow) {
  case asInheritends:
    return csNormal;
  case asImplements:
  case asInstanceOf:
  case asComment:
    return csThinDash;
  default:
    return csThin;
  }
}

namespace {

// Tells whether a figure sits at the To end. Styles not listed, such as asAssociation1,
// asAggregation1 and asComment, end there without one.
bool HasToFigure(TkivConnectionArrowStyle a) {
  switch (a) {
  case asAssociation2:
  case asAssociation3:
  case asAggregation2:
  case asComposition2:
  case asInheritends:
  case asImplements:
  case asInstanceOf:
    return true;
  default:
    return false;
  }
}

// Relies on the enum order: the diamond styles must stay contiguous from asAggregation1 to
// asComposition2. ComputeStraight also uses a range that starts at asAssociation3.
bool IsDiamond(TkivConnectionArrowStyle a) { return a >= asAggregation1 && a <= asComposition2; }

void SetMax(int &v, int d) { v = std::max(v, d); }
// Takes d as a positive distance and negates it, so callers pass plain sizes for every direction.
// With v = -10, d = 22 gives -22, while d = 5 leaves -10: an offset never shrinks again.
void SetMin(int &v, int d) { v = std::min(v, -d); }

} // namespace

int ArrowHeadLength(TkivConnectionArrowStyle arrow) { return HasToFigure(arrow) ? 10 : 0; }

// Lengths along the line, used by the loop code: 20 for a diamond, 10 for the open arrow of
// asAssociation3, 0 where the start is bare.
int ArrowStartLength(TkivConnectionArrowStyle arrow) {
  if (IsDiamond(arrow))
    return 20;
  return arrow == asAssociation3 ? 10 : 0;
}

// ---- TSquare ----

namespace {
// Widens one outline point for the side it belongs to: "outward" is the side that enlargeRight
// moves its start point to (below a line leaving to the right, and so on round the box).
void WidenAt(QPoint &p, int side, int dx, int dy, bool outward) {
  // On sides 1 and 3 the line leaves sideways, so the outline grows in y; on 2 and 4 it grows in
  // x. sideNone changes nothing.
  switch (side) {
  case 1:
    outward ? SetMax(p.ry(), dy) : SetMin(p.ry(), dy);
    break;
  case 2:
    outward ? SetMax(p.rx(), dx) : SetMin(p.rx(), dx);
    break;
  case 3:
    outward ? SetMin(p.ry(), dy) : SetMax(p.ry(), dy);
    break;
  case 4:
    outward ? SetMin(p.rx(), dx) : SetMax(p.rx(), dx);
    break;
  default:
    break;
  }
}
} // namespace

// The end point takes the opposite flag because its side faces the other way. For a line from side
// 1 to side 3 with dy = 22, Points[1] and Points[4] both get y = 22, so the same flank of the line
// grows at both ends.
void TSquare::enlargeRight(int von, int bis, int dx, int dy) {
  WidenAt(Points[1], von, dx, dy, true);
  WidenAt(Points[4], bis, dx, dy, false);
}

void TSquare::enlargeLeft(int von, int bis, int dx, int dy) {
  WidenAt(Points[2], von, dx, dy, false);
  WidenAt(Points[3], bis, dx, dy, true);
}

namespace {
// The two outline points that a corner operation widens, by corner 1..4.
constexpr int leftPts[5][2] = {{0, 0}, {1, 4}, {4, 3}, {3, 2}, {2, 1}};
// Matches the point order that term(corner, pl) produces. For corner 1, points 2 and 3 are the
// right edge, 1 and 4 the left, 3 and 4 the top, 1 and 2 the bottom. Changing the order in term
// means changing these four tables too. Row 0 is a filler, as corners count from 1.
constexpr int rightPts[5][2] = {{0, 0}, {2, 3}, {1, 2}, {4, 1}, {3, 4}};
constexpr int topPts[5][2] = {{0, 0}, {3, 4}, {2, 3}, {1, 2}, {4, 1}};
constexpr int bottomPts[5][2] = {{0, 0}, {1, 2}, {4, 1}, {3, 4}, {2, 3}};
bool ValidCorner(int c) { return c >= 1 && c <= 4; }
} // namespace

// An invalid corner leaves the outline as it is; the check also keeps the table index in range.
// The three methods below work the same way.
void TSquare::enlargeLeft(int corner, int dx) {
  if (ValidCorner(corner))
    for (int i : leftPts[corner])
      SetMin(Points[i].rx(), dx);
}
void TSquare::enlargeRight(int corner, int dx) {
  if (ValidCorner(corner))
    for (int i : rightPts[corner])
      SetMax(Points[i].rx(), dx);
}
void TSquare::enlargeTop(int corner, int dy) {
  if (ValidCorner(corner))
    for (int i : topPts[corner])
      SetMin(Points[i].ry(), dy);
}
void TSquare::enlargeBottom(int corner, int dy) {
  if (ValidCorner(corner))
    for (int i : bottomPts[corner])
      SetMax(Points[i].ry(), dy);
}

// Turns the gathered offsets into coordinates: points 1 and 2 belong to the start, 3 and 4 to the
// end. Call it once, after the last enlarge call, since the enlarge methods compare against
// offsets and not positions.
void TSquare::term(QPoint fromP, QPoint toP) {
  Points[1] += fromP;
  Points[2] += fromP;
  Points[3] += toP;
  Points[4] += toP;
}

void TSquare::term(int corner, const std::array<QPoint, 5> &pl) {
  Points[2] += pl[1];
  Points[3] += pl[2];
  Points[4] += pl[3];
  // The three bends give three corners of the outline; the fourth is built from the first and last
  // bend. Which one supplies x depends on whether the loop leaves the box sideways (corners 1 and
  // 3) or up or down (2 and 4).
  if (corner == 1 || corner == 3)
    Points[1] += QPoint(pl[3].x(), pl[1].y());
  else
    Points[1] += QPoint(pl[1].x(), pl[3].y());
}

bool TSquare::LineIntersectsLine(QPointF a1, QPointF a2, QPointF b1, QPointF b2) {
  double d = (a2.x() - a1.x()) * (b2.y() - b1.y()) - (a2.y() - a1.y()) * (b2.x() - b1.x());
  // Parallel lines count as not crossing, even when they lie on top of each other.
  if (d == 0)
    return false;
  double s = ((b1.x() - a1.x()) * (b2.y() - b1.y()) - (b1.y() - a1.y()) * (b2.x() - b1.x())) / d;
  double t = ((b1.x() - a1.x()) * (a2.y() - a1.y()) - (b1.y() - a1.y()) * (a2.x() - a1.x())) / d;
  // s and t are the positions of the crossing along a and b, from 0 to 1. The bounds are strict,
  // so lines that merely meet at an end do not cross. For (0,0)-(10,10) and (0,10)-(10,0), d is
  // -200 and both come out as 0.5.
  return s > 0 && s < 1 && t > 0 && t < 1;
}

// Tests the segment against the four edges, so a segment lying wholly inside the rectangle gives
// false.
bool TSquare::intersects(QPoint p1, QPoint p2, const TRect &r) {
  QPoint tl(r.Left, r.Top), tr(r.Right, r.Top), br(r.Right, r.Bottom), bl(r.Left, r.Bottom);
  return LineIntersectsLine(p1, p2, tl, tr) || LineIntersectsLine(p1, p2, tr, br) ||
         LineIntersectsLine(p1, p2, br, bl) || LineIntersectsLine(p1, p2, bl, tl);
}

bool TSquare::intersects(QPoint p1, QPoint p2, const TSquare &s) {
  const auto &q = s.Points;
  return LineIntersectsLine(p1, p2, q[1], q[2]) || LineIntersectsLine(p1, p2, q[2], q[3]) ||
         LineIntersectsLine(p1, p2, q[3], q[4]) || LineIntersectsLine(p1, p2, q[4], q[1]);
}

bool TSquare::intersects(const TRect &r) const {
  const auto &q = Points;
  return intersects(q[1], q[2], r) || intersects(q[2], q[3], r) || intersects(q[3], q[4], r) ||
         intersects(q[4], q[1], r);
}

// Compares the outlines edge by edge, four against four. An outline that lies completely within
// the other has no crossing edges and gives false.
bool TSquare::intersects(const TSquare &s) const {
  const auto &q = Points;
  return intersects(q[1], q[2], s) || intersects(q[2], q[3], s) || intersects(q[3], q[4], s) ||
         intersects(q[4], q[1], s);
}

// ---- points and sides ----

int getQuadrant(int x, int y, const TRect &r) {
  QPoint c = getCenter(r);
  // Quadrants run 1 upper right, 2 upper left, 3 lower left, 4 lower right. A point level with the
  // centre counts as below it, and one straight above or below it as right.
  bool above = y < c.y(), right = x >= c.x();
  if (above)
    return right ? 1 : 2;
  return right ? 4 : 3;
}

// Expects a point already on the border, as it compares one coordinate at a time. Right and Bottom
// are the first pixels outside the box, hence the + 1 on the other two sides: with Left = 10 and
// Right = 50, x = 9 gives side 3 and x = 50 gives side 1. At a corner the left or right side wins.
int SideOf(QPoint p, const TRect &r) {
  if (r.Left == p.x() + 1)
    return 3;
  if (r.Right == p.x())
    return 1;
  if (r.Top == p.y() + 1)
    return 2;
  if (r.Bottom == p.y())
    return 4;
  return sideNone;
}

bool ParallelCorrection(const TRect &from, const TRect &to, int parallelIndex, int parallelCount, QPoint &fromCenter,
                        QPoint &toCenter) {
  QPoint f = getCenter(from), t = getCenter(to), d = t - f;
  // On false the output points are left untouched, so the caller has to supply centres itself.
  if (d.isNull() || std::abs(d.x()) > 20000 || std::abs(d.y()) > 20000)
    return false;
  if (parallelCount > 0) {
    int offset = 24 * parallelIndex - 12 * parallelCount;
    // Moves both centres by the same amount across the main direction, so the line keeps its
    // slope: a mostly horizontal one shifts up or down, others sideways.
    QPoint move = std::abs(d.x()) > std::abs(d.y()) ? QPoint(0, offset) : QPoint(offset, 0);
    f += move;
    t += move;
  }
  fromCenter = f;
  toCenter = t;
  return true;
}

// ---- straight connections ----

namespace {

// Boxes that share just an edge count as touching here, unlike in Overlap, where the comparison is
// strict.
bool Touch(const TRect &a, const TRect &b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

QPoint RoundPoint(double x, double y) { return QPoint(RoundEven(x), RoundEven(y)); }

TRect Inflate(const TRect &r, int dx, int dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

// The figure clip: the region widened to take in m - h and m + h, so that a figure is never cut;
// its end lies outside the box, and so do these two corners (see ClearOfBox).
TRect FigureClip(TRect region, int side, QPoint m, QPoint h) {
  QPoint a = m + h, b = m - h;
  if (side == 1 || side == 3 || side == 2 || side == 4) {
    // Corners of the figure are pixels, while Bottom and Right are exclusive, so those two need
    // one more to keep the corner pixel visible. With sideNone the region stays as it was.
    region.Top = std::min({region.Top, a.y(), b.y()});
    region.Bottom = std::max({region.Bottom, a.y() + 1, b.y() + 1});
    region.Left = std::min({region.Left, a.x(), b.x()});
    region.Right = std::max({region.Right, a.x() + 1, b.x() + 1});
  }
  return region;
}

// Without a clip argument the primitive carries a default rectangle; PaintShape sets a clip just
// for a rectangle that is not empty.
TShapePrim Prim(TShapePrim::Kind kind, QVector<QPoint> pts, TRect clip = {}) {
  TShapePrim p;
  p.kind = kind;
  p.pts = std::move(pts);
  p.clip = clip;
  return p;
}

// singleLine selects the DrawText flags in PaintShape: the relation of a straight line is drawn on
// one line, the other texts may wrap.
TShapePrim TextPrim(const QString &text, TRect r, bool singleLine) {
  TShapePrim p;
  p.kind = TShapePrim::pkText;
  p.text = text;
  p.textRect = r;
  p.singleLine = singleLine;
  p.fill = TShapePrim::fillBackground;
  return p;
}

// Holds borrowed pointers to the shape being built and the measuring function, so it must not
// outlive the ComputeStraight call that fills it. The label functions append to the shape and
// widen its outline through it.
struct TEndContext {
  int ax, ay;
  int von, bis;
  TConnectionShape *shape;
  const TMeasure *measure;
};

// A role or multiplicity beside its own line: beyond the figure at that end (along from the end
// point), on the side m of the line (a unit normal), a pixel away from the line, and clear of the
// box the line leaves. Lines leaving one box side by side keep their texts apart so.
void PlaceEndLabel(QPoint p, double vx, double vy, double mx, double my, int along, const TRect &box,
                   const QString &text, const TEndContext &c) {
  if (text.isEmpty())
    return;
  const QSize sz = (*c.measure)(text);
  // A margin around the measured text, so that the text keeps a little distance from the line and
  // the box.
  const int w = sz.width() + 6, t = sz.height() + 4;
  // The corners of the rectangle relative to its top left; the top left X then satisfies
  // (X + corner - p) . m >= 1 and (X + corner - p) . v >= along for every corner, tightly.
  const double cornersM = std::min({0.0, w * mx, t * my, w * mx + t * my});
  const double cornersV = std::min({0.0, w * vx, t * vy, w * vx + t * vy});
  // Distance from the origin along m. For a line running right from (100,50) with along 10 and a
  // 40 x 20 label, m = (0,1) gives the rectangle 110,51 to 150,71 below the line, and m = (0,-1)
  // gives 110,29 to 150,49 above it.
  const double acrossM = 1 + p.x() * mx + p.y() * my - cornersM;
  TRect r;
  // Slides the label outwards along the line, 2 pixels at a time, until it is a pixel clear of the
  // box. After 400 pixels it gives up and keeps the last place.
  for (int extra = 0; extra <= 400; extra += 2) {
    const double alongV = along + extra + p.x() * vx + p.y() * vy - cornersV;
    // Converts the two distances back to x and y. This holds only while m and v are unit vectors
    // at right angles.
    const QPoint x = RoundPoint(mx * acrossM + vx * alongV, my * acrossM + vy * alongV);
    r = {x.x(), x.y(), x.x() + w, x.y() + t};
    if (r.Right <= box.Left - 1 || r.Left >= box.Right + 1 || r.Bottom <= box.Top - 1 || r.Top >= box.Bottom + 1)
      break; // clear of the box
  }
  c.shape->prims.append(TextPrim(text, {r.Left, r.Top + 2, r.Right, r.Bottom}, false));
  // Uses the larger side of the label, so the reach holds whichever way the line runs. Both flanks
  // are widened; further labels add to the outline only if they reach further.
  const int reach = std::max(w, t) + along;
  c.shape->Square.enlargeRight(c.von, c.bis, reach + 15, reach);
  c.shape->Square.enlargeLeft(c.von, c.bis, reach + 15, reach);
}

// Line breaks are dropped without a space in their place: "a", break, "b" becomes "ab".
QString OneLine(QString s) {
  s.remove('\r');
  s.remove('\n');
  return s;
}

void PlaceRelation(const QString &relation, const TRect &r, QPoint h, QPoint p1, QPoint p2, const TEndContext &c) {
  if (relation.isEmpty())
    return;
  QString text = OneLine(relation);
  QSize sz = (*c.measure)(text);
  int tw = sz.width(), th = sz.height();
  QPoint mid((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
  // The middle of the line relative to the widened From box tells how the line slopes. In
  // quadrants 1 and 3 it rises to the right, so the free room above it is on the left; in 2 and 4
  // it is on the right.
  int q = getQuadrant(mid.x(), mid.y(), r);
  int top = mid.y() - 1 - th;
  int left = (q == 1 || q == 3) ? mid.x() - std::abs(h.x()) - tw : mid.x() + std::abs(h.x());
  // Angle in degrees, counted upwards as y is flipped. A level line gives 0 in either direction.
  int alpha =
      p1.y() == p2.y() ? 0 : RoundEven(std::atan2(double(p1.y() - p2.y()), double(p2.x() - p1.x())) * 180.0 / M_PI);
  int aa = std::abs(alpha);
  // For a nearly level line a text beside the middle would drift along it, so it is centred
  // instead. From (0,0) to (100,0), h is (0,-10), and a 40 x 12 text gets left 30 and top -13,
  // just above the line.
  if (aa < 25 || std::abs(aa - 180) < 25)
    left = mid.x() + h.x() - tw / 2;
  // A nearly upright line has its text centred in height beside the middle; left still holds the
  // sideways distance from above.
  if (std::abs(aa - 90) < 20)
    top = mid.y() + h.y() - th / 2;
  c.shape->prims.append(TextPrim(text, {left, top, left + tw, top + th}, true));
  // The text lies above the line. That is the left flank for a line running to the right and the
  // right flank for one running to the left.
  if (q == 1 || q == 4)
    c.shape->Square.enlargeLeft(c.von, c.bis, std::abs(h.x()) + tw, th);
  else
    c.shape->Square.enlargeRight(c.von, c.bis, std::abs(h.x()) + tw, th);
}

bool Overlap(const TRect &a, const TRect &b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Texts that would lie on a box or on each other (boxes close together leave no room between
// them) move, each in the order placed, away from the line on their side until they are clear:
// of every box a pixel off, and of the texts before them.
void SeparateTexts(TConnectionShape &s, qsizetype first, const QVector<TRect> &boxes, double nx, double ny) {
  // Grows as texts are settled, so each text gives way to those before it and a settled one never
  // moves again.
  QVector<TRect> placed;
  const QPointF mid((s.FromP.x() + s.ToP.x()) / 2.0, (s.FromP.y() + s.ToP.y()) / 2.0);
  for (qsizetype i = first; i < s.prims.size(); ++i) {
    TShapePrim &p = s.prims[i];
    if (p.kind != TShapePrim::pkText)
      continue;
    const auto blocked = [&](const TRect &r) {
      // The one pixel margin applies to boxes; texts may lie edge to edge with each other.
      const TRect off{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
      return std::any_of(boxes.cbegin(), boxes.cend(), [&](const TRect &b) { return Overlap(off, b); }) ||
             std::any_of(placed.cbegin(), placed.cend(), [&](const TRect &t) { return Overlap(r, t); });
    };
    const TRect start = p.textRect;
    const QPointF centre((start.Left + start.Right) / 2.0, (start.Top + start.Bottom) / 2.0);
    // Finds the flank of the line the text is on, by projecting its centre onto the normal. A text
    // centred exactly on the line moves along the positive normal.
    const double side = (centre.x() - mid.x()) * nx + (centre.y() - mid.y()) * ny < 0 ? -1 : 1;
    TRect r = start;
    // Each try starts from the original place, so rounding errors do not add up on a slanted line.
    // The step limit ends the search when nothing is free, and the last place tried is kept.
    for (int step = 1; blocked(r) && step <= 10000; ++step) {
      const QPoint shift = RoundPoint(side * nx * 2 * step, side * ny * 2 * step);
      r = {start.Left + shift.x(), start.Top + shift.y(), start.Right + shift.x(), start.Bottom + shift.y()};
    }
    p.textRect = r;
    // Stored even for a text that did not move, as a unit vector off the line and one along it.
    p.away = QPointF(side * nx, side * ny);
    p.along = QPointF(-ny, nx);
    placed << r;
  }
}

int PenWidthOf(TkivConnectionStyle s) { return s == csNormal ? 3 : 1; }
TPenStyle PenStyleOf(TkivConnectionStyle s) { return s == csThinDash ? TPenStyle::psDash : TPenStyle::psSolid; }

} // namespace

TStraightEnds StraightEnds(const TRect &fromRect, const TRect &toRect, int parallelIndex, int parallelCount) {
  TStraightEnds e;
  // Touching boxes return the default result; the flag is cleared and the ends are filled in just
  // for boxes that lie apart.
  if (Touch(fromRect, toRect))
    return e;
  e.touching = false;
  if (!ParallelCorrection(fromRect, toRect, parallelIndex, parallelCount, e.FromCenter, e.ToCenter)) {
    // Too far apart for an offset: the plain centres.
    e.FromCenter = getCenter(fromRect);
    e.ToCenter = getCenter(toRect);
  }
  // Each border point is found from the box's own centre towards the other centre, after the
  // parallel offset, so parallel lines also meet the box at different points. The side is then
  // read from the point.
  e.FromP = BorderPoint(e.FromCenter, e.ToCenter, fromRect);
  e.FromPStart = SideOf(e.FromP, fromRect);
  e.ToP = BorderPoint(e.ToCenter, e.FromCenter, toRect);
  e.ToPEnd = SideOf(e.ToP, toRect);
  return e;
}

namespace {

// An end point moved along its side of the box, kept off the corners.
QPoint ShiftAlong(QPoint p, int side, const TRect &r, int shift) {
  if (shift == 0)
    return p;
  // Sides 2 and 4 run horizontally, so x moves there; on 1 and 3 it is y. With sideNone the point
  // stays where it is.
  if (side == 2 || side == 4)
    p.setX(std::clamp(p.x() + shift, std::min(r.Left + 2, r.Right - 1), std::max(r.Right - 3, r.Left)));
  else if (side == 1 || side == 3)
    p.setY(std::clamp(p.y() + shift, std::min(r.Top + 2, r.Bottom - 1), std::max(r.Bottom - 3, r.Top)));
  return p;
}

bool Inside(QPoint p, const TRect &r) {
  return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}

// The end point of a figure 10 pixels long and 20 wide, moved off the box along the line (dx, dy
// points from the end into the line) until the figure's two outer corners lie outside it too: a
// line meeting its box at a flat angle would otherwise have a corner hidden under the box.
QPoint ClearOfBox(QPoint p, double dx, double dy, const TRect &r) {
  // A line leaving at a right angle passes at off = 0 and stays put. For a box 0,0 to 50,100, p =
  // (50,20) and direction (0.6, 0.8), one corner is still inside at off 2 (x 49.2) and clear at
  // off 3 (x 49.8, rounded to 50), giving (52,22).
  for (int off = 0; off <= 20; ++off) {
    const double px = p.x() + off * dx, py = p.y() + off * dy;
    const QPoint a = RoundPoint(px + 10 * dx + 10 * dy, py + 10 * dy - 10 * dx);
    const QPoint b = RoundPoint(px + 10 * dx - 10 * dy, py + 10 * dy + 10 * dx);
    if (!Inside(a, r) && !Inside(b, r))
      return RoundPoint(px, py);
  }
  // If 20 pixels are not enough, the point stays on the border and the figure may be partly
  // covered.
  return p;
}

} // namespace

// Results come in stages: touching boxes or coinciding ends return with neither measured nor drawn
// set, a line over 20000 pixels in x or y is measured but has no primitives, and the rest are
// drawn.
TConnectionShape ComputeStraight(const TRect &fromRect, const TRect &toRect, const TConnectionAttributesData &a,
                                 int parallelIndex, int parallelCount, const TMeasure &measure, int fromShift,
                                 int toShift, const QVector<TRect> &otherBoxes) {
  TConnectionShape s;
  const TStraightEnds ends = StraightEnds(fromRect, toRect, parallelIndex, parallelCount);
  if (ends.touching)
    return s;
  s.FromCenter = ends.FromCenter;
  s.ToCenter = ends.ToCenter;
  s.FromPStart = ends.FromPStart;
  s.ToPEnd = ends.ToPEnd;
  s.FromP = ShiftAlong(ends.FromP, s.FromPStart, fromRect, fromShift);
  s.ToP = ShiftAlong(ends.ToP, s.ToPEnd, toRect, toShift);
  {
    const double len = std::hypot(double(s.ToP.x() - s.FromP.x()), double(s.ToP.y() - s.FromP.y()));
    // Guards the division for coinciding ends, and leaves the ends of very long lines alone.
    if (len > 0 && len <= 30000) {
      const double ux = (s.ToP.x() - s.FromP.x()) / len, uy = (s.ToP.y() - s.FromP.y()) / len;
      const TkivConnectionArrowStyle k = a.ArrowStyle;
      // Only ends that carry a figure are moved; a bare line end has no corners to hide and stays
      // on the border. The To end takes the negated direction, since ClearOfBox wants the vector
      // pointing into the line.
      if (IsDiamond(k) || k == asAssociation3)
        s.FromP = ClearOfBox(s.FromP, ux, uy, fromRect);
      if (HasToFigure(k))
        s.ToP = ClearOfBox(s.ToP, -ux, -uy, toRect);
    }
  }
  // Read after the shifts and the moves off the box, because everything below is measured from the
  // final ends.
  const int x1 = s.FromP.x(), y1 = s.FromP.y(), x2 = s.ToP.x(), y2 = s.ToP.y();
  const QPoint d(x2 - x1, y2 - y1);
  if (d.isNull())
    return s;
  s.measured = true;
  if (std::abs(d.x()) > 20000 || std::abs(d.y()) > 20000)
    return s;
  s.drawn = true;

  // The + 1 makes the exclusive right and bottom take in the end pixels.
  TRect region{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  // A nearly upright line would have a clip too narrow for the 3 pixel pen, so it gets a pixel on
  // each side; the same goes for a level line below.
  if (std::abs(d.x()) < 3) {
    region.Left -= 1;
    region.Right += 1;
  }
  if (std::abs(d.y()) < 3) {
    region.Top -= 1;
    region.Bottom += 1;
  }
  // Must come before the first label or figure widens the outline.
  s.Square.init();

  const double len = std::hypot(double(d.x()), double(d.y()));
  // n is u turned a quarter to the left as seen on screen: a line to the right, u = (1,0), has n =
  // (0,-1), which points up.
  const double ux = d.x() / len, uy = d.y() / len, nx = d.y() / len, ny = -d.x() / len;

  // The line.
  const TkivConnectionStyle style = ArrowToConnect(a.ArrowStyle);
  TShapePrim line = Prim(TShapePrim::pkLine, {}, region);
  line.penWidth = PenWidthOf(style);
  line.penStyle = PenStyleOf(style);
  if (line.penWidth == 1) {
    line.pts = {s.FromP, s.ToP};
    s.prims.append(line);
    // Sets the end pixel separately, so that it is painted whether or not the line drawing
    // includes its last point.
    TShapePrim px = Prim(TShapePrim::pkPixel, {s.ToP}, region);
    s.prims.append(px);
  } else {
    // The thick line stops 5 pixels short, inside the 10 pixel triangle that is painted over it.
    // Run to the end, it would blunt the tip.
    line.pts = {s.FromP, RoundPoint(x2 - 5 * ux, y2 - 5 * uy)};
    s.prims.append(line);
  }

  const QPoint h = RoundPoint(10 * nx, 10 * ny);
  const QPoint a1 = RoundPoint(10 * ux, 10 * uy), a2 = RoundPoint(20 * ux, 20 * uy), a3 = RoundPoint(30 * ux, 30 * uy);
  const TkivConnectionArrowStyle k = a.ArrowStyle;

  // The figure at the From end.
  const QPoint m = s.FromP + a1;
  // The clip is widened just for styles with a figure at the start, chosen by enum order from
  // asAssociation3 to asComposition2.
  TRect startClip = (k >= asAssociation3 && k <= asComposition2) ? FigureClip(region, s.FromPStart, m, h) : region;
  if (IsDiamond(k)) {
    // From (100,50) to the right the diamond is (100,50), (110,40), (120,50), (110,60). Its fill
    // hides the line under it, in the background colour for aggregations and the line colour for
    // the rest.
    TShapePrim p = Prim(TShapePrim::pkPolygon, {s.FromP, m + h, s.FromP + a2, m - h}, startClip);
    p.fill = (k == asAggregation1 || k == asAggregation2) ? TShapePrim::fillBackground : TShapePrim::fillLine;
    s.prims.append(p);
  } else if (k == asAssociation3) {
    s.prims.append(Prim(TShapePrim::pkPolyline, {m + h, s.FromP, m - h}, startClip));
  }
  // Room for the figures, which reach 10 pixels to either side. Both flanks and both ends are
  // widened, whichever end has the figure.
  if (k != asAssociation1 && k != asComment) {
    s.Square.enlargeLeft(s.FromPStart, s.ToPEnd, 22, 22);
    s.Square.enlargeRight(s.FromPStart, s.ToPEnd, 22, 22);
  }

  // The figure at the To end.
  const QPoint me = s.ToP - a1;
  TRect endClip = HasToFigure(k) ? FigureClip(region, s.ToPEnd, me, h) : region;
  if (k == asInheritends || k == asImplements) {
    TShapePrim p = Prim(TShapePrim::pkPolygon, {s.ToP, me + h, me - h}, endClip);
    p.fill = TShapePrim::fillBackground;
    s.prims.append(p);
  } else if (HasToFigure(k)) {
    s.prims.append(Prim(TShapePrim::pkPolyline, {me + h, s.ToP, me - h}, endClip));
  }

  // The texts: at each end the multiplicity below a line that runs to the right (on that side of
  // the line whichever way it runs), the role across from it.
  TEndContext ctx{std::max(std::abs(d.x()), 1), std::max(std::abs(d.y()), 1), s.FromPStart, s.ToPEnd, &s, &measure};
  // Taken before the first text is added, so SeparateTexts starts behind the line and figures.
  const qsizetype firstText = s.prims.size();
  // Figure length plus 10 pixels: 20 + 10 for a diamond, 10 + 10 for an arrow, 10 for a bare end.
  const int fromAlong = IsDiamond(k) ? 30 : k == asAssociation3 ? 20 : 10;
  PlaceEndLabel(s.FromP, ux, uy, -nx, -ny, fromAlong, fromRect, a.MultiplicityA, ctx);
  PlaceEndLabel(s.FromP, ux, uy, nx, ny, fromAlong, fromRect, a.RoleA, ctx);
  const QPoint fromOff = IsDiamond(k) ? a3 : a1;
  PlaceRelation(a.Relation, Inflate(fromRect, std::abs(fromOff.x()), std::abs(fromOff.y())), h, s.FromP, s.ToP, ctx);

  const int toAlong = HasToFigure(k) ? 20 : 10;
  // The direction along the line is reversed but the normals are not, so both multiplicities lie
  // on one flank and both roles on the other.
  PlaceEndLabel(s.ToP, -ux, -uy, -nx, -ny, toAlong, toRect, a.MultiplicityB, ctx);
  PlaceEndLabel(s.ToP, -ux, -uy, nx, ny, toAlong, toRect, a.RoleB, ctx);
  QVector<TRect> boxes = otherBoxes;
  boxes << fromRect << toRect;
  SeparateTexts(s, firstText, boxes, nx, ny);

  // Last, once the offsets for figures and texts are complete.
  s.Square.term(s.FromP, s.ToP);
  return s;
}

// ---- self connections ----

namespace {

// Start and end figures at a loop end p whose neighbour is q.
void LoopFigure(QVector<TShapePrim> &prims, QPoint p, QPoint q, TkivConnectionArrowStyle k, bool start) {
  QPoint far, side1, side2;
  // Loop legs are level or upright, so one comparison finds the direction, and sg tells which way
  // the leg leaves p. For p = (100,50) and q = (130,50), far is (120,50) and the sides are
  // (110,40) and (110,60).
  if (p.x() == q.x()) {
    int sg = q.y() >= p.y() ? 1 : -1;
    far = QPoint(p.x(), p.y() + 20 * sg);
    side1 = QPoint(p.x() + 10, p.y() + 10 * sg);
    side2 = QPoint(p.x() - 10, p.y() + 10 * sg);
  } else {
    int sg = q.x() >= p.x() ? 1 : -1;
    far = QPoint(p.x() + 20 * sg, p.y());
    side1 = QPoint(p.x() + 10 * sg, p.y() - 10);
    side2 = QPoint(p.x() + 10 * sg, p.y() + 10);
  }
  if (start) {
    if (k == asAssociation3) {
      prims.append(Prim(TShapePrim::pkPolyline, {side1, p, side2}));
    } else if (IsDiamond(k)) {
      TShapePrim d = Prim(TShapePrim::pkPolygon, {p, side1, far, side2});
      d.fill = (k == asAggregation1 || k == asAggregation2) ? TShapePrim::fillBackground : TShapePrim::fillLine;
      prims.append(d);
    }
    return;
  }
  if (k == asInheritends || k == asImplements) {
    TShapePrim t = Prim(TShapePrim::pkPolygon, {p, side1, side2});
    t.fill = TShapePrim::fillBackground;
    prims.append(t);
  } else if (k == asAssociation2 || k == asAssociation3 || k == asAggregation2 || k == asComposition2 ||
             k == asInstanceOf) {
    prims.append(Prim(TShapePrim::pkPolyline, {side1, p, side2}));
    // Paints the last point of the open arrow itself, as ComputeStraight does for a line end.
    prims.append(Prim(TShapePrim::pkPixel, {side2}));
  } else {
    // The last leg once more, solid and thin.
    prims.append(Prim(TShapePrim::pkLine, {p, q}));
  }
}

} // namespace

namespace {

// The two ends of a loop at its corner of the box, h pixels along the side from the corner.
void LoopEnds(TConnectionShape &s, const TRect &bounds, int corner, int h) {
  // Corners run 1 top right, 2 top left, 3 bottom left, 4 bottom right. The ends lie just outside
  // the box, as SideOf expects. For a 100 x 60 box at the origin, corner 1 and h = 30, the loop
  // starts at (100,30) and ends at (70,-1).
  const int L = bounds.Left, T = bounds.Top, W = bounds.Width(), H = bounds.Height();
  auto &pl = s.pl;
  switch (corner) {
  case 1:
    pl[0] = {L + W, T + h};
    pl[4] = {L + W - 30, T - 1};
    break;
  case 2:
    pl[0] = {L + 30, T - 1};
    pl[4] = {L - 1, T + h};
    break;
  case 3:
    pl[0] = {L - 1, T + H - h};
    pl[4] = {L + 30, T + H};
    break;
  default:
    pl[0] = {L + W - 30, T + H};
    pl[4] = {L + W, T + H - h};
    break;
  }
  s.FromPStart = corner;
  // The loop turns anticlockwise round its corner: it starts on the side with the corner's number
  // and ends on the next, with 4 wrapping to 1.
  s.ToPEnd = corner == 4 ? 1 : corner + 1;
  s.FromP = pl[0];
  s.ToP = pl[4];
}

// The loop's three bends, far enough out for its figures (len1 at the start, len2 at the end)
// and for its texts (A across, B along the box), and how far it reaches beyond the box.
void LoopBends(TConnectionShape &s, int corner, int len1, int len2, int A, int B) {
  // Neighbouring points share x or y; LoopFigure and HitLoop depend on that. From (100,30) to
  // (70,-1) at corner 1 with len1 0, len2 10, A 20 and B 40, the bends are (140,30), (140,-31) and
  // (70,-31), reaching 40 to the right and 30 up. The reach is assigned here and not added, so
  // PlaceLoopTexts has to run later.
  auto &pl = s.pl;
  switch (corner) {
  case 1:
    pl[1] = {pl[0].x() + len1 + B, pl[0].y()};
    pl[2] = {pl[1].x(), pl[4].y() - len2 - A};
    pl[3] = {pl[4].x(), pl[2].y()};
    s.XEnlarge = pl[1].x() - pl[0].x();
    s.YDecrease = pl[4].y() - pl[3].y();
    break;
  case 2:
    pl[1] = {pl[0].x(), pl[0].y() - len1 - A};
    pl[2] = {pl[4].x() - len2 - B, pl[1].y()};
    pl[3] = {pl[2].x(), pl[4].y()};
    s.XDecrease = pl[4].x() - pl[3].x();
    s.YDecrease = pl[0].y() - pl[1].y();
    break;
  case 3:
    pl[1] = {pl[0].x() - len1 - B, pl[0].y()};
    pl[2] = {pl[1].x(), pl[4].y() + len2 + A};
    pl[3] = {pl[4].x(), pl[2].y()};
    s.XDecrease = pl[0].x() - pl[1].x();
    s.YEnlarge = pl[3].y() - pl[4].y();
    break;
  default:
    pl[1] = {pl[0].x(), pl[0].y() + len1 + A};
    pl[2] = {pl[4].x() + len2 + B, pl[1].y()};
    pl[3] = {pl[2].x(), pl[4].y()};
    s.XEnlarge = pl[3].x() - pl[4].x();
    s.YEnlarge = pl[1].y() - pl[0].y();
    break;
  }
}

// The outline widened for the figures and the texts at both ends (g1, g2: the gaps the figures
// take) and for the relation (relH).
void WidenLoopOutline(TSquare &q, int corner, int g1, int g2, QSize ma, QSize mb, int relH) {
  // Values are offsets from the loop's own corners, which term adds afterwards. For corner 1 the
  // start's multiplicity hangs below the first leg, the end's lies left of the last leg and the
  // relation sits on top; the right side gets a 2 pixel margin.
  q.init();
  switch (corner) {
  case 1:
    q.enlargeBottom(1, g1 + ma.height());
    q.enlargeLeft(1, g2 + mb.width());
    q.enlargeTop(1, relH);
    q.enlargeRight(1, 2);
    break;
  case 2:
    q.enlargeRight(2, g1 + ma.width());
    q.enlargeBottom(2, g2 + mb.height());
    q.enlargeTop(2, relH);
    q.enlargeLeft(2, 2);
    break;
  case 3:
    q.enlargeTop(3, g1 + ma.height());
    q.enlargeRight(3, g2 + mb.width());
    q.enlargeBottom(3, relH);
    q.enlargeLeft(3, 2);
    break;
  default:
    q.enlargeLeft(4, g1 + ma.width());
    q.enlargeTop(4, g2 + mb.height());
    q.enlargeBottom(4, relH);
    q.enlargeRight(4, 2);
    break;
  }
}

// The top left of a loop's text of w x hh: which is 1 the start's multiplicity, 2 its role, 3
// the relation, 4 the end's multiplicity, 5 its role; tl1 and tl2 are the figures' lengths.
QPoint LoopTextPlace(int which, int corner, const std::array<QPoint, 5> &pl, int tl1, int tl2, int w, int hh) {
  // Middles of the outermost leg, over or under which the relation is centred: between bends 2 and
  // 3 for corners 1 and 3, between 1 and 2 for corners 2 and 4.
  const int m23 = (pl[2].x() + pl[3].x()) / 2, m12 = (pl[1].x() + pl[2].x()) / 2;
  // Packs both numbers into one key: which 4 at corner 3 is case 43. The default branch serves 54,
  // so callers must stay within 1..5 and 1..4.
  switch (which * 10 + corner) {
  case 11:
    // Beside an end the text starts 5 pixels past the figure: with the start at (100,30) and tl1 =
    // 10 it is placed at (115,35).
    return {pl[0].x() + tl1 + 5, pl[0].y() + 5};
  case 12:
    return {pl[1].x() + 5, pl[1].y() + 5};
  case 13:
    return {pl[1].x() + 5, pl[1].y() - hh - 5};
  case 14:
    return {pl[0].x() - w - 5, pl[0].y() + tl1 + 5};
  case 21:
    return {pl[0].x() + tl1 + 5, pl[0].y() - hh - 5};
  case 22:
    return {pl[1].x() - w - 5, pl[1].y() + 5};
  case 23:
    return {pl[1].x() + 5, pl[1].y() + 5};
  case 24:
    return {pl[0].x() + 5, pl[0].y() + tl1 + 5};
  case 31:
    return {m23 - w / 2, pl[2].y() - 5 - hh};
  case 32:
    return {m12 - w / 2, pl[1].y() - 5 - hh};
  case 33:
    return {m23 - w / 2, pl[2].y() + 5};
  case 34:
    return {m12 - w / 2, pl[2].y() + 5};
  case 41:
    return {pl[3].x() - w - 5, pl[3].y() + 5};
  case 42:
    return {pl[3].x() + 5, pl[3].y() + 5};
  case 43:
    return {pl[4].x() + 5, pl[4].y() + tl2 + 5};
  case 44:
    return {pl[4].x() + tl2 + 5, pl[4].y() - hh - 5};
  case 51:
    return {pl[3].x() + 5, pl[3].y() + 5};
  case 52:
    return {pl[3].x() + 5, pl[3].y() - hh - 5};
  case 53:
    return {pl[4].x() - w - 5, pl[4].y() + tl2 + 5};
  default:
    return {pl[4].x() + tl2 + 5, pl[4].y() + 5};
  }
}

// The loop's texts; the relation makes the loop reach further beyond the box.
void PlaceLoopTexts(TConnectionShape &s, const TRect &bounds, int corner, const TConnectionAttributesData &a,
                    const TMeasure &measure) {
  const bool turned = a.isTurned;
  const int sLen = ArrowStartLength(a.ArrowStyle), eLen = ArrowHeadLength(a.ArrowStyle);
  // A turned loop has the From end at its last point, so figure lengths and texts swap ends
  // together.
  const int tl1 = turned ? eLen : sLen, tl2 = turned ? sLen : eLen;
  const QPointF centre(bounds.Left + bounds.Width() / 2.0, bounds.Top + bounds.Height() / 2.0);
  auto place = [&](const QString &text, int which) {
    if (text.isEmpty())
      return;
    const QSize sz = measure(text);
    const int w = sz.width(), hh = sz.height();
    const QPoint p = LoopTextPlace(which, corner, s.pl, tl1, tl2, w, hh);
    TShapePrim t = TextPrim(text, {p.x(), p.y(), p.x() + w, p.y() + hh}, false);
    // Off the box, from its centre.
    const QPointF off = QPointF(p.x() + w / 2.0, p.y() + hh / 2.0) - centre;
    const double d = std::hypot(off.x(), off.y());
    // A text centred exactly on the box has no direction, so it gets a fixed one instead of a
    // division by zero.
    t.away = d > 0 ? off / d : QPointF(1, 0);
    t.along = QPointF(-t.away.y(), t.away.x());
    s.prims.append(t);
    // The relation lies outside the outermost leg: above the box for corners 1 and 2, below it for
    // 3 and 4. Its height and the 5 pixel gap add to the reach set by LoopBends.
    if (which == 3) {
      if (corner <= 2)
        s.YDecrease += hh + 5;
      else
        s.YEnlarge += hh + 5;
    }
  };
  place(turned ? a.MultiplicityB : a.MultiplicityA, 1);
  place(turned ? a.RoleB : a.RoleA, 2);
  place(a.Relation, 3);
  place(turned ? a.MultiplicityA : a.MultiplicityB, 4);
  place(turned ? a.RoleA : a.RoleB, 5);
}

} // namespace

TConnectionShape ComputeLoop(const TRect &bounds, const TConnectionAttributesData &a, const TMeasure &measure) {
  TConnectionShape s;
  s.recursive = true;
  s.drawn = s.measured = true;
  // A corner outside 1..4 falls back to the top right.
  const int corner = ValidCorner(a.RecursivCorner) ? a.RecursivCorner : 1;
  // The figure lengths at the loop's start and end, and the gaps they leave for the texts there.
  const int sLen = ArrowStartLength(a.ArrowStyle), eLen = ArrowHeadLength(a.ArrowStyle);
  // These gaps count across the line, where a diamond reaches 10 pixels although it is 20 long;
  // hence they differ from len1 and len2.
  const int sGap = sLen > 0 ? 10 : 0;
  const int len1 = a.isTurned ? eLen : sLen, len2 = a.isTurned ? sLen : eLen;
  const int g1 = a.isTurned ? eLen : sGap, g2 = a.isTurned ? sGap : eLen;
  // Keeps the end on the upper or lower half of the side: a height of 60 gives 30, a height of 200
  // is capped at 40.
  const int h = std::min(bounds.Height() / 2, 40);
  LoopEnds(s, bounds, corner, h);

  const QSize ra = measure(a.RoleA), rb = measure(a.RoleB), ma = measure(a.MultiplicityA),
              mb = measure(a.MultiplicityB);
  const int hRel = measure(a.Relation).height();
  const int relH = a.Relation.isEmpty() ? 2 : hRel + 5;
  int A, B;
  if (corner == 1 || corner == 3) {
    // The start's role stands beside the box for its first h pixels, so just the rest needs extra
    // room: a height of 50 with h = 40 counts as 10. In the same way the end's role has 30 pixels
    // above the box before it needs width.
    A = std::max({mb.height(), rb.height(), ra.height() - h}) + 10;
    B = std::max({ma.width(), ra.width(), rb.width() - 30}) + 10;
  } else {
    A = std::max({ma.height(), ra.height(), rb.height() - h}) + 10;
    B = std::max({mb.width(), rb.width(), ra.width() - 30}) + 10;
  }
  LoopBends(s, corner, len1, len2, A, B);
  WidenLoopOutline(s.Square, corner, g1, g2, ma, mb, relH);

  // The loop with the pen of the line style, then the figures with a thin solid pen.
  const auto &pl = s.pl;
  const TkivConnectionStyle style = ArrowToConnect(a.ArrowStyle);
  TShapePrim loop = Prim(TShapePrim::pkPolyline, {pl[0], pl[1], pl[2], pl[3], pl[4]});
  loop.penWidth = PenWidthOf(style);
  loop.penStyle = PenStyleOf(style);
  s.prims.append(loop);
  const bool turned = a.isTurned;
  // The start figure belongs to the From end, which sits at pl[4] in a turned loop. The
  // neighbouring bend is swapped along with it, so the figure still points along its own leg.
  LoopFigure(s.prims, turned ? pl[4] : pl[0], turned ? pl[3] : pl[1], a.ArrowStyle, true);
  LoopFigure(s.prims, turned ? pl[0] : pl[4], turned ? pl[1] : pl[3], a.ArrowStyle, false);

  PlaceLoopTexts(s, bounds, corner, a, measure);
  s.Square.term(corner, pl);
  return s;
}

QVector<TShapePrim> SelectionMarkers(const TConnectionShape &s, bool withSelection) {
  QVector<TShapePrim> out;
  // The marker grows outwards from the end point, which is already off the box. At (50,20) on side
  // 1 it covers 50 to 56 in x and 15 to 26 in y. An end without a side gets no marker.
  auto marker = [&](QPoint p, int side) {
    int x = p.x(), y = p.y();
    TRect r;
    switch (side) {
    case 1:
      r = {x, y - 5, x + 6, y + 6};
      break;
    case 2:
      r = {x - 5, y - 5, x + 6, y + 1};
      break;
    case 3:
      r = {x - 5, y - 5, x + 1, y + 6};
      break;
    case 4:
      r = {x - 5, y, x + 6, y + 5};
      break;
    default:
      return;
    }
    TShapePrim m;
    m.kind = TShapePrim::pkFillRect;
    m.textRect = r;
    // Without selection the same rectangles are painted in the background colour, which wipes
    // earlier markers.
    m.fill = withSelection ? TShapePrim::fillLine : TShapePrim::fillBackground;
    out.append(m);
  };
  marker(s.FromP, s.FromPStart);
  marker(s.ToP, s.ToPEnd);
  return out;
}

// ---- hit tests ----

bool HitStraight(QPoint fromP, QPoint toP, QPoint p) {
  const double vx = toP.x() - fromP.x(), vy = toP.y() - fromP.y();
  const double wx = p.x() - fromP.x(), wy = p.y() - fromP.y();
  if (vx == 0 && vy == 0)
    return false;
  const double nlen = std::hypot(vx, vy);
  const double dist = std::abs(wx * -vy + wy * vx) / nlen;
  // Hits lie ahead of the start, less than 10 pixels from the line and at most 10 beyond its
  // length. On a line from (0,0) to (100,0), (50,9) and (105,0) hit, while (50,10) and (0,5) do
  // not.
  return vx * wx + vy * wy > 0 && dist < 10 && std::hypot(wx, wy) <= nlen + 10;
}

bool HitLoop(const std::array<QPoint, 5> &pl, QPoint p) {
  // Builds a band 10 pixels to either side of a leg and extends it by 10 beyond Q but not before
  // P, so the bend at Q is covered.
  auto inSeg = [&](QPoint P, QPoint Q) {
    TRect r;
    if (P.y() == Q.y()) {
      if (Q.x() <= P.x())
        r = {Q.x() - 10, Q.y() - 10, P.x(), P.y() + 10};
      else
        r = {P.x(), P.y() - 10, Q.x() + 10, Q.y() + 10};
    } else {
      if (Q.y() <= P.y())
        r = {Q.x() - 10, Q.y() - 10, P.x() + 10, P.y()};
      else
        r = {P.x() - 10, P.y(), Q.x() + 10, Q.y() + 10};
    }
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
  };
  // The last leg is passed from the box outwards, so that its extension covers the bend at pl[3]
  // and does not reach into the box.
  return inSeg(pl[0], pl[1]) || inSeg(pl[1], pl[2]) || inSeg(pl[2], pl[3]) || inSeg(pl[4], pl[3]);
}

// ---- painting ----

void PaintShape(TDiagramPainter &painter, const QVector<TShapePrim> &prims, TColor lineColor, TColor bgColor,
                bool show) {
  // With show off, the same shape is drawn in the background colour, which erases it.
  const TColor fg = show ? lineColor : bgColor;
  for (const TShapePrim &p : prims) {
    if (!p.clip.IsEmpty())
      painter.SetClip(p.clip);
    painter.SetPen(fg, p.penWidth, p.penStyle);
    switch (p.kind) {
    case TShapePrim::pkLine:
    case TShapePrim::pkPolyline:
      painter.Polyline(p.pts);
      break;
    case TShapePrim::pkPolygon:
      if (p.fill == TShapePrim::fillNone)
        painter.ClearBrush();
      else
        painter.SetBrush(p.fill == TShapePrim::fillLine ? fg : bgColor);
      painter.Polygon(p.pts);
      // Puts the background brush back, so a filled or cleared brush does not carry over to the
      // next primitive.
      painter.SetBrush(bgColor);
      break;
    case TShapePrim::pkPixel:
      for (QPoint q : p.pts)
        painter.SetPixel(q.x(), q.y(), fg);
      break;
    case TShapePrim::pkFillRect:
      painter.SetBrush(p.fill == TShapePrim::fillLine ? fg : bgColor);
      painter.FillRect(p.textRect);
      painter.SetBrush(bgColor);
      break;
    case TShapePrim::pkText:
      painter.SetBrush(bgColor);
      painter.SetFontColor(fg);
      painter.DrawText(p.textRect, p.text,
                       p.singleLine ? (dtSingleLine | dtNoPrefix) : (dtWordBreak | dtExpandTabs | dtNoPrefix));
      break;
    }
    // Removes the clip again, as later primitives without one, such as the texts, would otherwise
    // be cut to it.
    if (!p.clip.IsEmpty())
      painter.ClearClip();
  }
}

} // namespace kiv
