#include "kivmodel/Components/layout/LineExchange.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include <algorithm>
#include <climits>
#include <initializer_list>

namespace kiv {

namespace {

// The parts into which the first pass along the drawn lines divides a box's free room.
constexpr int kFirstSteps = 4;
// Boxes move to other gaps of their rows in the first passes, where nearly all such moves are
// found: a box tries the few gaps nearest the middle of its partners among the next ones
// either side, and a box with many lines also tries places spread across the row.
constexpr int kJumpPasses = 2;
constexpr int kNearGaps = 2, kWideTargets = 16;
constexpr size_t kGapReach = 16, kManyLines = 20;
// Where a line runs through a box: the places a box tries in its own room and the passes.
constexpr int kClearSteps = 4, kClearPasses = 2;
// The gaps either side of its own that such a box tries: the moves that take lines out of
// boxes are found near the box.
constexpr size_t kClearReach = 8;

} // namespace

// The passes along the drawn lines: boxes exchanged with their neighbours, moved within the
// free room beside them or to other gaps of their rows, wherever their lines then cost less.
// The cost of a box's lines is the crossings they have with others and, where the lines'
// passing through boxes is weighed, the boxes they run through and the lines that run
// through it, each one a crossing's worth.
class TLineExchange::TImpl {
public:
  static constexpr long long kCrossingWorth = 4;
  // The boxes keep within the frame, the picture's as the passes began.
  TImpl(const std::vector<std::unique_ptr<TNode>> &nodes, const std::vector<TNodeList> &layers, int spacing,
        bool weighThroughs)
      : lines_(nodes, layers), spacing_(spacing), weigh_(weighThroughs), dirty_(nodes.size(), 1),
        next_(nodes.size(), 0), lineThroughs_(size_t(lines_.Count()), -1), boxThroughs_(nodes.size(), -1),
        inSet_(size_t(lines_.Count()), 0) {
    for (const TNodeList &layer : layers) {
      rows_.emplace_back();
      for (TNode *v : layer)
        if (!v->IsDummy) {
          rows_.back().push_back(v);
          left_ = std::min(left_, v->X);
          right_ = std::max(right_, v->X + v->W);
        }
      std::stable_sort(rows_.back().begin(), rows_.back().end(), [](TNode *a, TNode *b) { return a->X < b->X; });
    }
  }

  void Run(int passes, bool clear) {
    if (lines_.Count() == 0)
      return;
    const bool costly = lines_.Total() > 0 || (weigh_ && lines_.TotalThroughs() > 0);
    if (!costly)
      return;
    for (int pass = 0; pass < passes; ++pass) {
      bool any = false;
      for (TNodeList &row : rows_) {
        for (size_t i = 0; i + 1 < row.size(); ++i) {
          TNode *a = row[i], *b = row[i + 1];
          if (!dirty_[size_t(a->Id)] && !dirty_[size_t(b->Id)])
            continue;
          if (Exchange(a, b)) {
            std::swap(row[i], row[i + 1]);
            if (i > 0)
              next_[size_t(row[i - 1]->Id)] = 1;
            if (i + 2 < row.size())
              next_[size_t(row[i + 2]->Id)] = 1;
            any = true;
          }
        }
        for (size_t i = 0; i < row.size(); ++i)
          if (dirty_[size_t(row[i]->Id)] && !lines_.LinesOf(row[i]).empty())
            any = MoveInRoom(row, i, pass == 0) || any;
        // A box may also move to a free gap elsewhere in its row: the gaps nearest the middle
        // of its partners and, in the first pass, for a box with many lines, gaps across the
        // whole row, as where many lines cross least can lie far from their middle.
        if (pass >= kJumpPasses)
          continue;
        boxes_.assign(row.begin(), row.end());
        for (TNode *v : boxes_)
          if (dirty_[size_t(v->Id)] && !lines_.LinesOf(v).empty())
            any = Jump(row, v, pass == 0) || any;
      }
      if (!any)
        break;
      dirty_.swap(next_);
      std::fill(next_.begin(), next_.end(), 0);
    }
    if (weigh_ && clear)
      ClearBoxes();
  }

