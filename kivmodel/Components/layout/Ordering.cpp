#include "kivmodel/Components/layout/Ordering.h"
#include "kivmodel/Components/layout/CrossingCount.h"
#include <algorithm>
#include <climits>

namespace kiv {

bool CrossingsForced(const TLayoutGraph &g) {
  // Two neighbouring layers can be ordered without crossings only where their edges form
  // caterpillars: trees whose boxes each have at most two neighbours that have further
  // neighbours. A cycle, or a box with three such neighbours, crosses in any order. Each pair
  // of layers is tried apart. A long edge's dummy node has one neighbour in either pair of
  // layers, so it closes no cycle and is no such neighbour: it only adds to its box's
  // neighbours. The test therefore needs the boxes' ranks alone, with or without the dummies.
  const size_t n = g.Nodes.size();
  std::vector<int> parent(n), degree(n, 0), inner(n, 0), loneDown(n, 0), loneUp(n, 0);
  std::vector<std::pair<int, int>> edges; // between boxes on neighbouring ranks, by the upper rank
  for (const auto &u : g.Nodes) {
    if (u->IsDummy)
      continue;
    for (const TEdge &e : u->OutEdges) {
      const TNode *t = e.ToNode;
      if (t->IsDummy || t->Rank - u->Rank > 1) {
        ++loneDown[size_t(u->Id)];
        if (!t->IsDummy)
          ++loneUp[size_t(t->Id)];
      } else {
        edges.push_back({u->Id, t->Id});
      }
    }
    for (const TEdge &e : u->InEdges)
      if (e.FromNode->IsDummy)
        ++loneUp[size_t(u->Id)];
  }
  // Edges to the same box twice run side by side and count once.
  auto rankOf = [&](int id) { return g.Nodes[size_t(id)]->Rank; };
  std::sort(edges.begin(), edges.end(), [&](const std::pair<int, int> &a, const std::pair<int, int> &b) {
    return rankOf(a.first) != rankOf(b.first) ? rankOf(a.first) < rankOf(b.first) : a < b;
  });
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto root = [&](int v) {
    while (parent[size_t(v)] != v)
      v = parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
    return v;
  };
  for (size_t g = 0; g < edges.size();) {
    size_t end = g;
    while (end < edges.size() && rankOf(edges[end].first) == rankOf(edges[g].first))
      ++end;
    for (size_t i = g; i < end; ++i) {
      const auto [u, t] = edges[i];
      parent[size_t(u)] = u;
      parent[size_t(t)] = t;
      degree[size_t(u)] = loneDown[size_t(u)];
      degree[size_t(t)] = loneUp[size_t(t)];
      inner[size_t(u)] = inner[size_t(t)] = 0;
    }
    for (size_t i = g; i < end; ++i) {
      const auto [u, t] = edges[i];
      const int a = root(u), b = root(t);
      if (a == b)
        return true;
      parent[size_t(a)] = b;
      ++degree[size_t(u)];
      ++degree[size_t(t)];
    }
    for (size_t i = g; i < end; ++i) {
      const auto [u, t] = edges[i];
      if (degree[size_t(t)] > 1 && ++inner[size_t(u)] > 2)
        return true;
      if (degree[size_t(u)] > 1 && ++inner[size_t(t)] > 2)
        return true;
    }
    g = end;
  }
  return false;
}

namespace {

// The mean position of a node's neighbours in the layer above (or below). A dummy node stands
// where its long edge passes, so it counts with its own position like a box.
float PredBarycentre(const TNode *v) {
  if (v->InEdges.empty())
    return 0;
  float sum = 0;
  for (const TEdge &e : v->InEdges)
    sum += float(e.FromNode->Order);
  return sum / float(v->InEdges.size());
}

float SuccBarycentre(const TNode *v) {
  if (v->OutEdges.empty())
    return 0;
  float sum = 0;
  for (const TEdge &e : v->OutEdges)
    sum += float(e.ToNode->Order);
  return sum / float(v->OutEdges.size());
}

// Weight first; equal weights order object boxes by name and then by number.
int CompareNodes(const TNode *a, const TNode *b) {
  if (a->Weight < b->Weight)
    return -1;
  if (a->Weight > b->Weight)
    return 1;
  if (a->IsObject && b->IsObject) {
    int c = QString::compare(a->Name, b->Name, Qt::CaseSensitive);
    if (c != 0)
      return c < 0 ? -1 : 1;
    if (a->NameNr != b->NameNr)
      return a->NameNr < b->NameNr ? -1 : 1;
  }
  return 0;
}

// A merge sort: stable and safe with the comparison above, which is not a strict weak order.
void MergeSort(std::vector<TNode *> &v, std::vector<TNode *> &tmp, size_t lo, size_t hi) {
  if (hi - lo < 2)
    return;
  size_t mid = (lo + hi) / 2;
  MergeSort(v, tmp, lo, mid);
  MergeSort(v, tmp, mid, hi);
  size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi)
    tmp[k++] = CompareNodes(v[j], v[i]) < 0 ? v[j++] : v[i++];
  while (i < mid)
    tmp[k++] = v[i++];
  while (j < hi)
    tmp[k++] = v[j++];
  std::copy(tmp.begin() + lo, tmp.begin() + hi, v.begin() + lo);
}

void SortLayer(TNodeList &layer) {
  // Without object boxes the weights alone decide, where any stable sort gives the same order.
  if (std::none_of(layer.begin(), layer.end(), [](const TNode *v) { return v->IsObject; })) {
    std::stable_sort(layer.begin(), layer.end(), [](const TNode *a, const TNode *b) { return a->Weight < b->Weight; });
  } else {
    std::vector<TNode *> tmp(layer.size());
    MergeSort(layer, tmp, 0, layer.size());
  }
  for (size_t i = 0; i < layer.size(); ++i)
    layer[i]->Order = int(i);
}

} // namespace

