#pragma once
// The drawn-line index, the measure of the last phase: the connections as the diagram draws
// them, one straight line from border to border per pair of boxes, filed so that the
// crossings of a line and the boxes it runs through are found without testing every pair.
// The placement choice, the rows moved apart and the exchanges along the lines weigh their
// moves by it.
#include "kivmodel/Components/ConnectionGeometry.h"
#include "kivmodel/Components/layout/LayoutGraph.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kiv {

// The drawn lines' crossings, counted on only until they pass atMost.
long long DrawnCrossings(const TLayoutGraph &g, long long atMost = LLONG_MAX);
// The boxes the drawn lines run through without joining them, each line and box once.
long long DrawnThroughs(const TLayoutGraph &g);
// Both counts.
std::pair<long long, long long> DrawnCounts(const TLayoutGraph &g);

// The first of the sorted v[0..n) whose key is not below x, as std::lower_bound finds it, but
// halving without a branch: the comparisons of the line searches are too even to foresee.
template <class T, class Key> const T *FirstNotBelow(const T *v, size_t n, int x, Key key) {
  while (n > 1) {
    const size_t half = n / 2;
    v += half * size_t(key(v[half - 1]) < x);
    n -= half;
  }
  return v + (n == 1 && key(*v) < x);
}

// The connections as the diagram draws them: one straight line from border to border per pair
// of boxes. Two lines can only cross where both pass the same band of the picture (a row and
// the gap below it) and their stretches within that band overlap, so each band keeps the
// stretches of its lines sorted by their left end, and a line is tested only against the lines
// whose stretches overlap its own. Each line also keeps the lines it crosses, which a moved line
// is tested against first.
class TDrawnLines {
public:
  struct TLine {
    TNode *a, *b;
    QPoint p, q;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // bounds
    long long dx = 0, dy = 0;           // q - p
  };

