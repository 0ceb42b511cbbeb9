#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/TSugiyamaLayoutRanks.h"
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TPanelTransparent.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TModelEntity.h"
#include "platform/Exception.h"
#include "util/SilentLog.h"
#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>

namespace kiv {

namespace {

// Nodes (dummies included) up to which both layerings are laid out in full. A larger diagram is
// ordered on both as well, and placed both within the width of the forces' placement and
// spread: on the first layering alone and narrow, diagrams of a few hundred boxes crossed up to
// two thirds more often than dot's.
constexpr size_t kSecondTryNodes = 400;
// Nodes (dummies included) up to which a larger diagram's tightened layers are refined and
// placed only where their order crosses no more than the first layering's: below, the other
// seldom won there, at about the cost of the layout itself. Beyond, the tightened layers also
// won for the room they take where their order crossed more.
constexpr size_t kWideTryNodes = 1000;
// Barycentre rounds without a better order after which the sweeps end: the first layering's,
// whose sweeps that reach no crossings at all get there with far shorter pauses, and the
// second layering's.
constexpr int kFirstPatience = 5, kSecondPatience = 1;

// A stable sort into a buffer the caller keeps, so that the sweeps sort their rows without
// asking for memory each time; short runs by insertion, then merged.
template <class T, class Less> void StableSort(T *v, T *tmp, size_t n, Less less) {
  if (n <= 16) {
    for (size_t i = 1; i < n; ++i) {
      T x = v[i];
      size_t j = i;
      for (; j > 0 && less(x, v[j - 1]); --j)
        v[j] = v[j - 1];
      v[j] = x;
    }
    return;
  }
  const size_t mid = n / 2;
  StableSort(v, tmp, mid, less);
  StableSort(v + mid, tmp, n - mid, less);
  size_t i = 0, j = mid, k = 0;
  while (i < mid && j < n)
    tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
  while (i < mid)
    tmp[k++] = v[i++];
  // What is left of the right half already stands in its place.
  std::copy(tmp, tmp + k, v);
}

template <class T, class Less> void StableSort(std::vector<T> &v, std::vector<T> &tmp, Less less) {
  if (tmp.size() < v.size())
    tmp.resize(v.size());
  StableSort(v.data(), tmp.data(), v.size(), less);
}

// How far a node looks for a better place in its layer.
constexpr int kSiftReach = 32;
// Median rounds without a better order after which the refinement ends. A larger diagram is
// refined once, on one layering, and its best order seldom comes later than this: on seeded
// diagrams of 200 boxes the two rounds more found 0.06 % fewer crossings for 4 % of the time.
constexpr int kRefinePatience = 6, kLargeRefinePatience = 4;
// Exchanges of tree edges a node that the tightened layers may take.
constexpr long long kTightenPivots = 8;
// The parts into which the first pass along the drawn lines divides a box's free room.
constexpr int kFirstSteps = 4;
// Passes along the drawn lines: a larger diagram gains little from the last ones, whose cost
// grows with its lines. Boxes move to other gaps of their rows in the first passes, where
// nearly all such moves are found: a box tries the few gaps nearest the middle of its partners
// among the next ones either side, and a box with many lines also tries places spread across
// the row.
constexpr int kPasses = 6, kLargePasses = 3, kJumpPasses = 2;
constexpr int kNearGaps = 2, kWideTargets = 16;
constexpr size_t kGapReach = 16, kManyLines = 20;
// How far neighbouring rows may move apart to take their lines out of boxes, and to the pixel.
constexpr int kMaxRowGap = 640, kRowGapStep = 4;
// Where a line runs through a box: the places a box tries in its own room and the passes.
constexpr int kClearSteps = 4, kClearPasses = 2;
// The gaps either side of its own that such a box tries: on class diagrams and seeded ones
// the moves that took lines out of boxes stayed within half the reach of the other passes.
constexpr size_t kClearReach = 8;
// Crossings, or a tenth of them if more, by which a small diagram's layering may cross more
// than the other's before the lines are taken out of boxes and still have them taken out.
constexpr long long kNearCrossings = 2;
// A small diagram's layering whose lines as placed cross more than twice as often as the
// other's after the passes along the lines, and by more than a few, has no passes of its own.
// Likewise one whose layers as ordered cross more than twice as often as the other's, and by
// more than a score, is neither refined nor placed.
constexpr long long kFarFactor = 2, kFarCrossings = 8, kFarOrder = 20;
// How far an aligned placement may spread a row beyond the room its widest row needs.
constexpr double kSpread = 2.2;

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
  QHash<const QWidget *, TNode *> nodes;
  for (const auto &n : Nodes)
    nodes.insert(n->Control, n.get());
  auto nodeOf = [&](QWidget *w) { return nodes.value(w); };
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
  // The graph as given, so that each layering can break its cycles its own way.
  std::vector<TNodeCopy> copy;
  std::vector<std::pair<int, int>> edges;
  for (const auto &n : Nodes) {
    copy.push_back({n->W, n->H, n->IsObject, n->Name, n->NameNr, n->Control, n->Input});
    for (const TEdge &e : n->OutEdges)
      edges.push_back({e.FromNode->Id, e.ToNode->Id});
  }
  // The edges this turns are kept: the graph rebuilt from the copy breaks its cycles the same
  // way, which a small diagram's tightened layering then takes without searching again.
  acyclicTurns_.clear();
  recordTurns_ = true;
  MakeAcyclic();
  recordTurns_ = false;
  RankNodes(TRanking::LongestPath);
  // Whether the diagram is small counts the dummy nodes its long edges will take.
  size_t withDummies = Nodes.size();
  for (const auto &u : Nodes)
    for (const TEdge &e : u->OutEdges)
      withDummies += size_t(e.ToNode->Rank - u->Rank - 1);
  small_ = withDummies <= kSecondTryNodes;
  wide_ = withDummies > kWideTryNodes;
  if (small_) {
    LayOutOnBothLayerings(copy, edges);
    return;
  }
  if (!CrossingsForced()) {
    FillLayers();
    OrderingPhase(kFirstPatience);
    if (!refined_) {
      PositioningPhase();
      return;
    }
  }
  LayOutOnBothLayerings(copy, edges);
}

void TSugiyamaLayout::RebuildFrom(const std::vector<TNodeCopy> &copy, const std::vector<std::pair<int, int>> &edges) {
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
  // Each node's edge lists take their size at once.
  std::vector<std::pair<int, int>> degree(Nodes.size(), {0, 0});
  for (auto [a, b] : edges)
    ++degree[size_t(a)].second, ++degree[size_t(b)].first;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    Nodes[i]->InEdges.reserve(size_t(degree[i].first));
    Nodes[i]->OutEdges.reserve(size_t(degree[i].second));
  }
  for (auto [a, b] : edges)
    AddEdge(Nodes[size_t(a)].get(), Nodes[size_t(b)].get());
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

void TSugiyamaLayout::RankNodes(TRanking ranking) {
  LongestPathLayering();
  if (ranking == TRanking::ParentsLowered) {
    LowerParents();
  } else if (ranking == TRanking::Tightened) {
    std::vector<std::pair<int, int>> edges;
    std::vector<int> rank(Nodes.size());
    for (const auto &v : Nodes) {
      rank[size_t(v->Id)] = v->Rank;
      for (const TEdge &e : v->OutEdges)
        edges.push_back({v->Id, e.ToNode->Id});
    }
    TightenRanks(int(Nodes.size()), edges, rank, kTightenPivots * (long long)(Nodes.size() + 1));
    for (const auto &v : Nodes)
      v->Rank = rank[size_t(v->Id)];
  }
}

void TSugiyamaLayout::FillLayers() {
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
  // No search runs while the component is handled, so one buffer serves every call.
  std::vector<TNode *> &comp = comp_;
  comp.clear();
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
  if (recordTurns_)
    acyclicTurns_.push_back({u->Id, k});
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
    return a.first != b.first ? a.first->Id < b.first->Id : a.second > b.second;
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

bool TSugiyamaLayout::CrossingsForced() const {
  // Two neighbouring layers can be ordered without crossings only where their edges form
  // caterpillars: trees whose boxes each have at most two neighbours that have further
  // neighbours. A cycle, or a box with three such neighbours, crosses in any order. Each pair
  // of layers is tried apart. A long edge's dummy node has one neighbour in either pair of
  // layers, so it closes no cycle and is no such neighbour: it only adds to its box's
  // neighbours. The test therefore needs the boxes' ranks alone, with or without the dummies.
  const size_t n = Nodes.size();
  std::vector<int> parent(n), degree(n, 0), inner(n, 0), loneDown(n, 0), loneUp(n, 0);
  std::vector<std::pair<int, int>> edges; // between boxes on neighbouring ranks, by the upper rank
  for (const auto &u : Nodes) {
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
  auto rankOf = [&](int id) { return Nodes[size_t(id)]->Rank; };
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

long long RoundMean(float m) { return std::llrint(double(m)); }

// The room a node takes in a row: a dummy none beyond the spacing.
int Room(const TNode *v) { return v->IsDummy ? 0 : v->W; }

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
  // Without object boxes the weights alone decide, and any stable sort gives the same order.
  if (std::none_of(layer.begin(), layer.end(), [](const TNode *v) { return v->IsObject; })) {
    StableSort(layer, sortBuffer_, [](const TNode *a, const TNode *b) { return a->Weight < b->Weight; });
  } else {
    std::vector<TNode *> tmp(layer.size());
    MergeSort(layer, tmp, 0, layer.size());
  }
  for (size_t i = 0; i < layer.size(); ++i)
    layer[i]->Order = int(i);
}

void TSugiyamaLayout::OrderingPhase(int patience) {
  for (auto &layer : Layers)
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  int best = INT_MAX, quiet = 0;
  std::vector<int> saved(Nodes.size());
  auto keepBest = [&] {
    int c = CountCrossings();
    if (c < best) {
      best = c;
      quiet = 0;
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
    if (r > 20 || best == 0 || ++quiet > patience)
      break;
  }
  RestoreOrder(saved);
  refined_ = best > 0;
  orderBest_ = best;
}

void TSugiyamaLayout::KeepPartsTogether(int &best) {
  // Parts of the diagram that no line joins need never cross, yet the sweeps and the moves of
  // single nodes can leave one part's lines running through another's, where only moving a whole
  // part would take them out. Each part kept together in every layer, the parts in the order in
  // which they stand on average, keeps every crossing within a part and leaves none between parts.
  const size_t n = Nodes.size();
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
  for (const auto &u : Nodes)
    for (const TEdge &e : u->OutEdges) {
      const int a = root(u->Id), b = root(e.ToNode->Id);
      if (a != b)
        part[size_t(std::max(a, b))] = std::min(a, b);
    }
  std::vector<int> roots;
  for (size_t i = 0; i < n; ++i)
    if (part[i] == int(i) && joined(Nodes[i].get()))
      roots.push_back(int(i));
  if (roots.size() < 2)
    return;
  std::vector<double> place(n, 0.0);
  std::vector<int> size(n, 0);
  for (const auto &layer : Layers)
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
  for (const auto &v : Nodes)
    saved[size_t(v->Id)] = v->Order;
  TNodeList moved;
  for (auto &layer : Layers) {
    moved.clear();
    for (TNode *v : layer)
      if (joined(v))
        moved.push_back(v);
    StableSort(moved, sortBuffer_, [&](const TNode *a, const TNode *b) {
      return rank[size_t(root(a->Id))] < rank[size_t(root(b->Id))];
    });
    size_t k = 0;
    for (TNode *&v : layer)
      if (joined(v))
        v = moved[k++];
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  }
  const int c = CountCrossings();
  if (c < best)
    best = c;
  else
    RestoreOrder(saved);
}

void TSugiyamaLayout::RestoreOrder(const std::vector<int> &saved) {
  for (const auto &n : Nodes)
    n->Order = saved[n->Id];
  for (auto &layer : Layers)
    StableSort(layer, sortBuffer_, [](const TNode *a, const TNode *b) { return a->Order < b->Order; });
}

namespace {

// Most nodes have a handful of edges, which an insertion sort orders fastest.
template <class Less = std::less<int>> void SortSmall(int *first, int *last, Less less = Less()) {
  if (last - first > 16) {
    std::sort(first, last, less);
    return;
  }
  for (int *i = first + 1; i < last; ++i)
    for (int *j = i; j > first && less(j[0], j[-1]); --j)
      std::swap(j[-1], j[0]);
}

// How many of the positions 0..size-1 added so far lie at or left of a position: a binary
// indexed tree in a buffer the caller keeps, so that counting crossings grows with the edges.
class TPositionCounts {
public:
  TPositionCounts(std::vector<int> &tree, size_t size) : tree_(tree), size_(int(size)) { tree_.assign(size + 1, 0); }
  void Add(int p) {
    for (int x = p + 1; x <= size_; x += x & -x)
      ++tree_[size_t(x)];
  }
  long long AtMost(int p) const {
    long long c = 0;
    for (int x = p + 1; x > 0; x -= x & -x)
      c += tree_[size_t(x)];
    return c;
  }

private:
  std::vector<int> &tree_;
  int size_;
};

// The positions of a node's neighbours in the layer above (up) or below, ascending.
void NeighbourOrders(const TNode *v, bool up, std::vector<int> &out) {
  out.clear();
  if (up)
    for (const TEdge &e : v->InEdges)
      out.push_back(e.FromNode->Order);
  else
    for (const TEdge &e : v->OutEdges)
      out.push_back(e.ToNode->Order);
  SortSmall(out.data(), out.data() + out.size());
}

// The crossings between the edges of a node and those of its neighbour towards one layer,
// with the node standing left of the neighbour and exchanged: the pairs whose far ends lie
// the other way round. Inlined, as the sifting and exchange passes weigh every pair with it.
[[gnu::always_inline]] inline std::pair<long long, long long>
PairCrossingsBothWays(const int *left, const int *leftEnd, const int *right, const int *rightEnd) {
  // Neighbours apart, all of one side left of all of the other, need no walk: every pair
  // crosses one way and none the other.
  if (left == leftEnd || right == rightEnd)
    return {0, 0};
  const long long all = (long long)(leftEnd - left) * (rightEnd - right);
  if (rightEnd[-1] < *left)
    return {all, 0};
  if (*right > leftEnd[-1])
    return {0, all};
  long long stand = 0, exchanged = 0;
  const int *below = right, *notAbove = right; // entries of right less than x, and at most x
  for (; left != leftEnd; ++left) {
    const int x = *left;
    while (below != rightEnd && *below < x)
      ++below;
    if (notAbove < below)
      notAbove = below;
    while (notAbove != rightEnd && *notAbove <= x)
      ++notAbove;
    stand += below - right;
    exchanged += rightEnd - notAbove;
  }
  return {stand, exchanged};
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
void TSugiyamaLayout::RefineOrdering(int patience) {
  int best = orderBest_;
  if (best == 0)
    return;
  std::vector<int> saved(Nodes.size());
  for (const auto &n : Nodes)
    saved[size_t(n->Id)] = n->Order;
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
  for (int i = 0; i < 16 && best > 0 && quiet < patience; ++i) {
    MedianSweep(i);
    Transpose(i % 2 == 1);
    quiet = keepBest() ? 0 : quiet + 1;
  }
  RestoreOrder(saved);
  // Last, each node moves to its best place within a stretch of its layer, which the exchanges
  // of neighbours alone do not reach; every move lowers the count, so the order only improves.
  // Further rounds of it find little more.
  if (best > 0)
    Sift();
  // Last, the diagram's parts are kept apart.
  if (best > 0)
    KeepPartsTogether(best);
}

void TSugiyamaLayout::MedianSweep(int iteration) {
  const bool down = iteration % 2 == 0;
  // Every other pair of sweeps lets equal medians change places, which leaves plateaus.
  const bool flipTies = (iteration / 2) % 2 == 1;
  std::vector<int> &orders = medianOrders_;
  std::vector<std::pair<float, TNode *>> &movable = medianMovable_, &movableBuffer = medianBuffer_;
  std::vector<char> &fixed = medianFixed_;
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
    StableSort(movable, movableBuffer, [](const auto &a, const auto &b) { return a.first < b.first; });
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

void TSugiyamaLayout::GatherNeighbourOrders() {
  // All lists in one array, a node's upper neighbours from start[id] and its lower ones from
  // split[id], up to start[id + 1].
  std::vector<int> &start = nbStart_, &split = nbSplit_;
  const size_t nodes = Nodes.size();
  start.assign(nodes + 1, 0);
  split.assign(nodes, 0);
  for (const auto &v : Nodes)
    start[size_t(v->Id) + 1] = int(v->InEdges.size() + v->OutEdges.size());
  for (size_t i = 0; i < nodes; ++i)
    start[i + 1] += start[i];
  nbList_.resize(size_t(start[nodes]));
  // With each row in the order of its positions, walking the rows from the left appends every
  // position to its neighbours' lists in ascending order, so that nothing needs sorting.
  bool inOrder = true;
  for (const TNodeList &layer : Layers)
    for (size_t k = 1; k < layer.size() && inOrder; ++k)
      inOrder = layer[k - 1]->Order <= layer[k]->Order;
  if (inOrder) {
    std::vector<int> &up = nbCursor_;
    up.resize(2 * nodes);
    int *const down = up.data() + nodes;
    for (const auto &v : Nodes) {
      const size_t id = size_t(v->Id);
      up[id] = start[id];
      down[id] = split[id] = start[id] + int(v->InEdges.size());
    }
    int *const list = nbList_.data();
    for (const TNodeList &layer : Layers)
      for (const TNode *v : layer) {
        for (const TEdge &e : v->OutEdges)
          list[up[size_t(e.ToNode->Id)]++] = v->Order;
        for (const TEdge &e : v->InEdges)
          list[down[size_t(e.FromNode->Id)]++] = v->Order;
      }
    bool filled = true;
    for (size_t i = 0; i < nodes && filled; ++i)
      filled = up[i] == split[i] && down[i] == start[i + 1];
    if (filled)
      return;
  }
  for (const auto &v : Nodes) {
    GatherUpperOrders(v.get());
    GatherLowerOrders(v.get());
  }
}

TSugiyamaLayout::TNeighbourLists TSugiyamaLayout::ListsOf(const TNode *v) const {
  const size_t id = size_t(v->Id);
  const int *const base = nbList_.data();
  return {base + nbStart_[id], base + nbSplit_[id], base + nbStart_[id + 1]};
}

void TSugiyamaLayout::GatherUpperOrders(const TNode *v) {
  const size_t id = size_t(v->Id);
  int *p = nbList_.data() + nbStart_[id];
  for (const TEdge &e : v->InEdges)
    *p++ = e.FromNode->Order;
  nbSplit_[id] = int(p - nbList_.data());
  SortSmall(nbList_.data() + nbStart_[id], p);
}

void TSugiyamaLayout::GatherLowerOrders(const TNode *v) {
  const size_t id = size_t(v->Id);
  int *p = nbList_.data() + nbSplit_[id];
  for (const TEdge &e : v->OutEdges)
    *p++ = e.ToNode->Order;
  SortSmall(nbList_.data() + nbSplit_[id], p);
}

void TSugiyamaLayout::Transpose(bool swapTies) {
  // Each node keeps the positions of its neighbours above and below, sorted; an exchange only
  // moves the two nodes' entries in their neighbours' lists by one place, so nothing is
  // gathered or sorted again between the passes.
  const int count = int(Layers.size());
  std::vector<char> dirty(size_t(count), 1);
  GatherNeighbourOrders();
  const std::vector<int> &start = nbStart_, &split = nbSplit_;
  int *const base = nbList_.data();
  // The node now at position to, formerly at from, in a neighbour's list: the last entry from
  // when it moved right, the first when it moved left, so that the list stays sorted. Lists
  // are mostly short, which a walk reads fastest.
  auto moveEntry = [](int *first, int *last, int from, int to) {
    if (last - first <= 8) {
      if (to > from) {
        int *it = last - 1;
        while (*it != from)
          --it;
        *it = to;
      } else {
        int *it = first;
        while (*it != from)
          ++it;
        *it = to;
      }
    } else if (to > from) {
      int *it = std::upper_bound(first, last, from);
      *(it - 1) = to;
    } else {
      *std::lower_bound(first, last, from) = to;
    }
  };
  auto moveInUpper = [&](const TNode *u, int from, int to) { // u above the exchanged pair
    moveEntry(base + split[size_t(u->Id)], base + start[size_t(u->Id) + 1], from, to);
  };
  auto moveInLower = [&](const TNode *u, int from, int to) {
    moveEntry(base + start[size_t(u->Id)], base + split[size_t(u->Id)], from, to);
  };
  // Each row's lists in the order of the row, exchanged with their nodes, so that a pair is
  // weighed without going through its nodes.
  std::vector<TNeighbourLists> lists(Nodes.size());
  std::vector<size_t> rowStart(size_t(count) + 1, 0);
  for (int r = 0; r < count; ++r) {
    size_t k = rowStart[size_t(r)];
    for (const TNode *v : Layers[size_t(r)])
      lists[k++] = ListsOf(v);
    rowStart[size_t(r) + 1] = k;
  }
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
      TNeighbourLists *const row = lists.data() + rowStart[size_t(r)];
      // The left node's lists, carried on to the next pair: the left node there is this
      // pair's right one, or this one again when the two changed places.
      const int *upV = row[0].up, *downV = row[0].down, *endV = row[0].end;
      for (size_t i = 0; i + 1 < n; ++i) {
        const int *const upW = row[i + 1].up, *const downW = row[i + 1].down, *const endW = row[i + 1].end;
        // Where each of w's neighbours stands right of (or with) all of v's, in both layers,
        // their edges do not cross as they stand, and the pair is left alone.
        if ((upV == downV || upW == downW || *upW >= downV[-1]) &&
            (downV == endV || downW == endW || *downW >= endV[-1])) {
          upV = upW, downV = downW, endV = endW;
          continue;
        }
        const auto [u0, u1] = PairCrossingsBothWays(upV, downV, upW, downW);
        const auto [d0, d1] = PairCrossingsBothWays(downV, endV, downW, endW);
        const long long c0 = u0 + d0, c1 = u1 + d1;
        if (c1 < c0 || (swapTies && c0 > 0 && c1 == c0)) {
          TNode *v = layer[i], *w = layer[i + 1];
          std::swap(layer[i], layer[i + 1]);
          std::swap(row[i], row[i + 1]);
          v->Order = int(i + 1);
          w->Order = int(i);
          for (const TEdge &e : v->InEdges)
            moveInUpper(e.FromNode, int(i), int(i + 1));
          for (const TEdge &e : v->OutEdges)
            moveInLower(e.ToNode, int(i), int(i + 1));
          for (const TEdge &e : w->InEdges)
            moveInUpper(e.FromNode, int(i + 1), int(i));
          for (const TEdge &e : w->OutEdges)
            moveInLower(e.ToNode, int(i + 1), int(i));
          if (c1 < c0) {
            // Exchanges that only keep the count never mark a layer again, so the passes end.
            any = true;
            dirty[size_t(r)] = 1;
            if (r > 0)
              dirty[size_t(r - 1)] = 1;
            if (r + 1 < count)
              dirty[size_t(r + 1)] = 1;
          }
        } else {
          upV = upW, downV = downW, endV = endW;
        }
      }
    }
    if (!any)
      break;
  }
}

void TSugiyamaLayout::Sift() {
  // A node passing its neighbour u changes the crossings by those of the pair taken the other
  // way round, on both sides; the layers above and below stay as they are while a layer is
  // sifted, so each pair costs a walk over the two nodes' neighbour lists.
  GatherNeighbourOrders();
  // Each node's lists, kept in the order of its layer.
  std::vector<TNeighbourLists> lists;
  std::vector<long long> left, right; // by place: crossings with the nodes left, right
  std::vector<std::pair<long long, long long>> passedLeft, passedRight; // a scan's pairs
  std::vector<TNode *> todo;
  const int count = int(Layers.size());
  auto siftLayer = [&](int r) {
    TNodeList &layer = Layers[size_t(r)];
    const int n = int(layer.size());
    if (n < 2)
      return;
    lists.resize(size_t(n));
    for (int k = 0; k < n; ++k)
      lists[size_t(k)] = ListsOf(layer[size_t(k)]);
    // The crossings of each node's edges with those of the nodes left of it, and right of it:
    // passing nodes one way takes away at most the crossings with them, so a scan ends once
    // what is left of those cannot bring it under the best change found. A node whose edges
    // cross none stays.
    auto crossCounts = [&] {
      left.assign(size_t(n), 0);
      right.assign(size_t(n), 0);
      for (int side = 0; side < 2; ++side) {
        const size_t size = side == 0 ? (r > 0 ? Layers[size_t(r - 1)].size() : 0)
                                      : (r + 1 < count ? Layers[size_t(r + 1)].size() : 0);
        if (size == 0)
          continue;
        auto ends = [&](int k) {
          const TNeighbourLists &l = lists[size_t(k)];
          return side == 0 ? std::pair{l.up, l.down} : std::pair{l.down, l.end};
        };
        TPositionCounts fromLeft(tree_, size);
        long long added = 0;
        for (int k = 0; k < n; ++k) {
          const auto [first, last] = ends(k);
          for (const int *p = first; p != last; ++p)
            left[size_t(k)] += added - fromLeft.AtMost(*p);
          for (const int *p = first; p != last; ++p, ++added)
            fromLeft.Add(*p);
        }
        TPositionCounts fromRight(tree_, size);
        for (int k = n - 1; k >= 0; --k) {
          const auto [first, last] = ends(k);
          for (const int *p = first; p != last; ++p)
            right[size_t(k)] += fromRight.AtMost(*p - 1);
          for (const int *p = first; p != last; ++p)
            fromRight.Add(*p);
        }
      }
    };
    crossCounts();
    bool changed = false;
    // Every node once, in the order the layer had; a node's place is its Order.
    todo.assign(layer.begin(), layer.end());
    for (TNode *v : todo) {
      const int i = v->Order;
      if (left[size_t(i)] + right[size_t(i)] == 0)
        continue;
      const TNeighbourLists lv = lists[size_t(i)];
      long long bestDelta = 0;
      int to = i;
      // Scanning one way, v passes each node it meets; the change is weighed with the two
      // standing left and right as they do before the pass.
      auto scan = [&](auto direction) {
        constexpr int step = decltype(direction)::value;
        const int stop = step < 0 ? std::max(-1, i - kSiftReach - 1) : std::min(n, i + kSiftReach + 1);
        long long delta = 0, remaining = step < 0 ? left[size_t(i)] : right[size_t(i)];
        auto &passed = step < 0 ? passedLeft : passedRight;
        passed.clear();
        for (int j = i + step; j != stop && delta - remaining < bestDelta; j += step) {
          const TNeighbourLists &l = step < 0 ? lists[size_t(j)] : lv, &r = step < 0 ? lv : lists[size_t(j)];
          const auto [a0, a1] = PairCrossingsBothWays(l.up, l.down, r.up, r.down);
          const auto [b0, b1] = PairCrossingsBothWays(l.down, l.end, r.down, r.end);
          passed.push_back({a0 + b0, a1 + b1});
          delta += a1 + b1 - a0 - b0;
          remaining -= a0 + b0;
          if (delta < bestDelta) {
            bestDelta = delta;
            to = j;
          }
        }
      };
      scan(std::integral_constant<int, -1>());
      scan(std::integral_constant<int, 1>());
      if (to == i)
        continue;
      changed = true;
      // The nodes passed cross v now the other way round, as the scan weighed them: (as they
      // stood, after the pass), with v right of them before a pass to the left.
      const auto &passed = to < i ? passedLeft : passedRight;
      std::vector<long long> &behind = to < i ? right : left, &ahead = to < i ? left : right;
      long long stood = 0, passes = 0;
      for (int s = 0, j = i; j != to; ++s) {
        j += to < i ? -1 : 1;
        behind[size_t(j)] -= passed[size_t(s)].first;
        ahead[size_t(j)] += passed[size_t(s)].second;
        stood += passed[size_t(s)].first;
        passes += passed[size_t(s)].second;
      }
      ahead[size_t(i)] -= stood;
      behind[size_t(i)] += passes;
      auto move = [&](auto &v) {
        if (to < i)
          std::rotate(v.begin() + to, v.begin() + i, v.begin() + i + 1);
        else
          std::rotate(v.begin() + i, v.begin() + i + 1, v.begin() + to + 1);
      };
      move(layer);
      move(lists);
      move(left);
      move(right);
      for (int k = std::min(i, to); k <= std::max(i, to); ++k)
        layer[size_t(k)]->Order = k;
    }
    if (!changed)
      return;
    // The neighbours' lists that point into this layer.
    if (r > 0)
      for (const TNode *u : Layers[size_t(r - 1)])
        GatherLowerOrders(u);
    if (r + 1 < count)
      for (const TNode *u : Layers[size_t(r + 1)])
        GatherUpperOrders(u);
  };
  for (int r = 0; r < count; ++r)
    siftLayer(r);
  for (int r = count - 1; r >= 0; --r)
    siftLayer(r);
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
  // earlier ones whose lower end lies further right.
  for (size_t i = 0; i < lower.size(); ++i)
    lower[i]->COrder = int(i);
  std::vector<int> &ends = ends_;
  const int size = int(lower.size());
  size_t count = 0;
  for (TNode *u : upper) {
    const size_t first = count;
    if (ends.size() < count + u->OutEdges.size())
      ends.resize(2 * (count + u->OutEdges.size()));
    for (const TEdge &e : u->OutEdges) {
      const int l = e.ToNode->COrder;
      if (l >= 0 && l < size && lower[size_t(l)] == e.ToNode)
        ends[count++] = l;
    }
    SortSmall(ends.data() + first, ends.data() + count);
  }
  // The edges' lower ends sorted by insertion: each step past an earlier end is one crossing
  // (a node's own ends come sorted and equal ends do not cross), which is cheapest while the
  // layers cross little, as they mostly do once ordered. Beyond a few steps per edge a binary
  // indexed tree over the lower layer counts them, so the count grows with the edges, not with
  // their pairs.
  std::vector<int> &sorted = sortedEnds_;
  if (sorted.size() < count)
    sorted.resize(ends.size());
  long long total = 0;
  const long long budget = 8 * (long long)count;
  for (size_t t = 0; t < count && total <= budget; ++t) {
    const int x = ends[t];
    size_t j = t;
    for (; j > 0 && sorted[j - 1] > x; --j)
      sorted[j] = sorted[j - 1];
    sorted[j] = x;
    total += (long long)(t - j);
  }
  if (total <= budget)
    return int(std::min<long long>(total, INT_MAX));
  TPositionCounts counts(tree_, lower.size());
  total = 0;
  long long seen = 0;
  size_t from = 0;
  for (TNode *u : upper) {
    // This node's ends: those gathered for it above, in the same order.
    size_t to = from;
    for (const TEdge &e : u->OutEdges) {
      const int l = e.ToNode->COrder;
      if (l >= 0 && l < size && lower[size_t(l)] == e.ToNode)
        ++to;
    }
    // Each crosses the earlier edges whose lower end lies right of its own.
    for (size_t i = from; i < to; ++i)
      total += seen - counts.AtMost(ends[i]);
    for (size_t i = from; i < to; ++i, ++seen)
      counts.Add(ends[i]);
    from = to;
  }
  return int(std::min<long long>(total, INT_MAX));
}

// ---- positioning ----

void TSugiyamaLayout::PositioningPhase() {
  PlaceBoxes();
  MoveAlongLines();
}

void TSugiyamaLayout::PlaceBoxes() {
  SetYPositions();
  SetXPositions();
  PreferStraightLines();
}

void TSugiyamaLayout::MoveAlongLines() {
  // The rows of a small diagram move apart where that takes lines out of boxes, before the
  // boxes move along their lines and again after.
  if (small_)
    OpenRowGaps();
  ExchangeAlongLines();
  if (small_)
    OpenRowGaps();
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

namespace {

// One of the four alignments of the aligned placement: the layers given top to bottom (or
// mirrored), neighbours towards the layer processed before. Centres in pixels.
struct TAlignment {
  std::vector<int> root, align, sink;
  std::vector<long long> shift, x;
};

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
  // Each node's neighbours above, then below, in one array, each side sorted from the left
  // (a mirrored run reads them backwards): from first[id] to split[id] and on to first[id + 1].
  std::vector<int> nbs, first(n + 1, 0), split(n);
  for (const auto &v : Nodes)
    first[size_t(v->Id) + 1] = int(v->InEdges.size() + v->OutEdges.size());
  for (size_t v = 0; v < n; ++v)
    first[v + 1] += first[v];
  nbs.resize(size_t(first[n]));
  // Walking the rows from the left appends each node to its neighbours' lists in the order of
  // their positions.
  std::vector<int> up(n), down(n);
  for (const auto &v : Nodes) {
    up[size_t(v->Id)] = first[size_t(v->Id)];
    down[size_t(v->Id)] = split[size_t(v->Id)] = first[size_t(v->Id)] + int(v->InEdges.size());
  }
  for (const TNodeList &layer : Layers)
    for (const TNode *v : layer) {
      for (const TEdge &e : v->OutEdges)
        nbs[size_t(up[size_t(e.ToNode->Id)]++)] = v->Id;
      for (const TEdge &e : v->InEdges)
        nbs[size_t(down[size_t(e.FromNode->Id)]++)] = v->Id;
    }
  // Segments that cross a segment between two dummies give way to it: such a segment is marked
  // in both its ends' lists.
  std::vector<char> marked(nbs.size(), 0);
  auto mark = [&](int upper, int lower) {
    int *const down = nbs.data() + split[size_t(upper)], *const downEnd = nbs.data() + first[size_t(upper) + 1];
    int *const up = nbs.data() + first[size_t(lower)], *const upEnd = nbs.data() + split[size_t(lower)];
    for (int *q = down; q != downEnd; ++q)
      if (*q == lower)
        marked[size_t(q - nbs.data())] = 1;
    for (int *q = up; q != upEnd; ++q)
      if (*q == upper)
        marked[size_t(q - nbs.data())] = 1;
  };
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
              mark(e.FromNode->Id, lower[l]->Id);
          }
        k0 = k1;
      }
    }
  }
  TAlignment runs[4];
  long long minOf[4], maxOf[4];
  // The layers in processing order, each in processing order from the left, one after the
  // other: layer r from rowAt[r] to rowAt[r + 1]. The four runs share these buffers.
  std::vector<int> ids, rowAt(size_t(h) + 1), p(n), pred(n);
  std::vector<long long> xs(n);
  std::vector<std::pair<int, int>> open;
  auto row = [&](int r) { return std::span<const int>(ids.data() + rowAt[size_t(r)], ids.data() + rowAt[size_t(r) + 1]); };
  for (int dir = 0; dir < 4; ++dir) {
    const bool bottomUp = dir & 1, rightLeft = dir & 2;
    ids.clear();
    for (int r = 0; r < h; ++r) {
      rowAt[size_t(r)] = int(ids.size());
      for (const TNode *v : Layers[size_t(bottomUp ? h - 1 - r : r)])
        ids.push_back(v->Id);
      if (rightLeft)
        std::reverse(ids.begin() + rowAt[size_t(r)], ids.end());
    }
    rowAt[size_t(h)] = int(ids.size());
    std::fill(p.begin(), p.end(), 0);
    for (int r = 0; r < h; ++r)
      for (size_t k = 0; k < row(r).size(); ++k)
        p[size_t(row(r)[k])] = int(k);
    TAlignment &a = runs[dir];
    a.root.resize(n);
    a.align.resize(n);
    for (size_t v = 0; v < n; ++v)
      a.root[v] = a.align[v] = int(v);
    for (int r = 1; r < h; ++r) {
      int last = -1;
      for (int v : row(r)) {
        const size_t from = size_t(bottomUp ? split[size_t(v)] : first[size_t(v)]);
        const int *nb = nbs.data() + from;
        const int d = int(nbs.data() + (bottomUp ? first[size_t(v) + 1] : split[size_t(v)]) - nb);
        if (d == 0)
          continue;
        const int lo = (d - 1) / 2, hi = d / 2;
        for (int m = lo; m <= hi; ++m) {
          if (a.align[size_t(v)] != v)
            break;
          const size_t at = size_t(rightLeft ? d - 1 - m : m);
          const int u = nb[at];
          const bool conflict = marked[from + at] != 0;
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
    std::fill(pred.begin(), pred.end(), -1);
    for (int r = 0; r < h; ++r)
      for (size_t k = 1; k < row(r).size(); ++k)
        pred[size_t(row(r)[k])] = row(r)[k - 1];
    auto delta = [&](int left, int right) { return (long long)(width(left) + width(right)) / 2 + HSpacing; };
    // Each block is placed after the blocks left of its members, with a stack of the blocks
    // under way (block, member reached) instead of recursion, which deep graphs would exhaust.
    // The blocks left of a block never reach back to it, so no block is met while under way.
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
    for (int r = 0; r < h; ++r)
      for (int v : row(r))
        if (a.root[size_t(v)] == v)
          place(v);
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
    a.x.swap(xs);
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

namespace {

// The first of the sorted v[0..n) whose key is not below x, as std::lower_bound finds it, but
// halving without a branch: the comparisons of the line searches are too even to foresee.
template <class T, class Key> const T *FirstNotBelow(const T *v, size_t n, int x, Key key) {
  while (n > 1) {
    const size_t half = n / 2;
    v += half * size_t(key(v[half - 1]) < x);
    n -= half;
  }
  return v + (n == 1 && key(*v) < x);
}

// The connections as the diagram draws them: one straight line from border to border per pair
// of boxes. Two lines can only cross where both pass the same band of the picture (a row and
// the gap below it) and their stretches within that band overlap, so each band keeps the
// stretches of its lines sorted by their left end, and a line is tested only against the lines
// whose stretches overlap its own. Each line also keeps the lines it crosses, which a moved line
// is tested against first.
class TDrawnLines {
public:
  struct TLine {
    TNode *a, *b;
    QPoint p, q;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // bounds
    long long dx = 0, dy = 0;           // q - p
  };

  // Lines only scored (not moved) keep neither each box's lines nor each line's stretches.
  TDrawnLines(const std::vector<std::unique_ptr<TNode>> &nodes, const std::vector<TNodeList> &layers,
              bool moving = true)
      : moving_(moving) {
    std::vector<std::pair<int, int>> pairs;
    for (const auto &u : nodes) {
      if (u->IsDummy)
        continue;
      for (const TEdge &e : u->OutEdges) {
        const TNode *t = e.ToNode->IsDummy ? e.ToNode->ChainTo : e.ToNode;
        if (t && t != u.get())
          pairs.push_back(std::minmax(u->Id, t->Id));
      }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    lines_.reserve(pairs.size());
    if (moving)
      linesOf_.resize(nodes.size());
    // The lines of a box with many are filed apart, which a line of that box passes by.
    std::vector<int> count(nodes.size(), 0);
    for (auto [a, b] : pairs)
      ++count[size_t(a)], ++count[size_t(b)];
    hubOf_.reserve(pairs.size());
    for (auto [a, b] : pairs)
      hubOf_.push_back(count[size_t(a)] >= kHubLines ? a : count[size_t(b)] >= kHubLines ? b : -1);
    for (auto [a, b] : pairs) {
      const int k = int(lines_.size());
      lines_.push_back({nodes[size_t(a)].get(), nodes[size_t(b)].get(), {}, {}, 0, 0, 0, 0, 0, 0});
      if (moving) {
        linesOf_[size_t(a)].push_back(k);
        linesOf_[size_t(b)].push_back(k);
      }
    }
    tag_.assign(lines_.size(), 0);
    filedX_.assign(nodes.size(), 0);
    if (moving)
      stretches_.resize(lines_.size());
    Lay(layers);
  }

  // Places the lines where the boxes stand now and files them in the bands of the rows; lines
  // only scored are laid out again this way after the boxes moved, keeping what was allocated.
  void Lay(const std::vector<TNodeList> &layers) {
    bandTop_.clear();
    for (const TNodeList &layer : layers) {
      int top = INT_MAX;
      for (const TNode *v : layer)
        if (!v->IsDummy)
          top = std::min(top, v->Y);
      if (top != INT_MAX && (bandTop_.empty() || top > bandTop_.back()))
        bandTop_.push_back(top);
    }
    bandOfY_.clear();
    TableBands();
    bands_.resize(bandTop_.size());
    for (auto &band : bands_)
      for (auto &bucket : band)
        for (auto &list : bucket.classes) {
          list.items.clear();
          list.longest = 0;
        }
    const bool moving = moving_;
    for (size_t k = 0; k < lines_.size(); ++k) {
      Place(int(k));
      if (moving) {
        Stretches(lines_[k], int(k), stretches_[k]);
        for (const TStretch &st : stretches_[k])
          File(st);
      } else {
        ForStretches(lines_[k], int(k), [&](const TStretch &st) { File(st); });
      }
    }
    for (auto &band : bands_)
      for (auto &bucket : band)
        for (auto &list : bucket.classes)
          std::sort(list.items.begin(), list.items.end(),
                    [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; });
    // Each row's boxes in the band it starts, by their left edges.
    boxes_.resize(bandTop_.size());
    for (auto &row : boxes_)
      row.clear();
    widest_.assign(bandTop_.size(), 0);
    for (const TNodeList &layer : layers)
      for (TNode *v : layer)
        if (!v->IsDummy) {
          const size_t band = size_t(BandOf(v->Y));
          boxes_[band].push_back(v);
          filedX_[size_t(v->Id)] = v->X;
          widest_[band] = std::max(widest_[band], v->W);
        }
    for (auto &row : boxes_)
      std::sort(row.begin(), row.end(), [](const TNode *a, const TNode *b) { return a->X < b->X; });
  }

  // Whether a line runs through the inside of a box.
  static bool Passes(const TLine &l, const TNode *v) {
    if (v == l.a || v == l.b || v->X >= l.x1 || v->X + v->W <= l.x0 || v->Y >= l.y1 || v->Y + v->H <= l.y0)
      return false;
    // The part of the line within the box's columns and rows, clipped from both ends.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
      if (p == 0)
        return q > 0;
      const double r = q / p;
      if (p < 0) {
        if (r >= t1)
          return false;
        t0 = std::max(t0, r);
      } else {
        if (r <= t0)
          return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    const double dx = double(l.dx), dy = double(l.dy);
    return clip(-dx, l.p.x() - v->X) && clip(dx, v->X + v->W - l.p.x()) && clip(-dy, l.p.y() - v->Y) &&
           clip(dy, v->Y + v->H - l.p.y()) && t1 > t0;
  }

  // The boxes line k runs through where it stands now.
  int ThroughsOf(int k) const {
    int c = 0;
    ForBoxesThrough(k, [&](const TNode *) { ++c; });
    return c;
  }

  // Calls f (v) for each box v that line k runs through where it stands now.
  template <class F> void ForBoxesThrough(int k, F f) const {
    const TLine &l = lines_[size_t(k)];
    ForStretches(l, k, [&](const TStretch &st) {
      const std::vector<TNode *> &row = boxes_[size_t(st.band)];
      auto filed = [&](const TNode *v) { return filedX_[size_t(v->Id)]; };
      const TNode *const *it = FirstNotBelow(row.data(), row.size(), st.x0 - widest_[size_t(st.band)], filed);
      for (const TNode *const *end = row.data() + row.size(); it != end && filed(*it) <= st.x1; ++it)
        if (Passes(l, *it))
          f(*it);
    });
  }

  // Calls f (m) for each line m that runs through box v where it is filed.
  template <class F> void ForLinesThrough(const TNode *v, F f) {
    ++visit_;
    stop_ = false;
    Query(TStretch{v->X - 1, v->X + v->W + 1, -1, BandOf(v->Y)}, v->Id, -1, [&](int m) {
      if (Passes(lines_[size_t(m)], v))
        f(m);
    });
  }

  // The lines that run through box v where they are filed, but for those of the set, which
  // holds v's own.
  int LinesThrough(const TNode *v, const std::vector<int> &set) {
    int c = 0;
    ++visit_;
    for (int k : set)
      tag_[size_t(k)] = visit_;
    stop_ = false;
    Query(TStretch{v->X - 1, v->X + v->W + 1, -1, BandOf(v->Y)}, v->Id, -1,
          [&](int m) { c += Passes(lines_[size_t(m)], v); });
    return c;
  }

  // All lines', or those of lines that pass more than one gap between rows.
  long long TotalThroughs(bool acrossRows = false, long long atMost = LLONG_MAX) const {
    long long c = 0;
    for (size_t k = 0; k < lines_.size() && c <= atMost; ++k)
      if (!acrossRows || std::abs(BandOf(lines_[k].a->Y) - BandOf(lines_[k].b->Y)) > 1)
        c += ThroughsOf(int(k));
    return c;
  }

  // Files v where it stands now, keeping its row in order: the boxes between its old and new
  // place shift by one. v is found by the left edge it was filed with.
  void MoveBox(const TNode *v) {
    int &filed = filedX_[size_t(v->Id)];
    if (filed == v->X)
      return;
    std::vector<TNode *> &row = boxes_[size_t(BandOf(v->Y))];
    auto edge = [&](const TNode *u) { return filedX_[size_t(u->Id)]; };
    auto at = row.begin() + (FirstNotBelow(row.data(), row.size(), filed, edge) - row.data());
    while (*at != v)
      ++at;
    filed = v->X;
    auto before = [&](const TNode *a, const TNode *b) { return edge(a) < edge(b); };
    if (at + 1 != row.end() && !before(v, at[1]))
      std::rotate(at, at + 1, std::upper_bound(at + 1, row.end(), v, before));
    else
      std::rotate(std::upper_bound(row.begin(), at, v, before), at, at + 1);
  }

  const std::vector<int> &LinesOf(const TNode *v) const { return linesOf_[size_t(v->Id)]; }
  int Count() const { return int(lines_.size()); }
  const TLine &Line(int k) const { return lines_[size_t(k)]; }
  // The crossings line k has where it is filed.
  int KnownCount(int k) const { return int(partners_[size_t(k)].size()); }

  // The line between two boxes where they stand.
  static TLine Between(TNode *a, TNode *b) {
    TLine l{a, b, {}, {}, 0, 0, 0, 0, 0, 0};
    Place(l);
    return l;
  }

  // Recomputes a line's ends from its boxes' current places; the bands learn of them by Refile.
  void Place(int k) { Place(lines_[size_t(k)]); }
  static void Place(TLine &l) {
    const TRect ra{l.a->X, l.a->Y, l.a->X + l.a->W, l.a->Y + l.a->H};
    const TRect rb{l.b->X, l.b->Y, l.b->X + l.b->W, l.b->Y + l.b->H};
    const QPoint ca = getCenter(ra), cb = getCenter(rb);
    l.p = BorderPoint(ca, cb, ra);
    l.q = BorderPoint(cb, ca, rb);
    l.x0 = std::min(l.p.x(), l.q.x());
    l.x1 = std::max(l.p.x(), l.q.x());
    l.y0 = std::min(l.p.y(), l.q.y());
    l.y1 = std::max(l.p.y(), l.q.y());
    l.dx = l.q.x() - l.p.x();
    l.dy = l.q.y() - l.p.y();
  }

  // The set's lines as placed now, to be put back without placing them again.
  void Keep(const std::vector<int> &set, std::vector<TLine> &out) const {
    out.clear();
    for (int k : set)
      out.push_back(lines_[size_t(k)]);
  }
  void PutBack(const std::vector<int> &set, const std::vector<TLine> &kept) {
    for (size_t i = 0; i < set.size(); ++i)
      lines_[size_t(set[i])] = kept[i];
  }

  // Files the set's lines in the bands where they now stand.
  void Refile(const std::vector<int> &set) {
    for (int k : set) {
      // A line's stretches as filed are found by their left ends in their length classes.
      for (const TStretch &old : stretches_[size_t(k)]) {
        auto &list = BucketOf(old).classes[ClassOf(old)].items;
        auto it = list.begin() + (FirstNotBelow(list.data(), list.size(), old.x0, LeftEnd) - list.data());
        while (it != list.end() && it->line != k)
          ++it;
        if (it != list.end())
          list.erase(it);
      }
      Stretches(lines_[size_t(k)], k, stretches_[size_t(k)]);
      for (const TStretch &st : stretches_[size_t(k)])
        File(st, true);
    }
  }

  // Calls f (k, m) for every crossing of a line k of the set with a line m, each crossing once.
  // The set's own lines are taken where they stand now, the others where they were filed.
  // f may set stop_ to end the visit early. The set holds the lines of box a, or of a and b.
  template <class F> void VisitCrossings(const std::vector<int> &set, const TNode *a, const TNode *b, F f) {
    const long long done = visit_ + (long long)set.size() + 1;
    const bool split = b && SplitSides(set, a, b);
    stop_ = false;
    for (int k : set)
      tag_[size_t(k)] = done;
    for (size_t i = 0; i < set.size() && !stop_; ++i) {
      const int k = set[i];
      const TLine &l = lines_[size_t(k)];
      ++visit_;
      ForStretches(l, k, [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)]))
            f(k, m);
        });
      });
      if (split && side_[i] < 2)
        for (const size_t j : sideAt_[1 - side_[i]]) {
          if (j >= i || stop_)
            break;
          if (Cross(l, lines_[size_t(set[j])]))
            f(set[j], k);
        }
      else if (b && !split)
        for (size_t j = 0; j < i && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[j])]))
            f(set[j], k);
    }
    visit_ = done;
  }

  // The crossings that involve at least one of the given lines, each counted once; counting
  // ends at limit, which is all a comparison with limit needs. Most lines that crossed one of
  // the set where it was filed still cross it where it stands now, so those are tested first,
  // without a search, which then passes them by: a count that reaches the limit, as most do,
  // ends after few searches. The set holds the lines of box a, or of a and b.
  long long CrossingsOf(const std::vector<int> &set, long long limit, const TNode *a, const TNode *b) {
    const long long done = visit_ + (long long)set.size() + 1;
    const bool split = b && SplitSides(set, a, b);
    for (int k : set)
      tag_[size_t(k)] = done;
    long long c = 0;
    stop_ = false;
    for (size_t i = 0; i < set.size() && !stop_; ++i) {
      const TLine &l = lines_[size_t(set[i])];
      for (int m : partners_[size_t(set[i])])
        if (tag_[size_t(m)] != done && CrossApart(l, lines_[size_t(m)]) && ++c >= limit) {
          stop_ = true;
          break;
        }
    }
    // The set comes with the lines that crossed most first; those that crossed least are
    // searched first, as the pairs kept covered less of theirs.
    for (size_t i = set.size(); i-- > 0 && !stop_;) {
      const int k = set[i];
      const TLine &l = lines_[size_t(k)];
      ++visit_;
      for (int m : partners_[size_t(k)])
        if (tag_[size_t(m)] != done)
          tag_[size_t(m)] = visit_;
      ForStretches(l, k, [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)]) && ++c >= limit)
            stop_ = true;
        });
      });
      if (split && side_[i] < 2) {
        const std::vector<size_t> &other = sideAt_[1 - side_[i]];
        for (auto j = std::upper_bound(other.begin(), other.end(), i); j != other.end() && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[*j])]) && ++c >= limit)
            stop_ = true;
      } else if (b && !split) {
        for (size_t j = i + 1; j < set.size() && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[j])]) && ++c >= limit)
            stop_ = true;
      }
    }
    visit_ = done;
    return c;
  }

  // The places in the set of the lines of a alone (side 0) and of b alone (side 1): lines that
  // share a box never cross, so a line of the set can only cross those of the other side, and
  // one that joins both (side 2) none of the set; nor can the lines of one box alone. Only a
  // set of many lines is split; a few are all tested against each other, which costs less.
  bool SplitSides(const std::vector<int> &set, const TNode *a, const TNode *b) {
    if (set.size() < kSplitLines)
      return false;
    side_.resize(set.size());
    sideAt_[0].clear();
    sideAt_[1].clear();
    for (size_t i = 0; i < set.size(); ++i) {
      const TLine &l = lines_[size_t(set[i])];
      const bool ofA = l.a == a || l.b == a, ofB = l.a == b || l.b == b;
      side_[i] = ofA && ofB ? 2 : ofA ? 0 : 1;
      if (side_[i] < 2)
        sideAt_[side_[i]].push_back(i);
    }
    return true;
  }

  // All crossings where the lines are filed, from the pairs kept.
  long long KnownTotal() const {
    long long c = 0;
    for (const std::vector<int> &p : partners_)
      c += (long long)p.size();
    return c / 2;
  }

  // The same where the lines are filed, from the pairs kept: a pair within the set is in
  // both its lines' lists and counts once.
  long long KnownCrossingsOf(const std::vector<int> &set) {
    const long long own = ++visit_;
    long long c = 0;
    for (int k : set) {
      tag_[size_t(k)] = own;
      c += (long long)partners_[size_t(k)].size();
    }
    long long within = 0;
    for (int k : set)
      for (int m : partners_[size_t(k)])
        within += tag_[size_t(m)] == own;
    return c - within / 2;
  }

  // Drops the crossings the set's lines have where they are filed.
  void Uncount(const std::vector<int> &set) {
    const long long own = ++visit_;
    for (int k : set)
      tag_[size_t(k)] = own;
    for (int k : set) {
      const std::vector<int> &list = partners_[size_t(k)], &at = partnerAt_[size_t(k)];
      for (size_t i = 0; i < list.size(); ++i)
        // A pair within the set is in both lists, and each side drops its own entry.
        if (tag_[size_t(list[i])] != own)
          DropPartner(list[i], at[i]);
      partners_[size_t(k)].clear();
      partnerAt_[size_t(k)].clear();
    }
  }

  // Counts the crossings of the set's lines where they stand, after Uncount.
  void Count(const std::vector<int> &set, const TNode *a, const TNode *b) {
    VisitCrossings(set, a, b, [&](int k, int m) { Pair(k, m); });
  }

  // All crossings; each line learns the lines it crosses.
  // A count alone, for lines that will not move, keeps no partners.
  // A count alone may also end once it passes atMost, which is all a comparison with atMost needs.
  long long Total(bool keepPartners = true, long long atMost = LLONG_MAX) {
    // Each pair is tested once, from its first line: the lines done are tagged as a visit's
    // own set is, so that the later ones pass them by.
    if (keepPartners) {
      partners_.assign(lines_.size(), {});
      partnerAt_.assign(lines_.size(), {});
    }
    const long long done = visit_ + (long long)lines_.size() + 1;
    stop_ = false;
    long long c = 0;
    for (size_t k = 0; k < lines_.size() && !stop_; ++k) {
      const TLine &l = lines_[k];
      tag_[k] = done;
      ++visit_;
      ForStretches(l, int(k), [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)])) {
            if (keepPartners)
              Pair(int(k), m);
            stop_ = ++c > atMost && !keepPartners;
          }
        });
      });
    }
    stop_ = false;
    visit_ = done;
    return c;
  }

