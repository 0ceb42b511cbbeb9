#include "kivmodel/Components/layout/AlignedPlacement.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include "kivmodel/Components/layout/Placement.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>

namespace kiv {

namespace {

// How far an aligned placement may spread a row beyond the room its widest row needs.
constexpr double kSpread = 2.2;

// One of the four alignments of the aligned placement: the layers given top to bottom (or
// mirrored), neighbours towards the layer processed before. Centres in pixels.
struct TAlignment {
  std::vector<int> root, align, sink;
  std::vector<long long> shift, x;
};

// A small diagram's placement as its lines are drawn: their crossings, the boxes that lines
// across more than one gap run through, and how far all lines lean; each part counted only
// while the score can still come under best.
std::tuple<long long, long long, long long>
DrawnPlacementScore(TDrawnLines &lines, const std::tuple<long long, long long, long long> &best) {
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

// What the four runs of the aligned placement share: each node's place in its layer, its
// neighbours above and below, and the segments that give way to a segment between two dummies.
struct TAlignContext {
  const TLayoutGraph &g;
  size_t n;
  int h;
  std::vector<int> pos;
  TNeighbourTable table;
  std::vector<char> marked;
  int Width(int id) const { return Room(g.Nodes[size_t(id)].get()); }
  // The least distance between the centres of two neighbours in a row.
  long long Delta(int left, int right) const { return (long long)(Width(left) + Width(right)) / 2 + g.HSpacing; }
};

// Segments that cross a segment between two dummies give way to it: such a segment is marked
// in both its ends' lists.
void MarkSegmentsThatGiveWay(TAlignContext &c) {
  const TLayoutGraph &g = c.g;
  std::vector<int> &nbs = c.table.List, &first = c.table.First, &split = c.table.Split;
  c.marked.assign(nbs.size(), 0);
  auto mark = [&](int upper, int lower) {
    int *const down = nbs.data() + split[size_t(upper)], *const downEnd = nbs.data() + first[size_t(upper) + 1];
    int *const up = nbs.data() + first[size_t(lower)], *const upEnd = nbs.data() + split[size_t(lower)];
    for (int *q = down; q != downEnd; ++q)
      if (*q == lower)
        c.marked[size_t(q - nbs.data())] = 1;
    for (int *q = up; q != upEnd; ++q)
      if (*q == upper)
        c.marked[size_t(q - nbs.data())] = 1;
  };
  for (int i = 0; i + 1 < c.h; ++i) {
    const TNodeList &upper = g.Layers[size_t(i)], &lower = g.Layers[size_t(i + 1)];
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
        const int k1 = innerUp ? c.pos[size_t(innerUp->Id)] : int(upper.size()) - 1;
        for (; l <= l1; ++l)
          for (const TEdge &e : lower[l]->InEdges) {
            const int k = c.pos[size_t(e.FromNode->Id)];
            if (k < k0 || k > k1)
              mark(e.FromNode->Id, lower[l]->Id);
          }
        k0 = k1;
      }
    }
  }
}

// The buffers the four runs share: the layers in processing order, each in processing order
// from the left, one after the other (layer r from rowAt[r] to rowAt[r + 1]), each node's place
// in its processed row, its left neighbour there, the centres and the blocks under way.
struct TRunBuffers {
  std::vector<int> ids, rowAt, p, pred;
  std::vector<long long> xs;
  std::vector<std::pair<int, int>> open;
  std::span<const int> Row(int r) const {
    return std::span<const int>(ids.data() + rowAt[size_t(r)], ids.data() + rowAt[size_t(r) + 1]);
  }
};

void OrderRows(const TAlignContext &c, bool bottomUp, bool rightLeft, TRunBuffers &b) {
  b.ids.clear();
  for (int r = 0; r < c.h; ++r) {
    b.rowAt[size_t(r)] = int(b.ids.size());
    for (const TNode *v : c.g.Layers[size_t(bottomUp ? c.h - 1 - r : r)])
      b.ids.push_back(v->Id);
    if (rightLeft)
      std::reverse(b.ids.begin() + b.rowAt[size_t(r)], b.ids.end());
  }
  b.rowAt[size_t(c.h)] = int(b.ids.size());
  std::fill(b.p.begin(), b.p.end(), 0);
  for (int r = 0; r < c.h; ++r)
    for (size_t k = 0; k < b.Row(r).size(); ++k)
      b.p[size_t(b.Row(r)[k])] = int(k);
}

// Vertical blocks: every node joins the median neighbour of the row before where no segment
// that gives way and no alignment further along the row is in the way.
void AlignBlocks(const TAlignContext &c, bool bottomUp, bool rightLeft, const TRunBuffers &b, TAlignment &a) {
  const std::vector<int> &nbs = c.table.List, &first = c.table.First, &split = c.table.Split;
  a.root.resize(c.n);
  a.align.resize(c.n);
  for (size_t v = 0; v < c.n; ++v)
    a.root[v] = a.align[v] = int(v);
  for (int r = 1; r < c.h; ++r) {
    int last = -1;
    for (int v : b.Row(r)) {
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
        const bool conflict = c.marked[from + at] != 0;
        if (!conflict && last < b.p[size_t(u)]) {
          a.align[size_t(u)] = v;
          a.root[size_t(v)] = a.root[size_t(u)];
          a.align[size_t(v)] = a.root[size_t(v)];
          last = b.p[size_t(u)];
        }
      }
    }
  }
}

