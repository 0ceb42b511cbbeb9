#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TPanelTransparent.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TModelEntity.h"
#include "platform/Exception.h"
#include "util/SilentLog.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kiv {

namespace {

// Nodes (dummies included) up to which a second layering is tried.
constexpr size_t kSecondTryNodes = 400;

} // namespace

TKivLayout *TKivLayout::CreateLayout(TKivConnectPanel *aPanel) { return new TSugiyamaLayout(aPanel); }

TSugiyamaLayout::TSugiyamaLayout(TKivConnectPanel *aPanel) : TKivLayout(aPanel) {}

TSugiyamaLayout::~TSugiyamaLayout() = default;

void TSugiyamaLayout::Clear() {
  Layers.clear();
  Nodes.clear();
}

TNode *TSugiyamaLayout::AddNode(int w, int h, bool isObject, const QString &name) {
  auto node = std::make_unique<TNode>();
  node->Id = int(Nodes.size());
  node->W = w;
  node->H = h;
  node->IsObject = isObject;
  node->Name = name;
  if (isObject) {
    // An object's trailing number orders objects of the same name numerically.
    int i = int(name.size());
    while (i > 0 && name[i - 1].isDigit())
      --i;
    if (i < name.size()) {
      bool ok = false;
      node->NameNr = name.mid(i).toInt(&ok);
      if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(name.mid(i)));
      node->Name = name.left(i);
    }
  }
  Nodes.push_back(std::move(node));
  return Nodes.back().get();
}

void TSugiyamaLayout::AddEdge(TNode *u, TNode *v) {
  u->OutEdges.push_back({u, v});
  v->InEdges.push_back({u, v});
}

void TSugiyamaLayout::Execute() {
  try {
    BuildGraph();
    RunPhases();
    ApplyPositions();
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSugiyamaLayout.Execute"));
  }
}

void TSugiyamaLayout::BuildGraph() {
  Clear();
  HSpacing = 20;
  VSpacing = 40;
  if (!Panel)
    return;
  for (QWidget *w : Panel->GetManagedObjects()) {
    if (!IsVisibleFlag(w))
      continue;
    auto *box = qobject_cast<TRtfdBox *>(w);
    const bool isObject = qobject_cast<TRtfdObject *>(w) != nullptr;
    QString name = box && box->Entity ? box->Entity->Name() : QString();
    TNode *n = AddNode(w->width(), w->height(), isObject, name);
    n->Control = w;
    w->setProperty("Tag", n->Id);
  }
  auto nodeOf = [this](QWidget *w) { return Nodes[w->property("Tag").toInt()].get(); };
  for (TConnection *c : Panel->GetConnections()) {
    if (!IsVisibleFlag(c->FFrom) || !IsVisibleFlag(c->FTo))
      continue;
    if (c->isRecursiv) {
      HSpacing = VSpacing = 80;
      continue;
    }
    if (c->ConnectStyle == csNormal || c->ArrowStyle == asInstanceOf)
      AddEdge(nodeOf(c->FTo), nodeOf(c->FFrom));
    else
      AddEdge(nodeOf(c->FFrom), nodeOf(c->FTo));
  }
}

void TSugiyamaLayout::ApplyPositions() {
  for (const auto &n : Nodes)
    if (!n->IsDummy && n->Control)
      n->Control->move(n->X, n->Y);
}

void TSugiyamaLayout::SetGraph(const std::vector<GraphNode> &nodes, const std::vector<std::pair<int, int>> &edges,
                               bool hasSelfLoop) {
  Clear();
  HSpacing = hasSelfLoop ? 80 : 20;
  VSpacing = hasSelfLoop ? 80 : 40;
  for (size_t i = 0; i < nodes.size(); ++i) {
    TNode *n = AddNode(nodes[i].W, nodes[i].H, nodes[i].IsObject, nodes[i].Name);
    n->Input = int(i);
  }
  for (auto [a, b] : edges)
    if (a >= 0 && b >= 0 && a < int(nodes.size()) && b < int(nodes.size()) && a != b)
      AddEdge(Nodes[a].get(), Nodes[b].get());
}

void TSugiyamaLayout::RunPhases() {
  // The graph as built, so that it can be laid out again on other layers.
  std::vector<TNodeCopy> copy;
  std::vector<std::pair<int, int>> edges;
  for (const auto &n : Nodes) {
    copy.push_back({n->W, n->H, n->IsObject, n->Name, n->NameNr, n->Control, n->Input});
    for (const TEdge &e : n->OutEdges)
      edges.push_back({e.FromNode->Id, e.ToNode->Id});
  }
  widthCap_ = 0;
  LayeringPhase(false);
  OrderingPhase();
  PositioningPhase();
  if (!refined_ || Nodes.size() > kSecondTryNodes)
    return;
  // Crossings were left in a small diagram: the same graph with every box that has edges below
  // moved down next to them is laid out too, and taken when its lines cross less within the
  // same area. Larger diagrams skip it, which would double their time.
  const int crossings = LineCrossings();
  const long long area = BoxesArea();
  std::vector<std::unique_ptr<TNode>> firstNodes = std::move(Nodes);
  std::vector<TNodeList> firstLayers = std::move(Layers);
  Clear();
  for (const TNodeCopy &c : copy) {
    auto node = std::make_unique<TNode>();
    node->Id = int(Nodes.size());
    node->W = c.W;
    node->H = c.H;
    node->IsObject = c.IsObject;
    node->Name = c.Name;
    node->NameNr = c.NameNr;
    node->Control = c.Control;
    node->Input = c.Input;
    Nodes.push_back(std::move(node));
  }
  for (auto [a, b] : edges)
    AddEdge(Nodes[size_t(a)].get(), Nodes[size_t(b)].get());
  LayeringPhase(true);
  OrderingPhase();
  SetYPositions();
  widthCap_ = int(std::min<long long>(INT_MAX, area / std::max(1, BoxesSize().height())));
  PositioningPhase();
  if (LineCrossings() < crossings && BoxesArea() <= area)
    return;
  Nodes = std::move(firstNodes);
  Layers = std::move(firstLayers);
  refined_ = true;
}

