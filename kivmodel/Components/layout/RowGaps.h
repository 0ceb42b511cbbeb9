#pragma once
// Line routing, lines off boxes: a line between neighbouring rows that runs through a box of
// either row enters its own box from the side, or leaves it below a box beside it. The rows
// move apart, each gap as little as clears its lines, where that takes lines out of boxes and
// makes none cross more. Boxes move only down, whole rows together; X and the order stay.
#include "kivmodel/Components/layout/LayoutGraph.h"

namespace kiv {

void OpenRowGaps(TLayoutGraph &g);

} // namespace kiv