private:
  // Lines k and m cross: each list learns the other, and where in the other's list it stands.
  void Pair(int k, int m) {
    std::vector<int> &pk = partners_[size_t(k)], &pm = partners_[size_t(m)];
    partnerAt_[size_t(k)].push_back(int(pm.size()));
    partnerAt_[size_t(m)].push_back(int(pk.size()));
    pk.push_back(m);
    pm.push_back(k);
  }

  // Takes the entry at place i out of line m's list, the last entry filling its place; the line
  // that entry names learns its new place.
  void DropPartner(int m, int i) {
    std::vector<int> &list = partners_[size_t(m)], &at = partnerAt_[size_t(m)];
    const size_t last = list.size() - 1;
    if (size_t(i) != last) {
      list[size_t(i)] = list[last];
      at[size_t(i)] = at[last];
      partnerAt_[size_t(list[size_t(i)])][size_t(at[size_t(i)])] = i;
    }
    list.pop_back();
    at.pop_back();
  }

  struct TStretch {
    int x0, x1, line, band;
  };
  // A class's stretches sorted by their left ends, and the longest ever filed there, which
  // bounds how far left of a window an overlapping one can begin.
  struct TClassList {
    std::vector<TStretch> items;
    int longest = 0;
  };
  // A band's lines of a box with at least kHubLines, its hub, are filed in a bucket of their
  // own, which the box's own lines pass by, as they cannot cross; the others in one of hub -1.
  static constexpr int kHubLines = 32;
  struct TBucket {
    int hub;
    std::vector<TClassList> classes; // by length class
  };

  // Stretches are kept by length, each length class sorted by its left ends, so that a window
  // of the class's greatest length finds those that overlap: up to 2048 pixels, 16384... Most
  // lines of a diagram are in the first class, whose few more entries per window cost less
  // than a further list to search.
  static constexpr int kShortest = 2048, kClassStep = 3;
  static constexpr size_t kWalkedList = 24, kSplitLines = 16;

  static constexpr auto LeftEnd = [](const TStretch &st) { return st.x0; };

  static size_t ClassOf(const TStretch &st) {
    size_t c = 0;
    while (c < 7 && st.x1 - st.x0 > (kShortest << (kClassStep * c)))
      ++c;
    return c;
  }

  // The bucket of the band where a line's stretch is filed: its hub's, or the common one.
  TBucket &BucketOf(const TStretch &st) {
    const int hub = hubOf_[size_t(st.line)];
    auto &buckets = bands_[size_t(st.band)];
    if (buckets.empty())
      buckets.push_back({-1, {}});
    if (hub < 0)
      return buckets[0];
    for (TBucket &b : buckets)
      if (b.hub == hub)
        return b;
    buckets.push_back({hub, {}});
    return buckets.back();
  }

  void File(const TStretch &st, bool sorted = false) {
    const size_t c = ClassOf(st);
    auto &band = BucketOf(st).classes;
    if (band.size() <= c)
      band.resize(c + 1);
    band[c].longest = std::max(band[c].longest, st.x1 - st.x0);
    auto &list = band[c].items;
    if (!sorted) {
      list.push_back(st);
      return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), st,
                                 [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; }),
                st);
  }

  // Calls f (m) for each line m not yet met in this visit, filed with a stretch that overlaps
  // st, but for the lines of the hubs given (boxes a and b, or -1), which it passes by; ends
  // once f sets stop_.
  template <class F> void Query(const TStretch &st, int a, int b, F f) {
    for (const TBucket &bucket : bands_[size_t(st.band)])
      if (bucket.hub < 0 || (bucket.hub != a && bucket.hub != b))
        if (QueryBucket(bucket.classes, st, f))
          return;
  }

  template <class F> [[gnu::always_inline]] inline bool QueryBucket(const std::vector<TClassList> &band, const TStretch &st, F f) {
    for (size_t c = 0; c < band.size(); ++c) {
      const auto &list = band[c].items;
      const int from = st.x0 - band[c].longest;
      // Most lists are short, where a walk from the start beats even a search without branches.
      const TStretch *it = list.data(), *const end = it + list.size();
      if (list.size() > kWalkedList)
        it = FirstNotBelow(it, list.size(), from, LeftEnd);
      else
        while (it != end && it->x0 < from)
          ++it;
      for (; it != end && it->x0 <= st.x1; ++it) {
        const int m = it->line;
        if (it->x1 < st.x0 || tag_[size_t(m)] >= visit_)
          continue;
        tag_[size_t(m)] = visit_;
        f(m);
        if (stop_)
          return true;
      }
    }
    return false;
  }

  [[gnu::always_inline]] inline int BandOf(int y) const {
    if (!bandOfY_.empty()) {
      const long long d = (long long)y - bandTop_[0];
      if (d < 0)
        return 0;
      if (d >= (long long)bandOfY_.size() << kBandCell)
        return int(bandTop_.size()) - 1;
      const int j = bandOfY_[size_t(d >> kBandCell)];
      return y >= bandTop_[size_t(j) + 1] ? j + 1 : j;
    }
    const auto it = std::upper_bound(bandTop_.begin(), bandTop_.end(), y);
    return it == bandTop_.begin() ? 0 : int(it - bandTop_.begin()) - 1;
  }

  // Every line looks up the bands of its ends each time it is placed: from a table of the band
  // where each cell of pixel rows begins, up to a height far beyond most pictures. A cell is
  // narrower than the least room of a row, so that a band begins within it at most once.
  void TableBands() {
    if (bandTop_.size() < 2 || (long long)bandTop_.back() - bandTop_[0] > kBandTable)
      return;
    for (size_t j = 0; j + 1 < bandTop_.size(); ++j)
      if (bandTop_[j + 1] - bandTop_[j] <= 1 << kBandCell)
        return;
    bandOfY_.resize(size_t((bandTop_.back() - bandTop_[0] + (1 << kBandCell) - 1) >> kBandCell));
    size_t j = 0;
    for (size_t c = 0; c < bandOfY_.size(); ++c) {
      const long long y = bandTop_[0] + ((long long)c << kBandCell);
      while (j + 2 < bandTop_.size() && bandTop_[j + 1] <= y)
        ++j;
      bandOfY_[c] = int(j);
    }
  }

  // The line's horizontal extent within each band it passes, a pixel wider on either side.
  template <class F> void ForStretches(const TLine &l, int k, F f) const {
    QPoint u = l.p, w = l.q;
    if (u.y() > w.y())
      std::swap(u, w);
    const int first = BandOf(u.y()), last = BandOf(w.y());
    // A line within one band takes its ends alone; the slope's division only where it passes more.
    if (first == last) {
      f(TStretch{std::min(u.x(), w.x()) - 1, std::max(u.x(), w.x()) + 1, k, first});
      return;
    }
    const double slope = w.y() == u.y() ? 0.0 : double(w.x() - u.x()) / double(w.y() - u.y());
    double a = u.x();
    for (int j = first; j <= last; ++j) {
      const double b = j == last ? double(w.x()) : u.x() + slope * (bandTop_[size_t(j + 1)] - u.y());
      f(TStretch{Floor(std::min(a, b)) - 1, Ceil(std::max(a, b)) + 1, k, j});
      a = b;
    }
  }

  // Rounding within the picture's coordinates, where a cast is exact and far cheaper than the
  // library's rounding.
  static int Floor(double x) {
    const int i = int(x);
    return double(i) > x ? i - 1 : i;
  }
  static int Ceil(double x) {
    const int i = int(x);
    return double(i) < x ? i + 1 : i;
  }

  void Stretches(const TLine &l, int k, std::vector<TStretch> &out) const {
    out.clear();
    ForStretches(l, k, [&](const TStretch &st) { out.push_back(st); });
  }

  // Whether two lines cross strictly inside both, as the diagram's own intersection test
  // decides it (the same cross products, in integers, exact at the coordinates of a picture).
  static int Cross(const TLine &u, const TLine &v) {
    if (v.x1 < u.x0 || v.x0 > u.x1 || v.y1 < u.y0 || v.y0 > u.y1)
      return 0;
    if (v.a == u.a || v.a == u.b || v.b == u.a || v.b == u.b)
      return 0;
    return Intersect(u, v);
  }

  // The same for lines known to share no box, as two that crossed once.
  static int CrossApart(const TLine &u, const TLine &v) {
    if (v.x1 < u.x0 || v.x0 > u.x1 || v.y1 < u.y0 || v.y0 > u.y1)
      return 0;
    return Intersect(u, v);
  }

  // The cross products of two lines whose bounds overlap.
  static int Intersect(const TLine &u, const TLine &v) {
    const long long ax = u.dx, ay = u.dy, bx = v.dx, by = v.dy;
    const long long cx = v.p.x() - u.p.x(), cy = v.p.y() - u.p.y();
    long long d = ax * by - ay * bx;
    if (d == 0)
      return 0;
    const long long sign = d < 0 ? -1 : 1;
    d *= sign;
    // Of the lines whose bounds overlap, most still pass each other, which the first parameter
    // mostly tells.
    const long long s = (cx * by - cy * bx) * sign;
    if (s <= 0 || s >= d)
      return 0;
    const long long t = (cx * ay - cy * ax) * sign;
    return t > 0 && t < d ? 1 : 0;
  }

  bool moving_;
  std::vector<TLine> lines_;
  std::vector<std::vector<int>> linesOf_;
  std::vector<int> bandTop_;
  static constexpr long long kBandTable = 1 << 24;
  static constexpr int kBandCell = 4; // 16 pixel rows
  std::vector<int> bandOfY_; // from the first band's top: the band where each cell begins, above the last band
  std::vector<std::vector<TBucket>> bands_; // band: its buckets
  std::vector<int> hubOf_;                  // line: the hub whose bucket holds it, or -1
  std::vector<std::vector<TStretch>> stretches_; // each line's, as filed
  std::vector<std::vector<int>> partners_; // the lines each line crosses where they are filed
  std::vector<std::vector<int>> partnerAt_; // the place of each partner's entry for the line in its list
  // A line's tag is the last visit that met it. The set's own lines (and, in a total count,
  // those done) are tagged above every visit of the call, so that all its visits pass them by.
  std::vector<long long> tag_;
  long long visit_ = 0;
  bool stop_ = false;
  std::vector<int> side_;                 // SplitSides: each place's side
  std::vector<size_t> sideAt_[2];         // SplitSides: each side's places, ascending
  std::vector<std::vector<TNode *>> boxes_; // band: the boxes of the row it starts, by left edge
  // Each box's left edge as filed in boxes_. A box tried at other places alone is filed again
  // only when it moves: the lines it joins never run through it, so where it is filed meanwhile
  // changes no count.
  std::vector<int> filedX_;
  std::vector<int> widest_;                 // band: its widest box
};

} // namespace