std::vector<std::pair<int, int>> TSugiyamaLayout::Positions() const {
  std::vector<std::pair<int, int>> out;
  for (const auto &n : Nodes)
    if (!n->IsDummy && n->Input >= 0) {
      if (int(out.size()) <= n->Input)
        out.resize(n->Input + 1);
      out[n->Input] = {n->X, n->Y};
    }
  return out;
}

// ---- layering ----

void TSugiyamaLayout::LayeringPhase(bool lowerParents) {
  MakeAcyclic();
  LongestPathLayering();
  if (lowerParents)
    LowerParents();
  AddDummyNodes();
  Layers.clear();
  std::vector<TNode *> loose;
  for (const auto &n : Nodes) {
    if (n->InEdges.empty() && n->OutEdges.empty()) {
      loose.push_back(n.get());
      continue;
    }
    while (int(Layers.size()) <= n->Rank)
      Layers.emplace_back();
    Layers[n->Rank].push_back(n.get());
  }
  // Unconnected boxes fill the thinnest layers, rows of at most 16.
  for (TNode *n : loose) {
    int best = -1;
    for (int i = 0; i < int(Layers.size()); ++i)
      if (best < 0 || Layers[i].size() < Layers[best].size())
        best = i;
    if (best < 0 || Layers[best].size() >= 16) {
      Layers.emplace_back();
      best = int(Layers.size()) - 1;
    }
    Layers[best].push_back(n);
  }
}

void TSugiyamaLayout::MakeAcyclic() {
  const int n = int(Nodes.size());
  TNode root;
  root.Id = n;
  for (const auto &node : Nodes)
    root.OutEdges.push_back({&root, node.get()});
  int passes = 0;
  do {
    stack_.clear();
    dfs_.assign(n + 1, TDfsStruct());
    compMark_.assign(n + 1, 0);
    visitCounter_ = 0;
    cycleCounter_ = 0;
    StrongConnect(&root);
    ++passes;
    if (passes > 30) {
      // Beyond the pass limit the back edges of one search are turned at once, which leaves no
      // cycle, so the layout still finishes.
      if (cycleCounter_ > 0)
        ReverseBackEdges();
      break;
    }
  } while (cycleCounter_ > 0);
}

void TSugiyamaLayout::StrongConnect(TNode *v) {
  stack_.push_back(v);
  TDfsStruct &dv = dfs_[v->Id];
  dv.DfsNum = dv.DfsLow = visitCounter_;
  dv.Visited = true;
  ++visitCounter_;
  for (size_t i = 0; i < v->OutEdges.size(); ++i) {
    TNode *w = v->OutEdges[i].ToNode;
    TDfsStruct &dw = dfs_[w->Id];
    if (dw.Removed)
      continue;
    if (!dw.Visited) {
      StrongConnect(w);
      dfs_[v->Id].DfsLow = std::min(dfs_[v->Id].DfsLow, dfs_[w->Id].DfsLow);
    } else {
      dfs_[v->Id].DfsLow = std::min(dfs_[v->Id].DfsLow, dw.DfsNum);
    }
  }
  if (dfs_[v->Id].DfsLow != dfs_[v->Id].DfsNum)
    return;
  std::vector<TNode *> comp;
  ++compCounter_;
  TNode *p;
  do {
    p = stack_.back();
    stack_.pop_back();
    comp.push_back(p);
    dfs_[p->Id].Removed = true;
    compMark_[p->Id] = compCounter_;
  } while (p != v);
  if (comp.size() <= 1)
    return;
  ++cycleCounter_;
  int best = -1;
  TNode *chosen = comp[0];
  int chosenK = 0;
  for (TNode *u : comp)
    for (size_t k = 0; k < u->OutEdges.size(); ++k) {
      TNode *t = u->OutEdges[k].ToNode;
      if (compMark_[t->Id] != compCounter_)
        continue;
      int score = int(t->InEdges.size()) + int(u->InEdges.size()) - int(u->OutEdges.size());
      if (u->OutEdges.size() == 1)
        score += 50;
      if (score > best) {
        best = score;
        chosen = u;
        chosenK = int(k);
      }
    }
  if (!chosen->OutEdges.empty())
    ReverseEdge(chosen, chosenK);
}

void TSugiyamaLayout::ReverseEdge(TNode *u, int k) {
  TNode *t = u->OutEdges[k].ToNode;
  auto it = std::find_if(t->InEdges.begin(), t->InEdges.end(), [u](const TEdge &e) { return e.FromNode == u; });
  if (it != t->InEdges.end())
    t->InEdges.erase(it);
  u->OutEdges.erase(u->OutEdges.begin() + k);
  AddEdge(t, u);
}

