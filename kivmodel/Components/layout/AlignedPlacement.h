#pragma once
// Coordinate assignment, aligned: each node joins the median neighbour of the layer before,
// so that long edges run straight; the vertical blocks are packed in all four directions and
// balanced. The placement whose drawn lines cross least is kept, of these and the placement
// by forces that SetXPositions left.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <vector>

namespace kiv {

// The centres of each node balanced between the four alignments, then those of each one.
std::vector<std::vector<long long>> AlignedCentres(const TLayoutGraph &g);

// The centres scaled into maxWidth where they need more (0: any width), then each row moved
// as little as gives every box its room; X set from them, the leftmost box at HSpacing.
void FitCentres(TLayoutGraph &g, std::vector<long long> centres, int maxWidth);

// Chooses between the placement by forces standing now and the aligned ones. A small diagram
// weighs the drawn lines (crossings, then boxes that lines across more than one gap run
// through, then how far the lines lean) and may spread a few times the widest row's room; a
// larger one weighs where the lines pass the rows, within the forces' width and spread, and
// keeps the width whose drawn lines cross less. Answers the drawn crossings of the placement
// kept (a small diagram: LLONG_MAX where no aligned placement fitted and the forces' was too
// wide, 0 without edges).
long long PreferStraightLines(TLayoutGraph &g, TDiagramSize size);

} // namespace kiv