void TSugiyamaLayout::OpenRowGaps() {
  // A line between neighbouring rows that runs through a box of either row enters its box from
  // the side, or leaves its own below a box beside it. Rows further apart make it steeper, which
  // takes it out of the other boxes: each gap grows as little as clears the lines across it,
  // where that takes lines out of boxes and makes none cross more. A gap moves the rows below it
  // together, so each clears its own lines alone.
  std::vector<int> rowOf(Nodes.size(), -1);
  for (size_t r = 0; r < Layers.size(); ++r)
    for (const TNode *v : Layers[r])
      rowOf[size_t(v->Id)] = int(r);
  // The boxes joined across each gap: every edge points down, so an edge between neighbouring
  // rows starts in the upper one.
  std::vector<std::vector<std::pair<TNode *, TNode *>>> joined(Layers.size());
  for (const auto &u : Nodes)
    if (!u->IsDummy)
      for (const TEdge &e : u->OutEdges)
        if (!e.ToNode->IsDummy && rowOf[size_t(e.ToNode->Id)] == rowOf[size_t(u->Id)] + 1)
          joined[size_t(rowOf[size_t(u->Id)])].push_back({u.get(), e.ToNode});
  // The rows' boxes by left edge, as the gaps move them only up and down: a line can only run
  // through those that reach into its columns.
  std::vector<std::vector<const TNode *>> byX(Layers.size());
  std::vector<int> widest(Layers.size(), 0);
  for (size_t r = 0; r < Layers.size(); ++r) {
    for (const TNode *v : Layers[r])
      if (!v->IsDummy) {
        byX[r].push_back(v);
        widest[r] = std::max(widest[r], v->W);
      }
    std::sort(byX[r].begin(), byX[r].end(), [](const TNode *a, const TNode *b) { return a->X < b->X; });
  }
  auto through = [&](const TDrawnLines::TLine &l, size_t q) {
    const std::vector<const TNode *> &row = byX[q];
    auto it = std::upper_bound(row.begin(), row.end(), l.x0 - widest[q],
                               [](int x, const TNode *v) { return x < v->X; });
    for (; it != row.end() && (*it)->X < l.x1; ++it)
      if (TDrawnLines::Passes(l, *it))
        return true;
    return false;
  };
  // Only whether some line runs through a box decides, so the search ends at the first; the
  // line found last is tried first, as it mostly still runs through one.
  std::vector<size_t> lastFound(Layers.size(), 0);
  auto anyThrough = [&](size_t r) {
    const size_t n = joined[r].size();
    for (size_t t = 0; t < n; ++t) {
      const size_t i = (lastFound[r] + t) % n;
      const TDrawnLines::TLine l = TDrawnLines::Between(joined[r][i].first, joined[r][i].second);
      if (through(l, r) || through(l, r + 1)) {
        lastFound[r] = i;
        return true;
      }
    }
    return false;
  };
  std::vector<int> grown(Layers.size(), 0), gaps(Layers.size(), 0);
  auto growTo = [&](size_t r, int gap) {
    for (size_t q = r + 1; q < Layers.size(); ++q)
      for (TNode *v : Layers[q])
        v->Y += gap - grown[r];
    grown[r] = gap;
  };
  bool any = false;
  for (size_t r = 0; r + 1 < Layers.size(); ++r) {
    if (!anyThrough(r))
      continue;
    int clear = 0;
    for (int gap = VSpacing / 2; gap <= kMaxRowGap && clear == 0; gap *= 2) {
      growTo(r, gap);
      if (!anyThrough(r))
        clear = gap;
    }
    if (clear > 0)
      for (int lo = clear / 2; clear - lo > kRowGapStep;) {
        const int mid = (lo + clear) / 2;
        growTo(r, mid);
        (anyThrough(r) ? lo : clear) = mid;
      }
    growTo(r, 0);
    gaps[r] = clear;
    any = any || clear > 0;
  }
  if (!any)
    return;
  // The lines stay the same as the rows move apart, and are only laid out again. A count
  // is exact up to the limits given, and beyond them only tells that it passed them.
  std::optional<TDrawnLines> drawn;
  auto drawnCounts = [&](long long crossingsAtMost = LLONG_MAX,
                         long long throughAtMost = LLONG_MAX) -> std::pair<long long, long long> {
    if (drawn)
      drawn->Lay(Layers);
    else
      drawn.emplace(Nodes, Layers, false);
    const long long crossings = drawn->Total(false, crossingsAtMost);
    if (crossings > crossingsAtMost)
      return {crossings, LLONG_MAX};
    return {crossings, drawn->TotalThroughs(false, throughAtMost)};
  };
  auto counts = drawnCounts();
  // Counted only as far as it takes to tell whether they come under the counts kept, and
  // exact where they do.
  auto countsIfBetter = [&]() { return drawnCounts(counts.first, counts.second - 1); };
  auto better = [&](const std::pair<long long, long long> &c) {
    return c.first <= counts.first && c.second < counts.second;
  };
  for (size_t r = 0; r + 1 < Layers.size(); ++r)
    growTo(r, gaps[r]);
  if (better(countsIfBetter()))
    return;
  // Some gap makes longer lines cross more or run through other boxes: each is tried alone.
  for (size_t r = 0; r + 1 < Layers.size(); ++r)
    growTo(r, 0);
  for (size_t r = 0; r + 1 < Layers.size(); ++r) {
    if (gaps[r] == 0)
      continue;
    growTo(r, gaps[r]);
    const auto c = countsIfBetter();
    if (better(c))
      counts = c;
    else
      growTo(r, 0);
  }
}