void TSugiyamaLayout::ReverseBackEdges() {
  // Iterative depth-first search; an edge to a node still on the path is a back edge.
  const int n = int(Nodes.size());
  std::vector<int> state(n, 0); // 0 new, 1 on the path, 2 done
  std::vector<std::pair<TNode *, int>> back;
  for (const auto &start : Nodes) {
    if (state[start->Id])
      continue;
    std::vector<std::pair<TNode *, size_t>> path{{start.get(), 0}};
    state[start->Id] = 1;
    while (!path.empty()) {
      auto &[v, i] = path.back();
      if (i < v->OutEdges.size()) {
        TNode *w = v->OutEdges[i].ToNode;
        int k = int(i++);
        if (state[w->Id] == 1)
          back.push_back({v, k});
        else if (state[w->Id] == 0) {
          state[w->Id] = 1;
          path.push_back({w, 0});
        }
      } else {
        state[v->Id] = 2;
        path.pop_back();
      }
    }
  }
  // Remove from the highest index down so the remaining indexes stay valid.
  std::sort(back.begin(), back.end(), [](auto &a, auto &b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  for (auto [u, k] : back)
    ReverseEdge(u, k);
}

void TSugiyamaLayout::TopologicalSort() {
  const int n = int(Nodes.size());
  std::vector<int> indeg(n), number(n, 0);
  std::vector<TNode *> stack;
  for (const auto &node : Nodes) {
    indeg[node->Id] = int(node->InEdges.size());
    if (indeg[node->Id] == 0)
      stack.push_back(node.get());
  }
  if (stack.empty())
    return;
  int counter = 0;
  while (!stack.empty()) {
    TNode *p = stack.back();
    stack.pop_back();
    number[p->Id] = ++counter;
    for (const TEdge &e : p->OutEdges) {
      TNode *t = e.ToNode;
      if (--indeg[t->Id] == 0 && number[t->Id] == 0)
        stack.push_back(t);
    }
  }
  std::stable_sort(Nodes.begin(), Nodes.end(),
                   [&](const auto &a, const auto &b) { return number[a->Id] < number[b->Id]; });
  for (int i = 0; i < n; ++i)
    Nodes[i]->Id = i;
}

void TSugiyamaLayout::LongestPathLayering() {
  TopologicalSort();
  for (const auto &node : Nodes) {
    int rank = 0;
    for (const TEdge &e : node->InEdges)
      rank = std::max(rank, e.FromNode->Rank + 1);
    node->Rank = rank;
  }
}

void TSugiyamaLayout::LowerParents() {
  // Bottom up through the topological order: every box with edges below moves down to the
  // layer just above its highest successor; boxes without edges below keep their layer.
  for (auto it = Nodes.rbegin(); it != Nodes.rend(); ++it) {
    TNode *v = it->get();
    if (v->OutEdges.empty())
      continue;
    int rank = INT_MAX;
    for (const TEdge &e : v->OutEdges)
      rank = std::min(rank, e.ToNode->Rank - 1);
    v->Rank = rank;
  }
}

void TSugiyamaLayout::AddDummyNodes() {
  const size_t count = Nodes.size();
  for (size_t i = 0; i < count; ++i) {
    TNode *u = Nodes[i].get();
    for (size_t k = 0; k < u->OutEdges.size(); ++k) {
      TNode *target = u->OutEdges[k].ToNode;
      int d = target->Rank - u->Rank;
      if (d < 1)
        throw Exception(QStringLiteral("Assertion failed: edge spans %1 layers").arg(d));
      if (d == 1)
        continue;
      std::vector<TNode *> dummies;
      for (int j = 1; j < d; ++j) {
        TNode *dn = AddNode(200, 0, false, QString());
        dn->IsDummy = true;
        dn->Rank = u->Rank + j;
        dn->ChainFrom = u;
        dn->ChainTo = target;
        if (!dummies.empty())
          AddEdge(dummies.back(), dn);
        dummies.push_back(dn);
      }
      TNode *last = dummies.back(), *first = dummies.front();
      auto it = std::find_if(target->InEdges.begin(), target->InEdges.end(),
                             [u](const TEdge &e) { return e.FromNode == u; });
      if (it != target->InEdges.end())
        it->FromNode = last;
      last->OutEdges.push_back({last, target});
      u->OutEdges[k].ToNode = first;
      first->InEdges.push_back({u, first});
    }
  }
}

// ---- ordering ----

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

long long RoundMean(float m) { return std::llrint(double(m)); }

// Weight first; equal weights order object boxes by name and then by number.
int CompareNodes(const TNode *a, const TNode *b) {
  if (a->Weight < b->Weight) return -1;
  if (a->Weight > b->Weight) return 1;
  if (a->IsObject && b->IsObject) {
    int c = QString::compare(a->Name, b->Name, Qt::CaseSensitive);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a->NameNr != b->NameNr) return a->NameNr < b->NameNr ? -1 : 1;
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
  while (i < mid) tmp[k++] = v[i++];
  while (j < hi) tmp[k++] = v[j++];
  std::copy(tmp.begin() + lo, tmp.begin() + hi, v.begin() + lo);
}

} // namespace

void TSugiyamaLayout::SortLayer(TNodeList &layer) {
  std::vector<TNode *> tmp(layer.size());
  MergeSort(layer, tmp, 0, layer.size());
  for (size_t i = 0; i < layer.size(); ++i)
    layer[i]->Order = int(i);
}

void TSugiyamaLayout::OrderingPhase() {
  for (auto &layer : Layers)
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  int best = INT_MAX;
  std::vector<int> saved(Nodes.size());
  auto keepBest = [&] {
    int c = CountCrossings();
    if (c < best) {
      best = c;
      for (const auto &n : Nodes)
        saved[n->Id] = n->Order;
    }
  };
  const int last = int(Layers.size()) - 1;
  for (int r = 1;; ++r) {
    for (int i = 1; i <= last; ++i) {
      for (TNode *v : Layers[i])
        v->Weight = PredBarycentre(v);
      SortLayer(Layers[i]);
    }
    keepBest();
    if (best == 0)
      break;
    for (int i = last - 1; i >= 0; --i) {
      for (TNode *v : Layers[i])
        v->Weight = SuccBarycentre(v);
      SortLayer(Layers[i]);
    }
    keepBest();
    if (r > 20 || best == 0)
      break;
  }
  RestoreOrder(saved);
  refined_ = best > 0;
  if (refined_)
    RefineOrdering(best, saved);
}

void TSugiyamaLayout::RestoreOrder(const std::vector<int> &saved) {
  for (const auto &n : Nodes)
    n->Order = saved[n->Id];
  for (auto &layer : Layers)
    std::stable_sort(layer.begin(), layer.end(), [](TNode *a, TNode *b) { return a->Order < b->Order; });
}

namespace {

// The positions of a node's neighbours in the layer above (up) or below, ascending.
void NeighbourOrders(const TNode *v, bool up, std::vector<int> &out) {
  out.clear();
  if (up)
    for (const TEdge &e : v->InEdges)
      out.push_back(e.FromNode->Order);
  else
    for (const TEdge &e : v->OutEdges)
      out.push_back(e.ToNode->Order);
  std::sort(out.begin(), out.end());
}

// The crossings between the edges of a node standing left and those of its right neighbour
// towards one layer: the pairs whose far ends lie the other way round.
long long PairCrossings(const std::vector<int> &left, const std::vector<int> &right) {
  long long c = 0;
  size_t j = 0;
  for (int x : left) {
    while (j < right.size() && right[j] < x)
      ++j;
    c += (long long)j;
  }
  return c;
}

// The weighted median of the neighbours' positions; -1 for a node without neighbours there,
// which keeps its place.
float MedianValue(const std::vector<int> &p) {
  const size_t n = p.size();
  if (n == 0)
    return -1;
  const size_t m = n / 2;
  if (n % 2 == 1)
    return float(p[m]);
  if (n == 2)
    return float(p[0] + p[1]) / 2;
  const float left = float(p[m - 1] - p[0]), right = float(p[n - 1] - p[m]);
  if (left + right == 0)
    return float(p[m - 1] + p[m]) / 2;
  return (float(p[m - 1]) * right + float(p[m]) * left) / (left + right);
}

} // namespace

// Median sweeps alternating downwards and upwards, each followed by adjacent exchanges, as long
// as they lower the crossing count; the best order found is kept. Bounded in rounds and in
// exchange passes, so the cost grows with the graph like the barycentre sweeps.
void TSugiyamaLayout::RefineOrdering(int &best, std::vector<int> &saved) {
  auto keepBest = [&] {
    const int c = CountCrossings();
    if (c > best)
      return false;
    const bool better = c < best;
    best = c;
    for (const auto &n : Nodes)
      saved[n->Id] = n->Order;
    return better;
  };
  Transpose(false);
  keepBest();
  int quiet = 0;
  for (int i = 0; i < 24 && best > 0 && quiet < 6; ++i) {
    MedianSweep(i);
    Transpose(i % 2 == 1);
    quiet = keepBest() ? 0 : quiet + 1;
  }
  RestoreOrder(saved);
}

void TSugiyamaLayout::MedianSweep(int iteration) {
  const bool down = iteration % 2 == 0;
  // Every other pair of sweeps lets equal medians change places, which leaves plateaus.
  const bool flipTies = (iteration / 2) % 2 == 1;
  std::vector<int> orders;
  std::vector<std::pair<float, TNode *>> movable;
  std::vector<char> fixed;
  auto sweep = [&](TNodeList &layer) {
    movable.clear();
    fixed.assign(layer.size(), 0);
    for (size_t i = 0; i < layer.size(); ++i) {
      NeighbourOrders(layer[i], down, orders);
      const float m = MedianValue(orders);
      if (m < 0)
        fixed[i] = 1;
      else
        movable.push_back({m, layer[i]});
    }
    if (flipTies)
      std::reverse(movable.begin(), movable.end());
    std::stable_sort(movable.begin(), movable.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    size_t k = 0;
    for (size_t i = 0; i < layer.size(); ++i)
      if (!fixed[i])
        layer[i] = movable[k++].second;
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  };
  const int last = int(Layers.size()) - 1;
  if (down)
    for (int r = 1; r <= last; ++r)
      sweep(Layers[r]);
  else
    for (int r = last - 1; r >= 0; --r)
      sweep(Layers[r]);
}

void TSugiyamaLayout::Transpose(bool swapTies) {
  const int count = int(Layers.size());
  std::vector<char> dirty(size_t(count), 1);
  std::vector<std::vector<int>> ups, downs;
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    for (int r = 0; r < count; ++r) {
      if (!dirty[size_t(r)])
        continue;
      dirty[size_t(r)] = 0;
      TNodeList &layer = Layers[size_t(r)];
      const size_t n = layer.size();
      if (n < 2)
        continue;
      ups.resize(n);
      downs.resize(n);
      for (size_t i = 0; i < n; ++i) {
        NeighbourOrders(layer[i], true, ups[i]);
        NeighbourOrders(layer[i], false, downs[i]);
      }
      for (size_t i = 0; i + 1 < n; ++i) {
        const long long c0 = PairCrossings(ups[i], ups[i + 1]) + PairCrossings(downs[i], downs[i + 1]);
        const long long c1 = PairCrossings(ups[i + 1], ups[i]) + PairCrossings(downs[i + 1], downs[i]);
        if (c1 < c0 || (swapTies && c0 > 0 && c1 == c0)) {
          std::swap(layer[i], layer[i + 1]);
          std::swap(ups[i], ups[i + 1]);
          std::swap(downs[i], downs[i + 1]);
          layer[i]->Order = int(i);
          layer[i + 1]->Order = int(i + 1);
          if (c1 < c0) {
            // Exchanges that only keep the count never mark a layer again, so the passes end.
            any = true;
            dirty[size_t(r)] = 1;
            if (r > 0)
              dirty[size_t(r - 1)] = 1;
            if (r + 1 < count)
              dirty[size_t(r + 1)] = 1;
          }
        }
      }
    }
    if (!any)
      break;
  }
}

int TSugiyamaLayout::CountCrossings() {
  int total = 0;
  for (size_t i = 0; i + 1 < Layers.size(); ++i)
    total += CountLayerCrossings(Layers[i], Layers[i + 1]);
  return total;
}

int TSugiyamaLayout::CountLayerCrossings(TNodeList &upper, TNodeList &lower) {
  // Two edges cross when their upper ends and their lower ends lie the other way round: with
  // the edges in the order of their upper and then their lower ends, each edge crosses the
  // earlier ones whose lower end lies further right. A binary indexed tree over the lower
  // layer counts them, so the count grows with the edges, not with their pairs.
  for (size_t i = 0; i < lower.size(); ++i)
    lower[i]->COrder = int(i);
  std::vector<int> ends;
  std::vector<int> tree(lower.size() + 1, 0);
  long long total = 0, seen = 0;
  for (TNode *u : upper) {
    ends.clear();
    for (const TEdge &e : u->OutEdges)
      if (e.ToNode->COrder >= 0 && e.ToNode->COrder < int(lower.size()) && lower[size_t(e.ToNode->COrder)] == e.ToNode)
        ends.push_back(e.ToNode->COrder);
    std::sort(ends.begin(), ends.end());
    for (int l : ends) {
      long long notRight = 0; // earlier edges whose lower end is at l or left of it
      for (int k = l + 1; k > 0; k -= k & -k)
        notRight += tree[size_t(k)];
      total += seen - notRight;
    }
    for (int l : ends) {
      for (int k = l + 1; k <= int(lower.size()); k += k & -k)
        ++tree[size_t(k)];
      ++seen;
    }
  }
  return int(std::min<long long>(total, INT_MAX));
}

// ---- positioning ----

void TSugiyamaLayout::PositioningPhase() {
  SetYPositions();
  SetXPositions();
  if (refined_)
    PreferStraightLines();
  Normalize();
}

QSize TSugiyamaLayout::BoxesSize() const {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto &v : Nodes)
    if (!v->IsDummy) {
      left = std::min(left, v->X);
      top = std::min(top, v->Y);
      right = std::max(right, v->X + v->W);
      bottom = std::max(bottom, v->Y + v->H);
    }
  return right > left ? QSize(right - left, bottom - top) : QSize(0, 0);
}

