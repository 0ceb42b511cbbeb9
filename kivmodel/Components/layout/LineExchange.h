#pragma once
// Line routing, the last phase: the connections are drawn straight from border to border, so
// where a line runs is decided by where its boxes stand. Boxes are exchanged with their
// neighbours, moved within the free room beside them or to other gaps of their rows, wherever
// their drawn lines then cross fewer others and, where that is weighed, run through fewer
// boxes. The boxes stay in their rows and within the picture's frame as the passes began, and
// keep the spacing to their neighbours.
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <memory>
#include <utility>

namespace kiv {

class TLineExchange {
public:
  // The boxes and lines where they stand now; the graph itself is not kept, only its nodes,
  // which must outlive the exchange. A small diagram's exchange weighs the boxes its lines run
  // through as well as their crossings.
  TLineExchange(const TLayoutGraph &g, TDiagramSize size);
  ~TLineExchange();
  TLineExchange(const TLineExchange &) = delete;
  TLineExchange &operator=(const TLineExchange &) = delete;

  // Passes of exchanges and moves until one moves nothing; then, where clear is set and the
  // boxes lines run through are weighed, the step that takes lines out of boxes.
  void Run(int passes, bool clear);
  // Only the step that takes lines out of boxes, on the lines where they stand.
  void RunClear();
  // The crossings of the lines where they stand, and the boxes they run through.
  std::pair<long long, long long> Counts();

private:
  class TImpl;
  std::unique_ptr<TImpl> impl_;
};

} // namespace kiv