int TSugiyamaLayout::DrawnCrossings() const { return int(std::min<long long>(INT_MAX, DrawnCrossingsUpTo(LLONG_MAX))); }

long long TSugiyamaLayout::DrawnCrossingsUpTo(long long atMost) const {
  TDrawnLines lines(Nodes, Layers, false);
  return lines.Total(false, atMost);
}

int TSugiyamaLayout::DrawnThroughs() const {
  const TDrawnLines lines(Nodes, Layers, false);
  return int(std::min<long long>(INT_MAX, lines.TotalThroughs()));
}

namespace {

// A small diagram's placement as its lines are drawn: their crossings, the boxes that lines
// across more than one gap run through, and how far all lines lean; each part counted only
// while the score can still come under best.
std::tuple<long long, long long, long long> DrawnPlacementScore(TDrawnLines &lines,
                                                                const std::tuple<long long, long long, long long> &best) {
  const long long crossings = lines.Total(false, std::get<0>(best));
  if (crossings > std::get<0>(best))
    return {crossings, 0, 0};
  const long long through = lines.TotalThroughs(true, crossings < std::get<0>(best) ? LLONG_MAX : std::get<1>(best));
  long long lean = 0;
  for (int k = 0; k < lines.Count(); ++k) {
    const TDrawnLines::TLine &l = lines.Line(k);
    lean += std::abs((l.a->X + l.a->W / 2) - (l.b->X + l.b->W / 2));
  }
  return {crossings, through, lean};
}

} // namespace

