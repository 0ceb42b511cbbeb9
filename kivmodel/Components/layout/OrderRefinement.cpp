#include "kivmodel/Components/layout/OrderRefinement.h"
#include "util/Assert.h"
#include "kivmodel/Components/layout/CrossingCount.h"
#include "kivmodel/Components/layout/Ordering.h"
#include <algorithm>
#include <type_traits>

namespace kiv {

namespace {

// How far a node looks for a better place in its layer.
constexpr int kSiftReach = 32;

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

// The crossings between the edges of a node and those of its neighbour towards one layer,
// with the node standing left of the neighbour and exchanged: the pairs whose far ends lie
// the other way round. Inlined into the sifting and exchange passes, which weigh every pair
// of neighbours with it: a call each would cost them a good part of their time.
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

class TOrderRefiner {
public:
  explicit TOrderRefiner(TLayoutGraph &graph) : g(graph) {}
  void RefineOrdering(int best, int patience);

private:
  void MedianSweep(int iteration);
  void GatherNeighbourOrders();
  // A node's gathered neighbour positions: above from up to down, below from down to end.
  struct TNeighbourLists {
    const int *up, *down, *end;
  };
  TNeighbourLists ListsOf(const TNode *v) const;
  void GatherUpperOrders(const TNode *v);
  void GatherLowerOrders(const TNode *v);
  void Transpose(bool swapTies);
  void Sift();