  // Only the last step of Run, on the lines where they stand after it.
  void RunClear() {
    if (lines_.Count() == 0 || !weigh_)
      return;
    const auto [crossings, through] = Counts();
    if (crossings > 0 || through > 0)
      ClearBoxes();
  }

  // The crossings of the lines where they stand after Run, and the boxes they run through.
  std::pair<long long, long long> Counts() {
    if (lines_.Count() == 0)
      return {0, 0};
    long long through = 0;
    for (int k = 0; k < lines_.Count(); ++k)
      through += weigh_ ? LineThroughs(k) : lines_.ThroughsOf(k);
    return {lines_.KnownTotal(), through};
  }

private:
  using TMove = std::pair<TNode *, int>;

  // The second box moved, where two change places, else null.
  static const TNode *SecondBox(std::initializer_list<TMove> moves) {
    return moves.size() > 1 ? moves.begin()[1].first : nullptr;
  }

  // The lines of the moved boxes, each once: a box's own lines are distinct, and a line is
  // marked as it joins, so that hubs' many lines are not searched.
  const std::vector<int> &LinesOfMoves(std::initializer_list<TMove> moves) {
    set_.clear();
    if (moves.size() == 1) {
      const std::vector<int> &vs = lines_.LinesOf(moves.begin()->first);
      set_.assign(vs.begin(), vs.end());
      return set_;
    }
    ++inSetMark_;
    for (auto [v, x] : moves)
      for (int k : lines_.LinesOf(v))
        if (inSet_[size_t(k)] != inSetMark_) {
          inSet_[size_t(k)] = inSetMark_;
          set_.push_back(k);
        }
    return set_;
  }

  // The boxes the set's lines run through and the lines through the moved boxes, counted up
  // to limit at most.
  long long Throughs(std::initializer_list<TMove> moves, const std::vector<int> &set, long long limit = LLONG_MAX) {
    if (!weigh_)
      return 0;
    long long t = 0;
    for (size_t i = 0; i < set.size() && t < limit; ++i)
      t += lines_.ThroughsOf(set[i]);
    for (auto [v, x] : moves)
      if (t < limit)
        t += lines_.LinesThrough(v, set);
    return t;
  }

  // What the moved boxes' lines cost where they stand now, as their lines are kept. The boxes
  // each line runs through and the lines through each box are kept until a move changes them.
  long long KnownCost(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    long long t = 0;
    if (weigh_) {
      for (int k : set)
        t += LineThroughs(k);
      for (auto [v, x] : moves) {
        t += BoxThroughs(v);
        // The lines of the set through a moved box are its partner's (a box's own lines never
        // run through it), which the lines through it leave out.
        if (SecondBox(moves))
          for (int k : set)
            t -= TDrawnLines::Passes(lines_.Line(k), v);
      }
    }
    return kCrossingWorth * lines_.KnownCrossingsOf(set) + t;
  }

  int LineThroughs(int k) {
    int &t = lineThroughs_[size_t(k)];
    if (t < 0)
      t = lines_.ThroughsOf(k);
    return t;
  }

  int BoxThroughs(const TNode *v) {
    int &t = boxThroughs_[size_t(v->Id)];
    if (t < 0) {
      t = 0;
      lines_.ForLinesThrough(v, [&](int) { ++t; });
    }
    return t;
  }

  // Forgets what the move changes: the boxes the set's lines run through, the lines through
  // the moved boxes, and what is kept of either; called where they stood and where they stand.
  void ForgetThroughs(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    for (int k : set) {
      lineThroughs_[size_t(k)] = -1;
      lines_.ForBoxesThrough(k, [&](const TNode *v) { boxThroughs_[size_t(v->Id)] = -1; });
    }
    for (auto [v, x] : moves) {
      boxThroughs_[size_t(v->Id)] = -1;
      lines_.ForLinesThrough(v, [&](int m) { lineThroughs_[size_t(m)] = -1; });
    }
  }

