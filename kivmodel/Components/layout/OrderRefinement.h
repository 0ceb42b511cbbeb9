#pragma once
// Crossing reduction, the third phase, second part: what the barycentre sweeps leave is
// refined by median sweeps with exchanges of neighbours, then each node is sifted to its best
// place within a stretch of its layer, and last the graph's unjoined parts are kept apart.
// Every step keeps an order only where it crosses no more than the order it began with.
#include "kivmodel/Components/layout/LayoutGraph.h"

namespace kiv {

// best: the crossings of the layers' order on entry. Median rounds end after patience rounds
// without a better order.
void RefineOrder(TLayoutGraph &g, int best, int patience);

} // namespace kiv