  // Lines only scored (not moved) keep neither each box's lines nor each line's stretches.
  TDrawnLines(const std::vector<std::unique_ptr<TNode>> &nodes, const std::vector<TNodeList> &layers,
              bool moving = true)
      : moving_(moving) {
    std::vector<std::pair<int, int>> pairs;
    for (const auto &u : nodes) {
      if (u->IsDummy)
        continue;
      for (const TEdge &e : u->OutEdges) {
        const TNode *t = e.ToNode->IsDummy ? e.ToNode->ChainTo : e.ToNode;
        if (t && t != u.get())
          pairs.push_back(std::minmax(u->Id, t->Id));
      }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    lines_.reserve(pairs.size());
    if (moving)
      linesOf_.resize(nodes.size());
    // The lines of a box with many are filed apart, which a line of that box passes by.
    std::vector<int> count(nodes.size(), 0);
    for (auto [a, b] : pairs)
      ++count[size_t(a)], ++count[size_t(b)];
    hubOf_.reserve(pairs.size());
    for (auto [a, b] : pairs)
      hubOf_.push_back(count[size_t(a)] >= kHubLines ? a : count[size_t(b)] >= kHubLines ? b : -1);
    for (auto [a, b] : pairs) {
      const int k = int(lines_.size());
      lines_.push_back({nodes[size_t(a)].get(), nodes[size_t(b)].get(), {}, {}, 0, 0, 0, 0, 0, 0});
      if (moving) {
        linesOf_[size_t(a)].push_back(k);
        linesOf_[size_t(b)].push_back(k);
      }
    }
    tag_.assign(lines_.size(), 0);
    filedX_.assign(nodes.size(), 0);
    if (moving)
      stretches_.resize(lines_.size());
    Lay(layers);
  }

  // Places the lines where the boxes stand now and files them in the bands of the rows; lines
  // only scored are laid out again this way after the boxes moved, keeping what was allocated.
  void Lay(const std::vector<TNodeList> &layers) {
    bandTop_.clear();
    for (const TNodeList &layer : layers) {
      int top = INT_MAX;
      for (const TNode *v : layer)
        if (!v->IsDummy)
          top = std::min(top, v->Y);
      if (top != INT_MAX && (bandTop_.empty() || top > bandTop_.back()))
        bandTop_.push_back(top);
    }
    bandOfY_.clear();
    TableBands();
    bands_.resize(bandTop_.size());
    for (auto &band : bands_)
      for (auto &bucket : band)
        for (auto &list : bucket.classes) {
          list.items.clear();
          list.longest = 0;
        }
    const bool moving = moving_;
    for (size_t k = 0; k < lines_.size(); ++k) {
      Place(int(k));
      if (moving) {
        Stretches(lines_[k], int(k), stretches_[k]);
        for (const TStretch &st : stretches_[k])
          File(st);
      } else {
        ForStretches(lines_[k], int(k), [&](const TStretch &st) { File(st); });
      }
    }
    for (auto &band : bands_)
      for (auto &bucket : band)
        for (auto &list : bucket.classes)
          std::sort(list.items.begin(), list.items.end(),
                    [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; });
    // Each row's boxes in the band it starts, by their left edges.
    boxes_.resize(bandTop_.size());
    for (auto &row : boxes_)
      row.clear();
    widest_.assign(bandTop_.size(), 0);
    for (const TNodeList &layer : layers)
      for (TNode *v : layer)
        if (!v->IsDummy) {
          const size_t band = size_t(BandOf(v->Y));
          boxes_[band].push_back(v);
          filedX_[size_t(v->Id)] = v->X;
          widest_[band] = std::max(widest_[band], v->W);
        }
    for (auto &row : boxes_)
      std::sort(row.begin(), row.end(), [](const TNode *a, const TNode *b) { return a->X < b->X; });
  }

  // Whether a line runs through the inside of a box.
  static bool Passes(const TLine &l, const TNode *v) {
    if (v == l.a || v == l.b || v->X >= l.x1 || v->X + v->W <= l.x0 || v->Y >= l.y1 || v->Y + v->H <= l.y0)
      return false;
    // The part of the line within the box's columns and rows, clipped from both ends.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
      if (p == 0)
        return q > 0;
      const double r = q / p;
      if (p < 0) {
        if (r >= t1)
          return false;
        t0 = std::max(t0, r);
      } else {
        if (r <= t0)
          return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    const double dx = double(l.dx), dy = double(l.dy);
    return clip(-dx, l.p.x() - v->X) && clip(dx, v->X + v->W - l.p.x()) && clip(-dy, l.p.y() - v->Y) &&
           clip(dy, v->Y + v->H - l.p.y()) && t1 > t0;
  }

  // The boxes line k runs through where it stands now.
  int ThroughsOf(int k) const {
    int c = 0;
    ForBoxesThrough(k, [&](const TNode *) { ++c; });
    return c;
  }

  // Calls f (v) for each box v that line k runs through where it stands now.
  template <class F> void ForBoxesThrough(int k, F f) const {
    const TLine &l = lines_[size_t(k)];
    ForStretches(l, k, [&](const TStretch &st) {
      const std::vector<TNode *> &row = boxes_[size_t(st.band)];
      auto filed = [&](const TNode *v) { return filedX_[size_t(v->Id)]; };
      const TNode *const *it = FirstNotBelow(row.data(), row.size(), st.x0 - widest_[size_t(st.band)], filed);
      for (const TNode *const *end = row.data() + row.size(); it != end && filed(*it) <= st.x1; ++it)
        if (Passes(l, *it))
          f(*it);
    });
  }

  // Calls f (m) for each line m that runs through box v where it is filed.
  template <class F> void ForLinesThrough(const TNode *v, F f) {
    ++visit_;
    stop_ = false;
    Query(TStretch{v->X - 1, v->X + v->W + 1, -1, BandOf(v->Y)}, v->Id, -1, [&](int m) {
      if (Passes(lines_[size_t(m)], v))
        f(m);
    });
  }

  // The lines that run through box v where they are filed, but for those of the set, which
  // holds v's own.
  int LinesThrough(const TNode *v, const std::vector<int> &set) {
    int c = 0;
    ++visit_;
    for (int k : set)
      tag_[size_t(k)] = visit_;
    stop_ = false;
    Query(TStretch{v->X - 1, v->X + v->W + 1, -1, BandOf(v->Y)}, v->Id, -1,
          [&](int m) { c += Passes(lines_[size_t(m)], v); });
    return c;
  }

  // All lines', or those of lines that pass more than one gap between rows.
  long long TotalThroughs(bool acrossRows = false, long long atMost = LLONG_MAX) const {
    long long c = 0;
    for (size_t k = 0; k < lines_.size() && c <= atMost; ++k)
      if (!acrossRows || std::abs(BandOf(lines_[k].a->Y) - BandOf(lines_[k].b->Y)) > 1)
        c += ThroughsOf(int(k));
    return c;
  }

  // Files v where it stands now, keeping its row in order: the boxes between its old and new
  // place shift by one. v is found by the left edge it was filed with.
  void MoveBox(const TNode *v) {
    int &filed = filedX_[size_t(v->Id)];
    if (filed == v->X)
      return;
    std::vector<TNode *> &row = boxes_[size_t(BandOf(v->Y))];
    auto edge = [&](const TNode *u) { return filedX_[size_t(u->Id)]; };
    auto at = row.begin() + (FirstNotBelow(row.data(), row.size(), filed, edge) - row.data());
    while (*at != v)
      ++at;
    filed = v->X;
    auto before = [&](const TNode *a, const TNode *b) { return edge(a) < edge(b); };
    if (at + 1 != row.end() && !before(v, at[1]))
      std::rotate(at, at + 1, std::upper_bound(at + 1, row.end(), v, before));
    else
      std::rotate(std::upper_bound(row.begin(), at, v, before), at, at + 1);
  }

  const std::vector<int> &LinesOf(const TNode *v) const { return linesOf_[size_t(v->Id)]; }
  int Count() const { return int(lines_.size()); }
  const TLine &Line(int k) const { return lines_[size_t(k)]; }
  // The crossings line k has where it is filed.
  int KnownCount(int k) const { return int(partners_[size_t(k)].size()); }

  // The line between two boxes where they stand.
  static TLine Between(TNode *a, TNode *b) {
    TLine l{a, b, {}, {}, 0, 0, 0, 0, 0, 0};
    Place(l);
    return l;
  }

  // Recomputes a line's ends from its boxes' current places; the bands learn of them by Refile.
  void Place(int k) { Place(lines_[size_t(k)]); }
  static void Place(TLine &l) {
    const TRect ra{l.a->X, l.a->Y, l.a->X + l.a->W, l.a->Y + l.a->H};
    const TRect rb{l.b->X, l.b->Y, l.b->X + l.b->W, l.b->Y + l.b->H};
    const QPoint ca = getCenter(ra), cb = getCenter(rb);
    l.p = BorderPoint(ca, cb, ra);
    l.q = BorderPoint(cb, ca, rb);
    l.x0 = std::min(l.p.x(), l.q.x());
    l.x1 = std::max(l.p.x(), l.q.x());
    l.y0 = std::min(l.p.y(), l.q.y());
    l.y1 = std::max(l.p.y(), l.q.y());
    l.dx = l.q.x() - l.p.x();
    l.dy = l.q.y() - l.p.y();
  }

  // The set's lines as placed now, to be put back without placing them again.
  void Keep(const std::vector<int> &set, std::vector<TLine> &out) const {
    out.clear();
    for (int k : set)
      out.push_back(lines_[size_t(k)]);
  }
  void PutBack(const std::vector<int> &set, const std::vector<TLine> &kept) {
    for (size_t i = 0; i < set.size(); ++i)
      lines_[size_t(set[i])] = kept[i];
  }

  // Files the set's lines in the bands where they now stand.
  void Refile(const std::vector<int> &set) {
    for (int k : set) {
      // A line's stretches as filed are found by their left ends in their length classes.
      for (const TStretch &old : stretches_[size_t(k)]) {
        auto &list = BucketOf(old).classes[ClassOf(old)].items;
        auto it = list.begin() + (FirstNotBelow(list.data(), list.size(), old.x0, LeftEnd) - list.data());
        while (it != list.end() && it->line != k)
          ++it;
        if (it != list.end())
          list.erase(it);
      }
      Stretches(lines_[size_t(k)], k, stretches_[size_t(k)]);
      for (const TStretch &st : stretches_[size_t(k)])
        File(st, true);
    }
  }

  // Calls f (k, m) for every crossing of a line k of the set with a line m, each crossing once.
  // The set's own lines are taken where they stand now, the others where they were filed.
  // f may set stop_ to end the visit early. The set holds the lines of box a, or of a and b.
  template <class F> void VisitCrossings(const std::vector<int> &set, const TNode *a, const TNode *b, F f) {
    const long long done = visit_ + (long long)set.size() + 1;
    const bool split = b && SplitSides(set, a, b);
    stop_ = false;
    for (int k : set)
      tag_[size_t(k)] = done;
    for (size_t i = 0; i < set.size() && !stop_; ++i) {
      const int k = set[i];
      const TLine &l = lines_[size_t(k)];
      ++visit_;
      ForStretches(l, k, [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)]))
            f(k, m);
        });
      });
      if (split && side_[i] < 2)
        for (const size_t j : sideAt_[1 - side_[i]]) {
          if (j >= i || stop_)
            break;
          if (Cross(l, lines_[size_t(set[j])]))
            f(set[j], k);
        }
      else if (b && !split)
        for (size_t j = 0; j < i && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[j])]))
            f(set[j], k);
    }
    visit_ = done;
  }

  // The crossings that involve at least one of the given lines, each counted once; counting
  // ends at limit, which is all a comparison with limit needs. Most lines that crossed one of
  // the set where it was filed still cross it where it stands now, so those are tested first,
  // without a search, which then passes them by: a count that reaches the limit, as most do,
  // ends after few searches. The set holds the lines of box a, or of a and b.
  long long CrossingsOf(const std::vector<int> &set, long long limit, const TNode *a, const TNode *b) {
    const long long done = visit_ + (long long)set.size() + 1;
    const bool split = b && SplitSides(set, a, b);
    for (int k : set)
      tag_[size_t(k)] = done;
    long long c = 0;
    stop_ = false;
    for (size_t i = 0; i < set.size() && !stop_; ++i) {
      const TLine &l = lines_[size_t(set[i])];
      for (int m : partners_[size_t(set[i])])
        if (tag_[size_t(m)] != done && CrossApart(l, lines_[size_t(m)]) && ++c >= limit) {
          stop_ = true;
          break;
        }
    }
    // The set comes with the lines that crossed most first; those that crossed least are
    // searched first, as the pairs kept covered less of theirs.
    for (size_t i = set.size(); i-- > 0 && !stop_;) {
      const int k = set[i];
      const TLine &l = lines_[size_t(k)];
      ++visit_;
      for (int m : partners_[size_t(k)])
        if (tag_[size_t(m)] != done)
          tag_[size_t(m)] = visit_;
      ForStretches(l, k, [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)]) && ++c >= limit)
            stop_ = true;
        });
      });
      if (split && side_[i] < 2) {
        const std::vector<size_t> &other = sideAt_[1 - side_[i]];
        for (auto j = std::upper_bound(other.begin(), other.end(), i); j != other.end() && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[*j])]) && ++c >= limit)
            stop_ = true;
      } else if (b && !split) {
        for (size_t j = i + 1; j < set.size() && !stop_; ++j)
          if (Cross(l, lines_[size_t(set[j])]) && ++c >= limit)
            stop_ = true;
      }
    }
    visit_ = done;
    return c;
  }

  // The places in the set of the lines of a alone (side 0) and of b alone (side 1): lines that
  // share a box never cross, so a line of the set can only cross those of the other side, and
  // one that joins both (side 2) none of the set; nor can the lines of one box alone. Only a
  // set of many lines is split; a few are all tested against each other, which costs less.
  bool SplitSides(const std::vector<int> &set, const TNode *a, const TNode *b) {
    if (set.size() < kSplitLines)
      return false;
    side_.resize(set.size());
    sideAt_[0].clear();
    sideAt_[1].clear();
    for (size_t i = 0; i < set.size(); ++i) {
      const TLine &l = lines_[size_t(set[i])];
      const bool ofA = l.a == a || l.b == a, ofB = l.a == b || l.b == b;
      side_[i] = ofA && ofB ? 2 : ofA ? 0 : 1;
      if (side_[i] < 2)
        sideAt_[side_[i]].push_back(i);
    }
    return true;
  }

  // All crossings where the lines are filed, from the pairs kept.
  long long KnownTotal() const {
    long long c = 0;
    for (const std::vector<int> &p : partners_)
      c += (long long)p.size();
    return c / 2;
  }

  // The same where the lines are filed, from the pairs kept: a pair within the set is in
  // both its lines' lists and counts once.
  long long KnownCrossingsOf(const std::vector<int> &set) {
    const long long own = ++visit_;
    long long c = 0;
    for (int k : set) {
      tag_[size_t(k)] = own;
      c += (long long)partners_[size_t(k)].size();
    }
    long long within = 0;
    for (int k : set)
      for (int m : partners_[size_t(k)])
        within += tag_[size_t(m)] == own;
    return c - within / 2;
  }

  // Drops the crossings the set's lines have where they are filed.
  void Uncount(const std::vector<int> &set) {
    const long long own = ++visit_;
    for (int k : set)
      tag_[size_t(k)] = own;
    for (int k : set) {
      const std::vector<int> &list = partners_[size_t(k)], &at = partnerAt_[size_t(k)];
      for (size_t i = 0; i < list.size(); ++i)
        // A pair within the set is in both lists, and each side drops its own entry.
        if (tag_[size_t(list[i])] != own)
          DropPartner(list[i], at[i]);
      partners_[size_t(k)].clear();
      partnerAt_[size_t(k)].clear();
    }
  }

  // Counts the crossings of the set's lines where they stand, after Uncount.
  void Count(const std::vector<int> &set, const TNode *a, const TNode *b) {
    VisitCrossings(set, a, b, [&](int k, int m) { Pair(k, m); });
  }

  // All crossings; each line learns the lines it crosses.
  // A count alone, for lines that will not move, keeps no partners.
  // A count alone may also end once it passes atMost, which is all a comparison with atMost needs.
  long long Total(bool keepPartners = true, long long atMost = LLONG_MAX) {
    // Each pair is tested once, from its first line: the lines done are tagged as a visit's
    // own set is, so that the later ones pass them by.
    if (keepPartners) {
      partners_.assign(lines_.size(), {});
      partnerAt_.assign(lines_.size(), {});
    }
    const long long done = visit_ + (long long)lines_.size() + 1;
    stop_ = false;
    long long c = 0;
    for (size_t k = 0; k < lines_.size() && !stop_; ++k) {
      const TLine &l = lines_[k];
      tag_[k] = done;
      ++visit_;
      ForStretches(l, int(k), [&](const TStretch &st) {
        if (stop_)
          return;
        Query(st, l.a->Id, l.b->Id, [&](int m) {
          if (Cross(l, lines_[size_t(m)])) {
            if (keepPartners)
              Pair(int(k), m);
            stop_ = ++c > atMost && !keepPartners;
          }
        });
      });
    }
    stop_ = false;
    visit_ = done;
    return c;
  }

