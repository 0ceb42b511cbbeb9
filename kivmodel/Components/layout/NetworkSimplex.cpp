#include "kivmodel/Components/layout/NetworkSimplex.h"
#include <algorithm>
#include <climits>

namespace kiv {

namespace {

// An arc of the network: rank (head) - rank (tail) >= minLength, at a cost of weight a layer.
struct TArc {
  int tail, head, minLength;
  long long weight;
};

// The spanning forest of tight edges and the cut values of its edges. A tree edge's cut value
// is the number of edges from its tail's side to its head's side less those the other way:
// where it is negative, lengthening the edge and shortening one that runs the other way
// across the cut shortens the edges in all.
class TRankSimplex {
public:
  TRankSimplex(int nodes, const std::vector<TArc> &arcs, std::vector<int> &rank) : n_(nodes), rank_(rank) {
    const int m = int(arcs.size());
    tail_.resize(size_t(m));
    head_.resize(size_t(m));
    minLength_.resize(size_t(m));
    weight_.resize(size_t(m));
    std::vector<int> degree(size_t(n_) + 1, 0);
    for (int e = 0; e < m; ++e) {
      tail_[size_t(e)] = arcs[size_t(e)].tail;
      head_[size_t(e)] = arcs[size_t(e)].head;
      minLength_[size_t(e)] = arcs[size_t(e)].minLength;
      weight_[size_t(e)] = arcs[size_t(e)].weight;
      ++degree[size_t(tail_[size_t(e)]) + 1];
      ++degree[size_t(head_[size_t(e)]) + 1];
    }
    for (int v = 0; v < n_; ++v)
      degree[size_t(v) + 1] += degree[size_t(v)];
    first_ = degree;
    incident_.resize(size_t(2 * m));
    for (int e = 0; e < m; ++e) {
      incident_[size_t(degree[size_t(tail_[size_t(e)])]++)] = e;
      incident_[size_t(degree[size_t(head_[size_t(e)])]++)] = e;
    }
    inTree_.assign(size_t(m), 0);
    cut_.assign(size_t(m), 0);
    treeOf_.assign(size_t(n_), {});
    par_.assign(size_t(n_), -1);
    low_.assign(size_t(n_), 0);
    lim_.assign(size_t(n_), 0);
    byLim_.assign(size_t(n_), -1);
  }

  void Run(long long maxPivots) {
    FeasibleTree();
    if (treeEdges_.empty())
      return;
    for (int root : roots_)
      CutValues(root);
    for (long long pivot = 0; pivot < maxPivots; ++pivot) {
      const int e = LeaveEdge();
      if (e < 0)
        break;
      const int f = EnterEdge(e);
      if (f < 0)
        break;
      Update(e, f);
    }
    Normalize();
  }

private:
  int Slack(int e) const {
    return rank_[size_t(head_[size_t(e)])] - rank_[size_t(tail_[size_t(e)])] - minLength_[size_t(e)];
  }
  int Other(int e, int v) const { return tail_[size_t(e)] == v ? head_[size_t(e)] : tail_[size_t(e)]; }
  const int *Begin(int v) const { return incident_.data() + first_[size_t(v)]; }
  const int *End(int v) const { return incident_.data() + first_[size_t(v) + 1]; }
  bool InSubtree(int sub, int v) const {
    return low_[size_t(sub)] <= lim_[size_t(v)] && lim_[size_t(v)] <= lim_[size_t(sub)];
  }

  void AddTreeEdge(int e) {
    inTree_[size_t(e)] = 1;
    treeOf_[size_t(tail_[size_t(e)])].push_back(e);
    treeOf_[size_t(head_[size_t(e)])].push_back(e);
  }

