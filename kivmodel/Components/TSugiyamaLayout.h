#pragma once
// Layered (Sugiyama-style) layout: cycle removal, longest-path layers, dummy nodes on long
// edges, barycentre sweeps with an exact crossing count, and force-driven X passes. While
// crossings are left: two more layerings (cycles broken along one depth-first search with
// parents lowered to their children, and layers that make the edges shortest), of which the
// one whose lines as drawn cross less is kept; median sweeps with adjacent exchanges, then
// each node sifted to its best place in its layer; aligned placements that keep long edges
// straight within the same width; and last, boxes exchanged or moved within their rows where
// the lines as drawn then cross fewer others.
#include "kivmodel/Components/TKivLayout.h"
#include <QSize>
#include <QString>
#include <climits>
#include <memory>
#include <tuple>
#include <vector>

class QWidget;

namespace kiv {

struct TNode;

struct TEdge {
  TNode *FromNode;
  TNode *ToNode;
};

struct TNode {
  int Id = 0;
  std::vector<TEdge> InEdges, OutEdges;
  int Rank = 0;
  int Order = 0;
  int COrder = 0;
  float Weight = 0;
  bool IsDummy = false;
  bool IsObject = false;
  int X = 0, Y = 0, H = 0, W = 0;
  QWidget *Control = nullptr;
  int Input = -1; // index of the node in the graph handed to SetGraph
  TNode *ChainFrom = nullptr, *ChainTo = nullptr; // a dummy's long edge: its two boxes
  QString Name;
  int NameNr = 0;
};

using TNodeList = std::vector<TNode *>;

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
  void SetGraph(const std::vector<GraphNode> &nodes, const std::vector<std::pair<int, int>> &edges,
                bool hasSelfLoop);
  void RunPhases();
  // The computed top-left corner of each node of SetGraph.
  std::vector<std::pair<int, int>> Positions() const;
  int CrossingCount() { return CountCrossings(); }
  // The crossings of the connections drawn as straight lines between the boxes' centres.
  int LineCrossings();
  // The crossings of the connections as drawn: straight from border to border, once per pair.
  int DrawnCrossings() const;
  // The boxes the lines as drawn run through without joining them, each line and box once.
  int DrawnThroughs() const;
  int LayerCount() const { return int(Layers.size()); }
  // Whether every order of the layers leaves crossings; the nodes need only be ranked.
  bool CrossingsForced() const;

  int HSpacing = 20, VSpacing = 40;

private:
  void Clear();
  struct TNodeCopy;
  void RebuildFrom(const std::vector<TNodeCopy> &copy, const std::vector<std::pair<int, int>> &edges);
  void LayOutOnBothLayerings(const std::vector<TNodeCopy> &copy, const std::vector<std::pair<int, int>> &edges);
  void BuildGraph();
  TNode *AddNode(int w, int h, bool isObject, const QString &name);
  void AddEdge(TNode *u, TNode *v);
  // The longest-path layers, with boxes moved down next to their successors, or tightened to
  // the shortest edges.
  enum class TRanking { LongestPath, ParentsLowered, Tightened };
  void RankNodes(TRanking ranking);
  void FillLayers();
  void LowerParents();
  QSize BoxesSize() const;
  long long BoxesArea() const;
  void MakeAcyclic();
  void StrongConnect(TNode *v);
  void ReverseEdge(TNode *u, int k);
  void ReverseBackEdges();
  void LongestPathLayering();
  void TopologicalSort();
  void AddDummyNodes();
  // Barycentre rounds; they also end after patience rounds without a better order.
  void OrderingPhase(int patience);
  void SortLayer(TNodeList &layer);
  void RestoreOrder(const std::vector<int> &saved);
  // Each part of the graph that no edge joins to the rest kept together in every layer, where
  // that lowers best, the crossings of the layers' order.
  void KeepPartsTogether(int &best);
  // Median rounds with exchanges; they end after patience rounds without a better order.
  void RefineOrdering(int patience);
  void MedianSweep(int iteration);
  void GatherNeighbourOrders();
  // A node's gathered neighbour positions: above from up to down, below from down to end.
  struct TNeighbourLists {
    const int *up, *down, *end;
  };
  TNeighbourLists ListsOf(const TNode *v) const;
  void GatherUpperOrders(const TNode *v);
  void GatherLowerOrders(const TNode *v);
  void Transpose(bool swapTies);
  void Sift();
  int CountCrossings();
  int CountLayerCrossings(TNodeList &upper, TNodeList &lower);
  // Rows placed, then boxes moved along their drawn lines.
  void PositioningPhase();
  void PlaceBoxes();
  void MoveAlongLines();
  void SetYPositions();
  void SetXPositions();
  // Where both widths are tried (a larger diagram), answers the drawn crossings of the one kept,
  // else -1.
  long long PreferStraightLines();
  int LineX(const TNode *d) const;
  std::vector<std::vector<long long>> AlignedCentres() const;
  void FitCentres(std::vector<long long> centres, int maxWidth);
  // The passes along the drawn lines, then the step that takes lines out of boxes.
  void ExchangeAlongLines();
  void OpenRowGaps();
  // The drawn lines' crossings, counted on only until they pass atMost.
  long long DrawnCrossingsUpTo(long long atMost) const;
  // The drawn lines' crossings and the boxes they run through.
  std::pair<long long, long long> DrawnCounts() const;
  void Normalize();
  void ApplyPositions();

  struct TNodeCopy {
    int W, H;
    bool IsObject;
    QString Name;
    int NameNr;
    QWidget *Control;
    int Input;
  };

  std::vector<std::unique_ptr<TNode>> Nodes;
  std::vector<TNodeList> Layers;
  // Cycle removal state.
  struct TDfsStruct {
    bool Visited = false, Removed = false;
    int DfsNum = 0, DfsLow = 0;
  };
  std::vector<TDfsStruct> dfs_;
  std::vector<TNode *> stack_, comp_;
  std::vector<int> compMark_;
  std::vector<int> layerMid_;
  std::vector<int> nbList_, nbStart_, nbSplit_; // exchange passes: neighbours' positions
  std::vector<int> nbCursor_;
  std::vector<int> ends_, sortedEnds_, tree_;    // crossing count buffers
  std::vector<int> xCentre_, xFirst_, xNeighbours_; // force-driven placing
  std::vector<TNodeList> lineLayers_;            // the rows as the lines pass them
  std::vector<std::pair<int, TNode *>> lineKeys_, lineKeysBuffer_;
  TNodeList sortBuffer_;                         // the rows' sorts
  std::vector<int> medianOrders_;                // median sweeps
  std::vector<std::pair<float, TNode *>> medianMovable_, medianBuffer_;
  std::vector<char> medianFixed_;
  bool small_ = false;   // laid out in full on both layerings, and spread wider
  bool wide_ = false;    // a larger diagram that refines and places its tightened layers in any case
  bool refined_ = false; // crossings were left after the barycentre sweeps
  int orderBest_ = 0;    // the layer crossings of the order kept
  // A small diagram's: the drawn crossings of the placement kept (LLONG_MAX where none fitted).
  long long placedCrossings_ = 0;
  int visitCounter_ = 0, cycleCounter_ = 0, compCounter_ = 0;
  // The edges the first cycle search turned, in turn: each its node and the out-edge's place.
  std::vector<std::pair<int, int>> acyclicTurns_;
  bool recordTurns_ = false;
};

} // namespace kiv