long long TSugiyamaLayout::PreferStraightLines() {
  // The diagram draws each connection as one straight line, so a long edge crosses what its
  // line passes, wherever its dummies stood. The aligned placements keep long edges straight
  // within the same width; the one whose lines cross least is taken when they cross less.
  // Long edges held straight can spread the rows far beyond what their boxes need; the
  // lines cross about the same when the placement is drawn together, so it is kept within a
  // few times the room of the widest row.
  placedCrossings_ = 0;
  if (std::all_of(Nodes.begin(), Nodes.end(), [](const auto &v) { return v->OutEdges.empty(); }))
    return small_ ? -1 : DrawnCrossings();
  long long room = 0;
  for (const TNodeList &layer : Layers) {
    long long r = layer.empty() ? 0 : (long long)(layer.size() - 1) * HSpacing;
    for (const TNode *v : layer)
      r += Room(v);
    room = std::max(room, r);
  }
  const long long spread = std::llround(double(std::max<long long>(room, 1)) * kSpread);
  std::vector<int> forceX(Nodes.size());
  for (const auto &v : Nodes)
    forceX[size_t(v->Id)] = v->X;
  const int width = BoxesSize().width();
  // A small diagram weighs its lines as drawn: their crossings, then the boxes that lines
  // across more than one gap run through, then how far the lines lean. A line between
  // neighbouring rows that runs through a box is mostly taken out by moving the rows apart,
  // which follows; that is kept from deciding for a placement that leans. A larger one weighs
  // the crossings of the lines where they pass the rows.
  using TScore = std::tuple<long long, long long, long long>;
  const TScore none{LLONG_MAX, LLONG_MAX, LLONG_MAX};
  const std::vector<std::vector<long long>> aligned = AlignedCentres();
  // The placements often coincide; one scored before scores the same and cannot win again, and
  // one too wide is never kept, so neither is scored. A placement wider than the room allowed
  // is only kept when no aligned one fits.
  std::vector<std::vector<int>> tried;
  std::vector<int> x(Nodes.size());
  TScore forceScore = none;
  // The lines are the same in every placement, which only lays them out again.
  std::optional<TDrawnLines> drawn;
  auto place = [&](int allowed) {
    std::vector<int> bestX = forceX;
    TScore best = none;
    auto score = [&]() -> TScore {
      if (!small_)
        return TScore{LineCrossings(), 0, 0};
      if (drawn)
        drawn->Lay(Layers);
      else
        drawn.emplace(Nodes, Layers, false);
      return DrawnPlacementScore(*drawn, best);
    };
    for (const auto &v : Nodes)
      v->X = forceX[size_t(v->Id)];
    if (width <= allowed) {
      if (forceScore == none)
        forceScore = score();
      best = forceScore;
    }
    tried.assign(1, forceX);
    for (const std::vector<long long> &centres : aligned) {
      FitCentres(centres, allowed);
      for (const auto &v : Nodes)
        x[size_t(v->Id)] = v->X;
      if (std::find(tried.begin(), tried.end(), x) != tried.end() || BoxesSize().width() > allowed)
        continue;
      tried.push_back(x);
      const TScore c = score();
      if (c < best) {
        best = c;
        bestX = x;
      }
    }
    placedCrossings_ = std::get<0>(best);
    return bestX;
  };
  auto apply = [&](const std::vector<int> &xs) {
    for (const auto &v : Nodes)
      v->X = xs[size_t(v->Id)];
  };
  // A small diagram may spread up to that limit, where its lines run straighter; a larger one
  // keeps within the width of the placement by forces, beyond which its lines crossed more
  // after the passes along the lines on some diagrams. Where larger ones are tried both ways,
  // the placement whose lines as drawn cross less is kept: spread, the lines of some large
  // diagrams crossed half as often after those passes.
  const int allowed = int(small_ ? std::min<long long>(spread, INT_MAX) : std::min<long long>(width, spread));
  const std::vector<int> narrow = place(allowed);
  apply(narrow);
  if (small_)
    return -1;
  const long long narrowCrossings = DrawnCrossings();
  const std::vector<int> spreadX = place(int(std::min<long long>(spread, INT_MAX)));
  if (spreadX == narrow) {
    apply(narrow);
    return narrowCrossings;
  }
  apply(spreadX);
  // Counted only as far as it takes to tell whether it comes under the other.
  const long long spreadCrossings = DrawnCrossingsUpTo(narrowCrossings);
  if (spreadCrossings < narrowCrossings)
    return spreadCrossings;
  apply(narrow);
  return narrowCrossings;
}

