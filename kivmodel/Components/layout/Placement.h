#pragma once
// Coordinate assignment, the fourth phase: rows get their Y from the top, then boxes their X,
// packed from the left and pulled towards their neighbours, or aligned so that long edges run
// straight (AlignedPlacement.h). Afterwards no two boxes of a row overlap and each keeps at
// least the spacing to its neighbour, in the order of the layer.
#include "kivmodel/Components/layout/LayoutGraph.h"

namespace kiv {

// Each layer a row: the first at VSpacing, each further one VSpacing below the tallest box of
// the row above.
void SetYPositions(TLayoutGraph &g);

// Packed from HSpacing, then passes in which blocks of neighbours move towards the mean of the
// pull of their edges, as far as the room beside them lets them; shorter, straighter lines.
void SetXPositions(TLayoutGraph &g);

// The leftmost box moved to HSpacing when it stands further right.
void Normalize(TLayoutGraph &g);
// The leftmost box moved to HSpacing from either side: the moves along the drawn lines may
// take a box beyond the left edge of the frame, where the canvas would cut it off.
void ToMargin(TLayoutGraph &g);

// The crossings of the connections drawn as straight lines between the boxes' centres, where
// the lines pass the rows: each dummy stands where its line passes.
int LineCrossings(const TLayoutGraph &g);

} // namespace kiv
