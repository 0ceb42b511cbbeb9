#pragma once
// Cycle removal, the first phase: edges are turned until no directed cycle is left, so that
// every connection can run downwards. Afterwards the graph is acyclic; nodes and layers are
// as they were.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <utility>
#include <vector>

namespace kiv {

// The edges a removal turned, in turn: each its node's index and the out-edge's place.
using TTurns = std::vector<std::pair<int, int>>;

// Passes of a strongly-connected-component search, each turning one edge in every cycle it
// finds, the edge whose turning frees the most (an only out-edge first), until none is left.
// Past a bounded number of passes the back edges of one search turn at once. The turns are
// recorded where turns is given.
void BreakCyclesScored(TLayoutGraph &g, TTurns *turns = nullptr);

// The back edges of one depth-first search turned at once: fewer edges turn than by passes.
void BreakCyclesAlongSearch(TLayoutGraph &g, TTurns *turns = nullptr);

// The turns recorded on a graph rebuilt from the same copy, turned again in the same order:
// the graph comes out as the recording removal left it, without searching again.
void ReplayTurns(TLayoutGraph &g, const TTurns &turns);

} // namespace kiv