long long TSugiyamaLayout::BoxesArea() const {
  const QSize s = BoxesSize();
  return (long long)s.width() * s.height();
}

void TSugiyamaLayout::PreferStraightLines() {
  // The diagram draws each connection as one straight line, so a long edge crosses what its
  // line passes, wherever its dummies stood. The aligned placements keep long edges straight
  // within the same width; the one whose lines cross least is taken when they cross less.
  std::vector<int> bestX(Nodes.size());
  for (const auto &v : Nodes)
    bestX[size_t(v->Id)] = v->X;
  const int width = BoxesSize().width();
  const int allowed = widthCap_ > 0 ? std::min(widthCap_, width) : width;
  int best = LineCrossings();
  for (const std::vector<long long> &centres : AlignedCentres()) {
    FitCentres(centres, allowed);
    const int c = LineCrossings();
    if (c < best && BoxesSize().width() <= allowed) {
      best = c;
      for (const auto &v : Nodes)
        bestX[size_t(v->Id)] = v->X;
    }
  }
  for (const auto &v : Nodes)
    v->X = bestX[size_t(v->Id)];
}

namespace {

// One of the four alignments of the aligned placement: the layers given top to bottom (or
// mirrored), neighbours towards the layer processed before. Centres in pixels.
struct TAlignment {
  std::vector<int> root, align, sink;
  std::vector<long long> shift, x;
};

// The room a node takes in a row: a dummy none beyond the spacing.
int Room(const TNode *v) { return v->IsDummy ? 0 : v->W; }

} // namespace

