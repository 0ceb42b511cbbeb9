#pragma once
// The exact number of crossings between the edges of neighbouring layers, as the layers are
// ordered. The crossing reduction keeps the order that counts fewest.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <vector>

namespace kiv {

class TCrossingCounter {
public:
  // The crossings of all neighbouring layers.
  int Count(std::vector<TNodeList> &layers);
  // The crossings between the edges from upper to lower, in the layers' order.
  int CountLayers(TNodeList &upper, TNodeList &lower);

private:
  std::vector<int> ends_, tree_;
};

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

} // namespace kiv