// Packing: each block as far left as its left neighbours let it; the centres land in b.xs.
void PackBlocks(const TAlignContext &c, TRunBuffers &b, TAlignment &a) {
  const size_t n = c.n;
  const long long none = LLONG_MIN, inf = LLONG_MAX;
  a.sink.resize(n);
  a.shift.assign(n, inf);
  a.x.assign(n, none);
  for (size_t v = 0; v < n; ++v)
    a.sink[v] = int(v);
  std::fill(b.pred.begin(), b.pred.end(), -1);
  for (int r = 0; r < c.h; ++r)
    for (size_t k = 1; k < b.Row(r).size(); ++k)
      b.pred[size_t(b.Row(r)[k])] = b.Row(r)[k - 1];
  // Each block is placed after the blocks left of its members, with a stack of the blocks
  // under way (block, member reached) instead of recursion, which deep graphs would exhaust.
  // The blocks left of a block never reach back to it, so no block is met while under way.
  auto place = [&](int start) {
    if (a.x[size_t(start)] != none)
      return;
    a.x[size_t(start)] = 0;
    b.open.push_back({start, start});
    while (!b.open.empty()) {
      const auto [v, w] = b.open.back();
      const int pw = b.pred[size_t(w)];
      if (pw >= 0) {
        const int u = a.root[size_t(pw)];
        if (a.x[size_t(u)] == none) {
          a.x[size_t(u)] = 0;
          b.open.push_back({u, u});
          continue;
        }
        if (a.sink[size_t(v)] == v)
          a.sink[size_t(v)] = a.sink[size_t(u)];
        if (a.sink[size_t(v)] != a.sink[size_t(u)])
          a.shift[size_t(a.sink[size_t(u)])] =
              std::min(a.shift[size_t(a.sink[size_t(u)])], a.x[size_t(v)] - a.x[size_t(u)] - c.Delta(pw, w));
        else
          a.x[size_t(v)] = std::max(a.x[size_t(v)], a.x[size_t(u)] + c.Delta(pw, w));
      }
      const int next = a.align[size_t(w)];
      if (next == v)
        b.open.pop_back();
      else
        b.open.back().second = next;
    }
  };
  for (int r = 0; r < c.h; ++r)
    for (int v : b.Row(r))
      if (a.root[size_t(v)] == v)
        place(v);
  for (size_t v = 0; v < n; ++v) {
    b.xs[v] = a.x[size_t(a.root[v])];
    const long long sh = a.shift[size_t(a.sink[size_t(a.root[v])])];
    if (sh < inf)
      b.xs[v] += sh;
  }
}