  // Puts the boxes at the given places, or back where they stood, with their lines.
  void Place(std::initializer_list<TMove> moves, const std::vector<int> &set) {
    MoveBoxes(moves);
    for (int k : set)
      lines_.Place(k);
  }

  // The boxes alone, where their lines are put back as they were kept.
  void MoveBoxes(std::initializer_list<TMove> moves) {
    for (auto [v, x] : moves) {
      v->X = x;
      // The rows' boxes are kept in order for the lines that run through them.
      if (weigh_)
        lines_.MoveBox(v);
    }
  }

  // The cost of the set's lines where the boxes stand now, counted up to limit at most; the
  // lines that crossed most are counted first, so that a count that reaches the limit ends
  // soon.
  long long CostUpTo(std::initializer_list<TMove> moves, const std::vector<int> &set, long long limit) {
    // The crossings first, which the bands find cheaply; then the boxes, passed one by one.
    const long long c = kCrossingWorth * lines_.CrossingsOf(set, (limit + kCrossingWorth - 1) / kCrossingWorth,
                                                            moves.begin()->first, SecondBox(moves));
    if (c >= limit)
      return limit;
    return c + Throughs(moves, set, limit - c);
  }

  const std::vector<int> &ByCount(const std::vector<int> &set) {
    byCount_.assign(set.begin(), set.end());
    std::stable_sort(byCount_.begin(), byCount_.end(),
                     [&](int p, int q) { return lines_.KnownCount(p) > lines_.KnownCount(q); });
    return byCount_;
  }

  // Takes a move already found to cost less: the partners' counts change with the set's, the
  // crossings where the boxes stood are dropped and those where they stand now counted.
  void Commit(std::initializer_list<TMove> moves) {
    const std::vector<int> &set = LinesOfMoves(moves);
    if (weigh_)
      ForgetThroughs(moves, set);
    Place(moves, set);
    lines_.Uncount(set);
    lines_.Count(set, moves.begin()->first, SecondBox(moves));
    lines_.Refile(set);
    if (weigh_)
      ForgetThroughs(moves, set);
    for (auto [v, x] : moves) {
      next_[size_t(v->Id)] = 1;
      for (int k : lines_.LinesOf(v)) {
        next_[size_t(lines_.Line(k).a->Id)] = 1;
        next_[size_t(lines_.Line(k).b->Id)] = 1;
      }
    }
  }

  // Two neighbours change places: the left one's left edge and the right one's right edge
  // stay, so the row keeps its room.
  bool Exchange(TNode *a, TNode *b) {
    const std::initializer_list<TMove> stay{{b, b->X}, {a, a->X}}, moved{{b, a->X}, {a, b->X + b->W - a->W}};
    exchangeSet_ = LinesOfMoves(moved); // Commit refills set_
    const std::vector<int> &set = exchangeSet_;
    const long long before = KnownCost(stay, set);
    if (before == 0)
      return false;
    lines_.Keep(set, kept_);
    Place(moved, set);
    const bool better = CostUpTo(moved, ByCount(set), before) < before;
    MoveBoxes(stay);
    lines_.PutBack(set, kept_);
    if (better)
      Commit(moved);
    return better;
  }

  // Tries v at each of the given places; answers the best of those that cost less than now.
  template <class Places> int BestPlace(TNode *v, Places places, long long &best) {
    const std::vector<int> &vs = lines_.LinesOf(v);
    const std::vector<int> &order = ByCount(vs);
    lines_.Keep(vs, kept_);
    const int x0 = v->X;
    int bestX = x0, last = x0;
    places([&](int x) {
      // The same place again would only tie with itself (a gap that v just fits).
      if (x == x0 || x == last)
        return;
      last = x;
      // v alone moves, and stays filed where it stood.
      v->X = x;
      for (int k : vs)
        lines_.Place(k);
      const long long c = CostUpTo({{v, x}}, order, best);
      if (c < best) {
        best = c;
        bestX = x;
      }
    });
    MoveBoxes({{v, x0}});
    lines_.PutBack(vs, kept_);
    return bestX;
  }

