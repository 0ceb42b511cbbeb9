#include "kivmodel/Components/layout/CycleRemoval.h"
#include <algorithm>

namespace kiv {

namespace {

// Turns u's k-th out-edge.
void ReverseEdge(TLayoutGraph &g, TNode *u, int k, TTurns *turns) {
  if (turns)
    turns->push_back({u->Id, k});
  TNode *t = u->OutEdges[size_t(k)].ToNode;
  auto it = std::find_if(t->InEdges.begin(), t->InEdges.end(), [u](const TEdge &e) { return e.FromNode == u; });
  if (it != t->InEdges.end())
    t->InEdges.erase(it);
  u->OutEdges.erase(u->OutEdges.begin() + k);
  g.AddEdge(t, u);
}

// Strongly connected components in the manner of Tarjan, one pass from a root joined to every
// node; each component of more than one node has one edge turned.
class TCycleSearch {
public:
  TCycleSearch(TLayoutGraph &g, TTurns *turns) : g_(g), turns_(turns) {}

  // Answers the number of cycles found, one edge of each turned.
  int Pass(TNode &root) {
    const size_t n = g_.Nodes.size();
    stack_.clear();
    dfs_.assign(n + 1, TDfsStruct());
    compMark_.assign(n + 1, 0);
    visitCounter_ = 0;
    cycleCounter_ = 0;
    StrongConnect(&root);
    return cycleCounter_;
  }

private:
  struct TDfsStruct {
    bool Visited = false, Removed = false;
    int DfsNum = 0, DfsLow = 0;
  };

  void StrongConnect(TNode *v) {
    stack_.push_back(v);
    TDfsStruct &dv = dfs_[size_t(v->Id)];
    dv.DfsNum = dv.DfsLow = visitCounter_;
    dv.Visited = true;
    ++visitCounter_;
    for (size_t i = 0; i < v->OutEdges.size(); ++i) {
      TNode *w = v->OutEdges[i].ToNode;
      TDfsStruct &dw = dfs_[size_t(w->Id)];
      if (dw.Removed)
        continue;
      if (!dw.Visited) {
        StrongConnect(w);
        dfs_[size_t(v->Id)].DfsLow = std::min(dfs_[size_t(v->Id)].DfsLow, dfs_[size_t(w->Id)].DfsLow);
      } else {
        dfs_[size_t(v->Id)].DfsLow = std::min(dfs_[size_t(v->Id)].DfsLow, dw.DfsNum);
      }
    }
    if (dfs_[size_t(v->Id)].DfsLow != dfs_[size_t(v->Id)].DfsNum)
      return;
    // No search runs while the component is handled, so one buffer serves every call.
    std::vector<TNode *> &comp = comp_;
    comp.clear();
    ++compCounter_;
    TNode *p;
    do {
      p = stack_.back();
      stack_.pop_back();
      comp.push_back(p);
      dfs_[size_t(p->Id)].Removed = true;
      compMark_[size_t(p->Id)] = compCounter_;
    } while (p != v);
    if (comp.size() <= 1)
      return;
    ++cycleCounter_;
    // The edge turned frees the most: its target has many edges in, its source few out, and
    // an only out-edge leaves its source with no other way down.
    int best = -1;
    TNode *chosen = comp[0];
    int chosenK = 0;
    for (TNode *u : comp)
      for (size_t k = 0; k < u->OutEdges.size(); ++k) {
        TNode *t = u->OutEdges[k].ToNode;
        if (compMark_[size_t(t->Id)] != compCounter_)
          continue;
        int score = int(t->InEdges.size()) + int(u->InEdges.size()) - int(u->OutEdges.size());
        if (u->OutEdges.size() == 1)
          score += 50;
        if (score > best) {
          best = score;
          chosen = u;
          chosenK = int(k);
        }
      }
    if (!chosen->OutEdges.empty())
      ReverseEdge(g_, chosen, chosenK, turns_);
  }

  TLayoutGraph &g_;
  TTurns *turns_;
  std::vector<TDfsStruct> dfs_;
  std::vector<TNode *> stack_, comp_;
  std::vector<int> compMark_;
  int visitCounter_ = 0, cycleCounter_ = 0, compCounter_ = 0;
};

} // namespace

void BreakCyclesScored(TLayoutGraph &g, TTurns *turns) {
  const int n = int(g.Nodes.size());
  TNode root;
  root.Id = n;
  for (const auto &node : g.Nodes)
    root.OutEdges.push_back({&root, node.get()});
  TCycleSearch search(g, turns);
  for (int passes = 1;; ++passes) {
    const int cycles = search.Pass(root);
    if (cycles == 0)
      break;
    if (passes > 30) {
      // Beyond the pass limit the back edges of one search are turned at once, which leaves no
      // cycle, so the layout still finishes.
      BreakCyclesAlongSearch(g, turns);
      break;
    }
  }
}

void BreakCyclesAlongSearch(TLayoutGraph &g, TTurns *turns) {
  // Iterative depth-first search; an edge to a node still on the path is a back edge.
  const size_t n = g.Nodes.size();
  std::vector<int> state(n, 0); // 0 new, 1 on the path, 2 done
  std::vector<std::pair<TNode *, int>> back;
  for (const auto &start : g.Nodes) {
    if (state[size_t(start->Id)])
      continue;
    std::vector<std::pair<TNode *, size_t>> path{{start.get(), 0}};
    state[size_t(start->Id)] = 1;
    while (!path.empty()) {
      auto &[v, i] = path.back();
      if (i < v->OutEdges.size()) {
        TNode *w = v->OutEdges[i].ToNode;
        int k = int(i++);
        if (state[size_t(w->Id)] == 1)
          back.push_back({v, k});
        else if (state[size_t(w->Id)] == 0) {
          state[size_t(w->Id)] = 1;
          path.push_back({w, 0});
        }
      } else {
        state[size_t(v->Id)] = 2;
        path.pop_back();
      }
    }
  }
  // Turned from the highest place down so the remaining places stay valid.
  std::sort(back.begin(), back.end(),
            [](auto &a, auto &b) { return a.first != b.first ? a.first->Id < b.first->Id : a.second > b.second; });
  for (auto [u, k] : back)
    ReverseEdge(g, u, k, turns);
}

void ReplayTurns(TLayoutGraph &g, const TTurns &turns) {
  for (auto [u, k] : turns)
    ReverseEdge(g, g.Nodes[size_t(u)].get(), k, nullptr);
}

} // namespace kiv
