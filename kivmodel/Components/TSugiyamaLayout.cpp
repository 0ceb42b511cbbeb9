/*
 * Runs the layered layout for a diagram and carries data into and out of it. For a canvas, Execute
 * reads the visible boxes and connections into graph_, lets the phases compute places there and
 * then moves the widgets. SetGraph fills the same graph from plain data, and Positions reads the
 * result back by the caller's indices. Both ways of filling clear graph_ first, so one object
 * holds one graph at a time. The graph must be filled before the phases run, and places and counts
 * are read after them.
 */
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
#include "platform/DiagramPainter.h"
#include "platform/Exception.h"
#include "util/SilentLog.h"
#include <QHash>
#include <algorithm>
#include <climits>

namespace kiv {

TKivLayout *TKivLayout::CreateLayout(TKivConnectPanel *aPanel) { return new TSugiyamaLayout(aPanel); }

TSugiyamaLayout::TSugiyamaLayout(TKivConnectPanel *aPanel) : TKivLayout(aPanel) {}

TSugiyamaLayout::~TSugiyamaLayout() = default;

// Widgets are moved only in the last step, so an Exception from the first two leaves the boxes in
// place. Other exception types pass through to the caller.
void TSugiyamaLayout::Execute() {
  try {
    BuildGraph();
    RunPhases();
    ApplyPositions();
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TSugiyamaLayout.Execute"));
  }
}

namespace {

// One trailing CR LF is dropped before measuring. A text with nothing else gives 0 x 0, which the
// caller takes as no text.
QSize TextSize(const QFont &font, const QString &s) {
  const QString text = s.endsWith(QLatin1String("\r\n")) ? s.chopped(2) : s;
  return text.isEmpty() ? QSize(0, 0) : MeasureText(font, text);
}

} // namespace

// The texts of an association stand between its two boxes, beyond the figures at its ends: the
// rows, and the boxes of a row, stand far enough apart for the texts at both ends and the
// relation between them, whichever way the line runs.
void TSugiyamaLayout::LeaveRoomForTexts(const TConnection &c, const QFont &font, TLayoutGraph &g) {
  const QSize ma = TextSize(font, c.MultiplicityA), ra = TextSize(font, c.RoleA), mb = TextSize(font, c.MultiplicityB),
              rb = TextSize(font, c.RoleB),
              rel = TextSize(font, QString(c.Relation).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
  if (ma.isEmpty() && ra.isEmpty() && mb.isEmpty() && rb.isEmpty() && rel.isEmpty())
    return;
  constexpr int figures = 30 + 20, margin = 12; // the longest figure at each end, and air
  // Multiplicity and role at one end count by the larger of the two, not their sum. With every
  // text 16 high this gives 20 + 20 + 16 = 56, and the row spacing becomes at least 50 + 56 + 12 =
  // 118.
  const int high = std::max(ma.height(), ra.height()) + 4 + std::max(mb.height(), rb.height()) + 4 + rel.height();
  const int wide = std::max(ma.width(), ra.width()) + 6 + std::max(mb.width(), rb.width()) + 6 + rel.width();
  g.VSpacing = std::max(g.VSpacing, figures + high + margin);
  g.HSpacing = std::max(g.HSpacing, figures + wide + margin);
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
    // ApplyPositions finds the widget again through this pointer, and the edges below find their
    // nodes by it.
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
    LeaveRoomForTexts(*c, Panel->font(), g);
    // An ancestor stands above its descendants and a class above its instances; every other
    // connection runs from its source down to its target.
    if (c->ConnectStyle == csNormal || c->ArrowStyle == asInstanceOf)
      g.AddEdge(nodeOf(c->FTo), nodeOf(c->FFrom));
    else
      g.AddEdge(nodeOf(c->FFrom), nodeOf(c->FTo));
  }
}

void TSugiyamaLayout::ApplyPositions() {
  // Dummies only carry long edges through the layers and have no widget to move.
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
    // Keeps the caller's index with the node, so Positions does not depend on the order of Nodes.
    n->Input = int(i);
  }
  // Pairs with an index out of range and self loops are dropped: with three nodes, (0, 3) and (1,
  // 1) add no edge.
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
      // Grows on demand because nodes may come in any order: Input 4 met first makes five entries,
      // the others 0, 0 until their node is reached.
      if (int(out.size()) <= n->Input)
        out.resize(size_t(n->Input) + 1);
      out[size_t(n->Input)] = {n->X, n->Y};
    }
  return out;
}

int TSugiyamaLayout::CrossingCount() { return TCrossingCounter().Count(graph_.Layers); }

// The kiv:: prefix is needed because the member of the same name hides the free function.
int TSugiyamaLayout::LineCrossings() { return kiv::LineCrossings(graph_); }

// The count is capped at INT_MAX before the cast, so a huge one cannot wrap to a wrong int.
int TSugiyamaLayout::DrawnCrossings() const { return int(std::min<long long>(INT_MAX, kiv::DrawnCrossings(graph_))); }

int TSugiyamaLayout::DrawnThroughs() const { return int(std::min<long long>(INT_MAX, kiv::DrawnThroughs(graph_))); }

} // namespace kiv
