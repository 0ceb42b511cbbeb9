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

struct TNode;

struct TEdge {
  TNode *FromNode;
  TNode *ToNode;
};

struct TNode {
  int Id = 0; // the node's index in Nodes
  std::vector<TEdge> InEdges, OutEdges;
  int Rank = 0;  // layer, 0 at the top
  int Order = 0; // place within its layer
  int COrder = 0; // place in the lower layer of a crossing count
  float Weight = 0;
  bool IsDummy = false;
  bool IsObject = false;
  int X = 0, Y = 0, H = 0, W = 0;
  QWidget *Control = nullptr;
  int Input = -1; // index of the node in the graph given to the layout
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

// The room a node takes in a row: a dummy none beyond the spacing.
inline int Room(const TNode *v) { return v->IsDummy ? 0 : v->W; }

} // namespace kiv
