// The layered layout on graphs given directly.
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/TSugiyamaLayoutRanks.h"
#include "platform/Exception.h"
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

using Graph = std::vector<TSugiyamaLayout::GraphNode>;
using Edges = std::vector<std::pair<int, int>>;

Graph Boxes(int n, int w = 150, int h = 60) { return Graph(size_t(n), TSugiyamaLayout::GraphNode{w, h, false, {}}); }

std::vector<std::pair<int, int>> Layout(const Graph &g, const Edges &e, bool selfLoop = false,
                                        TSugiyamaLayout *keep = nullptr) {
  TSugiyamaLayout local;
  TSugiyamaLayout &l = keep ? *keep : local;
  l.SetGraph(g, e, selfLoop);
  l.RunPhases();
  return l.Positions();
}

} // namespace

TEST(Layout, UnconnectedBoxesFillRowsOfSixteen) {
  Graph g = Boxes(17, 100, 50);
  g[3].H = 70; // the tallest box of the first row sets the second row's top
  auto pos = Layout(g, {});
  // The topological sort pops its stack last-in first-out, so the boxes come in reverse order.
  for (int i = 1; i < 17; ++i) {
    EXPECT_EQ(pos[i].second, 40) << i;
    EXPECT_EQ(pos[i].first, 20 + (16 - i) * 120) << i;
  }
  EXPECT_EQ(pos[0], std::make_pair(20, 40 + 70 + 40));
}

TEST(Layout, SelfLoopWidensBothSpacings) {
  auto pos = Layout(Boxes(3, 100, 50), {}, true);
  EXPECT_EQ(pos[2], std::make_pair(80, 80));
  EXPECT_EQ(pos[1], std::make_pair(260, 80));
}

TEST(Layout, EdgesRunDownwards) {
  // 0 -> 1 -> 2 and 0 -> 2: three layers, the long edge gets a dummy.
  TSugiyamaLayout l;
  auto pos = Layout(Boxes(3), {{0, 1}, {1, 2}, {0, 2}}, false, &l);
  EXPECT_EQ(l.LayerCount(), 3);
  EXPECT_EQ(pos[0].second, 40);
  EXPECT_EQ(pos[1].second, 140);
  EXPECT_EQ(pos[2].second, 240);
}

TEST(Layout, TwoCycleIsBrokenIntoTwoLayers) {
  TSugiyamaLayout l;
  auto pos = Layout(Boxes(2), {{0, 1}, {1, 0}}, false, &l);
  EXPECT_EQ(l.LayerCount(), 2);
  EXPECT_NE(pos[0].second, pos[1].second);
}

