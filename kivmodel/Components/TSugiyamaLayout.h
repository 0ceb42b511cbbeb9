#pragma once
// The layered (Sugiyama-style) layout of a class diagram. The work is done by the phases in
// layout/, run by the recipe of layout/LayoutStrategy; this class reads the canvas's boxes and
// connections into the graph and writes the boxes' places back.
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <QString>

class QFont;
#include <utility>
#include <vector>

namespace kiv {

class TConnection;

class TSugiyamaLayout : public TKivLayout {
public:
  explicit TSugiyamaLayout(TKivConnectPanel *aPanel = nullptr);
  ~TSugiyamaLayout() override;

  // Lays out the canvas's visible boxes; failures are logged silently and move no box.
  void Execute() override;

  // The same layout on a graph given directly (tests, benchmark). Edges run from the upper
  // to the lower node; a self loop only widens the spacing. Throws on failure.
  struct GraphNode {
    int W = 0, H = 0;
    bool IsObject = false;
    QString Name; // for object boxes: the name with its trailing number
  };
  void SetGraph(const std::vector<GraphNode> &nodes, const std::vector<std::pair<int, int>> &edges, bool hasSelfLoop);
  // The full pipeline, or the phases alone without the passes stacked on them.
  void RunPhases();
  void RunPlainPhases();
  // The computed top-left corner of each node of SetGraph.
  std::vector<std::pair<int, int>> Positions() const;
  // The crossings of the layers' order.
  int CrossingCount();
  // The crossings of the connections drawn as straight lines between the boxes' centres.
  int LineCrossings();
  // The crossings of the connections as drawn: straight from border to border, once per pair.
  int DrawnCrossings() const;
  // The boxes the lines as drawn run through without joining them, each line and box once.
  int DrawnThroughs() const;
  int LayerCount() const { return int(graph_.Layers.size()); }
  const TLayoutGraph &Graph() const { return graph_; }

private:
  void BuildGraph();
  static void LeaveRoomForTexts(const TConnection &c, const QFont &font, TLayoutGraph &g);
  void ApplyPositions();

  TLayoutGraph graph_;
};

} // namespace kiv