  // Grows a tree of tight edges from each node with edges not yet reached; where no tight edge
  // leaves the tree, the tree moves by the least slack of the edges that do, which makes that
  // edge tight and leaves every edge pointing down.
  void FeasibleTree() {
    std::vector<char> reached(size_t(n_), 0);
    std::vector<int> members;
    for (int s = 0; s < n_; ++s) {
      if (reached[size_t(s)] || Begin(s) == End(s))
        continue;
      roots_.push_back(s);
      members.assign(1, s);
      reached[size_t(s)] = 1;
      size_t grown = 0;
      for (;;) {
        for (; grown < members.size(); ++grown) {
          const int v = members[grown];
          for (const int *p = Begin(v); p != End(v); ++p) {
            const int w = Other(*p, v);
            if (!reached[size_t(w)] && Slack(*p) == 0) {
              reached[size_t(w)] = 1;
              AddTreeEdge(*p);
              treeEdges_.push_back(*p);
              members.push_back(w);
            }
          }
        }
        int best = -1, bestSlack = INT_MAX;
        for (int v : members)
          for (const int *p = Begin(v); p != End(v); ++p)
            if (!reached[size_t(Other(*p, v))] && Slack(*p) < bestSlack) {
              best = *p;
              bestSlack = Slack(*p);
            }
        if (best < 0)
          break;
        const int delta = reached[size_t(tail_[size_t(best)])] ? bestSlack : -bestSlack;
        for (int v : members)
          rank_[size_t(v)] += delta;
        // Every edge of the tree's nodes may have become tight.
        grown = 0;
      }
    }
  }

  // Numbers the subtree below v after its edge par in post-order from low: the subtree of a
  // node holds the numbers from its low to its lim.
  int Range(int v, int par, int low) {
    std::vector<TStep> &stack = rangeStack_;
    stack.clear();
    par_[size_t(v)] = par;
    low_[size_t(v)] = low;
    stack.push_back({v, 0});
    int lim = low;
    while (!stack.empty()) {
      TStep &top = stack.back();
      const std::vector<int> &tree = treeOf_[size_t(top.v)];
      if (top.next < int(tree.size())) {
        const int e = tree[size_t(top.next++)];
        if (e == par_[size_t(top.v)])
          continue;
        const int w = Other(e, top.v);
        par_[size_t(w)] = e;
        low_[size_t(w)] = lim;
        stack.push_back({w, 0});
        continue;
      }
      lim_[size_t(top.v)] = lim;
      byLim_[size_t(lim)] = top.v;
      ++lim;
      stack.pop_back();
    }
    return lim;
  }

  void CutValues(int root) {
    nextLim_ = Range(root, -1, nextLim_);
    // In post-order every edge below a node has its value before the node's own edge.
    for (int l = low_[size_t(root)]; l < lim_[size_t(root)]; ++l) {
      const int v = byLim_[size_t(l)];
      cut_[size_t(par_[size_t(v)])] = CutValueAbove(v);
    }
  }

  // The cut value of the edge above v, from the values of the tree edges below v.
  long long CutValueAbove(int v) const {
    const int f = par_[size_t(v)];
    const bool tailBelow = tail_[size_t(f)] == v;
    long long sum = 0;
    for (const int *p = Begin(v); p != End(v); ++p) {
      const int e = *p, other = Other(e, v);
      const bool inside = InSubtree(v, other);
      const long long w = weight_[size_t(e)];
      long long value = inside ? (inTree_[size_t(e)] ? cut_[size_t(e)] : 0) - w : w;
      // The edge counts for the cut when it runs the way f does across it, against it else.
      bool along = tailBelow ? head_[size_t(e)] == v : tail_[size_t(e)] == v;
      if (!inside)
        along = !along;
      sum += along ? value : -value;
    }
    return sum;
  }

  // A tree edge with a negative cut value: of the first few found from where the last search
  // ended, the most negative.
  int LeaveEdge() {
    const size_t count = treeEdges_.size();
    int best = -1, found = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t at = (searchFrom_ + i) % count;
      const int e = treeEdges_[at];
      if (cut_[size_t(e)] < 0) {
        if (best < 0 || cut_[size_t(e)] < cut_[size_t(best)]) {
          best = e;
          bestAt_ = at;
        }
        if (++found >= kSearchSize) {
          searchFrom_ = at + 1;
          return best;
        }
      }
    }
    searchFrom_ = 0;
    return best;
  }

