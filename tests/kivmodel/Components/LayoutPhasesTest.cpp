// The phases of the layered layout one by one, and what the whole layout promises on seeded
// class-like graphs: properties of the drawing, not the figures one heuristic happens to give.
#include "LayoutGraphs.h"
#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/layout/AlignedPlacement.h"
#include "kivmodel/Components/layout/CrossingCount.h"
#include "kivmodel/Components/layout/CycleRemoval.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include "kivmodel/Components/layout/Layering.h"
#include "kivmodel/Components/layout/LineExchange.h"
#include "kivmodel/Components/layout/OrderRefinement.h"
#include "kivmodel/Components/layout/Ordering.h"
#include "kivmodel/Components/layout/Placement.h"
#include "kivmodel/Components/layout/RowGaps.h"
#include <climits>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace kiv;
using namespace layouttest;

namespace {

// Small diagrams are laid out on both further layerings, larger ones take the other branches
// of the recipe; the sizes count boxes.
struct TSeeded {
  int n;
  quint32 seed;
};
const TSeeded kSeeded[] = {{12, 3},  {30, 30}, {50, 50},   {50, 13}, {60, 9},   {80, 1},
                           {120, 5}, {160, 2}, {200, 200}, {200, 6}, {300, 11}, {500, 3}};

std::string Name(const TSeeded &s) { return std::to_string(s.n) + ":" + std::to_string(s.seed); }

TLayoutGraph MakeGraph(const Graph &nodes, const Edges &edges) {
  TLayoutGraph g;
  for (size_t i = 0; i < nodes.size(); ++i)
    g.AddNode(nodes[i].W, nodes[i].H, false, {})->Input = int(i);
  for (auto [a, b] : edges)
    g.AddEdge(g.Nodes[size_t(a)].get(), g.Nodes[size_t(b)].get());
  return g;
}

// The connections as pairs of the nodes given, each with the end it runs down to second where
// directed; dummy chains are followed to the box they reach.
std::multiset<std::pair<int, int>> Connections(const TLayoutGraph &g, bool directed) {
  std::multiset<std::pair<int, int>> out;
  for (const auto &u : g.Nodes) {
    if (u->IsDummy)
      continue;
    for (const TEdge &e : u->OutEdges) {
      const TNode *t = e.ToNode;
      while (t->IsDummy)
        t = t->OutEdges.at(0).ToNode;
      out.insert(directed ? std::pair{u->Input, t->Input} : std::pair<int, int>(std::minmax(u->Input, t->Input)));
    }
  }
  return out;
}

// Valid after cycle removal: the same connections, no directed cycle.
void ExpectAcyclic(const TLayoutGraph &g) {
  std::vector<int> state(g.Nodes.size(), 0);
  std::function<bool(const TNode *)> cycleFrom = [&](const TNode *v) {
    state[size_t(v->Id)] = 1;
    for (const TEdge &e : v->OutEdges) {
      const int s = state[size_t(e.ToNode->Id)];
      if (s == 1 || (s == 0 && cycleFrom(e.ToNode)))
        return true;
    }
    state[size_t(v->Id)] = 2;
    return false;
  };
  for (const auto &v : g.Nodes)
    if (state[size_t(v->Id)] == 0) {
      ASSERT_FALSE(cycleFrom(v.get())) << "a cycle through node " << v->Input;
    }
}

// Valid after layering: every edge points down.
void ExpectRanked(const TLayoutGraph &g) {
  for (const auto &u : g.Nodes)
    for (const TEdge &e : u->OutEdges)
      ASSERT_GT(e.ToNode->Rank, u->Rank) << u->Input << "->" << e.ToNode->Input;
}

// Valid once the layers are filled and at every later stage: every node in one layer, the one
// of its rank where it has edges, each edge between neighbouring layers, Order its place.
void ExpectLayered(const TLayoutGraph &g) {
  std::map<const TNode *, int> layerOf;
  for (size_t r = 0; r < g.Layers.size(); ++r)
    for (size_t i = 0; i < g.Layers[r].size(); ++i) {
      const TNode *v = g.Layers[r][i];
      ASSERT_TRUE(layerOf.emplace(v, int(r)).second) << "node in two places";
      ASSERT_EQ(v->Order, int(i));
      if (!v->InEdges.empty() || !v->OutEdges.empty()) {
        ASSERT_EQ(v->Rank, int(r));
      }
    }
  ASSERT_EQ(layerOf.size(), g.Nodes.size());
  for (const auto &u : g.Nodes)
    for (const TEdge &e : u->OutEdges)
      ASSERT_EQ(layerOf[e.ToNode], layerOf[u.get()] + 1);
}

// Valid once placed: each row at one height, below the row above by at least the spacing, its
// boxes apart by at least the spacing; where the layers' order still holds, in that order.
void ExpectPlaced(const TLayoutGraph &g, bool inOrder) {
  int bottom = 0;
  for (const TNodeList &layer : g.Layers) {
    std::vector<const TNode *> boxes;
    for (const TNode *v : layer)
      if (!v->IsDummy)
        boxes.push_back(v);
    if (boxes.empty())
      continue;
    int tallest = 0;
    for (const TNode *v : boxes) {
      ASSERT_EQ(v->Y, boxes[0]->Y) << "a row at two heights";
      tallest = std::max(tallest, v->H);
    }
    ASSERT_GE(boxes[0]->Y, bottom + g.VSpacing);
    bottom = boxes[0]->Y + tallest;
    if (!inOrder)
      std::sort(boxes.begin(), boxes.end(), [](const TNode *a, const TNode *b) { return a->X < b->X; });
    for (size_t i = 1; i < boxes.size(); ++i)
      ASSERT_GE(boxes[i]->X - boxes[i - 1]->X - boxes[i - 1]->W, g.HSpacing)
          << boxes[i - 1]->Input << " and " << boxes[i]->Input << " at " << boxes[i]->Y;
  }
}

// A seeded graph's layers, cycles broken along one search, parents lowered to their children.
TLayoutGraph Layered(const TSeeded &s) {
  Graph nodes;
  Edges edges;
  ClassLike(s.n, s.seed, nodes, edges);
  TLayoutGraph g = MakeGraph(nodes, edges);
  BreakCyclesAlongSearch(g);
  RankNodes(g, TRanking::ParentsLowered);
  FillLayers(g);
  return g;
}

struct TLaidOut {
  Graph g;
  Edges e;
  Places full, plain;
};

TLaidOut LayOut(const TSeeded &s) {
  TLaidOut r;
  ClassLike(s.n, s.seed, r.g, r.e);
  TSugiyamaLayout l;
  l.SetGraph(r.g, r.e, false);
  l.RunPhases();
  r.full = l.Positions();
  l.SetGraph(r.g, r.e, false);
  l.RunPlainPhases();
  r.plain = l.Positions();
  return r;
}

} // namespace