std::pair<long long, long long> TSugiyamaLayout::DrawnCounts() const {
  TDrawnLines lines(Nodes, Layers, false);
  return {lines.Total(false), lines.TotalThroughs()};
}


namespace {

// The passes along the drawn lines: boxes exchanged with their neighbours, moved within the
// free room beside them or to other gaps of their rows, wherever their lines then cost less.
// The cost of a box's lines is the crossings they have with others and, where the lines'
// passing through boxes is weighed, the boxes they run through and the lines that run
// through it, each one a crossing's worth.
class TLineExchange {
public:
  static constexpr long long kCrossingWorth = 4;
  // The boxes keep within the frame, the picture's as the passes began.
  TLineExchange(const std::vector<std::unique_ptr<TNode>> &nodes, const std::vector<TNodeList> &layers, int spacing,
                bool weighThroughs)
      : lines_(nodes, layers), spacing_(spacing), weigh_(weighThroughs), dirty_(nodes.size(), 1),
        next_(nodes.size(), 0), lineThroughs_(size_t(lines_.Count()), -1), boxThroughs_(nodes.size(), -1),
        inSet_(size_t(lines_.Count()), 0) {
    for (const TNodeList &layer : layers) {
      rows_.emplace_back();
      for (TNode *v : layer)
        if (!v->IsDummy) {
          rows_.back().push_back(v);
          left_ = std::min(left_, v->X);
          right_ = std::max(right_, v->X + v->W);
        }
      std::stable_sort(rows_.back().begin(), rows_.back().end(), [](TNode *a, TNode *b) { return a->X < b->X; });
    }
  }

  void Run(int passes, bool clear) {
    if (lines_.Count() == 0)
      return;
    const bool costly = lines_.Total() > 0 || (weigh_ && lines_.TotalThroughs() > 0);
    if (!costly)
      return;
    for (int pass = 0; pass < passes; ++pass) {
      bool any = false;
      for (TNodeList &row : rows_) {
        for (size_t i = 0; i + 1 < row.size(); ++i) {
          TNode *a = row[i], *b = row[i + 1];
          if (!dirty_[size_t(a->Id)] && !dirty_[size_t(b->Id)])
            continue;
          if (Exchange(a, b)) {
            std::swap(row[i], row[i + 1]);
            if (i > 0)
              next_[size_t(row[i - 1]->Id)] = 1;
            if (i + 2 < row.size())
              next_[size_t(row[i + 2]->Id)] = 1;
            any = true;
          }
        }
        for (size_t i = 0; i < row.size(); ++i)
          if (dirty_[size_t(row[i]->Id)] && !lines_.LinesOf(row[i]).empty())
            any = MoveInRoom(row, i, pass == 0) || any;
        // A box may also move to a free gap elsewhere in its row: the gaps nearest the middle
        // of its partners and, in the first pass, for a box with many lines, gaps across the
        // whole row, as where many lines cross least can lie far from their middle.
        if (pass >= kJumpPasses)
          continue;
        boxes_.assign(row.begin(), row.end());
        for (TNode *v : boxes_)
          if (dirty_[size_t(v->Id)] && !lines_.LinesOf(v).empty())
            any = Jump(row, v, pass == 0) || any;
      }
      if (!any)
        break;
      dirty_.swap(next_);
      std::fill(next_.begin(), next_.end(), 0);
    }
    if (weigh_ && clear)
      ClearBoxes();
  }