std::vector<std::vector<long long>> TSugiyamaLayout::AlignedCentres() const {
  // Vertical blocks: every node joins the median neighbour of the layer before, long edges
  // first, so that a long edge runs straight; the blocks are then packed as close as the
  // spacing lets them, in all four directions. The result holds the centres of each node
  // balanced between the four (the two middle places), then those of each direction.
  const size_t n = Nodes.size();
  const int h = int(Layers.size());
  if (h == 0)
    return {};
  std::vector<int> pos(n);
  for (const TNodeList &layer : Layers)
    for (size_t k = 0; k < layer.size(); ++k)
      pos[size_t(layer[k]->Id)] = int(k);
  auto width = [&](int id) { return Room(Nodes[size_t(id)].get()); };
  std::vector<std::vector<int>> ups(n), downs(n);
  for (const auto &v : Nodes) {
    for (const TEdge &e : v->InEdges)
      ups[size_t(v->Id)].push_back(e.FromNode->Id);
    for (const TEdge &e : v->OutEdges)
      downs[size_t(v->Id)].push_back(e.ToNode->Id);
  }
  // Segments that cross a segment between two dummies give way to it.
  std::vector<std::pair<int, int>> marked;
  for (int i = 0; i + 1 < h; ++i) {
    const TNodeList &upper = Layers[size_t(i)], &lower = Layers[size_t(i + 1)];
    int k0 = 0;
    size_t l = 0;
    for (size_t l1 = 0; l1 < lower.size(); ++l1) {
      const TNode *v = lower[l1];
      const TNode *innerUp = nullptr;
      if (v->IsDummy)
        for (const TEdge &e : v->InEdges)
          if (e.FromNode->IsDummy)
            innerUp = e.FromNode;
      if (l1 + 1 == lower.size() || innerUp) {
        const int k1 = innerUp ? pos[size_t(innerUp->Id)] : int(upper.size()) - 1;
        for (; l <= l1; ++l)
          for (const TEdge &e : lower[l]->InEdges) {
            const int k = pos[size_t(e.FromNode->Id)];
            if (k < k0 || k > k1)
              marked.push_back({e.FromNode->Id, lower[l]->Id});
          }
        k0 = k1;
      }
    }
  }
  std::sort(marked.begin(), marked.end());
  auto isMarked = [&](int upper, int lower) {
    return std::binary_search(marked.begin(), marked.end(), std::make_pair(upper, lower));
  };
  TAlignment runs[4];
  long long minOf[4], maxOf[4];
  for (int dir = 0; dir < 4; ++dir) {
    const bool bottomUp = dir & 1, rightLeft = dir & 2;
    // The layers in processing order, each in processing order from the left.
    std::vector<std::vector<int>> L(static_cast<size_t>(h));
    for (int r = 0; r < h; ++r) {
      const TNodeList &src = Layers[size_t(bottomUp ? h - 1 - r : r)];
      for (const TNode *v : src)
        L[size_t(r)].push_back(v->Id);
      if (rightLeft)
        std::reverse(L[size_t(r)].begin(), L[size_t(r)].end());
    }
    std::vector<int> p(n);
    for (auto &layer : L)
      for (size_t k = 0; k < layer.size(); ++k)
        p[size_t(layer[k])] = int(k);
    TAlignment &a = runs[dir];
    a.root.resize(n);
    a.align.resize(n);
    for (size_t v = 0; v < n; ++v)
      a.root[v] = a.align[v] = int(v);
    std::vector<int> nb;
    for (int r = 1; r < h; ++r) {
      int last = -1;
      for (int v : L[size_t(r)]) {
        nb = bottomUp ? downs[size_t(v)] : ups[size_t(v)];
        if (nb.empty())
          continue;
        std::sort(nb.begin(), nb.end(), [&](int x, int y) { return p[size_t(x)] < p[size_t(y)]; });
        const int d = int(nb.size());
        const int lo = (d - 1) / 2, hi = d / 2;
        for (int m = lo; m <= hi; ++m) {
          if (a.align[size_t(v)] != v)
            break;
          const int u = nb[size_t(m)];
          const bool conflict = bottomUp ? isMarked(v, u) : isMarked(u, v);
          if (!conflict && last < p[size_t(u)]) {
            a.align[size_t(u)] = v;
            a.root[size_t(v)] = a.root[size_t(u)];
            a.align[size_t(v)] = a.root[size_t(v)];
            last = p[size_t(u)];
          }
        }
      }
    }
    // Packing: each block as far left as its left neighbours let it.
    const long long none = LLONG_MIN, inf = LLONG_MAX;
    a.sink.resize(n);
    a.shift.assign(n, inf);
    a.x.assign(n, none);
    for (size_t v = 0; v < n; ++v)
      a.sink[v] = int(v);
    std::vector<int> pred(n, -1);
    for (auto &layer : L)
      for (size_t k = 1; k < layer.size(); ++k)
        pred[size_t(layer[k])] = layer[k - 1];
    auto delta = [&](int left, int right) { return (long long)(width(left) + width(right)) / 2 + HSpacing; };
    // Each block is placed after the blocks left of its members, with a stack of the blocks
    // under way (block, member reached) instead of recursion, which deep graphs would exhaust.
    // The blocks left of a block never reach back to it, so no block is met while under way.
    std::vector<std::pair<int, int>> open;
    auto place = [&](int start) {
      if (a.x[size_t(start)] != none)
        return;
      a.x[size_t(start)] = 0;
      open.push_back({start, start});
      while (!open.empty()) {
        const auto [v, w] = open.back();
        const int pw = pred[size_t(w)];
        if (pw >= 0) {
          const int u = a.root[size_t(pw)];
          if (a.x[size_t(u)] == none) {
            a.x[size_t(u)] = 0;
            open.push_back({u, u});
            continue;
          }
          if (a.sink[size_t(v)] == v)
            a.sink[size_t(v)] = a.sink[size_t(u)];
          if (a.sink[size_t(v)] != a.sink[size_t(u)])
            a.shift[size_t(a.sink[size_t(u)])] =
                std::min(a.shift[size_t(a.sink[size_t(u)])], a.x[size_t(v)] - a.x[size_t(u)] - delta(pw, w));
          else
            a.x[size_t(v)] = std::max(a.x[size_t(v)], a.x[size_t(u)] + delta(pw, w));
        }
        const int next = a.align[size_t(w)];
        if (next == v)
          open.pop_back();
        else
          open.back().second = next;
      }
    };
    for (auto &layer : L)
      for (int v : layer)
        if (a.root[size_t(v)] == v)
          place(v);
    std::vector<long long> xs(n);
    for (size_t v = 0; v < n; ++v) {
      xs[v] = a.x[size_t(a.root[v])];
      const long long sh = a.shift[size_t(a.sink[size_t(a.root[v])])];
      if (sh < inf)
        xs[v] += sh;
    }
    // Mirrored runs are turned back; any overlap left by the class shifts is pushed apart.
    if (rightLeft)
      for (auto &x : xs)
        x = -x;
    for (int r = 0; r < h; ++r) {
      const TNodeList &layer = Layers[size_t(r)];
      for (size_t k = 1; k < layer.size(); ++k) {
        const int l = layer[k - 1]->Id, c = layer[k]->Id;
        xs[size_t(c)] = std::max(xs[size_t(c)], xs[size_t(l)] + delta(l, c));
      }
    }
    a.x = xs;
    minOf[dir] = LLONG_MAX;
    maxOf[dir] = LLONG_MIN;
    for (size_t v = 0; v < n; ++v) {
      minOf[dir] = std::min(minOf[dir], a.x[v] - width(int(v)) / 2);
      maxOf[dir] = std::max(maxOf[dir], a.x[v] + width(int(v)) / 2);
    }
  }
  // The narrowest run sets the frame; the others are moved onto it, left runs by their left
  // edge, right runs by their right edge.
  int narrow = 0;
  for (int d = 1; d < 4; ++d)
    if (maxOf[d] - minOf[d] < maxOf[narrow] - minOf[narrow])
      narrow = d;
  for (int d = 0; d < 4; ++d) {
    const long long off = (d & 2) ? maxOf[narrow] - maxOf[d] : minOf[narrow] - minOf[d];
    for (auto &x : runs[d].x)
      x += off;
  }
  std::vector<std::vector<long long>> result(1, std::vector<long long>(n));
  for (size_t v = 0; v < n; ++v) {
    long long c[4] = {runs[0].x[v], runs[1].x[v], runs[2].x[v], runs[3].x[v]};
    std::sort(c, c + 4);
    result[0][v] = (c[1] + c[2]) / 2;
  }
  for (const TAlignment &a : runs)
    result.push_back(a.x);
  return result;
}