// Mirrored runs are turned back; any overlap left by the class shifts is pushed apart. The
// centres become the run's, and its extent is measured.
void SettleRun(const TAlignContext &c, bool rightLeft, TRunBuffers &b, TAlignment &a, long long &minX,
               long long &maxX) {
  if (rightLeft)
    for (auto &x : b.xs)
      x = -x;
  for (int r = 0; r < c.h; ++r) {
    const TNodeList &layer = c.g.Layers[size_t(r)];
    for (size_t k = 1; k < layer.size(); ++k) {
      const int l = layer[k - 1]->Id, m = layer[k]->Id;
      b.xs[size_t(m)] = std::max(b.xs[size_t(m)], b.xs[size_t(l)] + c.Delta(l, m));
    }
  }
  a.x.swap(b.xs);
  minX = LLONG_MAX;
  maxX = LLONG_MIN;
  for (size_t v = 0; v < c.n; ++v) {
    minX = std::min(minX, a.x[v] - c.Width(int(v)) / 2);
    maxX = std::max(maxX, a.x[v] + c.Width(int(v)) / 2);
  }
}

// The narrowest run sets the frame; the others are moved onto it, left runs by their left
// edge, right runs by their right edge. Then each node's balanced centre (the two middle
// places), followed by the runs' centres.
std::vector<std::vector<long long>> BalanceRuns(TAlignment (&runs)[4], const long long (&minOf)[4],
                                                const long long (&maxOf)[4], size_t n) {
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

} // namespace

std::vector<std::vector<long long>> AlignedCentres(const TLayoutGraph &g) {
  // Vertical blocks: every node joins the median neighbour of the layer before, long edges
  // first, so that a long edge runs straight; the blocks are then packed as close as the
  // spacing lets them, in all four directions. The result holds the centres of each node
  // balanced between the four (the two middle places), then those of each direction.
  TAlignContext c{g, g.Nodes.size(), int(g.Layers.size()), {}, {}, {}};
  if (c.h == 0)
    return {};
  c.pos.resize(c.n);
  for (const TNodeList &layer : g.Layers)
    for (size_t k = 0; k < layer.size(); ++k)
      c.pos[size_t(layer[k]->Id)] = int(k);
  // Each node's neighbours above, then below, each side sorted from the left (a mirrored run
  // reads them backwards).
  GatherNeighbours(g, c.table, [](const TNode *v) { return v->Id; });
  MarkSegmentsThatGiveWay(c);
  TAlignment runs[4];
  long long minOf[4], maxOf[4];
  TRunBuffers b;
  b.rowAt.resize(size_t(c.h) + 1);
  b.p.resize(c.n);
  b.pred.resize(c.n);
  b.xs.resize(c.n);
  for (int dir = 0; dir < 4; ++dir) {
    const bool bottomUp = dir & 1, rightLeft = dir & 2;
    OrderRows(c, bottomUp, rightLeft, b);
    AlignBlocks(c, bottomUp, rightLeft, b, runs[dir]);
    PackBlocks(c, b, runs[dir]);
    SettleRun(c, rightLeft, b, runs[dir], minOf[dir], maxOf[dir]);
  }
  return BalanceRuns(runs, minOf, maxOf, c.n);
}

