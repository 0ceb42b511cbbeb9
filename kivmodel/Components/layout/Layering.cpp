/*
 * Gives every node of an acyclic graph a layer, then turns those layers into filled rows. A
 * topological sort comes first, so that one forward pass finds each rank from predecessors already
 * ranked, and the other rankings start from that result. The ranks then decide how many dummy
 * nodes each long edge needs, which can be counted before any are created. Ranking must therefore
 * come before counting or filling. Id has to match the index in Nodes throughout, as the helper
 * arrays are indexed by it.
 */
#include "kivmodel/Components/layout/Layering.h"
#include "kivmodel/Components/layout/NetworkSimplex.h"
#include "platform/Exception.h"
#include <algorithm>
#include <climits>

namespace kiv {

namespace {

// Exchanges of tree edges a node that the tightened layers may take: enough to shorten the
// edges of a class diagram, and bounded so that the cost grows with the graph.
constexpr long long kTightenPivots = 8;

// Kahn's algorithm with a last-in-first-out stack; Nodes is sorted by the numbers it gives.
void TopologicalSort(TLayoutGraph &g) {
  const size_t n = g.Nodes.size();
  std::vector<int> indeg(n), number(n, 0);
  std::vector<TNode *> stack;
  for (const auto &node : g.Nodes) {
    indeg[size_t(node->Id)] = int(node->InEdges.size());
    if (indeg[size_t(node->Id)] == 0)
      stack.push_back(node.get());
  }
  // No node without incoming edges means an empty graph or a cycle; order and Ids then stay as
  // they are.
  if (stack.empty())
    return;
  int counter = 0;
  while (!stack.empty()) {
    TNode *p = stack.back();
    stack.pop_back();
    number[size_t(p->Id)] = ++counter;
    for (const TEdge &e : p->OutEdges) {
      TNode *t = e.ToNode;
      // Parallel edges balance out: each was counted once in indeg and is taken off once here.
      if (--indeg[size_t(t->Id)] == 0 && number[size_t(t->Id)] == 0)
        stack.push_back(t);
    }
  }
  std::stable_sort(g.Nodes.begin(), g.Nodes.end(),
                   [&](const auto &a, const auto &b) { return number[size_t(a->Id)] < number[size_t(b->Id)]; });
  // Renumbered only after the sort, whose comparison looks numbers up by the old Ids.
  for (size_t i = 0; i < n; ++i)
    g.Nodes[i]->Id = int(i);
}

void LongestPathLayering(TLayoutGraph &g) {
  TopologicalSort(g);
  for (const auto &node : g.Nodes) {
    int rank = 0;
    // Predecessors at layers 0 and 2 give layer 3; without predecessors the node stays at 0.
    for (const TEdge &e : node->InEdges)
      rank = std::max(rank, e.FromNode->Rank + 1);
    node->Rank = rank;
  }
}

void LowerParents(TLayoutGraph &g) {
  // Bottom up through the topological order: every box with edges below moves down to the
  // layer just above its highest successor; boxes without edges below keep their layer.
  for (auto it = g.Nodes.rbegin(); it != g.Nodes.rend(); ++it) {
    TNode *v = it->get();
    if (v->OutEdges.empty())
      continue;
    // Successors at 3 and 5 give 2. Successors are final by now and have only moved down, so no
    // box rises above its longest-path layer.
    int rank = INT_MAX;
    for (const TEdge &e : v->OutEdges)
      rank = std::min(rank, e.ToNode->Rank - 1);
    v->Rank = rank;
  }
}

void Tighten(TLayoutGraph &g) {
  std::vector<std::pair<int, int>> edges;
  std::vector<int> rank(g.Nodes.size());
  for (const auto &v : g.Nodes) {
    rank[size_t(v->Id)] = v->Rank;
    for (const TEdge &e : v->OutEdges)
      edges.push_back({v->Id, e.ToNode->Id});
  }
  // Nine nodes allow 8 * (9 + 1) = 80 exchanges; rank goes in as the starting layers and comes
  // back changed.
  TightenRanks(int(g.Nodes.size()), edges, rank, kTightenPivots * (long long)(g.Nodes.size() + 1));
  for (const auto &v : g.Nodes)
    v->Rank = rank[size_t(v->Id)];
}

void AddDummyNodes(TLayoutGraph &g) {
  // Counted before the loop, because AddNode appends to Nodes; the dummies' own edges span one
  // layer and need no visit.
  const size_t count = g.Nodes.size();
  for (size_t i = 0; i < count; ++i) {
    TNode *u = g.Nodes[i].get();
    for (size_t k = 0; k < u->OutEdges.size(); ++k) {
      TNode *target = u->OutEdges[k].ToNode;
      int d = target->Rank - u->Rank;
      if (d < 1)
        throw Exception(QStringLiteral("Assertion failed: edge spans %1 layers").arg(d));
      if (d == 1)
        continue;
      std::vector<TNode *> dummies;
      // An edge from layer 1 to layer 4 has d = 3 and gets two dummies, at layers 2 and 3.
      for (int j = 1; j < d; ++j) {
        TNode *dn = g.AddNode(200, 0, false, QString());
        dn->IsDummy = true;
        dn->Rank = u->Rank + j;
        dn->ChainFrom = u;
        dn->ChainTo = target;
        if (!dummies.empty())
          g.AddEdge(dummies.back(), dn);
        dummies.push_back(dn);
      }
      TNode *last = dummies.back(), *first = dummies.front();
      // The incoming edge is redirected in its place. Of parallel edges, those split earlier no
      // longer start at u, so each finds its own entry.
      auto it =
          std::find_if(target->InEdges.begin(), target->InEdges.end(), [u](const TEdge &e) { return e.FromNode == u; });
      if (it != target->InEdges.end())
        it->FromNode = last;
      // Appended by hand, as AddEdge would give target a second incoming edge.
      last->OutEdges.push_back({last, target});
      u->OutEdges[k].ToNode = first;
      first->InEdges.push_back({u, first});
    }
  }
}

} // namespace

void RankNodes(TLayoutGraph &g, TRanking ranking) {
  LongestPathLayering(g);
  if (ranking == TRanking::ParentsLowered)
    LowerParents(g);
  else if (ranking == TRanking::Tightened)
    Tighten(g);
}

// Needs the ranks set: an edge from layer 1 to layer 4 adds 2, one between neighbouring layers
// nothing.
size_t NodesWithDummies(const TLayoutGraph &g) {
  size_t n = g.Nodes.size();
  for (const auto &u : g.Nodes)
    for (const TEdge &e : u->OutEdges)
      n += size_t(e.ToNode->Rank - u->Rank - 1);
  return n;
}

void FillLayers(TLayoutGraph &g) {
  AddDummyNodes(g);
  g.Layers.clear();
  std::vector<TNode *> loose;
  for (const auto &n : g.Nodes) {
    if (n->InEdges.empty() && n->OutEdges.empty()) {
      loose.push_back(n.get());
      continue;
    }
    while (int(g.Layers.size()) <= n->Rank)
      g.Layers.emplace_back();
    g.Layers[size_t(n->Rank)].push_back(n.get());
  }
  // Unconnected boxes fill the thinnest layers, rows of at most 16.
  for (TNode *n : loose) {
    int best = -1;
    // Among equally thin layers the topmost wins. Forty boxes without any edges in the graph make
    // rows of 16, 16 and 8.
    for (int i = 0; i < int(g.Layers.size()); ++i)
      if (best < 0 || g.Layers[size_t(i)].size() < g.Layers[size_t(best)].size())
        best = i;
    if (best < 0 || g.Layers[size_t(best)].size() >= 16) {
      g.Layers.emplace_back();
      best = int(g.Layers.size()) - 1;
    }
    g.Layers[size_t(best)].push_back(n);
  }
  for (TNodeList &layer : g.Layers)
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
}

} // namespace kiv