  // v moves within the free room beside it: the first pass tries five places across the room
  // and the middle of its partners, later ones the two ends and the middle.
  bool MoveInRoom(const TNodeList &row, size_t i, bool first) {
    TNode *v = row[i];
    const int lo = i > 0 ? row[i - 1]->X + row[i - 1]->W + spacing_ : left_;
    const int hi = i + 1 < row.size() ? row[i + 1]->X - spacing_ - v->W : right_ - v->W;
    if (hi <= lo)
      return false;
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long best = KnownCost({{v, v->X}}, vs);
    if (best == 0)
      return false;
    const int middle = std::clamp(PartnersMiddle(v), lo, hi), steps = first ? kFirstSteps : 1;
    const int x = BestPlace(
        v,
        [&](auto tryAt) {
          int tried[kFirstSteps + 2], count = 0;
          for (int j = 0; j <= steps + 1; ++j) {
            const int x = j <= steps ? lo + int((long long)(hi - lo) * j / steps) : middle;
            // A place tried before would only tie with itself; the middle often lies at an end.
            if (std::find(tried, tried + count, x) != tried + count)
              continue;
            tried[count++] = x;
            tryAt(x);
          }
        },
        best);
    if (x == v->X)
      return false;
    Commit({{v, x}});
    return true;
  }

  int PartnersMiddle(const TNode *v) const {
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long sum = 0;
    for (int k : vs) {
      const TNode *o = lines_.Line(k).a == v ? lines_.Line(k).b : lines_.Line(k).a;
      sum += o->X + o->W / 2;
    }
    return int(sum / (long long)vs.size()) - v->W / 2;
  }

  // The free room of gap j of the row without v, left of its j-th box; gap i is v's own. The
  // gaps at the ends reach the picture's frame, or beyond it by beyond.
  bool Gap(const TNodeList &row, size_t i, const TNode *v, size_t j, int &lo, int &hi, int beyond = 0) const {
    const size_t n = row.size() - 1;
    auto other = [&](size_t k) { return row[k < i ? k : k + 1]; };
    lo = j > 0 ? other(j - 1)->X + other(j - 1)->W + spacing_ : left_ - beyond;
    hi = j < n ? other(j)->X - spacing_ - v->W : right_ - v->W + beyond;
    return hi >= lo;
  }

  // Moves v to gap j of the row without v.
  void MoveToGap(TNodeList &row, size_t i, TNode *v, int x, size_t j) {
    Commit({{v, x}});
    row.erase(row.begin() + long(i));
    row.insert(row.begin() + long(j), v);
  }

  bool Jump(TNodeList &row, TNode *v, bool wide) {
    const std::vector<int> &vs = lines_.LinesOf(v);
    long long best = KnownCost({{v, v->X}}, vs);
    if (best == 0)
      return false;
    const size_t i = size_t(std::find(row.begin(), row.end(), v) - row.begin()), n = row.size() - 1;
    auto other = [&](size_t k) { return row[k < i ? k : k + 1]; };
    targets_.assign(1, PartnersMiddle(v));
    if (wide && vs.size() >= kManyLines)
      for (int q = 0; q <= kWideTargets; ++q)
        targets_.push_back(left_ + int((long long)(right_ - left_ - v->W) * q / kWideTargets));
    size_t bestGap = i;
    const int x = BestPlace(
        v,
        [&](auto tryAt) {
          for (size_t t = 0; t < targets_.size(); ++t) {
            const int target = targets_[t];
            // The first box of the row right of the target, and the gaps nearest to it that v fits.
            size_t lo = 0, hi = n;
            while (lo < hi) {
              const size_t mid = (lo + hi) / 2;
              if (other(mid)->X <= target)
                lo = mid + 1;
              else
                hi = mid;
            }
            const int wanted = t == 0 ? kNearGaps : 1;
            int tried = 0;
            for (size_t d = 0; d <= kGapReach && tried < wanted; ++d)
              for (const int side : {-1, 1}) {
                if ((d == 0 && side > 0) || (side < 0 && d > lo) || (side > 0 && lo + d > n) || tried >= wanted)
                  continue;
                const size_t j = side < 0 ? lo - d : lo + d;
                int from, to;
                if (j == i || !Gap(row, i, v, j, from, to))
                  continue;
                ++tried;
                const long long before = best;
                tryAt(std::clamp(target, from, to));
                if (best < before)
                  bestGap = j;
              }
          }
        },
        best);
    if (bestGap == i)
      return false;
    MoveToGap(row, i, v, x, bestGap);
    return true;
  }