TEST(Layout, LongEdgeDummiesSpreadTheirLayers) {
  // 0 -> 1 -> 2 -> 3 and 0 -> 3: the long edge passes layers 1 and 2 as two 200-wide dummies.
  TSugiyamaLayout l;
  auto pos = Layout(Boxes(4, 100, 40), {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, false, &l);
  EXPECT_EQ(l.LayerCount(), 4);
  EXPECT_EQ(l.CrossingCount(), 0);
  // Each layer stands 40 below the tallest box above it; the dummies have no height.
  EXPECT_EQ(pos[1].second, 120);
  EXPECT_EQ(pos[2].second, 200);
  EXPECT_EQ(pos[3].second, 280);
}

TEST(Layout, ObjectsWithEqualWeightsSortByNameThenNumber) {
  // Two objects below one class: k10 and k2 share the barycentre; k2 comes first.
  Graph g = Boxes(3);
  g[1] = {150, 60, true, "k10"};
  g[2] = {150, 60, true, "k2"};
  auto pos = Layout(g, {{0, 1}, {0, 2}});
  EXPECT_LT(pos[2].first, pos[1].first);
}

TEST(Layout, CrossingsAreCountedExactly) {
  // K(2,2) between two layers always has one crossing; K(3,3) has nine edges and 9 crossings.
  for (auto [n, crossings] : {std::pair{2, 1}, std::pair{3, 9}}) {
    Edges e;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        e.push_back({i, n + j});
    TSugiyamaLayout l;
    Layout(Boxes(2 * n), e, false, &l);
    EXPECT_EQ(l.CrossingCount(), crossings) << n;
  }
}

TEST(Layout, LeftmostBoxIsNormalised) {
  auto pos = Layout(Boxes(4), {{0, 1}, {0, 2}, {0, 3}});
  int m = INT_MAX;
  for (auto p : pos)
    m = std::min(m, p.first);
  EXPECT_EQ(m, 20);
}

TEST(Layout, BadObjectNumberFails) {
  Graph g = Boxes(1);
  g[0] = {150, 60, true, "k99999999999999999999"};
  TSugiyamaLayout l;
  EXPECT_THROW(l.SetGraph(g, {}, false), EConvertError);
}

TEST(Layout, DenseCyclicGraphFinishes) {
  // A graph whose cycle removal needs many passes still ends with a layering.
  QRandomGenerator rng(7);
  Edges e;
  for (int i = 0; i < 400; ++i)
    e.push_back({int(rng.bounded(40)), int(rng.bounded(40))});
  TSugiyamaLayout l;
  auto pos = Layout(Boxes(40), e, false, &l);
  EXPECT_EQ(pos.size(), 40u);
  EXPECT_GE(l.LayerCount(), 2);
}

namespace {

// A seeded class-like graph: a forest of ancestors plus half as many further associations.
void ClassLike(int n, quint32 seed, Graph &g, Edges &e) {
  QRandomGenerator rng(seed);
  for (int i = 0; i < n; ++i)
    g.push_back({150 + int(rng.bounded(110)), 40 + int(rng.bounded(120)), false, {}});
  for (int i = 1; i < n; ++i)
    if (rng.bounded(10) < 8)
      e.push_back({int(rng.bounded(i)), i});
  for (int k = 0; k < n / 2; ++k) {
    int a = int(rng.bounded(n)), b = int(rng.bounded(n));
    if (a != b)
      e.push_back({a, b});
  }
}

struct TLaidOut {
  Graph g;
  Edges e;
  std::vector<std::pair<int, int>> pos;
};

TLaidOut LayOutClassLike(int n, quint32 seed, TSugiyamaLayout &l) {
  TLaidOut r;
  ClassLike(n, seed, r.g, r.e);
  r.pos = Layout(r.g, r.e, false, &l);
  return r;
}

} // namespace

TEST(Layout, CrossingsForcedOnlyWhereEveryOrderCrosses) {
  // Boxes 0..3 on the upper layer, 4..6 below, but for the last case.
  struct Case {
    const char *name;
    Edges e;
    bool forced;
  } cases[] = {
      {"cycle of four", {{0, 4}, {0, 5}, {1, 4}, {1, 5}}, true},
      {"three inner neighbours", {{0, 4}, {0, 5}, {0, 6}, {1, 4}, {2, 5}, {3, 6}}, true},
      {"caterpillar", {{0, 4}, {0, 5}, {0, 6}, {1, 4}, {2, 5}}, false},
      {"the same edge twice", {{0, 4}, {0, 4}, {1, 4}, {0, 5}}, false},
      // Box 1 on the middle layer, 2..4 below it, each also reached by a long edge from 0:
      // their dummies make 2..4 inner neighbours of 1.
      {"long edges into three neighbours", {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 2}, {0, 3}, {0, 4}}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TSugiyamaLayout l;
    Layout(Boxes(7), c.e, false, &l);
    EXPECT_EQ(l.CrossingsForced(), c.forced);
    EXPECT_EQ(l.CrossingCount() > 0, c.forced);
  }
  // Never claimed of a layering that was ordered without crossings.
  int uncrossed = 0;
  for (quint32 seed = 1; seed <= 2000; ++seed) {
    QRandomGenerator rng(seed);
    const int n = 3 + int(rng.bounded(40));
    Graph g;
    Edges e;
    ClassLike(n, seed, g, e);
    TSugiyamaLayout l;
    Layout(g, e, false, &l);
    if (l.CrossingCount() == 0) {
      ++uncrossed;
      EXPECT_FALSE(l.CrossingsForced()) << seed;
    }
  }
  EXPECT_GT(uncrossed, 500);
}

TEST(Layout, DummyNodesCountWithTheirPositionsInBarycentres) {
  // Many long edges. Were dummy neighbours taken as position 0, the layers would keep 130
  // crossings; with their real positions they keep fewer than 60.
  Graph g;
  Edges e;
  ClassLike(50, 50, g, e);
  TSugiyamaLayout l;
  Layout(g, e, false, &l);
  EXPECT_LT(l.CrossingCount(), 60);
}

TEST(Layout, MedianSweepsAndExchangesLowerWhatTheBarycentresLeave) {
  // The barycentre sweeps alone end these graphs with 51 and 1164 crossings; the median sweeps
  // with adjacent exchanges that follow take a good part of them away.
  struct Case {
    int n;
    quint32 seed;
    int barycentreOnly;
  };
  for (const Case c : {Case{50, 50, 51}, Case{200, 200, 1164}}) {
    SCOPED_TRACE(c.n);
    TSugiyamaLayout l;
    const TLaidOut first = LayOutClassLike(c.n, c.seed, l);
    EXPECT_LT(l.CrossingCount(), c.barycentreOnly * 3 / 4);
    // Laid out again, the same diagram gets the same places.
    EXPECT_EQ(Layout(first.g, first.e), first.pos);
  }
}

namespace {

long long BoundingArea(const Graph &g, const std::vector<std::pair<int, int>> &pos) {
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (size_t i = 0; i < g.size(); ++i) {
    l = std::min(l, pos[i].first);
    t = std::min(t, pos[i].second);
    r = std::max(r, pos[i].first + g[i].W);
    b = std::max(b, pos[i].second + g[i].H);
  }
  return (long long)(r - l) * (b - t);
}

} // namespace

namespace {

// The connections drawn between the laid out boxes, counted pair by pair: one straight line
// from border to border for each pair of boxes, lines with a common box never counted.
int CrossingsOfDrawnLines(const Graph &g, const Edges &e, const std::vector<std::pair<int, int>> &pos) {
  struct TSeg {
    int a, b;
    QPoint p, q;
  };
  std::set<std::pair<int, int>> seen;
  std::vector<TSeg> segs;
  for (auto [a, b] : e) {
    if (a == b || !seen.insert(std::minmax(a, b)).second)
      continue;
    const TRect ra = TRect::FromQRect(QRect(pos[size_t(a)].first, pos[size_t(a)].second, g[size_t(a)].W, g[size_t(a)].H));
    const TRect rb = TRect::FromQRect(QRect(pos[size_t(b)].first, pos[size_t(b)].second, g[size_t(b)].W, g[size_t(b)].H));
    segs.push_back({a, b, BorderPoint(getCenter(ra), getCenter(rb), ra), BorderPoint(getCenter(rb), getCenter(ra), rb)});
  }
  int c = 0;
  for (size_t i = 0; i < segs.size(); ++i)
    for (size_t j = i + 1; j < segs.size(); ++j) {
      const TSeg &u = segs[i], &v = segs[j];
      if (u.a != v.a && u.a != v.b && u.b != v.a && u.b != v.b)
        c += TSquare::LineIntersectsLine(u.p, u.q, v.p, v.q);
    }
  return c;
}

} // namespace

namespace {

void ExpectRowsApart(const Graph &g, const Edges &e, const std::vector<std::pair<int, int>> &pos) {
  // No connection lies within one row: every edge still joins two layers.
  for (auto [a, b] : e)
    EXPECT_NE(pos[size_t(a)].second, pos[size_t(b)].second) << a << "-" << b;
  // Boxes of one row keep the spacing between them, the leftmost at the margin.
  std::map<int, std::vector<std::pair<int, int>>> rows;
  int left = INT_MAX;
  for (size_t i = 0; i < g.size(); ++i) {
    rows[pos[i].second].push_back({pos[i].first, g[i].W});
    left = std::min(left, pos[i].first);
  }
  EXPECT_EQ(left, 20);
  for (auto &[y, row] : rows) {
    std::sort(row.begin(), row.end());
    for (size_t i = 1; i < row.size(); ++i)
      EXPECT_GE(row[i].first - row[i - 1].first - row[i - 1].second, 20) << "row " << y;
  }
}

} // namespace

TEST(Layout, LongEdgesDrawnStraightCrossLessWithinTheFormerArea) {
  // The connections are drawn as straight lines between the boxes. Placed by the forces, the
  // smaller graph's lines draw 18 crossings and the larger one's cross 951 times where they
  // pass the rows, within 6716622 and 35941584 square pixels. Aligned long edges cross far
  // less in no more room: the smaller diagram weighs its placements by the lines as drawn,
  // the larger one by where they pass the rows.
  struct Case {
    int n;
    quint32 seed;
    bool drawn;
    int forcePlaced;
    long long area;
  };
  for (const Case c : {Case{50, 50, true, 18, 6716622}, Case{200, 200, false, 951, 35941584}}) {
    SCOPED_TRACE(c.n);
    TSugiyamaLayout l;
    const auto [g, e, pos] = LayOutClassLike(c.n, c.seed, l);
    EXPECT_LT(c.drawn ? CrossingsOfDrawnLines(g, e, pos) : l.LineCrossings(), c.forcePlaced * 4 / 5);
    EXPECT_LE(BoundingArea(g, pos), c.area);
    ExpectRowsApart(g, e, pos);
  }
}

TEST(Layout, BoxesMovedWithinTheirRowsWhereTheDrawnLinesCrossFewer) {
  // Placed and aligned as before, these graphs' lines drew 16 and 598 crossings; boxes that
  // change places with their neighbours or move within the free room of their row draw far
  // fewer. The smaller one is laid out in full on both layerings, the larger one only on the
  // second layering. The layout's own count of the drawn lines is exact.
  struct Case {
    int n;
    quint32 seed;
    int before;
  };
  for (const Case c : {Case{50, 50, 16}, Case{200, 200, 598}}) {
    SCOPED_TRACE(c.n);
    TSugiyamaLayout l;
    const auto [g, e, pos] = LayOutClassLike(c.n, c.seed, l);
    const int drawn = CrossingsOfDrawnLines(g, e, pos);
    EXPECT_EQ(l.DrawnCrossings(), drawn);
    EXPECT_LT(drawn, c.before * 4 / 5);
  }
}

TEST(Layout, SecondLayeringAlongOneSearchAndSiftedNodesCrossFewerInLessRoom) {
  // Class-like graphs with cycles. Laid out with the cycles broken by the scored passes only,
  // their lines drew 418 and 14930 crossings in 34394520 and 340531470 square pixels. Broken
  // along one depth-first search for the second layering, fewer edges turn, and the rows spread
  // no further than the lines need. Without sifting, the layers' own count ended at 492 and
  // 14140: nodes sifted to their best places within their layers find what the exchanges of
  // neighbours miss.
  struct Case {
    int n;
    quint32 seed;
    int before;
    long long area;
    int unsifted;
  };
  for (const Case c : {Case{200, 200, 418, 34394520, 492}, Case{1000, 1000, 14930, 340531470, 14140}}) {
    SCOPED_TRACE(c.n);
    TSugiyamaLayout l;
    const auto [g, e, pos] = LayOutClassLike(c.n, c.seed, l);
    EXPECT_LT(CrossingsOfDrawnLines(g, e, pos), c.before * 17 / 20);
    EXPECT_LE(BoundingArea(g, pos), c.area);
    EXPECT_LT(l.CrossingCount(), c.unsifted - c.unsifted / 100);
    // Laid out again, the same diagram gets the same places.
    EXPECT_EQ(Layout(g, e), pos);
  }
}

TEST(Layout, ASmallDiagramLeavesTheLayeringFarBehindEarlyForTheSameLayout) {
  // Small class-like graphs laid out on both layerings, where one falls far behind: ordered
  // with more than twice the other's crossings (80 boxes), or placed with more than twice as
  // many as the other has after the passes along the lines (50 and 60). That layering goes no
  // further, and each keeps the layout it had with both laid out in full: its lines drew this
  // many crossings and ran through this many boxes.
  struct Case {
    int n;
    quint32 seed;
    int crossings, through;
  };
  for (const Case c : {Case{80, 1, 30, 44}, Case{50, 13, 5, 20}, Case{60, 9, 9, 32}}) {
    SCOPED_TRACE(c.n);
    TSugiyamaLayout l;
    const auto [g, e, pos] = LayOutClassLike(c.n, c.seed, l);
    EXPECT_EQ(CrossingsOfDrawnLines(g, e, pos), c.crossings);
    EXPECT_EQ(l.DrawnCrossings(), c.crossings);
    EXPECT_EQ(l.DrawnThroughs(), c.through);
    EXPECT_EQ(Layout(g, e), pos);
  }
}

TEST(Layout, ALargerDiagramKeepsTheLayeringThatCrossesLessForItsRoom) {
  // A larger class-like graph, ordered and placed on the parents-lowered layers and on the
  // tightened ones. On the parents-lowered layers alone its lines drew 2443 crossings in about
  // 130 million square pixels; the tightened layers cross less for the room they take, and
  // the passes along the drawn lines follow on the one kept.
  TSugiyamaLayout l;
  const auto [g, e, pos] = LayOutClassLike(500, 3, l);
  const int drawn = CrossingsOfDrawnLines(g, e, pos);
  EXPECT_EQ(l.DrawnCrossings(), drawn);
  EXPECT_LT(drawn, 2443 * 17 / 20);
  EXPECT_LT(double(drawn) * double(BoundingArea(g, pos)), 2443 * 130.0e6);
  ExpectRowsApart(g, e, pos);
  // Laid out again, the same diagram gets the same places.
  EXPECT_EQ(Layout(g, e), pos);
}

TEST(Layout, DiagramsOfSomeHundredBoxesAreLaidOutOnBothLayerings) {
  // Class-like graphs just above the size laid out in full, whose tightened layers order with
  // no more crossings than the parents-lowered ones: on those alone, placed within the forces'
  // width, their lines drew this many crossings.
  struct Case {
    int n;
    quint32 seed;
    int firstAlone;
  };
  for (const Case c : {Case{160, 2, 174}, Case{200, 2, 331}, Case{200, 6, 346}}) {
    SCOPED_TRACE(testing::Message() << c.n << ":" << c.seed);
    TSugiyamaLayout l;
    const auto [g, e, pos] = LayOutClassLike(c.n, c.seed, l);
    const int drawn = CrossingsOfDrawnLines(g, e, pos);
    EXPECT_EQ(l.DrawnCrossings(), drawn);
    EXPECT_LT(drawn, c.firstAlone * 9 / 10);
    ExpectRowsApart(g, e, pos);
  }
}

TEST(Layout, TightenedRanksMakeTheEdgesShortestInAll) {
  // Small acyclic graphs, each edge from a lower number to a higher one, start from their
  // longest-path layers; the tightened layers keep every edge pointing down and reach the
  // least sum of edge lengths that a search over every ranking finds.
  // The first graph's box 1 sits right below box 0 on the longest paths, two layers above
  // the two boxes it points to: only exchanging tree edges brings it down to them.
  std::vector<std::pair<int, Edges>> graphs{{7, {{0, 1}, {0, 2}, {1, 5}, {1, 6}, {2, 3}, {3, 4}, {4, 5}, {4, 6}}}};
  QRandomGenerator random(51);
  while (graphs.size() < 40) {
    const int n = 4 + int(random.bounded(4));
    Edges e;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        if (random.bounded(2) == 0)
          e.push_back({a, b});
    graphs.push_back({n, e});
  }
  for (const auto &[n, e] : graphs) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(e));
    std::vector<int> rank(size_t(n), 0);
    for (auto [a, b] : e) // edges come sorted by their tails
      rank[size_t(b)] = std::max(rank[size_t(b)], rank[size_t(a)] + 1);
    const std::vector<int> longest = rank;
    TightenRanks(n, e, rank, 1000);
    auto length = [&](const std::vector<int> &r) {
      long long sum = 0;
      for (auto [a, b] : e)
        sum += r[size_t(b)] - r[size_t(a)];
      return sum;
    };
    for (auto [a, b] : e)
      EXPECT_GE(rank[size_t(b)] - rank[size_t(a)], 1) << a << "-" << b;
    long long best = LLONG_MAX;
    std::vector<int> r(size_t(n), 0);
    for (;;) {
      if (std::all_of(e.begin(), e.end(), [&](auto ab) { return r[size_t(ab.second)] > r[size_t(ab.first)]; }))
        best = std::min(best, length(r));
      size_t i = 0;
      while (i < r.size() && ++r[i] == n)
        r[i++] = 0;
      if (i == r.size())
        break;
    }
    EXPECT_EQ(length(rank), best);
    // Boxes without edges keep their layers.
    for (int v = 0; v < n; ++v)
      if (std::none_of(e.begin(), e.end(), [&](auto ab) { return ab.first == v || ab.second == v; })) {
        EXPECT_EQ(rank[size_t(v)], longest[size_t(v)]);
      }
  }
}