void TSugiyamaLayout::FitCentres(std::vector<long long> centre, int maxWidth) {
  const size_t n = Nodes.size();
  auto width = [&](int id) { return Room(Nodes[size_t(id)].get()); };
  // Centres this far apart leave the spacing between two neighbours, to the pixel.
  auto apart = [&](int left, int right) {
    return double(width(left) - width(left) / 2 + width(right) / 2 + HSpacing);
  };
  // Scaled to the width allowed (straight lines stay straight and crossings stay as they are),
  // then each layer is moved as little as possible to give every box its room.
  long long lo = LLONG_MAX, hi = LLONG_MIN;
  for (size_t v = 0; v < n; ++v)
    if (!Nodes[v]->IsDummy) {
      lo = std::min(lo, centre[v] - width(int(v)) / 2);
      hi = std::max(hi, centre[v] + width(int(v)) - width(int(v)) / 2);
    }
  const double scale = maxWidth > 0 && hi > lo && hi - lo > maxWidth ? double(maxWidth) / double(hi - lo) : 1.0;
  std::vector<double> want(n);
  for (size_t v = 0; v < n; ++v)
    want[v] = double(centre[v] - lo) * scale;
  const double limit = maxWidth > 0 ? double(maxWidth) : double(hi - lo);
  std::vector<double> offset;
  std::vector<std::pair<double, int>> pools; // mean and size of merged runs
  for (const TNodeList &layer : Layers) {
    const size_t k = layer.size();
    if (k == 0)
      continue;
    offset.assign(k, 0);
    for (size_t i = 1; i < k; ++i)
      offset[i] = offset[i - 1] + apart(layer[i - 1]->Id, layer[i]->Id);
    pools.clear();
    for (size_t i = 0; i < k; ++i) {
      pools.push_back({want[size_t(layer[i]->Id)] - offset[i], 1});
      while (pools.size() > 1 && pools[pools.size() - 2].first >= pools.back().first) {
        auto b = pools.back();
        pools.pop_back();
        auto &a = pools.back();
        a.first = (a.first * a.second + b.first * b.second) / (a.second + b.second);
        a.second += b.second;
      }
    }
    const int right = width(layer[k - 1]->Id);
    const double first = width(layer[0]->Id) / 2, last = limit - offset[k - 1] - (right - right / 2);
    size_t i = 0;
    for (auto [mean, size] : pools)
      for (int j = 0; j < size; ++j, ++i) {
        const double y = std::max(first, std::min(mean, last));
        centre[size_t(layer[i]->Id)] = (long long)std::floor(y) + (long long)offset[i];
      }
  }
  long long m = LLONG_MAX;
  for (size_t v = 0; v < n; ++v)
    if (!Nodes[v]->IsDummy)
      m = std::min(m, centre[v] - width(int(v)) / 2);
  for (size_t v = 0; v < n; ++v)
    Nodes[v]->X = int(centre[v] - m + HSpacing - Nodes[v]->W / 2);
}

