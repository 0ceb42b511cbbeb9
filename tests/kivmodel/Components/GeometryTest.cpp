// Connection geometry: border points, parallel offsets, figures, text places, loops, hit tests.
#include "kivmodel/Components/ConnectionGeometry.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using namespace kiv;

namespace {

// Every text measures 6 pixels per character and 10 per line.
QSize FixedMeasure(const QString &s) {
  if (s.isEmpty())
    return {0, 0};
  return {int(s.size()) * 6, 10};
}

TConnectionAttributesData Arrow(TkivConnectionArrowStyle a) {
  TConnectionAttributesData d;
  d.ArrowStyle = a;
  d.ConnectStyle = ArrowToConnect(a);
  return d;
}

const TShapePrim *FindPrim(const TConnectionShape &s, TShapePrim::Kind kind, int nth = 0) {
  for (const TShapePrim &p : s.prims)
    if (p.kind == kind && nth-- == 0)
      return &p;
  return nullptr;
}

} // namespace

TEST(ConnectionGeometry, BorderPointsLieJustOutsideTheBox) {
  const TRect r{100, 100, 200, 160}; // centre (150, 130)
  struct Case {
    QPoint towards, expected;
    int side;
  } cases[] = {
      {{150, 0}, {150, 99}, 2},    // straight up: one above the top
      {{150, 500}, {150, 160}, 4}, // straight down: on the bottom edge
      {{400, 130}, {200, 130}, 1}, // right: on the right edge
      {{0, 130}, {99, 130}, 3},    // left: one left of the left edge
      {{350, 530}, {165, 160}, 4}, // steep: clipped to the bottom, x recomputed
      {{300, 160}, {200, 140}, 1}, // shallow: leaves through the right side
  };
  for (const Case &c : cases) {
    QPoint p = BorderPoint(getCenter(r), c.towards, r);
    EXPECT_EQ(p, c.expected) << c.towards.x() << "," << c.towards.y();
    EXPECT_EQ(SideOf(p, r), c.side);
  }
}

TEST(ConnectionGeometry, ParallelLinesLie24PixelsApart) {
  const TRect a{0, 0, 100, 50}, b{300, 0, 400, 50}; // horizontal: offsets move down
  struct Case {
    int index, count, dy;
  } cases[] = {{0, 0, 0}, {0, 1, -12}, {1, 1, 12}, {0, 2, -24}, {1, 2, 0}, {2, 2, 24}};
  for (const Case &c : cases) {
    QPoint f, t;
    ASSERT_TRUE(ParallelCorrection(a, b, c.index, c.count, f, t));
    EXPECT_EQ(f, QPoint(50, 25 + c.dy));
    EXPECT_EQ(t, QPoint(350, 25 + c.dy));
  }
  // Vertical neighbours are spread sideways.
  QPoint f, t;
  ASSERT_TRUE(ParallelCorrection(a, {0, 300, 100, 350}, 1, 1, f, t));
  EXPECT_EQ(f, QPoint(62, 25));
  // Equal centres leave the centres alone.
  f = t = QPoint(-1, -1);
  EXPECT_FALSE(ParallelCorrection(a, a, 0, 0, f, t));
  EXPECT_EQ(f, QPoint(-1, -1));
}

TEST(ConnectionGeometry, StraightEndPointsAndSides) {
  const TRect a{0, 0, 100, 50}, b{300, 0, 400, 50};
  TConnectionShape s = ComputeStraight(a, b, Arrow(asAssociation1), 0, 0, FixedMeasure);
  ASSERT_TRUE(s.drawn);
  EXPECT_EQ(s.FromP, QPoint(100, 25));
  EXPECT_EQ(s.ToP, QPoint(299, 25));
  EXPECT_EQ(s.FromPStart, 1);
  EXPECT_EQ(s.ToPEnd, 3);
  // Two parallel lines, 12 above and 12 below the line between the centres.
  EXPECT_EQ(ComputeStraight(a, b, Arrow(asAssociation1), 0, 1, FixedMeasure).FromP, QPoint(100, 13));
  EXPECT_EQ(ComputeStraight(a, b, Arrow(asAssociation1), 1, 1, FixedMeasure).ToP, QPoint(299, 37));
}