TEST(LayoutPhases, EveryPhaseLeavesAValidDrawing) {
  // Each phase on its own, in the pipeline's order, on each way of breaking cycles and each
  // layering, as a small and as a larger diagram.
  struct TWay {
    bool scored;
    TRanking ranking;
    bool small;
  };
  const TWay ways[] = {{true, TRanking::LongestPath, true},      {false, TRanking::ParentsLowered, true},
                       {true, TRanking::Tightened, true},        {true, TRanking::LongestPath, false},
                       {false, TRanking::ParentsLowered, false}, {false, TRanking::Tightened, false}};
  for (const TSeeded s : {TSeeded{30, 30}, TSeeded{80, 1}, TSeeded{200, 200}})
    for (const TWay &way : ways) {
      SCOPED_TRACE(testing::Message() << Name(s) << " scored " << way.scored << " ranking " << int(way.ranking)
                                      << " small " << way.small);
      Graph nodes;
      Edges edges;
      ClassLike(s.n, s.seed, nodes, edges);
      TLayoutGraph g = MakeGraph(nodes, edges);
      const auto given = Connections(g, false);
      if (way.scored)
        BreakCyclesScored(g);
      else
        BreakCyclesAlongSearch(g);
      ExpectAcyclic(g);
      EXPECT_EQ(Connections(g, false), given);
      RankNodes(g, way.ranking);
      ExpectRanked(g);
      const auto ranked = Connections(g, true);
      FillLayers(g);
      ExpectLayered(g);
      EXPECT_EQ(Connections(g, true), ranked);
      const int ordered = OrderByBarycentres(g, 1);
      ExpectLayered(g);
      EXPECT_EQ(ordered, TCrossingCounter().Count(g.Layers));
      RefineOrder(g, ordered, 4);
      ExpectLayered(g);
      EXPECT_LE(TCrossingCounter().Count(g.Layers), ordered);
      SetYPositions(g);
      SetXPositions(g);
      ExpectPlaced(g, true);
      PreferStraightLines(g, way.small ? TDiagramSize::Small : TDiagramSize::Large);
      ExpectPlaced(g, true);
      const auto placed = DrawnCounts(g);
      OpenRowGaps(g);
      ExpectPlaced(g, true);
      // Rows move apart only where that takes lines out of boxes and none cross more.
      const auto opened = DrawnCounts(g);
      EXPECT_LE(opened.first, placed.first);
      EXPECT_LE(opened.second, placed.second);
      TLineExchange(g, way.small ? TDiagramSize::Small : TDiagramSize::Large).Run(6, true);
      ExpectPlaced(g, false);
      Normalize(g);
      ExpectPlaced(g, false);
      ExpectLayered(g);
      EXPECT_EQ(Connections(g, true), ranked);
    }
}