void FitCentres(TLayoutGraph &g, std::vector<long long> centre, int maxWidth) {
  const size_t n = g.Nodes.size();
  auto width = [&](int id) { return Room(g.Nodes[size_t(id)].get()); };
  // Centres this far apart leave the spacing between two neighbours, to the pixel.
  auto apart = [&](int left, int right) {
    return double(width(left) - width(left) / 2 + width(right) / 2 + g.HSpacing);
  };
  // Scaled to the width allowed (straight lines stay straight and crossings stay as they are),
  // then each layer is moved as little as possible to give every box its room.
  long long lo = LLONG_MAX, hi = LLONG_MIN;
  for (size_t v = 0; v < n; ++v)
    if (!g.Nodes[v]->IsDummy) {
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
  for (const TNodeList &layer : g.Layers) {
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
    if (!g.Nodes[v]->IsDummy)
      m = std::min(m, centre[v] - width(int(v)) / 2);
  for (size_t v = 0; v < n; ++v)
    g.Nodes[v]->X = int(centre[v] - m + g.HSpacing - g.Nodes[v]->W / 2);
}
long long PreferStraightLines(TLayoutGraph &g, TDiagramSize size) {
  const bool small = size == TDiagramSize::Small;
  // The diagram draws each connection as one straight line, so a long edge crosses what its
  // line passes, wherever its dummies stood. The aligned placements keep long edges straight
  // within the same width; the one whose lines cross least is taken when they cross less.
  // Long edges held straight can spread the rows far beyond what their boxes need; the
  // lines cross about the same when the placement is drawn together, so it is kept within a
  // few times the room of the widest row.
  if (std::all_of(g.Nodes.begin(), g.Nodes.end(), [](const auto &v) { return v->OutEdges.empty(); }))
    return small ? 0 : DrawnCrossings(g);
  long long room = 0;
  for (const TNodeList &layer : g.Layers) {
    long long r = layer.empty() ? 0 : (long long)(layer.size() - 1) * g.HSpacing;
    for (const TNode *v : layer)
      r += Room(v);
    room = std::max(room, r);
  }
  const long long spread = std::llround(double(std::max<long long>(room, 1)) * kSpread);
  std::vector<int> forceX(g.Nodes.size());
  for (const auto &v : g.Nodes)
    forceX[size_t(v->Id)] = v->X;
  const int width = g.BoxesSize().width();
  // A small diagram weighs its lines as drawn: their crossings, then the boxes that lines
  // across more than one gap run through, then how far the lines lean. A line between
  // neighbouring rows that runs through a box is mostly taken out by moving the rows apart,
  // which follows; that is kept from deciding for a placement that leans. A larger one weighs
  // the crossings of the lines where they pass the rows.
  using TScore = std::tuple<long long, long long, long long>;
  const TScore none{LLONG_MAX, LLONG_MAX, LLONG_MAX};
  const std::vector<std::vector<long long>> aligned = AlignedCentres(g);
  // The placements often coincide; one scored before scores the same and cannot win again, and
  // one too wide is never kept, so neither is scored. A placement wider than the room allowed
  // is only kept when no aligned one fits.
  std::vector<std::vector<int>> tried;
  std::vector<int> x(g.Nodes.size());
  TScore forceScore = none;
  long long placed = 0;
  // The lines are the same in every placement, which only lays them out again.
  std::optional<TDrawnLines> drawn;
  auto place = [&](int allowed) {
    std::vector<int> bestX = forceX;
    TScore best = none;
    auto score = [&]() -> TScore {
      if (!small)
        return TScore{LineCrossings(g), 0, 0};
      if (drawn)
        drawn->Lay(g.Layers);
      else
        drawn.emplace(g.Nodes, g.Layers, false);
      return DrawnPlacementScore(*drawn, best);
    };
    for (const auto &v : g.Nodes)
      v->X = forceX[size_t(v->Id)];
    if (width <= allowed) {
      if (forceScore == none)
        forceScore = score();
      best = forceScore;
    }
    tried.assign(1, forceX);
    for (const std::vector<long long> &centres : aligned) {
      FitCentres(g, centres, allowed);
      for (const auto &v : g.Nodes)
        x[size_t(v->Id)] = v->X;
      if (std::find(tried.begin(), tried.end(), x) != tried.end() || g.BoxesSize().width() > allowed)
        continue;
      tried.push_back(x);
      const TScore c = score();
      if (c < best) {
        best = c;
        bestX = x;
      }
    }
    placed = std::get<0>(best);
    return bestX;
  };
  auto apply = [&](const std::vector<int> &xs) {
    for (const auto &v : g.Nodes)
      v->X = xs[size_t(v->Id)];
  };
  // A small diagram may spread up to that limit, where its lines run straighter. A larger one
  // is placed within the width of the placement by forces and again spread, and keeps the
  // width whose lines as drawn cross less: spread, long lines run straighter, narrow, the
  // lines are shorter, and neither crosses less on every diagram.
  const int allowed = int(small ? std::min<long long>(spread, INT_MAX) : std::min<long long>(width, spread));
  const std::vector<int> narrow = place(allowed);
  apply(narrow);
  if (small)
    return placed;
  const long long narrowCrossings = DrawnCrossings(g);
  const std::vector<int> spreadX = place(int(std::min<long long>(spread, INT_MAX)));
  if (spreadX == narrow) {
    apply(narrow);
    return narrowCrossings;
  }
  apply(spreadX);
  // Counted only as far as it takes to tell whether it comes under the other.
  const long long spreadCrossings = DrawnCrossings(g, narrowCrossings);
  if (spreadCrossings < narrowCrossings)
    return spreadCrossings;
  apply(narrow);
  return narrowCrossings;
}

} // namespace kiv