TEST(ConnectionGeometry, TouchingOrOverlappingBoxesDrawNothing) {
  const TRect a{0, 0, 100, 50};
  for (TRect b : {TRect{100, 0, 200, 50}, TRect{50, 20, 150, 70}, TRect{0, 50, 100, 90}}) {
    TConnectionShape s = ComputeStraight(a, b, Arrow(asAssociation2), 0, 0, FixedMeasure);
    EXPECT_FALSE(s.drawn);
    EXPECT_TRUE(s.prims.isEmpty());
  }
  EXPECT_TRUE(ComputeStraight(a, {102, 0, 200, 50}, Arrow(asAssociation2), 0, 0, FixedMeasure).drawn);
}

TEST(ConnectionGeometry, EndsTooFarApartAreMeasuredButNotDrawn) {
  TConnectionShape s =
      ComputeStraight({0, 0, 100, 50}, {30000, 0, 30100, 50}, Arrow(asAssociation1), 0, 1, FixedMeasure);
  EXPECT_FALSE(s.drawn);
  EXPECT_TRUE(s.measured);
  EXPECT_TRUE(s.prims.isEmpty());
  EXPECT_EQ(s.FromP, QPoint(100, 25)); // no parallel offset that far
}

TEST(ConnectionGeometry, InheritanceIsThickAndStopsBeforeItsTriangle) {
  TConnectionShape s = ComputeStraight({0, 0, 100, 50}, {300, 0, 400, 50}, Arrow(asInheritends), 0, 0, FixedMeasure);
  const TShapePrim *line = FindPrim(s, TShapePrim::pkLine);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->penWidth, 3);
  EXPECT_EQ(line->pts.last(), QPoint(294, 25)); // 5 short of (299, 25)
  const TShapePrim *tri = FindPrim(s, TShapePrim::pkPolygon);
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->fill, TShapePrim::fillBackground);
  EXPECT_EQ(tri->pts, (QVector<QPoint>{{299, 25}, {289, 15}, {289, 35}}));
}

TEST(ConnectionGeometry, FiguresByKind) {
  const TRect a{0, 0, 100, 50}, b{300, 0, 400, 50};
  struct Case {
    TkivConnectionArrowStyle kind;
    int polygons, polylines;
    TShapePrim::Fill firstFill;
    TPenStyle pen;
  } cases[] = {
      {asAssociation1, 0, 0, TShapePrim::fillNone, TPenStyle::psSolid},
      {asAssociation2, 0, 1, TShapePrim::fillNone, TPenStyle::psSolid},
      {asAssociation3, 0, 2, TShapePrim::fillNone, TPenStyle::psSolid},
      {asAggregation1, 1, 0, TShapePrim::fillBackground, TPenStyle::psSolid},
      {asComposition2, 1, 1, TShapePrim::fillLine, TPenStyle::psSolid},
      {asImplements, 1, 0, TShapePrim::fillBackground, TPenStyle::psDash},
      {asInstanceOf, 0, 1, TShapePrim::fillNone, TPenStyle::psDash},
      {asComment, 0, 0, TShapePrim::fillNone, TPenStyle::psDash},
  };
  for (const Case &c : cases) {
    TConnectionShape s = ComputeStraight(a, b, Arrow(c.kind), 0, 0, FixedMeasure);
    int polygons = 0, polylines = 0;
    for (const TShapePrim &p : s.prims) {
      polygons += p.kind == TShapePrim::pkPolygon;
      polylines += p.kind == TShapePrim::pkPolyline;
    }
    EXPECT_EQ(polygons, c.polygons) << int(c.kind);
    EXPECT_EQ(polylines, c.polylines) << int(c.kind);
    EXPECT_EQ(FindPrim(s, TShapePrim::pkLine)->penStyle, c.pen) << int(c.kind);
    if (const TShapePrim *poly = FindPrim(s, TShapePrim::pkPolygon)) {
      EXPECT_EQ(poly->fill, c.firstFill) << int(c.kind);
    }
  }
  // The composition's diamond: 20 long and 20 wide at the From end.
  TConnectionShape s = ComputeStraight(a, b, Arrow(asComposition1), 0, 0, FixedMeasure);
  EXPECT_EQ(FindPrim(s, TShapePrim::pkPolygon)->pts, (QVector<QPoint>{{100, 25}, {110, 15}, {120, 25}, {110, 35}}));
}

