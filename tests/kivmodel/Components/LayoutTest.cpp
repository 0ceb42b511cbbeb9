// The layered layout on graphs given directly.
#include "LayoutGraphs.h"
#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/layout/NetworkSimplex.h"
#include "kivmodel/Components/layout/Ordering.h"
#include "platform/Exception.h"
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <gtest/gtest.h>

using namespace kiv;
using namespace layouttest;

namespace {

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
    EXPECT_EQ(CrossingsForced(l.Graph()), c.forced);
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
      EXPECT_FALSE(CrossingsForced(l.Graph())) << seed;
    }
  }
  EXPECT_GT(uncrossed, 500);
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

TEST(Layout, PartsThatNoLineJoinsNeverCross) {
  // Two families that share no line, and a box of its own (9): the sweeps and the moves of single
  // boxes left the edge 5-1 running across the family 3-4, where only moving a whole family takes
  // it out.
  const Edges e = {{0, 1}, {0, 2}, {3, 4}, {5, 1}, {5, 6}, {5, 7}, {0, 8}};
  const Graph g = Boxes(10);
  TSugiyamaLayout l;
  const auto pos = Layout(g, e, false, &l);
  EXPECT_EQ(l.CrossingCount(), 0);
  EXPECT_EQ(BruteDrawnCounts(g, e, pos).first, 0);
  // In each row the family 3-4 stands beside the other's boxes, not among them.
  auto beside = [&](int v, std::initializer_list<int> others) {
    const bool left = pos[size_t(v)].first < pos[size_t(*others.begin())].first;
    return std::all_of(others.begin(), others.end(),
                       [&](int o) { return (pos[size_t(v)].first < pos[size_t(o)].first) == left; });
  };
  EXPECT_TRUE(beside(3, {0, 5}));
  EXPECT_TRUE(beside(4, {1, 2, 6, 7, 8}));
}
