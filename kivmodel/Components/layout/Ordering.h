#pragma once
// Crossing reduction, the third phase, first part: the layers are sorted by the barycentres
// of each node's neighbours, sweeping down and up, and the order that crosses least is kept.
// Afterwards each layer is a permutation of its nodes with Order its place; nothing else moves.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <vector>

namespace kiv {

// At most 21 rounds of a downward and an upward sweep; they also end after patience rounds
// without a better order (a negative patience lets all rounds run). Answers the crossings of
// the order kept.
int OrderByBarycentres(TLayoutGraph &g, int patience = -1);

// Whether every order of the layers leaves crossings; the nodes need only be ranked.
bool CrossingsForced(const TLayoutGraph &g);

// Each part of the graph that no edge joins to the rest kept together in every layer, where
// that lowers best, the crossings of the layers' order; else the order stays.
void KeepPartsTogether(TLayoutGraph &g, int &best);

// Every node's Order from saved (by Id), and each layer sorted by it.
void RestoreOrder(TLayoutGraph &g, const std::vector<int> &saved);

} // namespace kiv