TEST(LayoutPhases, TheRefinementNeverCrossesMoreThanTheSweeps) {
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    TLayoutGraph g = Layered(s);
    const int swept = OrderByBarycentres(g);
    RefineOrder(g, swept, 6);
    EXPECT_LE(TCrossingCounter().Count(g.Layers), swept);
  }
}

TEST(LayoutPhases, TheExchangeAlongTheLinesNeverCrossesMore) {
  // Without the boxes that lines run through weighed, a move is taken only where the moved
  // boxes' lines cross fewer others, so the drawing's crossings only fall; the boxes stay in
  // their rows and the picture's frame.
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    TLayoutGraph g = Layered(s);
    OrderByBarycentres(g);
    SetYPositions(g);
    SetXPositions(g);
    const long long before = DrawnCrossings(g);
    const QSize frame = g.BoxesSize();
    TLineExchange exchange(g, TDiagramSize::Large);
    exchange.Run(3, true);
    EXPECT_LE(DrawnCrossings(g), before);
    EXPECT_EQ(exchange.Counts().first, DrawnCrossings(g));
    EXPECT_LE(g.BoxesSize().width(), frame.width());
    ExpectPlaced(g, false);
  }
}

TEST(LayoutPhases, TheDrawnLineIndexCountsWhatEveryPairShows) {
  // The index files the lines by bands and stretches; its counts are those of testing every
  // pair of lines and every line against every box.
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    Graph nodes;
    Edges edges;
    ClassLike(s.n, s.seed, nodes, edges);
    TSugiyamaLayout l;
    l.SetGraph(nodes, edges, false);
    l.RunPlainPhases();
    const auto brute = BruteDrawnCounts(nodes, edges, l.Positions());
    EXPECT_EQ(l.DrawnCrossings(), brute.first);
    EXPECT_EQ(l.DrawnThroughs(), brute.second);
  }
}

TEST(Layout, TheFullPipelineNeverDrawsMoreCrossingsThanThePlainOne) {
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    const TLaidOut r = LayOut(s);
    EXPECT_LE(BruteDrawnCounts(r.g, r.e, r.full).first, BruteDrawnCounts(r.g, r.e, r.plain).first);
  }
}

TEST(Layout, LinesRunThroughFewerBoxesThanOnThePlainPipeline) {
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    const TLaidOut r = LayOut(s);
    EXPECT_LE(BruteDrawnCounts(r.g, r.e, r.full).second, BruteDrawnCounts(r.g, r.e, r.plain).second);
  }
}

TEST(Layout, SmallDiagramsKeepEveryLineOffTheBoxesItDoesNotJoin) {
  // Seeded graphs that the layout draws with no line through a box it does not join.
  const TSeeded clean[] = {{10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 6}, {10, 7},
                           {10, 8}, {12, 3}, {15, 1}, {15, 4}, {15, 6}, {15, 7}};
  for (const TSeeded &s : clean) {
    SCOPED_TRACE(Name(s));
    const TLaidOut r = LayOut(s);
    EXPECT_EQ(BruteDrawnCounts(r.g, r.e, r.full).second, 0);
  }
}

TEST(Layout, BoxesOfOneRowKeepTheirGap) {
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    const TLaidOut r = LayOut(s);
    for (const Places *pos : {&r.full, &r.plain}) {
      // No connection lies within one row; the leftmost box stands at the margin.
      for (auto [a, b] : r.e)
        EXPECT_NE((*pos)[size_t(a)].second, (*pos)[size_t(b)].second) << a << "-" << b;
      std::map<int, std::vector<std::pair<int, int>>> rows;
      int left = INT_MAX;
      for (size_t i = 0; i < r.g.size(); ++i) {
        rows[(*pos)[i].second].push_back({(*pos)[i].first, r.g[i].W});
        left = std::min(left, (*pos)[i].first);
      }
      EXPECT_EQ(left, 20);
      for (auto &[y, row] : rows) {
        std::sort(row.begin(), row.end());
        for (size_t i = 1; i < row.size(); ++i)
          EXPECT_GE(row[i].first - row[i - 1].first - row[i - 1].second, 20) << "row " << y;
      }
    }
  }
}

TEST(Layout, TheSameDiagramIsLaidOutTheSameEveryTime) {
  // Also by a layout object that laid out another diagram before.
  TSugiyamaLayout used;
  for (const TSeeded &s : kSeeded) {
    SCOPED_TRACE(Name(s));
    const TLaidOut r = LayOut(s);
    used.SetGraph(r.g, r.e, false);
    used.RunPhases();
    EXPECT_EQ(used.Positions(), r.full);
  }
}
