#include "kivmodel/Components/TSugiyamaLayout.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TPanelTransparent.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/layout/CrossingCount.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include "kivmodel/Components/layout/LayoutStrategy.h"
#include "kivmodel/Components/layout/Placement.h"
#include "kivmodel/Model/TModelEntity.h"
#include "platform/Exception.h"
#include "util/SilentLog.h"
#include <QHash>
#include <algorithm>
#include <climits>

namespace kiv {

TKivLayout *TKivLayout::CreateLayout(TKivConnectPanel *aPanel) { return new TSugiyamaLayout(aPanel); }

TSugiyamaLayout::TSugiyamaLayout(TKivConnectPanel *aPanel) : TKivLayout(aPanel) {}

TSugiyamaLayout::~TSugiyamaLayout() = default;

void TSugiyamaLayout::Execute() {
  try {
    BuildGraph();
    RunPhases();
    ApplyPositions();
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSugiyamaLayout.Execute"));
  }
}

void TSugiyamaLayout::BuildGraph() {
  TLayoutGraph &g = graph_;
  g.Clear();
  g.HSpacing = 20;
  g.VSpacing = 40;
  if (!Panel)
    return;
  for (QWidget *w : Panel->GetManagedObjects()) {
    if (!IsVisibleFlag(w))
      continue;
    auto *box = qobject_cast<TRtfdBox *>(w);
    const bool isObject = qobject_cast<TRtfdObject *>(w) != nullptr;
    QString name = box && box->Entity ? box->Entity->Name() : QString();
    TNode *n = g.AddNode(w->width(), w->height(), isObject, name);
    n->Control = w;
    w->setProperty("Tag", n->Id);
  }
  QHash<const QWidget *, TNode *> nodes;
  for (const auto &n : g.Nodes)
    nodes.insert(n->Control, n.get());
  auto nodeOf = [&](QWidget *w) { return nodes.value(w); };
  for (TConnection *c : Panel->GetConnections()) {
    if (!IsVisibleFlag(c->FFrom) || !IsVisibleFlag(c->FTo))
      continue;
    if (c->isRecursiv) {
      g.HSpacing = g.VSpacing = 80;
      continue;
    }
    // An ancestor stands above its descendants and a class above its instances; every other
    // connection runs from its source down to its target.
    if (c->ConnectStyle == csNormal || c->ArrowStyle == asInstanceOf)
      g.AddEdge(nodeOf(c->FTo), nodeOf(c->FFrom));
    else
      g.AddEdge(nodeOf(c->FFrom), nodeOf(c->FTo));
  }
}

void TSugiyamaLayout::ApplyPositions() {
  for (const auto &n : graph_.Nodes)
    if (!n->IsDummy && n->Control)
      n->Control->move(n->X, n->Y);
}

void TSugiyamaLayout::SetGraph(const std::vector<GraphNode> &nodes, const std::vector<std::pair<int, int>> &edges,
                               bool hasSelfLoop) {
  TLayoutGraph &g = graph_;
  g.Clear();
  g.HSpacing = hasSelfLoop ? 80 : 20;
  g.VSpacing = hasSelfLoop ? 80 : 40;
  for (size_t i = 0; i < nodes.size(); ++i) {
    TNode *n = g.AddNode(nodes[i].W, nodes[i].H, nodes[i].IsObject, nodes[i].Name);
    n->Input = int(i);
  }
  for (auto [a, b] : edges)
    if (a >= 0 && b >= 0 && a < int(nodes.size()) && b < int(nodes.size()) && a != b)
      g.AddEdge(g.Nodes[size_t(a)].get(), g.Nodes[size_t(b)].get());
}

void TSugiyamaLayout::RunPhases() { LayOutFull(graph_); }

void TSugiyamaLayout::RunPlainPhases() { LayOutPlain(graph_); }

std::vector<std::pair<int, int>> TSugiyamaLayout::Positions() const {
  std::vector<std::pair<int, int>> out;
  for (const auto &n : graph_.Nodes)
    if (!n->IsDummy && n->Input >= 0) {
      if (int(out.size()) <= n->Input)
        out.resize(size_t(n->Input) + 1);
      out[size_t(n->Input)] = {n->X, n->Y};
    }
  return out;
}

int TSugiyamaLayout::CrossingCount() { return TCrossingCounter().Count(graph_.Layers); }

int TSugiyamaLayout::LineCrossings() { return kiv::LineCrossings(graph_); }

int TSugiyamaLayout::DrawnCrossings() const { return int(std::min<long long>(INT_MAX, kiv::DrawnCrossings(graph_))); }

int TSugiyamaLayout::DrawnThroughs() const { return int(std::min<long long>(INT_MAX, kiv::DrawnThroughs(graph_))); }

} // namespace kiv