TEST(ConnectionGeometry, TextPlacesAtBothEnds) {
  // A level line to the right. From end: anchor (110, 25), box widened to (-10, 0, 110, 50), so
  // quadrant 4; To end: anchor (289, 25) in quadrant 3 of (290, 0, 410, 50).
  TConnectionAttributesData d = Arrow(asAssociation1);
  d.MultiplicityA = "1"; // 6 x 10 -> w 12, t 14
  d.RoleA = "ab";        // 12 x 10 -> w 18, t 14
  d.MultiplicityB = "0..*";
  d.Relation = "has";
  TConnectionShape s = ComputeStraight({0, 0, 100, 50}, {300, 0, 400, 50}, d, 0, 0, FixedMeasure);
  QVector<TRect> texts;
  QStringList words;
  for (const TShapePrim &p : s.prims)
    if (p.kind == TShapePrim::pkText) {
      texts << p.textRect;
      words << p.text;
    }
  ASSERT_EQ(words, (QStringList{"1", "ab", "has", "0..*"}));
  EXPECT_EQ(texts[0], (TRect{110, 28, 122, 40})); // just below the line, right of the box
  EXPECT_EQ(texts[1], (TRect{110, 12, 128, 24})); // above the line
  EXPECT_EQ(texts[2], (TRect{190, 14, 208, 24})); // centred over the middle of a level line
  EXPECT_EQ(texts[3], (TRect{259, 28, 289, 40})); // left of the To box, below the line
}

// Whichever way a line leaves its box, its role and multiplicity stand beside that line, one on
// each side, just off it and beyond the figure at that end, and on neither box; so two lines
// leaving a box side by side do not carry each other's texts.
TEST(ConnectionGeometry, EndTextsStandBesideTheirOwnLine) {
  const TRect from{400, 300, 550, 360};
  const QPoint targets[] = {{900, 330}, {900, 700}, {475, 800}, {100, 700}, {0, 330},
                            {100, 0},   {475, 0},   {900, 0},   {600, 700}, {300, 40}};
  for (const QPoint t : targets) {
    for (TkivConnectionArrowStyle k : {asAssociation1, asInheritends, asComposition2}) {
      SCOPED_TRACE(std::to_string(t.x()) + "," + std::to_string(t.y()) + " kind " + std::to_string(int(k)));
      const TRect to{t.x() - 60, t.y() - 25, t.x() + 60, t.y() + 25};
      TConnectionAttributesData d = Arrow(k);
      d.MultiplicityA = "1..*";
      d.RoleA = "parts";
      d.MultiplicityB = "0..1";
      d.RoleB = "whole";
      TConnectionShape s = ComputeStraight(from, to, d, 0, 0, FixedMeasure);
      ASSERT_TRUE(s.drawn);
      const QPointF a = s.FromP, b = s.ToP;
      const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
      const auto across = [&](QPointF p) { // signed distance from the line
        return ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x())) / len;
      };
      int sides[2] = {0, 0};
      for (const TShapePrim &p : s.prims) {
        if (p.kind != TShapePrim::pkText || p.text == d.Relation)
          continue;
        const TRect r{p.textRect.Left, p.textRect.Top - 2, p.textRect.Right, p.textRect.Bottom};
        const QPointF corners[] = {{double(r.Left), double(r.Top)},
                                   {double(r.Right), double(r.Top)},
                                   {double(r.Left), double(r.Bottom)},
                                   {double(r.Right), double(r.Bottom)}};
        double nearest = 1e9, sign = 0;
        for (QPointF c : corners) {
          const double dist = across(c);
          EXPECT_TRUE(sign == 0 || (sign > 0 ? dist > -1 : dist < 1)) << p.text.toStdString() << ": across the line";
          if (sign == 0 && std::abs(dist) > 0.5)
            sign = dist;
          nearest = std::min(nearest, std::abs(dist));
        }
        EXPECT_LE(nearest, 3.0) << p.text.toStdString() << " stands off its line";
        ++sides[sign > 0];
        for (const TRect &box : {from, to})
          EXPECT_FALSE(r.Left < box.Right && box.Left < r.Right && r.Top < box.Bottom && box.Top < r.Bottom)
              << p.text.toStdString() << " on a box";
      }
      EXPECT_EQ(sides[0], 2);
      EXPECT_EQ(sides[1], 2);
    }
  }
}

