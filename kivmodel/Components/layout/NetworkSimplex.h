#pragma once
// Layer numbers with the shortest edges: every edge keeps pointing down by at least one layer,
// and the sum of the layers the edges span is as small as the pivots allowed reach (network
// simplex over a spanning tree of tight edges). Short edges need fewer dummy nodes, and the
// straight lines drawn for them pass fewer rows.
#include <utility>
#include <vector>

namespace kiv {

// rank holds a ranking of the acyclic graph on entry in which every edge points down (the
// longest-path layers), and the tightened one on return, in which each connected part's top
// layer is layer 0. Nodes without edges keep their rank. At most maxPivots exchanges of tree
// edges are made, each of which shortens the edges or keeps their length.
void TightenRanks(int nodes, const std::vector<std::pair<int, int>> &edges, std::vector<int> &rank,
                  long long maxPivots);

} // namespace kiv
