#pragma once
// Layering, the second phase: every node of the acyclic graph gets a layer (Rank) below all
// its predecessors; then long edges are split by dummy nodes, one a layer, and the layers are
// filled. Afterwards every edge joins two neighbouring layers, and Order is each node's place
// in its layer.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <cstddef>

namespace kiv {

enum class TRanking {
  // Each node one layer below its lowest predecessor (the nodes sorted topologically first).
  LongestPath,
  // The longest-path layers with every box that has edges below moved down next to them, so
  // that a parent stands right above its children.
  ParentsLowered,
  // The layers that make the edges shortest in all: fewer dummy nodes, and lines that pass
  // fewer rows.
  Tightened,
};

// Sets each node's Rank; renumbers Nodes in topological order.
void RankNodes(TLayoutGraph &g, TRanking ranking);

// The nodes the graph will have once its long edges are split, dummies included.
size_t NodesWithDummies(const TLayoutGraph &g);

// Splits the long edges by dummy nodes and fills Layers. Nodes without any edge fill the
// thinnest layers, rows of 16 at most.
void FillLayers(TLayoutGraph &g);

} // namespace kiv
