#pragma once
// The texts of all connections of a diagram (roles, multiplicities, relations) placed together,
// so that no two lie on each other and none lies on a box, whatever order the connections were
// made or are painted in.
#include "kivmodel/Components/ConnectionGeometry.h"

namespace kiv {

// Each text keeps the place its connection gives it where that place lies a pixel off every box,
// clear of every text placed before it and inside the area (the picture of the diagram);
// otherwise it takes the nearest such place, off its line on its own side first. The
// connections are taken in an order given by their end points and texts alone.
void PlaceLabels(const QVector<TConnectionShape *> &shapes, const QVector<TRect> &boxes, const TRect &area);

// PlaceLabels that keeps its last result: a canvas is painted far more often than its boxes,
// lines or texts change, and a paint of any part places every text.
class TLabelPlacer {
public:
  void Place(const QVector<TConnectionShape *> &shapes, const QVector<TRect> &boxes, const TRect &area);

private:
  QVector<qint64> input_; // what the last places were computed from
  QVector<TRect> output_; // the places, text by text
};

} // namespace kiv
