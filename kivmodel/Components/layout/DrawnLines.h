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
#include <cmath>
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

// The first of the sorted v[0..n) whose key is not below x.
template <class T, class Key> const T *FirstNotBelow(const T *v, size_t n, int x, Key key) {
  return std::partition_point(v, v + n, [&](const T &e) { return key(e) < x; });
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
              bool moving = true);

  // Places the lines where the boxes stand now and files them in the bands of the rows; lines
  // only scored are laid out again this way after the boxes moved, keeping what was allocated.
  void Lay(const std::vector<TNodeList> &layers);

  // Whether a line runs through the inside of a box.
  static bool Passes(const TLine &l, const TNode *v);

  // The boxes line k runs through where it stands now.
  int ThroughsOf(int k) const;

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
  int LinesThrough(const TNode *v, const std::vector<int> &set);

  // All lines', or those of lines that pass more than one gap between rows.
  long long TotalThroughs(bool acrossRows = false, long long atMost = LLONG_MAX) const;

  // Files v where it stands now, keeping its row in order: the boxes between its old and new
  // place shift by one. v is found by the left edge it was filed with.
  void MoveBox(const TNode *v);

  const std::vector<int> &LinesOf(const TNode *v) const { return linesOf_[size_t(v->Id)]; }
  int Count() const { return int(lines_.size()); }
  const TLine &Line(int k) const { return lines_[size_t(k)]; }
  // The crossings line k has where it is filed.
  int KnownCount(int k) const { return int(partners_[size_t(k)].size()); }

  // The line between two boxes where they stand.
  static TLine Between(TNode *a, TNode *b);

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
  void Keep(const std::vector<int> &set, std::vector<TLine> &out) const;
  void PutBack(const std::vector<int> &set, const std::vector<TLine> &kept);

  // Files the set's lines in the bands where they now stand.
  void Refile(const std::vector<int> &set);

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
      // The set's own lines were passed by the search: those of two boxes are tested against
      // each other, those of one box never cross.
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
  long long CrossingsOf(const std::vector<int> &set, long long limit, const TNode *a, const TNode *b);

  // All crossings where the lines are filed, from the pairs kept.
  long long KnownTotal() const;

  // The same where the lines are filed, from the pairs kept: a pair within the set is in
  // both its lines' lists and counts once.
  long long KnownCrossingsOf(const std::vector<int> &set);

  // Drops the crossings the set's lines have where they are filed.
  void Uncount(const std::vector<int> &set);

  // Counts the crossings of the set's lines where they stand, after Uncount.
  void Count(const std::vector<int> &set, const TNode *a, const TNode *b) {
    VisitCrossings(set, a, b, [&](int k, int m) { Pair(k, m); });
  }

  // All crossings; each line learns the lines it crosses.
  // A count alone, for lines that will not move, keeps no partners.
  // A count alone may also end once it passes atMost, which is all a comparison with atMost needs.
  long long Total(bool keepPartners = true, long long atMost = LLONG_MAX);