  // Last, every box that a line runs through, or whose lines run through boxes, tries places
  // across its room and in the gaps of its row near it and at its ends, the picture growing by
  // its width at most.
  void ClearBoxes() {
    // The rows after the last one where a box moved were tried as things stand: while nothing
    // has moved in a pass, trying them again would move nothing either.
    size_t lastMoved = rows_.size();
    for (int pass = 0; pass < kClearPasses; ++pass) {
      bool any = false;
      const size_t settledAfter = lastMoved;
      for (size_t r = 0; r < rows_.size(); ++r) {
        if (!any && pass > 0 && r > settledAfter)
          break;
        TNodeList &row = rows_[r];
        boxes_.assign(row.begin(), row.end());
        for (TNode *v : boxes_) {
          const std::vector<int> &vs = lines_.LinesOf(v);
          if (BoxThroughs(v) == 0 && std::all_of(vs.begin(), vs.end(), [&](int k) { return LineThroughs(k) == 0; }))
            continue;
          long long best = KnownCost({{v, v->X}}, vs);
          const size_t i = size_t(std::find(row.begin(), row.end(), v) - row.begin());
          size_t bestGap = i;
          const int x = BestPlace(
              v,
              [&](auto tryAt) {
                for (size_t j = 0; j < row.size(); ++j) {
                  int lo, hi;
                  if ((j + kClearReach < i || j > i + kClearReach) && j > 0 && j + 1 < row.size())
                    continue;
                  if (!Gap(row, i, v, j, lo, hi, v->W + spacing_))
                    continue;
                  const int steps = j == i ? kClearSteps : 1;
                  for (int q = 0; q <= steps; ++q) {
                    const long long before = best;
                    tryAt(lo + int((long long)(hi - lo) * q / steps));
                    if (best < before)
                      bestGap = j;
                  }
                }
              },
              best);
          if (x == v->X)
            continue;
          MoveToGap(row, i, v, x, bestGap);
          any = true;
          lastMoved = r;
        }
      }
      if (!any)
        break;
    }
  }

  TDrawnLines lines_;
  const int spacing_;
  const bool weigh_;
  std::vector<TNodeList> rows_;
  int left_ = INT_MAX, right_ = INT_MIN;
  // A box is tried again after a pass when it, or a box it shares a line with, moved.
  std::vector<char> dirty_, next_;
  std::vector<int> set_, exchangeSet_, byCount_, targets_;
  std::vector<TDrawnLines::TLine> kept_;
  TNodeList boxes_;
  std::vector<int> lineThroughs_, boxThroughs_; // kept counts, -1 where not known
  std::vector<long long> inSet_;                // line: the mark of the last set it joined
  long long inSetMark_ = 0;
};

TLineExchange::TLineExchange(const TLayoutGraph &g, TDiagramSize size)
    : impl_(std::make_unique<TImpl>(g.Nodes, g.Layers, g.HSpacing, size == TDiagramSize::Small)) {}

TLineExchange::~TLineExchange() = default;

void TLineExchange::Run(int passes, bool clear) { impl_->Run(passes, clear); }

void TLineExchange::RunClear() { impl_->RunClear(); }

std::pair<long long, long long> TLineExchange::Counts() { return impl_->Counts(); }

} // namespace kiv
