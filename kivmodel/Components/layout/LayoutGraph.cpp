/*
 * Builds the layout graph, measures its boxes and keeps a copy to start again from. Nodes owns the
 * nodes, while edges and layers hold plain pointers to them; the copy stores edges as Id pairs
 * instead, so it outlives a Clear.
 */
#include "kivmodel/Components/layout/LayoutGraph.h"
#include "platform/Exception.h"
#include <algorithm>
#include <climits>

namespace kiv {

TNode *TLayoutGraph::AddNode(int w, int h, bool isObject, const QString &name) {
  auto node = std::make_unique<TNode>();
  node->Id = int(Nodes.size());
  node->W = w;
  node->H = h;
  node->IsObject = isObject;
  node->Name = name;
  if (isObject) {
    // An object's trailing number orders objects of the same name numerically.
    int i = int(name.size());
    while (i > 0 && name[i - 1].isDigit())
      --i;
    // "box12" becomes Name "box" with NameNr 12; a number beyond int throws before the node joins
    // the graph.
    if (i < name.size()) {
      bool ok = false;
      node->NameNr = name.mid(i).toInt(&ok);
      if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(name.mid(i)));
      node->Name = name.left(i);
    }
  }
  Nodes.push_back(std::move(node));
  // Stays valid as Nodes grows, since only the owning pointers move.
  return Nodes.back().get();
}

void TLayoutGraph::AddEdge(TNode *u, TNode *v) {
  u->OutEdges.push_back({u, v});
  v->InEdges.push_back({u, v});
}

void TLayoutGraph::Clear() {
  Layers.clear();
  Nodes.clear();
}

QSize TLayoutGraph::BoxesSize() const {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto &v : Nodes)
    if (!v->IsDummy) {
      left = std::min(left, v->X);
      top = std::min(top, v->Y);
      right = std::max(right, v->X + v->W);
      bottom = std::max(bottom, v->Y + v->H);
    }
  // Without boxes, right is still INT_MIN, and subtracting would overflow.
  return right > left ? QSize(right - left, bottom - top) : QSize(0, 0);
}

long long TLayoutGraph::BoxesArea() const {
  const QSize s = BoxesSize();
  // Widened before multiplying: 50000 by 50000 exceeds int.
  return (long long)s.width() * s.height();
}

TGraphCopy::TGraphCopy(const TLayoutGraph &g) {
  for (const auto &n : g.Nodes) {
    nodes_.push_back({n->W, n->H, n->IsObject, n->Name, n->NameNr, n->Control, n->Input});
    // Outgoing lists alone are read, as every edge also stands in an incoming one.
    for (const TEdge &e : n->OutEdges)
      edges_.push_back({e.FromNode->Id, e.ToNode->Id});
  }
}

void TGraphCopy::RebuildInto(TLayoutGraph &g) const {
  g.Clear();
  for (const TNodeCopy &c : nodes_) {
    // Not made by AddNode, which would find no digits in the shortened name and leave NameNr at 0.
    auto node = std::make_unique<TNode>();
    node->Id = int(g.Nodes.size());
    node->W = c.W;
    node->H = c.H;
    node->IsObject = c.IsObject;
    node->Name = c.Name;
    node->NameNr = c.NameNr;
    node->Control = c.Control;
    node->Input = c.Input;
    g.Nodes.push_back(std::move(node));
  }
  for (auto [a, b] : edges_)
    g.AddEdge(g.Nodes[size_t(a)].get(), g.Nodes[size_t(b)].get());
}

} // namespace kiv
