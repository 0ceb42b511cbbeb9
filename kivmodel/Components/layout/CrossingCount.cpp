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
  // earlier ones whose lower end lies further right, which a binary indexed tree over the lower
  // layer counts, so that the count grows with the edges, not with their pairs.
  for (size_t i = 0; i < lower.size(); ++i)
    lower[i]->COrder = int(i);
  const int size = int(lower.size());
  TPositionCounts counts(tree_, lower.size());
  long long total = 0, seen = 0;
  for (TNode *u : upper) {
    ends_.clear();
    for (const TEdge &e : u->OutEdges) {
      const int l = e.ToNode->COrder;
      if (l >= 0 && l < size && lower[size_t(l)] == e.ToNode)
        ends_.push_back(l);
    }
    // A node's own edges never cross each other.
    for (const int l : ends_)
      total += seen - counts.AtMost(l);
    for (const int l : ends_) {
      counts.Add(l);
      ++seen;
    }
  }
  return int(std::min<long long>(total, INT_MAX));
}

} // namespace kiv