private:
  // Lines k and m cross: each list learns the other, and where in the other's list it stands.
  void Pair(int k, int m);

  // Takes the entry at place i out of line m's list, the last entry filling its place; the line
  // that entry names learns its new place.
  void DropPartner(int m, int i);

  struct TStretch {
    int x0, x1, line, band;
  };
  // A class's stretches sorted by their left ends, and the longest ever filed there, which
  // bounds how far left of a window an overlapping one can begin.
  struct TClassList {
    std::vector<TStretch> items;
    int longest = 0;
  };

  // Stretches are kept by length, each length class sorted by its left ends, so that a window
  // of the class's greatest length finds those that overlap: up to 2048 pixels, 16384... Most
  // lines of a diagram are in the first class, whose few more entries per window cost less
  // than a further list to search.
  static constexpr int kShortest = 2048, kClassStep = 3;

  static constexpr auto LeftEnd = [](const TStretch &st) { return st.x0; };

  static size_t ClassOf(const TStretch &st) {
    size_t c = 0;
    while (c < 7 && st.x1 - st.x0 > (kShortest << (kClassStep * c)))
      ++c;
    return c;
  }

  // A band's lines of a box with at least kHubLines, its hub, are filed in a bucket of their
  // own, which the box's own lines pass by, as they cannot cross; the others in one of hub -1.
  // On diagrams where many classes point to a few, a line of such a box would otherwise meet
  // each of the box's other lines in every band it passes.
  static constexpr int kHubLines = 32;
  struct TBucket {
    int hub;
    std::vector<TClassList> classes; // by length class
  };
  // The bucket of the band where a line's stretch is filed: its hub's, or the common one.
  TBucket &BucketOf(const TStretch &st);
  void File(const TStretch &st, bool sorted = false);

  // The places in the set of the lines of a alone (side 0) and of b alone (side 1): lines that
  // share a box never cross, so a line of the set can only cross those of the other side, and
  // one that joins both (side 2) none of the set. Only a set of many lines is split; a few are
  // all tested against each other, which costs less.
  static constexpr size_t kSplitLines = 16;
  bool SplitSides(const std::vector<int> &set, const TNode *a, const TNode *b);

  // Calls f (m) for each line m not yet met in this visit, filed with a stretch that overlaps
  // st, but for the lines of the hubs given (boxes a and b, or -1), which it passes by; ends
  // once f sets stop_.
  template <class F> void Query(const TStretch &st, int a, int b, F f) {
    for (const TBucket &bucket : bands_[size_t(st.band)]) {
      if (bucket.hub >= 0 && (bucket.hub == a || bucket.hub == b))
        continue;
      for (const TClassList &cls : bucket.classes) {
        const auto &list = cls.items;
        const TStretch *it = FirstNotBelow(list.data(), list.size(), st.x0 - cls.longest, LeftEnd);
        for (const TStretch *const end = list.data() + list.size(); it != end && it->x0 <= st.x1; ++it) {
          const int m = it->line;
          if (it->x1 < st.x0 || tag_[size_t(m)] >= visit_)
            continue;
          tag_[size_t(m)] = visit_;
          f(m);
          if (stop_)
            return;
        }
      }
    }
  }

  int BandOf(int y) const {
    const auto it = std::upper_bound(bandTop_.begin(), bandTop_.end(), y);
    return it == bandTop_.begin() ? 0 : int(it - bandTop_.begin()) - 1;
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
      f(TStretch{int(std::floor(std::min(a, b))) - 1, int(std::ceil(std::max(a, b))) + 1, k, j});
      a = b;
    }
  }

  void Stretches(const TLine &l, int k, std::vector<TStretch> &out) const;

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
  std::vector<std::vector<TBucket>> bands_;      // band: its buckets
  std::vector<int> hubOf_;                       // line: the hub whose bucket holds it, or -1
  std::vector<int> side_;                        // SplitSides: each place's side
  std::vector<size_t> sideAt_[2];                // SplitSides: each side's places, ascending
  std::vector<std::vector<TStretch>> stretches_; // each line's, as filed
  std::vector<std::vector<int>> partners_;       // the lines each line crosses where they are filed
  std::vector<std::vector<int>> partnerAt_;      // the place of each partner's entry for the line in its list
  // A line's tag is the last visit that met it. The set's own lines (and, in a total count,
  // those done) are tagged above every visit of the call, so that all its visits pass them by.
  std::vector<long long> tag_;
  long long visit_ = 0;
  bool stop_ = false;
  std::vector<std::vector<TNode *>> boxes_; // band: the boxes of the row it starts, by left edge
  // Each box's left edge as filed in boxes_. A box tried at other places alone is filed again
  // only when it moves: the lines it joins never run through it, so where it is filed meanwhile
  // changes no count.
  std::vector<int> filedX_;
  std::vector<int> widest_; // band: its widest box
};

} // namespace kiv