// A head or diamond whose line meets the box at a flat angle lies whole outside the box: the
// end stands off the box along the line as far as the figure needs, nothing of it is clipped,
// and it is drawn with a solid pen also on a dashed line.
TEST(ConnectionGeometry, FiguresLieWholeOutsideTheBoxTheyMeet) {
  const TRect from{0, 0, 100, 60}, flat{300, 200, 700, 230};
  for (TkivConnectionArrowStyle k : {asImplements, asInheritends, asAssociation2, asInstanceOf}) {
    SCOPED_TRACE(int(k));
    TConnectionShape s = ComputeStraight(from, flat, Arrow(k), 0, 0, FixedMeasure);
    ASSERT_TRUE(s.drawn);
    EXPECT_EQ(s.ToPEnd, 2); // it meets the top, at a flat angle
    const TShapePrim *head =
        FindPrim(s, k == asImplements || k == asInheritends ? TShapePrim::pkPolygon : TShapePrim::pkPolyline);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->penStyle, TPenStyle::psSolid);
    EXPECT_EQ(head->penWidth, 1);
    for (QPoint p : head->pts) {
      EXPECT_FALSE(p.x() >= flat.Left && p.x() < flat.Right && p.y() >= flat.Top && p.y() < flat.Bottom)
          << p.x() << "," << p.y() << " inside the box";
      EXPECT_TRUE(head->clip.IsEmpty() || (p.x() >= head->clip.Left && p.x() < head->clip.Right &&
                                           p.y() >= head->clip.Top && p.y() < head->clip.Bottom))
          << p.x() << "," << p.y() << " clipped";
    }
    EXPECT_LE(s.ToP.y(), flat.Top - 1);
    EXPECT_GE(s.ToP.y(), flat.Top - 10); // off the box by a few pixels only
  }
  // A steep line keeps its end just outside the box.
  EXPECT_EQ(ComputeStraight({0, 0, 100, 50}, {0, 300, 100, 350}, Arrow(asImplements), 0, 0, FixedMeasure).ToP,
            QPoint(50, 299));
}

// The canvas spreads ends that meet one side at nearly one place: each end moves along its
// side by its shift.
TEST(ConnectionGeometry, ShiftedEndsMoveAlongTheirSide) {
  const TRect a{0, 0, 100, 50}, b{300, 0, 400, 50};
  TConnectionShape s = ComputeStraight(a, b, Arrow(asAssociation2), 0, 0, FixedMeasure, -12, 12);
  EXPECT_EQ(s.FromP, QPoint(100, 13));
  EXPECT_EQ(s.ToP, QPoint(299, 37));
  // Never beyond the side's corners.
  EXPECT_EQ(ComputeStraight(a, b, Arrow(asAssociation1), 0, 0, FixedMeasure, 0, 500).ToP, QPoint(299, 47));
}

TEST(ConnectionGeometry, OutlineCoversTheLineAndItsFigures) {
  TConnectionShape s = ComputeStraight({0, 0, 100, 50}, {300, 0, 400, 50}, Arrow(asAssociation2), 0, 0, FixedMeasure);
  // Widened by 22 on both sides at both ends of the horizontal line.
  EXPECT_EQ(s.Square.Points[1], QPoint(100, 47));
  EXPECT_EQ(s.Square.Points[2], QPoint(100, 3));
  EXPECT_EQ(s.Square.Points[3], QPoint(299, 3));
  EXPECT_EQ(s.Square.Points[4], QPoint(299, 47));
  EXPECT_TRUE(s.Square.intersects(TRect{190, 40, 210, 60}));
  EXPECT_FALSE(s.Square.intersects(TRect{190, 60, 210, 80}));
}