  // Only the last step of Run, on the lines where they stand after it.
  void RunClear() {
    if (lines_.Count() == 0 || !weigh_)
      return;
    const auto [crossings, through] = Counts();
    if (crossings > 0 || through > 0)
      ClearBoxes();
  }

  // The crossings of the lines where they stand after Run, and the boxes they run through.
  std::pair<long long, long long> Counts() {
    if (lines_.Count() == 0)
      return {0, 0};
    long long through = 0;
    for (int k = 0; k < lines_.Count(); ++k)
      through += weigh_ ? LineThroughs(k) : lines_.ThroughsOf(k);
    return {lines_.KnownTotal(), through};
  }

private:
  using TMove = std::pair<TNode *, int>;

  // The second box moved, where two change places, else null.
  static const TNode *SecondBox(std::initializer_list<TMove> moves) {
    return moves.size() > 1 ? moves.begin()[1].first : nullptr;
  }

  // The lines of the moved boxes, each once: a box's own lines are distinct, and a line is
  // marked as it joins, so that hubs' many lines are not searched.
  const std::vector<int> &LinesOfMoves(std::initializer_list<TMove> moves) {
    set_.clear();
    if (moves.size() == 1) {
      const std::vector<int> &vs = lines_.LinesOf(moves.begin()->first);
      set_.assign(vs.begin(), vs.end());
      return set_;
    }
    ++inSetMark_;
    for (auto [v, x] : moves)
      for (int k : lines_.LinesOf(v))
        if (inSet_[size_t(k)] != inSetMark_) {
          inSet_[size_t(k)] = inSetMark_;
          set_.push_back(k);
        }
    return set_;
  }

  // The boxes the set's lines run through and the lines through the moved boxes, counted up
  // to limit at most.
  long long Throughs(std::initializer_list<TMove> moves, const std::vector<int> &set, long long limit = LLONG_MAX) {
    if (!weigh_)
      return 0;
    long long t = 0;
    for (size_t i = 0; i < set.size() && t < limit; ++i)
      t += lines_.ThroughsOf(set[i]);
    for (auto [v, x] : moves)
      if (t < limit)
        t += lines_.LinesThrough(v, set);
    return t;
  }

  // What the moved boxes' lines cost where they stand now, as their lines are kept. The boxes
  // each line runs through and the lines through each box are kept until a move changes them.
  long long KnownCost(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    long long t = 0;
    if (weigh_) {
      for (int k : set)
        t += LineThroughs(k);
      for (auto [v, x] : moves) {
        t += BoxThroughs(v);
        // The lines of the set through a moved box are its partner's (a box's own lines never
        // run through it), which the lines through it leave out.
        if (moves.size() > 1)
          for (int k : set)
            t -= TDrawnLines::Passes(lines_.Line(k), v);
      }
    }
    return kCrossingWorth * lines_.KnownCrossingsOf(set) + t;
  }

  int LineThroughs(int k) {
    int &t = lineThroughs_[size_t(k)];
    if (t < 0)
      t = lines_.ThroughsOf(k);
    return t;
  }

  int BoxThroughs(const TNode *v) {
    int &t = boxThroughs_[size_t(v->Id)];
    if (t < 0) {
      t = 0;
      lines_.ForLinesThrough(v, [&](int) { ++t; });
    }
    return t;
  }

  // Forgets what the move changes: the boxes the set's lines run through, the lines through
  // the moved boxes, and what is kept of either; called where they stood and where they stand.
  void ForgetThroughs(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    for (int k : set) {
      lineThroughs_[size_t(k)] = -1;
      lines_.ForBoxesThrough(k, [&](const TNode *v) { boxThroughs_[size_t(v->Id)] = -1; });
    }
    for (auto [v, x] : moves) {
      boxThroughs_[size_t(v->Id)] = -1;
      lines_.ForLinesThrough(v, [&](int m) { lineThroughs_[size_t(m)] = -1; });
    }
  }

  // Puts the boxes at the given places, or back where they stood, with their lines.
  void Place(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    MoveBoxes(moves);
    for (int k : set)
      lines_.Place(k);
  }

  // The boxes alone, where their lines are put back as they were kept.
  void MoveBoxes(std::initializer_list<TMove> moves) {
    for (auto [v, x] : moves) {
      v->X = x;
      // The rows' boxes are kept in order for the lines that run through them.
      if (weigh_)
        lines_.MoveBox(v);
    }
  }

  // The cost of the set's lines where the boxes stand now, counted up to limit at most; the
  // lines that crossed most are counted first, so that a count that reaches the limit ends
  // soon.
  long long CostUpTo(std::initializer_list<TMove> moves, const std::vector<int> &set, long long limit) {
    // The crossings first, which the bands find cheaply; then the boxes, passed one by one.
    const long long c = kCrossingWorth * lines_.CrossingsOf(set, (limit + kCrossingWorth - 1) / kCrossingWorth,
                                                            moves.begin()->first, SecondBox(moves));
    if (c >= limit)
      return limit;
    return c + Throughs(moves, set, limit - c);
  }

  const std::vector<int> &ByCount(const std::vector<int> &set) {
    byCount_.assign(set.begin(), set.end());
    StableSort(byCount_, byCountBuffer_, [&](int p, int q) { return lines_.KnownCount(p) > lines_.KnownCount(q); });
    return byCount_;
  }

  // Takes a move already found to cost less: the partners' counts change with the set's, the
  // crossings where the boxes stood are dropped and those where they stand now counted.
  void Commit(std::initializer_list<TMove> moves) {
    const std::vector<int> &set = LinesOfMoves(moves);
    if (weigh_)
      ForgetThroughs(moves, set);
    Place(moves, set);
    lines_.Uncount(set);
    lines_.Count(set, moves.begin()->first, SecondBox(moves));
    lines_.Refile(set);
    if (weigh_)
      ForgetThroughs(moves, set);
    for (auto [v, x] : moves) {
      next_[size_t(v->Id)] = 1;
      for (int k : lines_.LinesOf(v)) {
        next_[size_t(lines_.Line(k).a->Id)] = 1;
        next_[size_t(lines_.Line(k).b->Id)] = 1;
      }
    }
  }

  // Two neighbours change places: the left one's left edge and the right one's right edge
  // stay, so the row keeps its room.
  bool Exchange(TNode *a, TNode *b) {
    const std::initializer_list<TMove> stay{{b, b->X}, {a, a->X}}, moved{{b, a->X}, {a, b->X + b->W - a->W}};
    exchangeSet_ = LinesOfMoves(moved); // Commit refills set_
    const std::vector<int> &set = exchangeSet_;
    const long long before = KnownCost(stay, set);
    if (before == 0)
      return false;
    lines_.Keep(set, kept_);
    Place(moved, set);
    const bool better = CostUpTo(moved, ByCount(set), before) < before;
    MoveBoxes(stay);
    lines_.PutBack(set, kept_);
    if (better)
      Commit(moved);
    return better;
  }

  // Tries v at each of the given places; answers the best of those that cost less than now.
  template <class Places> int BestPlace(TNode *v, Places places, long long &best) {
    const std::vector<int> &vs = lines_.LinesOf(v);
    const std::vector<int> &order = ByCount(vs);
    lines_.Keep(vs, kept_);
    const int x0 = v->X;
    int bestX = x0, last = x0;
    places([&](int x) {
      // The same place again would only tie with itself (a gap that v just fits).
      if (x == x0 || x == last)
        return;
      last = x;
      // v alone moves, and stays filed where it stood.
      v->X = x;
      for (int k : vs)
        lines_.Place(k);
      const long long c = CostUpTo({{v, x}}, order, best);
      if (c < best) {
        best = c;
        bestX = x;
      }
    });
    MoveBoxes({{v, x0}});
    lines_.PutBack(vs, kept_);
    return bestX;
  }

  // v moves within the free room beside it: the first pass tries five places across the room
  // and the middle of its partners, later ones the two ends and the middle.
  bool MoveInRoom(const TNodeList &row, size_t i, bool first) {
    TNode *v = row[i];
    const int lo = i > 0 ? row[i - 1]->X + row[i - 1]->W + spacing_ : left_;
    const int hi = i + 1 < row.size() ? row[i + 1]->X - spacing_ - v->W : right_ - v->W;
    if (hi <= lo)
      return false;
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long best = KnownCost({{v, v->X}}, vs);
    if (best == 0)
      return false;
    const int middle = std::clamp(PartnersMiddle(v), lo, hi), steps = first ? kFirstSteps : 1;
    const int x = BestPlace(v, [&](auto tryAt) {
      int tried[kFirstSteps + 2], count = 0;
      for (int j = 0; j <= steps + 1; ++j) {
        const int x = j <= steps ? lo + int((long long)(hi - lo) * j / steps) : middle;
        // A place tried before would only tie with itself; the middle often lies at an end.
        if (std::find(tried, tried + count, x) != tried + count)
          continue;
        tried[count++] = x;
        tryAt(x);
      }
    }, best);
    if (x == v->X)
      return false;
    Commit({{v, x}});
    return true;
  }

  int PartnersMiddle(const TNode *v) const {
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long sum = 0;
    for (int k : vs) {
      const TNode *o = lines_.Line(k).a == v ? lines_.Line(k).b : lines_.Line(k).a;
      sum += o->X + o->W / 2;
    }
    return int(sum / (long long)vs.size()) - v->W / 2;
  }

  // The free room of gap j of the row without v, left of its j-th box; gap i is v's own. The
  // gaps at the ends reach the picture's frame, or beyond it by beyond.
  bool Gap(const TNodeList &row, size_t i, const TNode *v, size_t j, int &lo, int &hi, int beyond = 0) const {
    const size_t n = row.size() - 1;
    auto other = [&](size_t k) { return row[k < i ? k : k + 1]; };
    lo = j > 0 ? other(j - 1)->X + other(j - 1)->W + spacing_ : left_ - beyond;
    hi = j < n ? other(j)->X - spacing_ - v->W : right_ - v->W + beyond;
    return hi >= lo;
  }

  // Moves v to gap j of the row without v.
  void MoveToGap(TNodeList &row, size_t i, TNode *v, int x, size_t j) {
    Commit({{v, x}});
    row.erase(row.begin() + long(i));
    row.insert(row.begin() + long(j), v);
  }

  bool Jump(TNodeList &row, TNode *v, bool wide) {
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long best = KnownCost({{v, v->X}}, vs);
    if (best == 0)
      return false;
    const size_t i = size_t(std::find(row.begin(), row.end(), v) - row.begin()), n = row.size() - 1;
    auto other = [&](size_t k) { return row[k < i ? k : k + 1]; };
    targets_.assign(1, PartnersMiddle(v));
    if (wide && vs.size() >= kManyLines)
      for (int q = 0; q <= kWideTargets; ++q)
        targets_.push_back(left_ + int((long long)(right_ - left_ - v->W) * q / kWideTargets));
    size_t bestGap = i;
    const int x = BestPlace(v, [&](auto tryAt) {
      for (size_t t = 0; t < targets_.size(); ++t) {
        const int target = targets_[t];
        // The first box of the row right of the target, and the gaps nearest to it that v fits.
        size_t lo = 0, hi = n;
        while (lo < hi) {
          const size_t mid = (lo + hi) / 2;
          if (other(mid)->X <= target)
            lo = mid + 1;
          else
            hi = mid;
        }
        const int wanted = t == 0 ? kNearGaps : 1;
        int tried = 0;
        for (size_t d = 0; d <= kGapReach && tried < wanted; ++d)
          for (const int side : {-1, 1}) {
            if ((d == 0 && side > 0) || (side < 0 && d > lo) || (side > 0 && lo + d > n) || tried >= wanted)
              continue;
            const size_t j = side < 0 ? lo - d : lo + d;
            int from, to;
            if (j == i || !Gap(row, i, v, j, from, to))
              continue;
            ++tried;
            const long long before = best;
            tryAt(std::clamp(target, from, to));
            if (best < before)
              bestGap = j;
          }
      }
    }, best);
    if (bestGap == i)
      return false;
    MoveToGap(row, i, v, x, bestGap);
    return true;
  }