  // The non-tree edge of least slack that crosses the cut of e the other way round.
  int EnterEdge(int e) {
    const int u = tail_[size_t(e)], v = head_[size_t(e)];
    // The side below e in the tree; the edge sought enters it where it holds e's tail and
    // leaves it where it holds e's head.
    const bool tailBelow = lim_[size_t(u)] < lim_[size_t(v)];
    const int sub = tailBelow ? u : v;
    int best = -1, bestSlack = INT_MAX;
    for (int l = low_[size_t(sub)]; l <= lim_[size_t(sub)] && bestSlack > 0; ++l) {
      const int x = byLim_[size_t(l)];
      for (const int *p = Begin(x); p != End(x); ++p) {
        const int g = *p;
        if (inTree_[size_t(g)] || (tailBelow ? head_[size_t(g)] : tail_[size_t(g)]) != x)
          continue;
        if (InSubtree(sub, Other(g, x)))
          continue;
        if (Slack(g) < bestSlack) {
          best = g;
          bestSlack = Slack(g);
        }
      }
    }
    return best;
  }

  void Update(int e, int f) {
    const int u = tail_[size_t(e)], v = head_[size_t(e)];
    const int delta = Slack(f);
    if (delta > 0) {
      // The side below e moves so that f becomes tight: up where it holds e's tail.
      const int sub = lim_[size_t(u)] < lim_[size_t(v)] ? u : v;
      const int move = sub == u ? -delta : delta;
      for (int l = low_[size_t(sub)]; l <= lim_[size_t(sub)]; ++l)
        rank_[size_t(byLim_[size_t(l)])] += move;
    }
    const long long cut = cut_[size_t(e)];
    const int lca = TreeUpdate(tail_[size_t(f)], head_[size_t(f)], cut, true);
    TreeUpdate(head_[size_t(f)], tail_[size_t(f)], cut, false);
    cut_[size_t(f)] = -cut;
    cut_[size_t(e)] = 0;
    // f takes e's place in the tree.
    inTree_[size_t(e)] = 0;
    for (int end : {u, v}) {
      std::vector<int> &t = treeOf_[size_t(end)];
      t.erase(std::find(t.begin(), t.end(), e));
    }
    AddTreeEdge(f);
    treeEdges_[bestAt_] = f;
    Range(lca, par_[size_t(lca)], low_[size_t(lca)]);
  }

  // Walks from v up to the first node whose subtree holds w, changing the cut values of the
  // edges passed by the value of the leaving edge; answers that node.
  int TreeUpdate(int v, int w, long long cut, bool dir) {
    while (!InSubtree(v, w)) {
      const int e = par_[size_t(v)];
      const bool d = v == tail_[size_t(e)] ? dir : !dir;
      cut_[size_t(e)] += d ? cut : -cut;
      v = lim_[size_t(tail_[size_t(e)])] > lim_[size_t(head_[size_t(e)])] ? tail_[size_t(e)] : head_[size_t(e)];
    }
    return v;
  }

  // Each tree's top layer becomes layer 0.
  void Normalize() {
    for (int root : roots_) {
      int top = INT_MAX;
      for (int l = low_[size_t(root)]; l <= lim_[size_t(root)]; ++l)
        top = std::min(top, rank_[size_t(byLim_[size_t(l)])]);
      for (int l = low_[size_t(root)]; l <= lim_[size_t(root)]; ++l)
        rank_[size_t(byLim_[size_t(l)])] -= top;
    }
  }

  static constexpr int kSearchSize = 30;
  const int n_;
  std::vector<int> &rank_;
  std::vector<int> tail_, head_, minLength_, first_, incident_;
  std::vector<long long> weight_;
  std::vector<char> inTree_;
  std::vector<long long> cut_;
  std::vector<std::vector<int>> treeOf_;
  std::vector<int> treeEdges_, roots_;
  std::vector<int> par_, low_, lim_, byLim_;
  struct TStep {
    int v, next;
  };
  std::vector<TStep> rangeStack_;
  size_t searchFrom_ = 0, bestAt_ = 0;
  int nextLim_ = 0;
};

} // namespace

void TightenRanks(int nodes, const std::vector<std::pair<int, int>> &edges, std::vector<int> &rank,
                  long long maxPivots) {
  std::vector<TArc> arcs;
  arcs.reserve(edges.size());
  for (auto [a, b] : edges)
    arcs.push_back({a, b, 1, 1});
  TRankSimplex simplex(nodes, arcs, rank);
  simplex.Run(maxPivots);
}

} // namespace kiv
