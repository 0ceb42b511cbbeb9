#pragma once
// The graph every phase of the layered layout works on: the boxes and the dummy nodes of long
// edges, their edges, and the layers. Each phase takes the graph as the phase before left it
// and leaves a drawing that is valid for its own stage (see ARCHITECTURE.md).
#include <QSize>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace kiv {

// How much work the diagram's size affords the phases that ask: a small diagram weighs its lines
// as drawn (crossings, the boxes they run through, how far they lean), a large one what is
// cheaper to count.
enum class TDiagramSize { Small, Large };

struct TNode;

struct TEdge {
  TNode *FromNode;
  TNode *ToNode;
};

struct TNode {
  int Id = 0; // the node's index in Nodes
  std::vector<TEdge> InEdges, OutEdges;
  int Rank = 0;   // layer, 0 at the top
  int Order = 0;  // place within its layer
  int COrder = 0; // place in the lower layer of a crossing count
  float Weight = 0;
  bool IsDummy = false;
  bool IsObject = false;
  int X = 0, Y = 0, H = 0, W = 0;
  QWidget *Control = nullptr;
  int Input = -1;                                 // index of the node in the graph given to the layout
  TNode *ChainFrom = nullptr, *ChainTo = nullptr; // a dummy's long edge: its two boxes
  QString Name;
  int NameNr = 0;
};

using TNodeList = std::vector<TNode *>;

struct TLayoutGraph {
  std::vector<std::unique_ptr<TNode>> Nodes;
  std::vector<TNodeList> Layers;
  int HSpacing = 20, VSpacing = 40;

  // An object's trailing number is cut off its name into NameNr; a number too large throws.
  TNode *AddNode(int w, int h, bool isObject, const QString &name);
  void AddEdge(TNode *u, TNode *v);
  void Clear();
  // The boxes' bounding size (dummies left out), and its area.
  QSize BoxesSize() const;
  long long BoxesArea() const;
};

// The graph as it was given, kept so that each layering can start again from it.
class TGraphCopy {
public:
  explicit TGraphCopy(const TLayoutGraph &g);
  // The nodes and edges as they were copied; the spacing stays as it is.
  void RebuildInto(TLayoutGraph &g) const;

private:
  struct TNodeCopy {
    int W, H;
    bool IsObject;
    QString Name;
    int NameNr;
    QWidget *Control;
    int Input;
  };
  std::vector<TNodeCopy> nodes_;
  std::vector<std::pair<int, int>> edges_;
};

// Each node's neighbours above, then below, in one array: node id's upper neighbours from
// First[id] to Split[id], its lower ones on to First[id + 1], each side in the order of its row.
struct TNeighbourTable {
  std::vector<int> List, First, Split;
};

// Fills the table with value (neighbour) of each node's neighbours (its Id, its Order): walking
// the rows from the left appends every node to its neighbours' lists in the order of the rows,
// so that nothing needs sorting.
template <class Value> void GatherNeighbours(const TLayoutGraph &g, TNeighbourTable &t, Value value) {
  const size_t n = g.Nodes.size();
  t.First.assign(n + 1, 0);
  t.Split.assign(n, 0);
  for (const auto &v : g.Nodes)
    t.First[size_t(v->Id) + 1] = int(v->InEdges.size() + v->OutEdges.size());
  for (size_t i = 0; i < n; ++i)
    t.First[i + 1] += t.First[i];
  t.List.resize(size_t(t.First[n]));
  std::vector<int> up(n), down(n);
  for (const auto &v : g.Nodes) {
    const size_t id = size_t(v->Id);
    up[id] = t.First[id];
    down[id] = t.Split[id] = t.First[id] + int(v->InEdges.size());
  }
  for (const TNodeList &layer : g.Layers)
    for (const TNode *v : layer) {
      for (const TEdge &e : v->OutEdges)
        t.List[size_t(up[size_t(e.ToNode->Id)]++)] = value(v);
      for (const TEdge &e : v->InEdges)
        t.List[size_t(down[size_t(e.FromNode->Id)]++)] = value(v);
    }
}

// The room a node takes in a row: a dummy none beyond the spacing.
inline int Room(const TNode *v) { return v->IsDummy ? 0 : v->W; }

} // namespace kiv