TEST(Layout, HubsThatChangePlacesWeighTheCrossingsOfEachOthersLines) {
  // Two or three boxes with a score of lines each share most of their partners, so that their
  // lines cross each other's wherever they stand, and hubs next to each other in their row
  // try changing places. Such a move weighs the hubs' lines against each other's: counted
  // without those crossings, it lays out other places. Each case's lines drew this many
  // crossings, as before their own lines (which share the hub) were left untested.
  struct Case {
    int hubs, partners;
    quint32 seed;
    int crossings;
  };
  for (const Case c : {Case{2, 20, 1, 28}, Case{3, 16, 2, 52}, Case{2, 24, 3, 22}}) {
    SCOPED_TRACE(c.seed);
    QRandomGenerator rng(c.seed);
    const int n = c.hubs + c.partners + c.partners / 2;
    Graph g;
    for (int i = 0; i < n; ++i)
      g.push_back({120 + int(rng.bounded(80)), 40 + int(rng.bounded(60)), false, {}});
    Edges e;
    for (int h = 0; h < c.hubs; ++h)
      for (int p = c.hubs; p < c.hubs + c.partners; ++p)
        if (rng.bounded(6) > 0)
          e.push_back({h, p});
    for (int p = c.hubs + c.partners; p < n; ++p)
      e.push_back({c.hubs + int(rng.bounded(c.partners)), p});
    TSugiyamaLayout l;
    const auto pos = Layout(g, e, false, &l);
    const int drawn = CrossingsOfDrawnLines(g, e, pos);
    EXPECT_EQ(l.DrawnCrossings(), drawn);
    EXPECT_EQ(drawn, c.crossings);
  }
}

TEST(Layout, PartsThatNoLineJoinsNeverCross) {
  // Two families that share no line, and a box of its own (9): the sweeps and the moves of single
  // boxes left the edge 5-1 running across the family 3-4, where only moving a whole family takes
  // it out.
  const Edges e = {{0, 1}, {0, 2}, {3, 4}, {5, 1}, {5, 6}, {5, 7}, {0, 8}};
  const Graph g = Boxes(10);
  TSugiyamaLayout l;
  const auto pos = Layout(g, e, false, &l);
  EXPECT_EQ(l.CrossingCount(), 0);
  EXPECT_EQ(CrossingsOfDrawnLines(g, e, pos), 0);
  // In each row the family 3-4 stands beside the other's boxes, not among them.
  auto beside = [&](int v, std::initializer_list<int> others) {
    const bool left = pos[size_t(v)].first < pos[size_t(*others.begin())].first;
    return std::all_of(others.begin(), others.end(),
                       [&](int o) { return (pos[size_t(v)].first < pos[size_t(o)].first) == left; });
  };
  EXPECT_TRUE(beside(3, {0, 5}));
  EXPECT_TRUE(beside(4, {1, 2, 6, 7, 8}));
}
