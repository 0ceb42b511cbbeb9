#include "kivmodel/Components/layout/DrawnLines.h"

namespace kiv {

long long DrawnCrossings(const TLayoutGraph &g, long long atMost) {
  TDrawnLines lines(g.Nodes, g.Layers, false);
  return lines.Total(false, atMost);
}

long long DrawnThroughs(const TLayoutGraph &g) {
  const TDrawnLines lines(g.Nodes, g.Layers, false);
  return lines.TotalThroughs();
}

std::pair<long long, long long> DrawnCounts(const TLayoutGraph &g) {
  TDrawnLines lines(g.Nodes, g.Layers, false);
  return {lines.Total(false), lines.TotalThroughs()};
}

} // namespace kiv