void TSugiyamaLayout::SetYPositions() {
  int y = VSpacing;
  layerMid_.clear();
  for (auto &layer : Layers) {
    int tallest = 0;
    for (TNode *v : layer) {
      v->Y = y;
      tallest = std::max(tallest, v->H);
    }
    layerMid_.push_back(tallest / 2);
    y += tallest + VSpacing;
  }
}

void TSugiyamaLayout::SetXPositions() {
  for (auto &layer : Layers) {
    int x = HSpacing;
    for (TNode *v : layer) {
      v->X = x;
      x += v->W + HSpacing;
    }
  }
  auto centre = [](const TNode *v) { return v->X + v->W / 2; };
  long long best = LLONG_MAX;
  std::vector<float> force;
  for (int pass = 1;; ++pass) {
    long long total = 0;
    for (auto &layer : Layers) {
      const size_t n = layer.size();
      force.assign(n, 0.0f);
      for (size_t i = 0; i < n; ++i) {
        TNode *v = layer[i];
        size_t edges = v->InEdges.size() + v->OutEdges.size();
        if (edges == 0)
          continue;
        long long c = 0;
        for (const TEdge &e : v->InEdges) c += centre(e.FromNode) - centre(v);
        for (const TEdge &e : v->OutEdges) c += centre(e.ToNode) - centre(v);
        total += std::llabs(c);
        force[i] = float(c) / float(edges);
      }
      size_t p = 0;
      while (p < n) {
        float sum = force[p], last = force[p];
        size_t q = p + 1;
        while (q < n && force[q] <= last && layer[q]->X - layer[q - 1]->X - layer[q - 1]->W <= HSpacing) {
          last = force[q];
          sum += force[q];
          ++q;
        }
        const size_t end = q; // one past the block
        const float mean = sum / float(end - p);
        int move = 0;
        if (mean > 0) {
          long long room = end == n ? LLONG_MAX
                                    : (long long)layer[end]->X - layer[end - 1]->X - layer[end - 1]->W - HSpacing;
          move = int(std::min<long long>(RoundMean(mean), room));
        } else if (mean < 0) {
          long long room = p == 0 ? (long long)layer[p]->X - HSpacing
                                  : (long long)layer[p]->X - layer[p - 1]->X - layer[p - 1]->W - HSpacing;
          move = -int(std::min<long long>(std::llabs(RoundMean(mean)), room));
        }
        if (move != 0)
          for (size_t i = p; i < end; ++i)
            layer[i]->X += move;
        p = end;
      }
    }
    if (total >= best)
      break;
    best = total;
    if (pass >= 20 || total == 0)
      break;
  }
}