int OrderByBarycentres(TLayoutGraph &g, int patience) {
  for (auto &layer : g.Layers)
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  TCrossingCounter counter;
  int best = INT_MAX, quiet = 0;
  std::vector<int> saved(g.Nodes.size());
  auto keepBest = [&] {
    int c = counter.Count(g.Layers);
    if (c < best) {
      best = c;
      quiet = 0;
      for (const auto &n : g.Nodes)
        saved[n->Id] = n->Order;
    }
  };
  const int last = int(g.Layers.size()) - 1;
  for (int r = 1;; ++r) {
    for (int i = 1; i <= last; ++i) {
      for (TNode *v : g.Layers[i])
        v->Weight = PredBarycentre(v);
      SortLayer(g.Layers[i]);
    }
    keepBest();
    if (best == 0)
      break;
    for (int i = last - 1; i >= 0; --i) {
      for (TNode *v : g.Layers[i])
        v->Weight = SuccBarycentre(v);
      SortLayer(g.Layers[i]);
    }
    keepBest();
    if (r > 20 || best == 0 || (++quiet > patience && patience >= 0))
      break;
  }
  RestoreOrder(g, saved);
  return best;
}

void KeepPartsTogether(TLayoutGraph &g, int &best) {
  // Parts of the diagram that no line joins need never cross, yet the sweeps and the moves of
  // single nodes can leave one part's lines running through another's, where only moving a whole
  // part would take them out. Each part kept together in every layer, the parts in the order in
  // which they stand on average, keeps every crossing within a part and leaves none between parts.
  const size_t n = g.Nodes.size();
  std::vector<int> part(n);
  for (size_t i = 0; i < n; ++i)
    part[i] = int(i);
  auto root = [&](int v) {
    while (part[size_t(v)] != v)
      v = part[size_t(v)] = part[size_t(part[size_t(v)])];
    return v;
  };
  // A node without edges crosses nothing and keeps its place; the others take the places the
  // others held.
  auto joined = [](const TNode *v) { return !v->InEdges.empty() || !v->OutEdges.empty(); };
  for (const auto &u : g.Nodes)
    for (const TEdge &e : u->OutEdges) {
      const int a = root(u->Id), b = root(e.ToNode->Id);
      if (a != b)
        part[size_t(std::max(a, b))] = std::min(a, b);
    }
  std::vector<int> roots;
  for (size_t i = 0; i < n; ++i)
    if (part[i] == int(i) && joined(g.Nodes[i].get()))
      roots.push_back(int(i));
  if (roots.size() < 2)
    return;
  std::vector<double> place(n, 0.0);
  std::vector<int> size(n, 0);
  for (const auto &layer : g.Layers)
    for (const TNode *v : layer) {
      const size_t r = size_t(root(v->Id));
      place[r] += (v->Order + 0.5) / double(layer.size());
      ++size[r];
    }
  std::sort(roots.begin(), roots.end(), [&](int a, int b) {
    const double pa = place[size_t(a)] / size[size_t(a)], pb = place[size_t(b)] / size[size_t(b)];
    return pa != pb ? pa < pb : a < b;
  });
  std::vector<int> rank(n, 0), saved(n);
  for (size_t k = 0; k < roots.size(); ++k)
    rank[size_t(roots[k])] = int(k);
  for (const auto &v : g.Nodes)
    saved[size_t(v->Id)] = v->Order;
  TNodeList moved;
  for (auto &layer : g.Layers) {
    moved.clear();
    for (TNode *v : layer)
      if (joined(v))
        moved.push_back(v);
    std::stable_sort(moved.begin(), moved.end(), [&](const TNode *a, const TNode *b) {
      return rank[size_t(root(a->Id))] < rank[size_t(root(b->Id))];
    });
    size_t k = 0;
    for (TNode *&v : layer)
      if (joined(v))
        v = moved[k++];
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  }
  const int c = TCrossingCounter().Count(g.Layers);
  if (c < best)
    best = c;
  else
    RestoreOrder(g, saved);
}

void RestoreOrder(TLayoutGraph &g, const std::vector<int> &saved) {
  for (const auto &n : g.Nodes)
    n->Order = saved[n->Id];
  for (auto &layer : g.Layers)
    std::stable_sort(layer.begin(), layer.end(), [](const TNode *a, const TNode *b) { return a->Order < b->Order; });
}

} // namespace kiv
