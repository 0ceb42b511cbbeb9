/*
 * Turns the order within the layers into box coordinates. SetYPositions and SetXPositions do not
 * read each other's results, so either may run first, while LineCrossings needs both X and Y.
 * Normalize and ToMargin shift all nodes by one amount, dummies included, which keeps the spacing
 * and the order.
 */
#include "kivmodel/Components/layout/Placement.h"
#include "kivmodel/Components/layout/CrossingCount.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kiv {

namespace {

// Halves go to the even number in the default rounding mode: a mean of 0.5 gives 0 and moves
// nothing.
long long RoundMean(float m) { return std::llrint(double(m)); }

// The centre line of a dummy's layer, where the straight connection passes it.
int LineX(const TNode *d, int layerMid) {
  const TNode *a = d->ChainFrom, *b = d->ChainTo;
  const double ya = a->Y + a->H / 2.0, yb = b->Y + b->H / 2.0, y = d->Y + layerMid;
  const double xa = a->X + a->W / 2, xb = b->X + b->W / 2;
  // Ends at the same height would divide by zero below, so the start's centre stands in.
  if (yb == ya)
    return int(xa);
  // With centres at (100, 0) and (200, 100), a dummy whose middle is at y 25 gets 125.
  return int(std::lround(xa + (xb - xa) * (y - ya) / (yb - ya)));
}

} // namespace

void SetYPositions(TLayoutGraph &g) {
  int y = g.VSpacing;
  for (auto &layer : g.Layers) {
    int tallest = 0;
    for (TNode *v : layer) {
      v->Y = y;
      tallest = std::max(tallest, v->H);
    }
    // With VSpacing 40 and a tallest box of 60, the first row is at 40 and the next at 140.
    y += tallest + g.VSpacing;
  }
}

void SetXPositions(TLayoutGraph &g) {
  for (auto &layer : g.Layers) {
    int x = g.HSpacing;
    for (TNode *v : layer) {
      v->X = x;
      x += v->W + g.HSpacing;
    }
  }
  // The centres by node and each node's neighbours in one array, so that the pull on a node
  // is summed without visiting its neighbours; a move shifts the centre with the box.
  const size_t nodes = g.Nodes.size();
  std::vector<int> centre, first, nbs;
  centre.resize(nodes);
  first.assign(nodes + 1, 0);
  for (const auto &v : g.Nodes) {
    centre[size_t(v->Id)] = v->X + v->W / 2;
    // The count goes one slot further on, so that the sums below turn it into starts: degrees 2,
    // 0, 3 give 0, 2, 2, 5, and node v owns first[v] up to first[v + 1]. Ids must run from 0
    // without gaps.
    first[size_t(v->Id) + 1] = int(v->InEdges.size() + v->OutEdges.size());
  }
  for (size_t v = 0; v < nodes; ++v)
    first[v + 1] += first[v];
  nbs.resize(size_t(first[nodes]));
  for (const auto &v : g.Nodes) {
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
    for (auto &layer : g.Layers) {
      const size_t n = layer.size();
      force.assign(n, 0.0f);
      for (size_t i = 0; i < n; ++i) {
        TNode *v = layer[i];
        const int *q = nbs.data() + first[size_t(v->Id)], *const qEnd = nbs.data() + first[size_t(v->Id) + 1];
        const size_t edges = size_t(qEnd - q);
        if (edges == 0)
          continue;
        // The sum of the distances to the neighbours: a centre of 50 with neighbours at 80 and 100
        // gives 80, hence a force of 40.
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
        // A box joins the block when it touches the one before and is pulled no further right, as
        // the two would press together. Forces 10, 4, -2 form one block that moves by their mean,
        // 4.
        while (q < n && force[q] <= last && layer[q]->X - layer[q - 1]->X - layer[q - 1]->W <= g.HSpacing) {
          last = force[q];
          sum += force[q];
          ++q;
        }
        const size_t end = q; // one past the block
        const float mean = sum / float(end - p);
        int move = 0;
        if (mean > 0) {
          // The box to the right has not moved yet in this pass, so the room is what it leaves
          // now; the last block has no limit.
          long long room =
              end == n ? LLONG_MAX : (long long)layer[end]->X - layer[end - 1]->X - layer[end - 1]->W - g.HSpacing;
          move = int(std::min<long long>(RoundMean(mean), room));
        } else if (mean < 0) {
          // The block to the left has already moved, so its new place counts. The first block
          // stops at HSpacing.
          long long room = p == 0 ? (long long)layer[p]->X - g.HSpacing
                                  : (long long)layer[p]->X - layer[p - 1]->X - layer[p - 1]->W - g.HSpacing;
          move = -int(std::min<long long>(std::llabs(RoundMean(mean)), room));
        }
        if (move != 0)
          for (size_t i = p; i < end; ++i) {
            layer[i]->X += move;
            // Layers handled later in this pass already see the new centre.
            centre[size_t(layer[i]->Id)] += move;
          }
        p = end;
      }
    }
    // The total was summed while boxes moved, and the moves of a pass that brings no gain stay.
    if (total >= best)
      break;
    best = total;
    if (pass >= 20 || total == 0)
      break;
  }
}

int LineCrossings(const TLayoutGraph &g) {
  // The crossings of the drawn straight lines: each dummy stands where its line passes.
  std::vector<TNodeList> layers(g.Layers.size());
  std::vector<std::pair<int, TNode *>> keyed;
  for (size_t r = 0; r < g.Layers.size(); ++r) {
    int tallest = 0;
    for (const TNode *v : g.Layers[r])
      tallest = std::max(tallest, v->H);
    keyed.clear();
    for (TNode *v : g.Layers[r])
      keyed.push_back({v->IsDummy ? LineX(v, tallest / 2) : v->X + v->W / 2, v});
    // Stable, so that nodes at the same x keep their order in the layer.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    TNodeList &layer = layers[r];
    layer.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
      layer[i] = keyed[i].second;
  }
  return TCrossingCounter().Count(layers);
}

void Normalize(TLayoutGraph &g) {
  int m = INT_MAX;
  for (const auto &n : g.Nodes)
    if (!n->IsDummy)
      m = std::min(m, n->X);
  // Without a real box there is nothing to measure from, and a box at or left of HSpacing stays.
  if (m == INT_MAX || m - g.HSpacing <= 0)
    return;
  const int shift = m - g.HSpacing;
  for (const auto &n : g.Nodes)
    n->X -= shift;
}

void ToMargin(TLayoutGraph &g) {
  int m = INT_MAX;
  for (const auto &n : g.Nodes)
    if (!n->IsDummy)
      m = std::min(m, n->X);
  if (m == INT_MAX || m == g.HSpacing)
    return;
  // Negative when the leftmost box stands too far left: at 10 with HSpacing 30 it is -20, and all
  // nodes move right by 20.
  const int shift = m - g.HSpacing;
  for (const auto &n : g.Nodes)
    n->X -= shift;
}

} // namespace kiv
