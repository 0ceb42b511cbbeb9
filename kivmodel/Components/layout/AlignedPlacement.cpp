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

} // namespace

std::vector<std::vector<long long>> AlignedCentres(const TLayoutGraph &g) {
  // Vertical blocks: every node joins the median neighbour of the layer before, long edges
  // first, so that a long edge runs straight; the blocks are then packed as close as the
  // spacing lets them, in all four directions. The result holds the centres of each node
  // balanced between the four (the two middle places), then those of each direction.
  const size_t n = g.Nodes.size();
  const int h = int(g.Layers.size());
  if (h == 0)
    return {};
  std::vector<int> pos(n);
  for (const TNodeList &layer : g.Layers)
    for (size_t k = 0; k < layer.size(); ++k)
      pos[size_t(layer[k]->Id)] = int(k);
  auto width = [&](int id) { return Room(g.Nodes[size_t(id)].get()); };
  // Each node's neighbours above, then below, each side sorted from the left (a mirrored run
  // reads them backwards).
  TNeighbourTable table;
  GatherNeighbours(g, table, [](const TNode *v) { return v->Id; });
  std::vector<int> &nbs = table.List, &first = table.First, &split = table.Split;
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
  auto row = [&](int r) {
    return std::span<const int>(ids.data() + rowAt[size_t(r)], ids.data() + rowAt[size_t(r) + 1]);
  };
  for (int dir = 0; dir < 4; ++dir) {
    const bool bottomUp = dir & 1, rightLeft = dir & 2;
    ids.clear();
    for (int r = 0; r < h; ++r) {
      rowAt[size_t(r)] = int(ids.size());
      for (const TNode *v : g.Layers[size_t(bottomUp ? h - 1 - r : r)])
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
    auto delta = [&](int left, int right) { return (long long)(width(left) + width(right)) / 2 + g.HSpacing; };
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
      const TNodeList &layer = g.Layers[size_t(r)];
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
