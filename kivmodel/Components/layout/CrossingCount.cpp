#include "kivmodel/Components/layout/CrossingCount.h"
#include <climits>

namespace kiv {

int TCrossingCounter::Count(std::vector<TNodeList> &layers) {
  int total = 0;
  for (size_t i = 0; i + 1 < layers.size(); ++i)
    total += CountLayers(layers[i], layers[i + 1]);
  return total;
}

int TCrossingCounter::CountLayers(TNodeList &upper, TNodeList &lower) {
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
  std::vector<int> &sorted = sorted_;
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

} // namespace kiv
