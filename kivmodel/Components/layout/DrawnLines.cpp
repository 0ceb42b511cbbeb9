/*
 * Gathers the connections of a laid-out graph as one straight line per pair of boxes and counts
 * where those lines cross each other or run through boxes. The constructor collects the pairs and
 * Lay files them by row band; Query then finds the lines near a stretch, and the visit numbers in
 * tag_ keep a line from being met twice. Total with partners has to run before CrossingsOf, the
 * Known counts, Uncount or Count, since they all index the partner lists it sizes. To move lines
 * for good, Uncount takes their old pairs out, Refile renews their stretches and Count enters the
 * new pairs.
 */
#include "kivmodel/Components/layout/DrawnLines.h"
#include <algorithm>
#include <climits>

namespace kiv {

TDrawnLines::TDrawnLines(const std::vector<std::unique_ptr<TNode>> &nodes, const std::vector<TNodeList> &layers,
                         bool moving)
    : moving_(moving) {
  // Connections 3 to 5 and 5 to 3 both become the pair (3, 5), so the sort and unique below leave
  // one line for them. A long edge is followed from its first dummy through ChainTo to the box it
  // ends at; edges that leave dummies are skipped, or the same connection would be entered again.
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
  std::vector<int> count(nodes.size(), 0);
  for (auto [a, b] : pairs)
    ++count[size_t(a)], ++count[size_t(b)];
  hubOf_.reserve(pairs.size());
  // Where both boxes have enough lines, the one with the lower index is the hub: a line belongs to
  // one bucket, and a later search for it has to look in that same bucket.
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

void TDrawnLines::Lay(const std::vector<TNodeList> &layers) {
  bandTop_.clear();
  for (const TNodeList &layer : layers) {
    int top = INT_MAX;
    for (const TNode *v : layer)
      if (!v->IsDummy)
        top = std::min(top, v->Y);
    // A layer of dummies alone starts no band, nor does one whose top is not below the last
    // band's. The tops therefore ascend strictly, as the binary search in BandOf needs.
    if (top != INT_MAX && (bandTop_.empty() || top > bandTop_.back()))
      bandTop_.push_back(top);
  }
  bands_.resize(bandTop_.size());
  for (auto &band : bands_)
    for (auto &bucket : band)
      for (auto &list : bucket.classes) {
        // The buckets stay, as hubOf_ does not change after construction; clearing only their
        // lists keeps the memory for the next layout.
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
  // File appended without order above, so that one sort per list does here what an ordered
  // insertion per stretch would do at more cost. Query's binary search depends on it.
  for (auto &band : bands_)
    for (auto &bucket : band)
      for (auto &list : bucket.classes)
        std::sort(list.items.begin(), list.items.end(),
                  [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; });
  // Each row's boxes in the band it starts, by their left edges.
  boxes_.resize(bandTop_.size());
  for (auto &row : boxes_)
    row.clear();
  // ForBoxesThrough starts its search this far left of a stretch, because a wide box may begin
  // well before the stretch and still reach into it.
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

// A line that merely touches a border does not pass. Take a line from (0, 10) to (100, 10) and a
// box at (20, 0), 30 wide and 20 high: the left side gives t0 = 0.2, the right side t1 = 0.5, and
// the part between them lies inside, so the answer is true.
bool TDrawnLines::Passes(const TLine &l, const TNode *v) {
  if (v == l.a || v == l.b || v->X >= l.x1 || v->X + v->W <= l.x0 || v->Y >= l.y1 || v->Y + v->H <= l.y0)
    return false;
  // The part of the line within the box's columns and rows, clipped from both ends.
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {
    // The line runs parallel to this side, so it is either inside of it along its whole length or
    // not at all.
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

// A box is filed in one band and a line has one stretch per band, so no box is counted twice.
int TDrawnLines::ThroughsOf(int k) const {
  int c = 0;
  ForBoxesThrough(k, [&](const TNode *) { ++c; });
  return c;
}

// Tagging the set with the current visit makes Query take its lines as already met. The window
// reaches a pixel beyond the box on both sides, and Passes decides.
int TDrawnLines::LinesThrough(const TNode *v, const std::vector<int> &set) {
  int c = 0;
  ++visit_;
  for (int k : set)
    tag_[size_t(k)] = visit_;
  stop_ = false;
  Query(TStretch{v->X - 1, v->X + v->W + 1, -1, BandOf(v->Y)}, v->Id, -1,
        [&](int m) { c += Passes(lines_[size_t(m)], v); });
  return c;
}

// The limit is looked at between lines, so the result may exceed atMost by more than one; past the
// limit it tells only that there are more.
long long TDrawnLines::TotalThroughs(bool acrossRows, long long atMost) const {
  long long c = 0;
  for (size_t k = 0; k < lines_.size() && c <= atMost; ++k)
    if (!acrossRows || std::abs(BandOf(lines_[k].a->Y) - BandOf(lines_[k].b->Y)) > 1)
      c += ThroughsOf(int(k));
  return c;
}

void TDrawnLines::MoveBox(const TNode *v) {
  int &filed = filedX_[size_t(v->Id)];
  if (filed == v->X)
    return;
  std::vector<TNode *> &row = boxes_[size_t(BandOf(v->Y))];
  auto edge = [&](const TNode *u) { return filedX_[size_t(u->Id)]; };
  // Several boxes may share a left edge, so the search gives the first of them and the walk goes
  // on to v itself. The box must be filed in this row, or the walk would leave it.
  auto at = row.begin() + (FirstNotBelow(row.data(), row.size(), filed, edge) - row.data());
  while (*at != v)
    ++at;
  // Set before the rotations, since the comparison reads v's new edge through filedX_. With edges
  // 0, 100, 200, 300 and the second box moved to 250, the next edge is not above 250, so the box
  // passes it and the row reads 0, 200, 250, 300.
  filed = v->X;
  auto before = [&](const TNode *a, const TNode *b) { return edge(a) < edge(b); };
  if (at + 1 != row.end() && !before(v, at[1]))
    std::rotate(at, at + 1, std::upper_bound(at + 1, row.end(), v, before));
  else
    std::rotate(std::upper_bound(row.begin(), at, v, before), at, at + 1);
}

TDrawnLines::TLine TDrawnLines::Between(TNode *a, TNode *b) {
  TLine l{a, b, {}, {}, 0, 0, 0, 0, 0, 0};
  Place(l);
  return l;
}

void TDrawnLines::Keep(const std::vector<int> &set, std::vector<TLine> &out) const {
  out.clear();
  for (int k : set)
    out.push_back(lines_[size_t(k)]);
}

// The set must be the one given to Keep, in the same order, as the lines are matched by place.
void TDrawnLines::PutBack(const std::vector<int> &set, const std::vector<TLine> &kept) {
  for (size_t i = 0; i < set.size(); ++i)
    lines_[size_t(set[i])] = kept[i];
}

void TDrawnLines::Refile(const std::vector<int> &set) {
  for (int k : set) {
    // A line's stretches as filed are found by their left ends in their length classes.
    for (const TStretch &old : stretches_[size_t(k)]) {
      // The old stretch leads to its band, bucket and length class. The class's longest is not
      // lowered when it goes, which can only widen later search windows.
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

long long TDrawnLines::CrossingsOf(const std::vector<int> &set, long long limit, const TNode *a, const TNode *b) {
  // Each line of the set takes at most one visit number. With visit_ at 10 and three lines, the
  // visits are 11 to 13 and done is 14, so the set's tags stay above them all.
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
    // These partners were tested in the first loop, so the search must skip them or their
    // crossings would count twice. The set's own lines keep their higher tag.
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
      // Only places after i are tested, so a pair within the set counts once, from its earlier
      // line.
      for (auto j = std::upper_bound(other.begin(), other.end(), i); j != other.end() && !stop_; ++j)
        if (Cross(l, lines_[size_t(set[*j])]) && ++c >= limit)
          stop_ = true;
    } else if (b && !split) {
      for (size_t j = i + 1; j < set.size() && !stop_; ++j)
        if (Cross(l, lines_[size_t(set[j])]) && ++c >= limit)
          stop_ = true;
    }
  }
  // The next visit starts above done, so the tags left here no longer hide any line.
  visit_ = done;
  return c;
}

long long TDrawnLines::KnownTotal() const {
  long long c = 0;
  for (const std::vector<int> &p : partners_)
    c += (long long)p.size();
  return c / 2;
}

long long TDrawnLines::KnownCrossingsOf(const std::vector<int> &set) {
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
  // Two lines with 3 and 2 partners that cross each other give c = 5 and within = 2, hence 4
  // crossings.
  return c - within / 2;
}

void TDrawnLines::Uncount(const std::vector<int> &set) {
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

long long TDrawnLines::Total(bool keepPartners, long long atMost) {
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
          // With partners kept the count runs to its end whatever atMost is, since a partial set
          // of pairs would falsify every later count. Without them it ends at atMost + 1.
          stop_ = ++c > atMost && !keepPartners;
        }
      });
    });
  }
  stop_ = false;
  visit_ = done;
  return c;
}

void TDrawnLines::Pair(int k, int m) {
  std::vector<int> &pk = partners_[size_t(k)], &pm = partners_[size_t(m)];
  // Both sizes are read before either list grows: if k has 2 partners and m has 5, k notes place 5
  // and m notes place 2, where the new entries are about to stand.
  partnerAt_[size_t(k)].push_back(int(pm.size()));
  partnerAt_[size_t(m)].push_back(int(pk.size()));
  pk.push_back(m);
  pm.push_back(k);
}

void TDrawnLines::DropPartner(int m, int i) {
  std::vector<int> &list = partners_[size_t(m)], &at = partnerAt_[size_t(m)];
  const size_t last = list.size() - 1;
  if (size_t(i) != last) {
    list[size_t(i)] = list[last];
    at[size_t(i)] = at[last];
    // The moved entry's partner still points to the last place; without this its next DropPartner
    // would remove the wrong entry.
    partnerAt_[size_t(list[size_t(i)])][size_t(at[size_t(i)])] = i;
  }
  list.pop_back();
  at.pop_back();
}

void TDrawnLines::File(const TStretch &st, bool sorted) {
  const size_t c = ClassOf(st);
  auto &band = BucketOf(st).classes;
  if (band.size() <= c)
    band.resize(c + 1);
  // Raised before the stretch goes in, so that Query's window begins far enough left to find it.
  band[c].longest = std::max(band[c].longest, st.x1 - st.x0);
  auto &list = band[c].items;
  if (!sorted) {
    list.push_back(st);
    return;
  }
  list.insert(
      std::upper_bound(list.begin(), list.end(), st, [](const TStretch &x, const TStretch &y) { return x.x0 < y.x0; }),
      st);
}

void TDrawnLines::Stretches(const TLine &l, int k, std::vector<TStretch> &out) const {
  out.clear();
  ForStretches(l, k, [&](const TStretch &st) { out.push_back(st); });
}

long long DrawnCrossings(const TLayoutGraph &g, long long atMost) {
  TDrawnLines lines(g.Nodes, g.Layers, false);
  return lines.Total(false, atMost);
}

long long DrawnThroughs(const TLayoutGraph &g) {
  const TDrawnLines lines(g.Nodes, g.Layers, false);
  return lines.TotalThroughs();
}

// One index serves both counts, so the lines are placed and filed once.
std::pair<long long, long long> DrawnCounts(const TLayoutGraph &g) {
  TDrawnLines lines(g.Nodes, g.Layers, false);
  return {lines.Total(false), lines.TotalThroughs()};
}

TDrawnLines::TBucket &TDrawnLines::BucketOf(const TStretch &st) {
  const int hub = hubOf_[size_t(st.line)];
  auto &buckets = bands_[size_t(st.band)];
  // The common bucket is made first, so it stands at place 0 even in a band whose first stretch
  // belongs to a hub.
  if (buckets.empty())
    buckets.push_back({-1, {}});
  if (hub < 0)
    return buckets[0];
  for (TBucket &b : buckets)
    if (b.hub == hub)
      return b;
  // Adding a bucket may move the others, so a reference from an earlier call for this band must
  // not be used after this.
  buckets.push_back({hub, {}});
  return buckets.back();
}

bool TDrawnLines::SplitSides(const std::vector<int> &set, const TNode *a, const TNode *b) {
  // side_ and sideAt_ keep an earlier set's values here, so callers read them only after an answer
  // of true.
  if (set.size() < kSplitLines)
    return false;
  side_.resize(set.size());
  sideAt_[0].clear();
  sideAt_[1].clear();
  for (size_t i = 0; i < set.size(); ++i) {
    const TLine &l = lines_[size_t(set[i])];
    const bool ofA = l.a == a || l.b == a, ofB = l.a == b || l.b == b;
    side_[i] = ofA && ofB ? 2 : ofA ? 0 : 1;
    // Places are entered in ascending order, which the binary search in CrossingsOf and the early
    // break in VisitCrossings rely on.
    if (side_[i] < 2)
      sideAt_[side_[i]].push_back(i);
  }
  return true;
}

} // namespace kiv
