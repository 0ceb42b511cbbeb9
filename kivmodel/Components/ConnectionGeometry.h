#pragma once
// Geometry of class-diagram connections as pure functions: where a line leaves its boxes, the
// offsets of parallel lines, heads and diamonds, the places of the texts, the loop of a self
// connection, the outline of all that was drawn and the hit tests. Drawing and hit testing both
// compute a fresh TConnectionShape from the boxes' current rectangles, so they always agree.
#include "platform/DiagramPainter.h"
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>

namespace kiv {

enum TkivConnectionStyle : std::uint8_t { csThin, csNormal, csThinDash };

enum TkivConnectionArrowStyle : std::uint8_t {
  asAssociation1,
  asAssociation2,
  asAssociation3,
  asAggregation1,
  asAggregation2,
  asComposition1,
  asComposition2,
  asInheritends,
  asImplements,
  asInstanceOf,
  asComment
};

TkivConnectionStyle ArrowToConnect(TkivConnectionArrowStyle arrow);
int ArrowHeadLength(TkivConnectionArrowStyle arrow);
int ArrowStartLength(TkivConnectionArrowStyle arrow);

// Side of a box: 1 right, 2 top, 3 left, 4 bottom, -1 none.
constexpr int sideNone = -1;

// The outline quadrilateral of a connection; points 1..4 (index 0 unused). While a connection is
// computed the points are offsets (1, 2 from the start point, 3, 4 from the end point).
class TSquare {
public:
  std::array<QPoint, 5> Points{};
  void init() { Points.fill(QPoint()); }
  // Straight connection: widen on one side; von and bis are the sides at start and end.
  void enlargeRight(int von, int bis, int dx, int dy);
  void enlargeLeft(int von, int bis, int dx, int dy);
  // Self connection at a corner.
  void enlargeLeft(int corner, int dx);
  void enlargeRight(int corner, int dx);
  void enlargeTop(int corner, int dy);
  void enlargeBottom(int corner, int dy);
  static int prev(int n) { return n == 1 ? 4 : n - 1; }
  void term(QPoint fromP, QPoint toP);
  void term(int corner, const std::array<QPoint, 5> &pl);