  // Last, every box that a line runs through, or whose lines run through boxes, tries places
  // across its room and in the gaps of its row near it and at its ends, the picture growing by
  // its width at most.
  void ClearBoxes() {
    // The rows after the last one where a box moved were tried as things stand: while nothing
    // has moved in a pass, trying them again would move nothing either.
    size_t lastMoved = rows_.size();
    for (int pass = 0; pass < kClearPasses; ++pass) {
      bool any = false;
      const size_t settledAfter = lastMoved;
      for (size_t r = 0; r < rows_.size(); ++r) {
        if (!any && pass > 0 && r > settledAfter)
          break;
        TNodeList &row = rows_[r];
        boxes_.assign(row.begin(), row.end());
        for (TNode *v : boxes_) {
          const std::vector<int> &vs = lines_.LinesOf(v);
          if (BoxThroughs(v) == 0 && std::all_of(vs.begin(), vs.end(), [&](int k) { return LineThroughs(k) == 0; }))
            continue;
          long long best = KnownCost({{v, v->X}}, vs);
          const size_t i = size_t(std::find(row.begin(), row.end(), v) - row.begin());
          size_t bestGap = i;
          const int x = BestPlace(v, [&](auto tryAt) {
            for (size_t j = 0; j < row.size(); ++j) {
              int lo, hi;
              if ((j + kClearReach < i || j > i + kClearReach) && j > 0 && j + 1 < row.size())
                continue;
              if (!Gap(row, i, v, j, lo, hi, v->W + spacing_))
                continue;
              const int steps = j == i ? kClearSteps : 1;
              for (int q = 0; q <= steps; ++q) {
                const long long before = best;
                tryAt(lo + int((long long)(hi - lo) * q / steps));
                if (best < before)
                  bestGap = j;
              }
            }
          }, best);
          if (x == v->X)
            continue;
          MoveToGap(row, i, v, x, bestGap);
          any = true;
          lastMoved = r;
        }
      }
      if (!any)
        break;
    }
  }

  TDrawnLines lines_;
  const int spacing_;
  const bool weigh_;
  std::vector<TNodeList> rows_;
  int left_ = INT_MAX, right_ = INT_MIN;
  // A box is tried again after a pass when it, or a box it shares a line with, moved.
  std::vector<char> dirty_, next_;
  std::vector<int> set_, exchangeSet_, byCount_, byCountBuffer_, targets_;
  std::vector<TDrawnLines::TLine> kept_;
  TNodeList boxes_;
  std::vector<int> lineThroughs_, boxThroughs_; // kept counts, -1 where not known
  std::vector<long long> inSet_;                // line: the mark of the last set it joined
  long long inSetMark_ = 0;
};

} // namespace

void TSugiyamaLayout::LayOutOnBothLayerings(const std::vector<TNodeCopy> &copy,
                                            const std::vector<std::pair<int, int>> &edges) {
  // The diagram is laid out on two layerings, and the one whose lines as drawn cross fewer
  // others (then pass fewer boxes, then take less room) is kept: cycles broken along one
  // depth-first search with every box that has edges below moved down next to them; and the
  // layers that make the edges shortest in all. Neither wins on every diagram: on class
  // diagrams of some hundred boxes either crossed up to half as much as the other.
  // A small diagram is ordered on each, and refined and placed on each whose order does not
  // cross far more than the other's; the passes along the lines follow on the one placed with
  // fewer crossings, and on the other only where it was placed with not far more than the
  // first has after them. The last step, which takes lines out of boxes and changes the
  // crossings by a few at most, is taken on both only where they cross about as often before
  // it. Its cycles on the tightened layers are broken by the scored passes. A larger one
  // turns fewer edges along the search on both, is ordered and placed on each, and only the
  // one kept goes on to the passes along the drawn lines, whose cost grows with the
  // crossings; they lowered both by much the same share. One of up to kWideTryNodes nodes
  // refines and places its tightened layers only where their order crosses no more.
  struct TKept {
    std::vector<std::unique_ptr<TNode>> nodes;
    std::vector<TNodeList> layers;
    std::vector<int> layerMid;
    int orderBest = 0;
    bool refined = false;
    long long crossings = LLONG_MAX, through = LLONG_MAX, area = LLONG_MAX;
    std::unique_ptr<TLineExchange> exchange; // a small diagram's, after the passes along the lines
    long long placed = LLONG_MAX;            // a small diagram's drawn crossings as placed
    bool isPlaced = false;
    auto Score() const { return std::tie(crossings, through, area); }
  };
  std::vector<TKept> kept;
  // What Nodes and Layers hold now goes into k, with the counts given.
  auto store = [&](TKept &k, long long crossings, long long through, std::unique_ptr<TLineExchange> exchange) {
    const long long area = BoxesArea();
    k = {std::move(Nodes), std::move(Layers), layerMid_, orderBest_, refined_, crossings, through,
         area, std::move(exchange), k.placed, k.isPlaced};
  };
  auto keep = [&](long long crossings, long long through, std::unique_ptr<TLineExchange> exchange) {
    kept.emplace_back();
    store(kept.back(), crossings, through, std::move(exchange));
  };
  auto restore = [&](TKept &k) {
    Nodes = std::move(k.nodes);
    Layers = std::move(k.layers);
    layerMid_ = std::move(k.layerMid);
    orderBest_ = k.orderBest;
    refined_ = k.refined;
  };
  auto clean = [](const TKept &k) { return k.exchange && k.crossings == 0 && k.through == 0; };
  // A small diagram's passes along the lines on one layering, kept with their counts.
  auto runPasses = [&](TKept &k) {
    restore(k);
    OpenRowGaps();
    // The passes' lines stand as the boxes do, and serve the step that takes lines out of
    // boxes as they are.
    auto exchange = std::make_unique<TLineExchange>(Nodes, Layers, HSpacing, small_);
    exchange->Run(kPasses, false);
    const auto [crossings, through] = exchange->Counts();
    store(k, crossings, through, std::move(exchange));
  };
  // A small diagram's ordered layering refined and placed; one placed without crossings has
  // the passes at once, which mostly leave none, and then the other layering is not needed.
  auto placeOn = [&](TKept &k) {
    restore(k);
    if (refined_)
      RefineOrdering(kRefinePatience);
    PlaceBoxes();
    k.placed = placedCrossings_;
    k.isPlaced = true;
    store(k, LLONG_MAX, LLONG_MAX, nullptr);
    if (k.placed == 0)
      runPasses(k);
    return clean(k);
  };
  for (const TRanking ranking : {TRanking::ParentsLowered, TRanking::Tightened}) {
    RebuildFrom(copy, edges);
    if (ranking == TRanking::ParentsLowered || !small_)
      ReverseBackEdges();
    else
      // The same graph as the first cycle search had, whose choices depended only on the
      // order of each node's out-edges and on the number of each node's edges.
      for (auto [u, k] : acyclicTurns_)
        ReverseEdge(Nodes[size_t(u)].get(), k);
    RankNodes(ranking);
    FillLayers();
    OrderingPhase(kSecondPatience);
    if (small_) {
      // An order without crossings is placed at once, as it may well need no other.
      const bool none = orderBest_ == 0;
      keep(LLONG_MAX, LLONG_MAX, nullptr);
      if (none && placeOn(kept.back()))
        break;
      continue;
    }
    if (ranking == TRanking::Tightened && !wide_ && orderBest_ > kept[0].orderBest)
      break;
    refined_ = true;
    RefineOrdering(kLargeRefinePatience);
    SetYPositions();
    SetXPositions();
    keep(PreferStraightLines(), 0, nullptr);
    if (kept.back().crossings == 0 && kept.back().through == 0)
      break;
  }
  if (!small_) {
    // A larger diagram weighs its crossings by the room they come in: the shortest edges
    // can spread the rows, where the lines cross about as often for their length.
    auto weighed = [](const TKept &k) { return double(k.crossings) * double(k.area); };
    restore(kept.size() > 1 && weighed(kept[1]) < weighed(kept[0]) ? kept[1] : kept[0]);
    MoveAlongLines();
    return;
  }
  // Refining and placing an order whose layers cross far more than the other's seldom brings
  // its lines below the other's: the order that crosses less is placed first, and the other
  // only where it crosses not far more.
  size_t order[2] = {0, 1};
  if (kept.size() > 1 && kept[1].orderBest < kept[0].orderBest)
    std::swap(order[0], order[1]);
  for (size_t n = 0; n < kept.size(); ++n) {
    TKept &k = kept[order[n]];
    if (k.isPlaced)
      continue;
    const TKept &other = kept[order[0]];
    if (n > 0 && (clean(other) || k.orderBest > kFarFactor * other.orderBest + kFarOrder))
      continue;
    if (placeOn(k))
      break;
  }
  // The passes along the lines cost the most, and seldom take a placement whose lines cross
  // several times as often as another's after them below it: the layering placed with fewer
  // crossings has them first, and the other only where it was placed near enough.
  order[0] = 0, order[1] = 1;
  auto placedFirst = [](const TKept &k) { return std::make_pair(!k.isPlaced, k.placed); };
  if (kept.size() > 1 && placedFirst(kept[1]) < placedFirst(kept[0]))
    std::swap(order[0], order[1]);
  for (size_t n = 0; n < kept.size(); ++n) {
    TKept &k = kept[order[n]];
    if (k.exchange || !k.isPlaced)
      continue;
    if (n > 0) {
      const TKept &done = kept[order[0]];
      if (clean(done) || (k.placed != LLONG_MAX && k.placed > kFarFactor * done.crossings + kFarCrossings))
        continue;
    }
    runPasses(k);
  }
  size_t first = 0;
  for (size_t i = 1; i < kept.size(); ++i)
    if (kept[i].Score() < kept[first].Score())
      first = i;
  const long long near = kept[first].crossings + std::max(kNearCrossings, kept[first].crossings / 10);
  long long bestCrossings = LLONG_MAX, bestThrough = LLONG_MAX, bestArea = LLONG_MAX;
  size_t best = first;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i != first && kept[i].crossings > near)
      continue;
    restore(kept[i]);
    kept[i].exchange->RunClear();
    kept[i].exchange.reset();
    OpenRowGaps();
    Normalize();
    const auto [crossings, through] = DrawnCounts();
    store(kept[i], crossings, through, nullptr);
    const long long area = kept[i].area;
    if (std::tie(crossings, through, area) < std::tie(bestCrossings, bestThrough, bestArea)) {
      bestCrossings = crossings, bestThrough = through, bestArea = area;
      best = i;
    }
  }
  restore(kept[best]);
}

void TSugiyamaLayout::ExchangeAlongLines() {
  // Boxes move within their rows where their lines as drawn cross fewer others and, in a small
  // diagram, run through fewer boxes. The boxes stay within the picture's frame, so the area
  // is kept.
  TLineExchange exchange(Nodes, Layers, HSpacing, small_);
  exchange.Run(small_ ? kPasses : kLargePasses, true);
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
  // The centres by node and each node's neighbours in one array, so that the pull on a node
  // is summed without visiting its neighbours; a move shifts the centre with the box.
  const size_t nodes = Nodes.size();
  std::vector<int> &centre = xCentre_, &first = xFirst_, &nbs = xNeighbours_;
  centre.resize(nodes);
  first.assign(nodes + 1, 0);
  for (const auto &v : Nodes) {
    centre[size_t(v->Id)] = v->X + v->W / 2;
    first[size_t(v->Id) + 1] = int(v->InEdges.size() + v->OutEdges.size());
  }
  for (size_t v = 0; v < nodes; ++v)
    first[v + 1] += first[v];
  nbs.resize(size_t(first[nodes]));
  for (const auto &v : Nodes) {
    int *q = nbs.data() + first[size_t(v->Id)];
    for (const TEdge &e : v->InEdges)
      *q++ = e.FromNode->Id;
    for (const TEdge &e : v->OutEdges)
      *q++ = e.ToNode->Id;
  }
  long long best = LLONG_MAX;
  std::vector<float> force;
  for (int pass = 1;; ++pass) {
    long long total = 0;
    for (auto &layer : Layers) {
      const size_t n = layer.size();
      force.assign(n, 0.0f);
      for (size_t i = 0; i < n; ++i) {
        TNode *v = layer[i];
        const int *q = nbs.data() + first[size_t(v->Id)], *const qEnd = nbs.data() + first[size_t(v->Id) + 1];
        const size_t edges = size_t(qEnd - q);
        if (edges == 0)
          continue;
        long long c = -(long long)edges * centre[size_t(v->Id)];
        for (; q != qEnd; ++q)
          c += centre[size_t(*q)];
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
          for (size_t i = p; i < end; ++i) {
            layer[i]->X += move;
            centre[size_t(layer[i]->Id)] += move;
          }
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
  std::vector<TNodeList> &layers = lineLayers_;
  layers.resize(Layers.size());
  std::vector<std::pair<int, TNode *>> &keyed = lineKeys_;
  for (size_t r = 0; r < Layers.size(); ++r) {
    keyed.clear();
    for (TNode *v : Layers[r])
      keyed.push_back({v->IsDummy ? LineX(v) : v->X + v->W / 2, v});
    // The boxes of a row stand in their order and most lines pass near their dummies' places,
    // so a row is mostly in order already: by insertion while that takes a few steps per
    // element, else merged (what moved so far kept the order of equals, so the result is the
    // same as a stable sort's).
    long long budget = 8 * (long long)keyed.size();
    for (size_t i = 1; i < keyed.size() && budget >= 0; ++i) {
      const auto x = keyed[i];
      size_t j = i;
      for (; j > 0 && x.first < keyed[j - 1].first; --j, --budget)
        keyed[j] = keyed[j - 1];
      keyed[j] = x;
    }
    if (budget < 0)
      StableSort(keyed, lineKeysBuffer_, [](const auto &a, const auto &b) { return a.first < b.first; });
    TNodeList &layer = layers[r];
    layer.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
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
