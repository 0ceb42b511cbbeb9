#pragma once
// Graphs for the layout's tests, and the drawn lines counted pair by pair, apart from the
// layout's own index of them.
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/TSugiyamaLayout.h"
#include <QRandomGenerator>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace layouttest {

using Graph = std::vector<kiv::TSugiyamaLayout::GraphNode>;
using Edges = std::vector<std::pair<int, int>>;
using Places = std::vector<std::pair<int, int>>;

// A seeded class-like graph: a forest of ancestors plus half as many further associations,
// boxes of class-box sizes.
inline void ClassLike(int n, quint32 seed, Graph &g, Edges &e) {
  QRandomGenerator rng(seed);
  for (int i = 0; i < n; ++i)
    g.push_back({150 + int(rng.bounded(110)), 40 + int(rng.bounded(120)), false, {}});
  for (int i = 1; i < n; ++i)
    if (rng.bounded(10) < 8)
      e.push_back({int(rng.bounded(i)), i});
  for (int k = 0; k < n / 2; ++k) {
    int a = int(rng.bounded(n)), b = int(rng.bounded(n));
    if (a != b)
      e.push_back({a, b});
  }
}

// The connections drawn between the laid out boxes: one straight line from border to border
// for each pair of boxes. Answers their crossings (lines with a common box never cross) and
// the boxes they run through without joining them, each line and box once.
inline std::pair<long long, long long> BruteDrawnCounts(const Graph &g, const Edges &e, const Places &pos) {
  using namespace kiv;
  struct TSeg {
    int a, b;
    QPoint p, q;
  };
  auto rect = [&](int v) {
    return TRect::FromQRect(QRect(pos[size_t(v)].first, pos[size_t(v)].second, g[size_t(v)].W, g[size_t(v)].H));
  };
  std::set<std::pair<int, int>> seen;
  std::vector<TSeg> segs;
  for (auto [a, b] : e) {
    if (a == b || !seen.insert(std::minmax(a, b)).second)
      continue;
    const TRect ra = rect(a), rb = rect(b);
    segs.push_back(
        {a, b, BorderPoint(getCenter(ra), getCenter(rb), ra), BorderPoint(getCenter(rb), getCenter(ra), rb)});
  }
  long long crossings = 0, throughs = 0;
  for (size_t i = 0; i < segs.size(); ++i)
    for (size_t j = i + 1; j < segs.size(); ++j) {
      const TSeg &u = segs[i], &v = segs[j];
      if (u.a != v.a && u.a != v.b && u.b != v.a && u.b != v.b)
        crossings += TSquare::LineIntersectsLine(u.p, u.q, v.p, v.q);
    }
  for (const TSeg &u : segs)
    for (int v = 0; v < int(g.size()); ++v)
      if (v != u.a && v != u.b)
        throughs += TSquare::intersects(u.p, u.q, rect(v));
  return {crossings, throughs};
}

} // namespace layouttest