  TLayoutGraph &g;
  TCrossingCounter counter_;
  TNeighbourTable nb_; // the neighbours' places
  std::vector<int> tree_;
  std::vector<int> medianOrders_;
  std::vector<std::pair<float, TNode *>> medianMovable_;
  std::vector<char> medianFixed_;
};

// Median sweeps alternating downwards and upwards, each followed by adjacent exchanges, as long
// as they lower the crossing count; the best order found is kept. Bounded in rounds and in
// exchange passes, so the cost grows with the graph like the barycentre sweeps.
void TOrderRefiner::RefineOrdering(int best, int patience) {
  if (best == 0)
    return;
  std::vector<int> saved(g.Nodes.size());
  for (const auto &n : g.Nodes)
    saved[size_t(n->Id)] = n->Order;
  auto keepBest = [&] {
    const int c = counter_.Count(g.Layers);
    if (c > best)
      return false;
    const bool better = c < best;
    best = c;
    for (const auto &n : g.Nodes)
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
  RestoreOrder(g, saved);
  // Last, each node moves to its best place within a stretch of its layer, which the exchanges
  // of neighbours alone do not reach; every move lowers the count, so the order only improves.
  // Further rounds of it find little more.
  if (best > 0)
    Sift();
  // Last, the diagram's parts are kept apart. The order that keeps them apart is weighed
  // against the count before the sifting: it is taken while it crosses less than that, even
  // where the sifting alone left a little fewer crossings between the layers, as parts kept
  // apart also keep each part's drawn lines out of the other's way.
  if (best > 0)
    KeepPartsTogether(g, best);
}

void TOrderRefiner::MedianSweep(int iteration) {
  const bool down = iteration % 2 == 0;
  // Every other pair of sweeps lets equal medians change places, which leaves plateaus.
  const bool flipTies = (iteration / 2) % 2 == 1;
  std::vector<int> &orders = medianOrders_;
  std::vector<std::pair<float, TNode *>> &movable = medianMovable_;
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
    std::stable_sort(movable.begin(), movable.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    size_t k = 0;
    for (size_t i = 0; i < layer.size(); ++i)
      if (!fixed[i])
        layer[i] = movable[k++].second;
    for (size_t i = 0; i < layer.size(); ++i)
      layer[i]->Order = int(i);
  };
  const int last = int(g.Layers.size()) - 1;
  if (down)
    for (int r = 1; r <= last; ++r)
      sweep(g.Layers[r]);
  else
    for (int r = last - 1; r >= 0; --r)
      sweep(g.Layers[r]);
}

void TOrderRefiner::GatherNeighbourOrders() {
  // Each row stands in the order of its places, so the lists come sorted.
  GatherNeighbours(g, nb_, [](const TNode *v) { return v->Order; });
}

TOrderRefiner::TNeighbourLists TOrderRefiner::ListsOf(const TNode *v) const {
  const size_t id = size_t(v->Id);
  const int *const base = nb_.List.data();
  return {base + nb_.First[id], base + nb_.Split[id], base + nb_.First[id + 1]};
}

void TOrderRefiner::GatherUpperOrders(const TNode *v) {
  const size_t id = size_t(v->Id);
  int *p = nb_.List.data() + nb_.First[id];
  for (const TEdge &e : v->InEdges)
    *p++ = e.FromNode->Order;
  nb_.Split[id] = int(p - nb_.List.data());
  std::sort(nb_.List.data() + nb_.First[id], p);
}

void TOrderRefiner::GatherLowerOrders(const TNode *v) {
  const size_t id = size_t(v->Id);
  int *p = nb_.List.data() + nb_.Split[id];
  for (const TEdge &e : v->OutEdges)
    *p++ = e.ToNode->Order;
  std::sort(nb_.List.data() + nb_.Split[id], p);
}

void TOrderRefiner::Transpose(bool swapTies) {
  // Each node keeps the positions of its neighbours above and below, sorted; an exchange only
  // moves the two nodes' entries in their neighbours' lists by one place, so nothing is
  // gathered or sorted again between the passes.
  const int count = int(g.Layers.size());
  std::vector<char> dirty(size_t(count), 1);
  GatherNeighbourOrders();
  const std::vector<int> &start = nb_.First, &split = nb_.Split;
  int *const base = nb_.List.data();
  // The node now at position to, formerly at from, in a neighbour's list: the last entry from
  // when it moved right, the first when it moved left, so that the list stays sorted.
  auto moveEntry = [](int *first, int *last, int from, int to) {
    if (to > from)
      *(std::upper_bound(first, last, from) - 1) = to;
    else
      *std::lower_bound(first, last, from) = to;
  };
  auto moveInUpper = [&](const TNode *u, int from, int to) { // u above the exchanged pair
    moveEntry(base + split[size_t(u->Id)], base + start[size_t(u->Id) + 1], from, to);
  };
  auto moveInLower = [&](const TNode *u, int from, int to) {
    moveEntry(base + start[size_t(u->Id)], base + split[size_t(u->Id)], from, to);
  };
  // Each row's lists in the order of the row, exchanged with their nodes, so that a pair is
  // weighed without going through its nodes.
  std::vector<TNeighbourLists> lists(g.Nodes.size());
  std::vector<size_t> rowStart(size_t(count) + 1, 0);
  for (int r = 0; r < count; ++r) {
    size_t k = rowStart[size_t(r)];
    for (const TNode *v : g.Layers[size_t(r)])
      lists[k++] = ListsOf(v);
    rowStart[size_t(r) + 1] = k;
  }
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    for (int r = 0; r < count; ++r) {
      if (!dirty[size_t(r)])
        continue;
      dirty[size_t(r)] = 0;
      TNodeList &layer = g.Layers[size_t(r)];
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

void TOrderRefiner::Sift() {
  // A node passing its neighbour u changes the crossings by those of the pair taken the other
  // way round, on both sides; the layers above and below stay as they are while a layer is
  // sifted, so each pair costs a walk over the two nodes' neighbour lists.
  GatherNeighbourOrders();
  // Each node's lists, kept in the order of its layer.
  std::vector<TNeighbourLists> lists;
  std::vector<long long> left, right; // by place: crossings with the nodes left, right
  std::vector<std::pair<long long, long long>> passedLeft, passedRight; // a scan's pairs
  std::vector<TNode *> todo;
  const int count = int(g.Layers.size());
  auto siftLayer = [&](int r) {
    TNodeList &layer = g.Layers[size_t(r)];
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
        const size_t size = side == 0 ? (r > 0 ? g.Layers[size_t(r - 1)].size() : 0)
                                      : (r + 1 < count ? g.Layers[size_t(r + 1)].size() : 0);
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
      VEL_ASSERT(i >= 0 && i < n && layer[size_t(i)] == v, continue);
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
      for (const TNode *u : g.Layers[size_t(r - 1)])
        GatherLowerOrders(u);
    if (r + 1 < count)
      for (const TNode *u : g.Layers[size_t(r + 1)])
        GatherUpperOrders(u);
  };
  for (int r = 0; r < count; ++r)
    siftLayer(r);
  for (int r = count - 1; r >= 0; --r)
    siftLayer(r);
}

} // namespace

void RefineOrder(TLayoutGraph &g, int best, int patience) { TOrderRefiner(g).RefineOrdering(best, patience); }

} // namespace kiv