int TSugiyamaLayout::LineX(const TNode *d) const {
  // The centre line of a dummy's layer, where the straight connection passes it.
  const TNode *a = d->ChainFrom, *b = d->ChainTo;
  const double ya = a->Y + a->H / 2.0, yb = b->Y + b->H / 2.0, y = d->Y + layerMid_[size_t(d->Rank)];
  const double xa = a->X + a->W / 2, xb = b->X + b->W / 2;
  if (yb == ya)
    return int(xa);
  return int(std::lround(xa + (xb - xa) * (y - ya) / (yb - ya)));
}

int TSugiyamaLayout::LineCrossings() {
  // The crossings of the drawn straight lines: each dummy stands where its line passes.
  std::vector<TNodeList> layers = Layers;
  for (auto &layer : layers) {
    std::vector<std::pair<int, TNode *>> keyed;
    for (TNode *v : layer)
      keyed.push_back({v->IsDummy ? LineX(v) : v->X + v->W / 2, v});
    std::stable_sort(keyed.begin(), keyed.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i] = keyed[i].second;
  }
  int total = 0;
  for (size_t i = 0; i + 1 < layers.size(); ++i)
    total += CountLayerCrossings(layers[i], layers[i + 1]);
  return total;
}

void TSugiyamaLayout::Normalize() {
  int m = INT_MAX;
  for (const auto &n : Nodes)
    if (!n->IsDummy)
      m = std::min(m, n->X);
  if (m == INT_MAX || m - HSpacing <= 0)
    return;
  const int shift = m - HSpacing;
  for (const auto &n : Nodes)
    n->X -= shift;
}

} // namespace kiv