  static bool LineIntersectsLine(QPointF l1p1, QPointF l1p2, QPointF l2p1, QPointF l2p2);
  static bool intersects(QPoint p1, QPoint p2, const TRect &r);
  static bool intersects(QPoint p1, QPoint p2, const TSquare &s);
  bool intersects(const TRect &r) const;
  bool intersects(const TSquare &s) const;
};

inline QPoint getCenter(const TRect &r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
int getQuadrant(int x, int y, const TRect &r);

namespace detail {
// RoundEven without the library call, for the layout, which places lines many thousand times:
// adding and taking away 1.5 * 2^52 leaves a double rounded to the nearest integer, halves to
// the even one, as the default rounding does (exact far beyond a picture's coordinates).
inline int NearestEven(double v) { return int((v + 0x1.8p52) - 0x1.8p52); }
} // namespace detail

// The point just outside r on the way from c towards d; inline, as the layout places lines many
// thousand times.
inline QPoint BorderPoint(QPoint c, QPoint d, const TRect &r) {
  int left = r.Left - 1, top = r.Top - 1, right = r.Right, bottom = r.Bottom;
  if (d.x() == c.x())
    return QPoint(c.x(), d.y() <= c.y() ? top : bottom);
  int x = d.x() < c.x() ? left : right;
  int y = detail::NearestEven(c.y() + double(d.y() - c.y()) * (x - c.x()) / double(d.x() - c.x()));
  if (y < top || y > bottom) {
    y = y < top ? top : bottom;
    if (d.y() != c.y())
      x = detail::NearestEven(c.x() + double(d.x() - c.x()) * (y - c.y()) / double(d.y() - c.y()));
  }
  return QPoint(x < left ? left : x > right ? right : x, y);
}
int SideOf(QPoint p, const TRect &r);
// Centres of both rectangles moved by the parallel offset; false when they coincide or lie
// more than 20000 apart (the centres are then left as they were).
bool ParallelCorrection(const TRect &from, const TRect &to, int parallelIndex, int parallelCount, QPoint &fromCenter,
                        QPoint &toCenter);

// The editable attributes of a connection.
struct TConnectionAttributesData {
  TkivConnectionStyle ConnectStyle = csThin;
  TkivConnectionArrowStyle ArrowStyle = asAssociation1;
  QString RoleA, Relation, RoleB, MultiplicityA, MultiplicityB;
  bool ReadingOrderA = false, ReadingOrderB = false;
  int RecursivCorner = 0;
  bool isTurned = false;
  bool Visible = true;
  bool isEdited = false;
};

// One thing to draw. Colours are given by role: the line colour (foreground) or the background;
// a connection that is erased draws every foreground part in the background colour.
struct TShapePrim {
  enum Kind { pkLine, pkPolyline, pkPolygon, pkPixel, pkText, pkFillRect };
  enum Fill { fillNone, fillBackground, fillLine };
  Kind kind = pkLine;
  QVector<QPoint> pts;
  TRect clip; // empty: no clip
  int penWidth = 1;
  TPenStyle penStyle = TPenStyle::psSolid;
  Fill fill = fillNone;
  QString text;
  TRect textRect;
  bool singleLine = false;
  // A text's ways to move where another text or a box takes its place: off its line on its own
  // side of it, and along the line (unit vectors).
  QPointF away, along;
};

// Measures a text whose lines break only at explicit line breaks; an empty text measures 0 x 0.
using TMeasure = std::function<QSize(const QString &)>;

struct TConnectionShape {
  bool drawn = false;    // false: degenerate geometry, nothing drawn
  bool measured = false; // the end points are known (also for ends too far apart to draw)
  bool recursive = false;
  QPoint FromCenter, ToCenter, FromP, ToP;
  int FromPStart = sideNone, ToPEnd = sideNone;
  std::array<QPoint, 5> pl{};
  int XEnlarge = 0, YEnlarge = 0, XDecrease = 0, YDecrease = 0;
  TSquare Square;
  QVector<TShapePrim> prims;
};

// Where a straight line between two box rectangles leaves the one and meets the other, before
// its ends are spread along their sides; touching when the rectangles touch or overlap.
struct TStraightEnds {
  bool touching = true;
  QPoint FromCenter, ToCenter, FromP, ToP;
  int FromPStart = sideNone, ToPEnd = sideNone;
};
TStraightEnds StraightEnds(const TRect &fromRect, const TRect &toRect, int parallelIndex, int parallelCount);

// A straight connection between two box rectangles; each end moved along its side of the box
// by its shift (the canvas spreads ends that would meet at one place).
// The texts (roles, multiplicities, relation) keep clear of the two boxes, of the other boxes
// given and of each other.
TConnectionShape ComputeStraight(const TRect &fromRect, const TRect &toRect, const TConnectionAttributesData &a,
                                 int parallelIndex, int parallelCount, const TMeasure &measure, int fromShift = 0,
                                 int toShift = 0, const QVector<TRect> &otherBoxes = {});
// The loop of a connection from a box to itself; bounds are the box's own bounds.
TConnectionShape ComputeLoop(const TRect &bounds, const TConnectionAttributesData &a, const TMeasure &measure);
// The end markers of a selected connection.
QVector<TShapePrim> SelectionMarkers(const TConnectionShape &s, bool withSelection);

bool HitStraight(QPoint fromP, QPoint toP, QPoint p);
bool HitLoop(const std::array<QPoint, 5> &pl, QPoint p);

// Draws the primitives: the line colour when show, else everything in the background colour.
void PaintShape(TDiagramPainter &painter, const QVector<TShapePrim> &prims, TColor lineColor, TColor bgColor,
                bool show);

} // namespace kiv