TEST(ConnectionGeometry, StraightHitTest) {
  const QPoint from(100, 25), to(300, 25);
  struct Case {
    QPoint p;
    bool hit;
  } cases[] = {
      {{200, 34}, true}, {{200, 35}, false}, {{200, 16}, true},  {{200, 15}, false},
      {{310, 25}, true}, {{311, 25}, false}, {{100, 25}, false}, {{101, 25}, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(HitStraight(from, to, c.p), c.hit) << c.p.x() << "," << c.p.y();
  EXPECT_FALSE(HitStraight(from, from, from));
  // Ends far apart are still tested, not taken as a hit.
  EXPECT_FALSE(HitStraight({0, 0}, {30000, 0}, {500, 400}));
  EXPECT_TRUE(HitStraight({0, 0}, {30000, 0}, {500, 4}));
}

TEST(SelfConnection, CornerOneLoopGeometry) {
  // A box 100 high leaves its right side 40 below the top and returns 30 left of the right edge.
  TConnectionAttributesData d = Arrow(asAssociation1);
  d.RecursivCorner = 1;
  TConnectionShape s = ComputeLoop({100, 100, 250, 200}, d, FixedMeasure);
  EXPECT_EQ(s.pl[0], QPoint(250, 140));
  EXPECT_EQ(s.pl[4], QPoint(220, 99));
  EXPECT_EQ(s.pl[1], QPoint(260, 140)); // outer legs 10 to the right ...
  EXPECT_EQ(s.pl[2], QPoint(260, 89));  // ... and 10 above the end point
  EXPECT_EQ(s.pl[3], QPoint(220, 89));
  EXPECT_EQ(s.XEnlarge, 10);
  EXPECT_EQ(s.YDecrease, 10);
  EXPECT_EQ(s.FromPStart, 1);
  EXPECT_EQ(s.ToPEnd, 2);
  EXPECT_EQ(ComputeLoop({100, 100, 250, 160}, d, FixedMeasure).pl[0], QPoint(250, 130));
}

TEST(SelfConnection, EndPointsOfEveryCorner) {
  const TRect b{100, 100, 250, 200};
  const QPoint expected[5][2] = {
      {}, {{250, 140}, {220, 99}}, {{130, 99}, {99, 140}}, {{99, 160}, {130, 200}}, {{220, 200}, {250, 160}}};
  for (int corner = 1; corner <= 4; ++corner) {
    TConnectionAttributesData d = Arrow(asAssociation1);
    d.RecursivCorner = corner;
    TConnectionShape s = ComputeLoop(b, d, FixedMeasure);
    EXPECT_EQ(s.pl[0], expected[corner][0]) << corner;
    EXPECT_EQ(s.pl[4], expected[corner][1]) << corner;
    EXPECT_EQ(s.ToPEnd, corner == 4 ? 1 : corner + 1);
    for (int i = 0; i < 4; ++i) // consecutive points differ in one coordinate only
      EXPECT_TRUE(s.pl[i].x() == s.pl[i + 1].x() || s.pl[i].y() == s.pl[i + 1].y()) << corner;
  }
}

TEST(SelfConnection, AggregationLeavesRoomAndTurningMovesTheDiamond) {
  TConnectionAttributesData d = Arrow(asAggregation1);
  d.RecursivCorner = 1;
  TConnectionShape s = ComputeLoop({100, 100, 250, 200}, d, FixedMeasure);
  EXPECT_EQ(s.pl[1].x() - s.pl[0].x(), 30); // 20 longer than without the diamond
  const TShapePrim *diamond = FindPrim(s, TShapePrim::pkPolygon);
  ASSERT_TRUE(diamond);
  EXPECT_EQ(diamond->pts[0], s.pl[0]);

  d = Arrow(asComposition1);
  d.RecursivCorner = 1;
  d.isTurned = true;
  d.MultiplicityA = "1";
  s = ComputeLoop({100, 100, 250, 200}, d, FixedMeasure);
  diamond = FindPrim(s, TShapePrim::pkPolygon);
  ASSERT_TRUE(diamond);
  EXPECT_EQ(diamond->pts[0], s.pl[4]);
  EXPECT_EQ(diamond->fill, TShapePrim::fillLine);
  // The From-end multiplicity now stands at the end of the loop.
  const TShapePrim *text = FindPrim(s, TShapePrim::pkText);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->textRect.Left, s.pl[3].x() - 6 - 5);
}

TEST(SelfConnection, CommentLoopDrawsItsLastLegSolid) {
  TConnectionAttributesData d = Arrow(asComment);
  d.RecursivCorner = 2;
  TConnectionShape s = ComputeLoop({100, 100, 250, 200}, d, FixedMeasure);
  EXPECT_EQ(s.prims[0].penStyle, TPenStyle::psDash);
  const TShapePrim *leg = FindPrim(s, TShapePrim::pkLine);
  ASSERT_TRUE(leg);
  EXPECT_EQ(leg->penStyle, TPenStyle::psSolid);
  EXPECT_EQ(leg->pts, (QVector<QPoint>{s.pl[4], s.pl[3]}));
}

TEST(SelfConnection, HitNineBesideALeg) {
  TConnectionAttributesData d = Arrow(asAssociation1);
  d.RecursivCorner = 1;
  TConnectionShape s = ComputeLoop({100, 100, 250, 200}, d, FixedMeasure);
  // The leg pl1-pl2 runs vertically at x 260 from y 140 up to 89.
  EXPECT_TRUE(HitLoop(s.pl, {269, 120}));
  EXPECT_TRUE(HitLoop(s.pl, {251, 120}));
  EXPECT_FALSE(HitLoop(s.pl, {270, 120}));
  EXPECT_FALSE(HitLoop(s.pl, {200, 150}));
}

// The roles, multiplicities and relation of an association lie on no box and on no other text of
// it, however close the boxes stand, whichever way the line runs, and beside a third box.
TEST(ConnectionGeometry, TheTextsOfAnAssociationLieOnNoBoxAndOnNoOtherText) {
  const TRect from{0, 0, 100, 60};
  struct Case {
    const char *what;
    TRect to;
  } cases[] = {
      {"40 px to the right", {140, 0, 240, 60}},         {"40 px below", {0, 100, 100, 160}},
      {"40 px down to the right", {140, 100, 240, 160}}, {"10 px to the right", {110, 0, 210, 60}},
      {"40 px to the left", {-140, 0, -40, 60}},         {"40 px above, shifted", {30, -100, 130, -40}},
      {"far to the right", {400, 0, 500, 60}},
  };
  const QVector<TRect> third{{110, 70, 230, 130}};
  for (const Case &c : cases)
    for (const TkivConnectionArrowStyle kind : {asAssociation2, asAssociation3, asAggregation1, asComposition2})
      for (const bool withThird : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(int(kind)) + (withThird ? " third box" : ""));
        TConnectionAttributesData d = Arrow(kind);
        d.RoleA = QStringLiteral("bild");
        d.RoleB = QStringLiteral("hat");
        d.MultiplicityA = QStringLiteral("1");
        d.MultiplicityB = QStringLiteral("0..*");
        d.Relation = QStringLiteral("besitzt");
        const QVector<TRect> others = withThird ? third : QVector<TRect>();
        const TConnectionShape s = ComputeStraight(from, c.to, d, 0, 0, FixedMeasure, 0, 0, others);
        QVector<TRect> texts;
        for (const TShapePrim &p : s.prims)
          if (p.kind == TShapePrim::pkText)
            texts << p.textRect;
        ASSERT_EQ(texts.size(), 5);
        const auto overlap = [](const TRect &a, const TRect &b) {
          return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
        };
        QVector<TRect> boxes = others;
        boxes << from << c.to;
        for (int i = 0; i < texts.size(); ++i) {
          for (const TRect &b : boxes)
            EXPECT_FALSE(overlap(texts[i], b)) << "text " << i << " on a box";
          for (int j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i], texts[j])) << "texts " << i << " and " << j;
        }
      }
}
