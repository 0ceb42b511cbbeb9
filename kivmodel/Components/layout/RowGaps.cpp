#include "kivmodel/Components/layout/RowGaps.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include <optional>

namespace kiv {

namespace {

// How far neighbouring rows may move apart to take their lines out of boxes, and to the pixel.
constexpr int kMaxRowGap = 640, kRowGapStep = 4;

} // namespace

void OpenRowGaps(TLayoutGraph &g) {
  // A line between neighbouring rows that runs through a box of either row enters its box from
  // the side, or leaves its own below a box beside it. Rows further apart make it steeper, which
  // takes it out of the other boxes: each gap grows as little as clears the lines across it,
  // where that takes lines out of boxes and makes none cross more. A gap moves the rows below it
  // together, so each clears its own lines alone.
  std::vector<int> rowOf(g.Nodes.size(), -1);
  for (size_t r = 0; r < g.Layers.size(); ++r)
    for (const TNode *v : g.Layers[r])
      rowOf[size_t(v->Id)] = int(r);
  // The boxes joined across each gap: every edge points down, so an edge between neighbouring
  // rows starts in the upper one.
  std::vector<std::vector<std::pair<TNode *, TNode *>>> joined(g.Layers.size());
  for (const auto &u : g.Nodes)
    if (!u->IsDummy)
      for (const TEdge &e : u->OutEdges)
        if (!e.ToNode->IsDummy && rowOf[size_t(e.ToNode->Id)] == rowOf[size_t(u->Id)] + 1)
          joined[size_t(rowOf[size_t(u->Id)])].push_back({u.get(), e.ToNode});
  // The rows' boxes by left edge, as the gaps move them only up and down: a line can only run
  // through those that reach into its columns.
  std::vector<std::vector<const TNode *>> byX(g.Layers.size());
  std::vector<int> widest(g.Layers.size(), 0);
  for (size_t r = 0; r < g.Layers.size(); ++r) {
    for (const TNode *v : g.Layers[r])
      if (!v->IsDummy) {
        byX[r].push_back(v);
        widest[r] = std::max(widest[r], v->W);
      }
    std::sort(byX[r].begin(), byX[r].end(), [](const TNode *a, const TNode *b) { return a->X < b->X; });
  }
  auto through = [&](const TDrawnLines::TLine &l, size_t q) {
    const std::vector<const TNode *> &row = byX[q];
    auto it =
        std::upper_bound(row.begin(), row.end(), l.x0 - widest[q], [](int x, const TNode *v) { return x < v->X; });
    for (; it != row.end() && (*it)->X < l.x1; ++it)
      if (TDrawnLines::Passes(l, *it))
        return true;
    return false;
  };
  // Only whether some line runs through a box decides, so the search ends at the first; the
  // line found last is tried first, as it mostly still runs through one.
  std::vector<size_t> lastFound(g.Layers.size(), 0);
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
  std::vector<int> grown(g.Layers.size(), 0), gaps(g.Layers.size(), 0);
  auto growTo = [&](size_t r, int gap) {
    for (size_t q = r + 1; q < g.Layers.size(); ++q)
      for (TNode *v : g.Layers[q])
        v->Y += gap - grown[r];
    grown[r] = gap;
  };
  bool any = false;
  for (size_t r = 0; r + 1 < g.Layers.size(); ++r) {
    if (!anyThrough(r))
      continue;
    int clear = 0;
    for (int gap = g.VSpacing / 2; gap <= kMaxRowGap && clear == 0; gap *= 2) {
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
      drawn->Lay(g.Layers);
    else
      drawn.emplace(g.Nodes, g.Layers, false);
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
  for (size_t r = 0; r + 1 < g.Layers.size(); ++r)
    growTo(r, gaps[r]);
  if (better(countsIfBetter()))
    return;
  // Some gap makes longer lines cross more or run through other boxes: each is tried alone.
  for (size_t r = 0; r + 1 < g.Layers.size(); ++r)
    growTo(r, 0);
  for (size_t r = 0; r + 1 < g.Layers.size(); ++r) {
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

} // namespace kiv