private:
  // Lines k and m cross: each list learns the other, and where in the other's list it stands.
  void Pair(int k, int m) {
    std::vector<int> &pk = partners_[size_t(k)], &pm = partners_[size_t(m)];
    partnerAt_[size_t(k)].push_back(int(pm.size()));
    partnerAt_[size_t(m)].push_back(int(pk.size()));
    pk.push_back(m);
    pm.push_back(k);
  }

  // Takes the entry at place i out of line m's list, the last entry filling its place; the line
  // that entry names learns its new place.
  void DropPartner(int m, int i) {
    std::vector<int> &list = partners_[size_t(m)], &at = partnerAt_[size_t(m)];
    const size_t last = list.size() - 1;
    if (size_t(i) != last) {
      list[size_t(i)] = list[last];
      at[size_t(i)] = at[last];
      partnerAt_[size_t(list[size_t(i)])][size_t(at[size_t(i)])] = i;
    }
    list.pop_back();
    at.pop_back();
  }

  struct TStretch {
    int x0, x1, line, band;
  };
  // A class's stretches sorted by their left ends, and the longest ever filed there, which
  // bounds how far left of a window an overlapping one can begin.
  struct TClassList {
    std::vector<TStretch> items;
    int longest = 0;
  };
  // A band's lines of a box with at least kHubLines, its hub, are filed in a bucket of their
  // own, which the box's own lines pass by, as they cannot cross; the others in one of hub -1.
  static constexpr int kHubLines = 32;
  struct TBucket {
    int hub;
    std::vector<TClassList> classes; // by length class
  };

  // Stretches are kept by length, each length class sorted by its left ends, so that a window
  // of the class's greatest length finds those that overlap: up to 2048 pixels, 16384... Most
  // lines of a diagram are in the first class, whose few more entries per window cost less
  // than a further list to search.
  static constexpr int kShortest = 2048, kClassStep = 3;
  static constexpr size_t kWalkedList = 24, kSplitLines = 16;

  static constexpr auto LeftEnd = [](const TStretch &st) { return st.x0; };

  static size_t ClassOf(const TStretch &st) {
    size_t c = 0;
    while (c < 7 && st.x1 - st.x0 > (kShortest << (kClassStep * c)))
      ++c;
    return c;
  }

  // The bucket of the band where a line's stretch is filed: its hub's, or the common one.
  TBucket &BucketOf(const TStretch &st) {
    const int hub = hubOf_[size_t(st.line)];
    auto &buckets = bands_[size_t(st.band)];
    if (buckets.empty())
      buckets.push_back({-1, {}});
    if (hub < 0)
      return buckets[0];
    for (TBucket &b : buckets)
      if (b.hub == hub)
        return b;
    buckets.push_back({hub, {}});
    return buckets.back();
  }

  void File(const TStretch &st, bool sorted = false) {
    const size_t c = ClassOf(st);
    auto &band = BucketOf(st).classes;
    if (band.size() <= c)
      band.resize(c + 1);
    band[c].longest = std::max(band[c].longest, st.x1 - st.x0);
    auto &list = band[c].items;
    if (!sorted) {
      list.push_back(st);
      return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), st,
                                 [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; }),
                st);
  }

  // Calls f (m) for each line m not yet met in this visit, filed with a stretch that overlaps
  // st, but for the lines of the hubs given (boxes a and b, or -1), which it passes by; ends
  // once f sets stop_.
  template <class F> void Query(const TStretch &st, int a, int b, F f) {
    for (const TBucket &bucket : bands_[size_t(st.band)])
      if (bucket.hub < 0 || (bucket.hub != a && bucket.hub != b))
        if (QueryBucket(bucket.classes, st, f))
          return;
  }

  template <class F> [[gnu::always_inline]] inline bool QueryBucket(const std::vector<TClassList> &band, const TStretch &st, F f) {
    for (size_t c = 0; c < band.size(); ++c) {
      const auto &list = band[c].items;
      const int from = st.x0 - band[c].longest;
      // Most lists are short, where a walk from the start beats even a search without branches.
      const TStretch *it = list.data(), *const end = it + list.size();
      if (list.size() > kWalkedList)
        it = FirstNotBelow(it, list.size(), from, LeftEnd);
      else
        while (it != end && it->x0 < from)
          ++it;
      for (; it != end && it->x0 <= st.x1; ++it) {
        const int m = it->line;
        if (it->x1 < st.x0 || tag_[size_t(m)] >= visit_)
          continue;
        tag_[size_t(m)] = visit_;
        f(m);
        if (stop_)
          return true;
      }
    }
    return false;
  }

  [[gnu::always_inline]] inline int BandOf(int y) const {
    if (!bandOfY_.empty()) {
      const long long d = (long long)y - bandTop_[0];
      if (d < 0)
        return 0;
      if (d >= (long long)bandOfY_.size() << kBandCell)
        return int(bandTop_.size()) - 1;
      const int j = bandOfY_[size_t(d >> kBandCell)];
      return y >= bandTop_[size_t(j) + 1] ? j + 1 : j;
    }
    const auto it = std::upper_bound(bandTop_.begin(), bandTop_.end(), y);
    return it == bandTop_.begin() ? 0 : int(it - bandTop_.begin()) - 1;
  }

  // Every line looks up the bands of its ends each time it is placed: from a table of the band
  // where each cell of pixel rows begins, up to a height far beyond most pictures. A cell is
  // narrower than the least room of a row, so that a band begins within it at most once.
  void TableBands() {
    if (bandTop_.size() < 2 || (long long)bandTop_.back() - bandTop_[0] > kBandTable)
      return;
    for (size_t j = 0; j + 1 < bandTop_.size(); ++j)
      if (bandTop_[j + 1] - bandTop_[j] <= 1 << kBandCell)
        return;
    bandOfY_.resize(size_t((bandTop_.back() - bandTop_[0] + (1 << kBandCell) - 1) >> kBandCell));
    size_t j = 0;
    for (size_t c = 0; c < bandOfY_.size(); ++c) {
      const long long y = bandTop_[0] + ((long long)c << kBandCell);
      while (j + 2 < bandTop_.size() && bandTop_[j + 1] <= y)
        ++j;
      bandOfY_[c] = int(j);
    }
  }

  // The line's horizontal extent within each band it passes, a pixel wider on either side.
  template <class F> void ForStretches(const TLine &l, int k, F f) const {
    QPoint u = l.p, w = l.q;
    if (u.y() > w.y())
      std::swap(u, w);
    const int first = BandOf(u.y()), last = BandOf(w.y());
    // A line within one band takes its ends alone; the slope's division only where it passes more.
    if (first == last) {
      f(TStretch{std::min(u.x(), w.x()) - 1, std::max(u.x(), w.x()) + 1, k, first});
      return;
    }
    const double slope = w.y() == u.y() ? 0.0 : double(w.x() - u.x()) / double(w.y() - u.y());
    double a = u.x();
    for (int j = first; j <= last; ++j) {
      const double b = j == last ? double(w.x()) : u.x() + slope * (bandTop_[size_t(j + 1)] - u.y());
      f(TStretch{Floor(std::min(a, b)) - 1, Ceil(std::max(a, b)) + 1, k, j});
      a = b;
    }
  }

  // Rounding within the picture's coordinates, where a cast is exact and far cheaper than the
  // library's rounding.
  static int Floor(double x) {
    const int i = int(x);
    return double(i) > x ? i - 1 : i;
  }
  static int Ceil(double x) {
    const int i = int(x);
    return double(i) < x ? i + 1 : i;
  }

  void Stretches(const TLine &l, int k, std::vector<TStretch> &out) const {
    out.clear();
    ForStretches(l, k, [&](const TStretch &st) { out.push_back(st); });
  }

  // Whether two lines cross strictly inside both, as the diagram's own intersection test
  // decides it (the same cross products, in integers, exact at the coordinates of a picture).
  static int Cross(const TLine &u, const TLine &v) {
    if (v.x1 < u.x0 || v.x0 > u.x1 || v.y1 < u.y0 || v.y0 > u.y1)
      return 0;
    if (v.a == u.a || v.a == u.b || v.b == u.a || v.b == u.b)
      return 0;
    return Intersect(u, v);
  }

  // The same for lines known to share no box, as two that crossed once.
  static int CrossApart(const TLine &u, const TLine &v) {
    if (v.x1 < u.x0 || v.x0 > u.x1 || v.y1 < u.y0 || v.y0 > u.y1)
      return 0;
    return Intersect(u, v);
  }

  // The cross products of two lines whose bounds overlap.
  static int Intersect(const TLine &u, const TLine &v) {
    const long long ax = u.dx, ay = u.dy, bx = v.dx, by = v.dy;
    const long long cx = v.p.x() - u.p.x(), cy = v.p.y() - u.p.y();
    long long d = ax * by - ay * bx;
    if (d == 0)
      return 0;
    const long long sign = d < 0 ? -1 : 1;
    d *= sign;
    // Of the lines whose bounds overlap, most still pass each other, which the first parameter
    // mostly tells.
    const long long s = (cx * by - cy * bx) * sign;
    if (s <= 0 || s >= d)
      return 0;
    const long long t = (cx * ay - cy * ax) * sign;
    return t > 0 && t < d ? 1 : 0;
  }

  bool moving_;
  std::vector<TLine> lines_;
  std::vector<std::vector<int>> linesOf_;
  std::vector<int> bandTop_;
  static constexpr long long kBandTable = 1 << 24;
  static constexpr int kBandCell = 4; // 16 pixel rows
  std::vector<int> bandOfY_; // from the first band's top: the band where each cell begins, above the last band
  std::vector<std::vector<TBucket>> bands_; // band: its buckets
  std::vector<int> hubOf_;                  // line: the hub whose bucket holds it, or -1
  std::vector<std::vector<TStretch>> stretches_; // each line's, as filed
  std::vector<std::vector<int>> partners_; // the lines each line crosses where they are filed
  std::vector<std::vector<int>> partnerAt_; // the place of each partner's entry for the line in its list
  // A line's tag is the last visit that met it. The set's own lines (and, in a total count,
  // those done) are tagged above every visit of the call, so that all its visits pass them by.
  std::vector<long long> tag_;
  long long visit_ = 0;
  bool stop_ = false;
  std::vector<int> side_;                 // SplitSides: each place's side
  std::vector<size_t> sideAt_[2];         // SplitSides: each side's places, ascending
  std::vector<std::vector<TNode *>> boxes_; // band: the boxes of the row it starts, by left edge
  // Each box's left edge as filed in boxes_. A box tried at other places alone is filed again
  // only when it moves: the lines it joins never run through it, so where it is filed meanwhile
  // changes no count.
  std::vector<int> filedX_;
  std::vector<int> widest_;                 // band: its widest box
};

} // namespace kiv
