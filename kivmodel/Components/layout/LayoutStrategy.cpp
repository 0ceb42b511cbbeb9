#include "kivmodel/Components/layout/LayoutStrategy.h"
#include "kivmodel/Components/layout/AlignedPlacement.h"
#include "kivmodel/Components/layout/CycleRemoval.h"
#include "kivmodel/Components/layout/DrawnLines.h"
#include "kivmodel/Components/layout/Layering.h"
#include "kivmodel/Components/layout/LineExchange.h"
#include "kivmodel/Components/layout/OrderRefinement.h"
#include "kivmodel/Components/layout/Ordering.h"
#include "kivmodel/Components/layout/Placement.h"
#include "kivmodel/Components/layout/RowGaps.h"
#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>

namespace kiv {

namespace {

// ---- The thresholds of the recipe, all in one place ----

// Nodes (dummies included) up to which a diagram counts as small: it is laid out in full on
// both further layerings, its placements weigh the lines as drawn, its rows move apart where
// that takes lines out of boxes, and its lines are taken out of boxes last.
constexpr size_t kSmallNodes = 400;
// Nodes (dummies included) beyond which a larger diagram refines and places its tightened
// layers in any case; up to it, only where their order crosses no more than the other
// layering's, as the tightened layers otherwise seldom win there.
constexpr size_t kWideNodes = 1000;
// Barycentre rounds without a better order after which the sweeps end: on the first
// layering, whose sweeps often reach an order without crossings after a pause, and on each
// further one.
constexpr int kFirstPatience = 5, kSecondPatience = 1;
// Median rounds without a better order after which the refinement ends: a small diagram's,
// and a larger one's, whose best order seldom comes later.
constexpr int kRefinePatience = 6, kLargeRefinePatience = 4;
// Passes along the drawn lines: a small diagram's, and a larger one's, which gains little from
// the last ones, whose cost grows with its lines.
constexpr int kPasses = 6, kLargePasses = 3;
// A small diagram's layering whose order crosses more than kFarFactor times the other's and
// by more than kFarOrder is neither refined nor placed; one placed with more than kFarFactor
// times the crossings the other has after the passes along the lines, and by more than
// kFarCrossings, has no passes of its own: neither would come below the other.
constexpr long long kFarFactor = 2, kFarOrder = 20, kFarCrossings = 8;
// Crossings, or a tenth of them where more, by which a small diagram's layering may cross
// more than the best one's and still have its lines taken out of boxes, which can change
// the crossings by a few.
constexpr long long kNearCrossings = 2;

// ---- The full recipe ----

class TFullLayout {
public:
  explicit TFullLayout(TLayoutGraph &g) : g(g), copy_(g) {}

  void Run() {
    // The longest-path layers, cycles broken by scored passes, tell the diagram's size. The
    // turns are recorded, so that a small diagram's tightened layering can break its cycles the
    // same way without searching again.
    BreakCyclesScored(g, &turns_);
    RankNodes(g, TRanking::LongestPath);
    const size_t nodes = NodesWithDummies(g);
    small_ = nodes <= kSmallNodes;
    wide_ = nodes > kWideNodes;
    if (small_)
      return LayOutOnBothLayerings();
    // A larger diagram whose layers can be ordered without crossings is done where the
    // barycentre sweeps find such an order: the further layerings would gain nothing.
    if (!CrossingsForced(g)) {
      FillLayers(g);
      if (OrderByBarycentres(g, kFirstPatience) == 0) {
        PlaceBoxes();
        MoveAlongLines();
        return;
      }
    }
    LayOutOnBothLayerings();
  }

private:
  // One layering laid out so far, with what decides between them.
  struct TKept {
    TLayoutGraph graph;
    int orderBest = 0;
    long long crossings = LLONG_MAX, through = LLONG_MAX, area = LLONG_MAX;
    std::unique_ptr<TLineExchange> exchange; // a small diagram's, after the passes along the lines
    long long placed = LLONG_MAX;            // a small diagram's drawn crossings as placed
    bool isPlaced = false;
    auto Score() const { return std::tie(crossings, through, area); }
    bool Clean() const { return exchange && crossings == 0 && through == 0; }
  };

  void PlaceBoxes() {
    SetYPositions(g);
    SetXPositions(g);
    placed_ = PreferStraightLines(g, Size());
  }

  // Boxes moved along their drawn lines; a small diagram's rows also move apart where that
  // takes lines out of boxes, before and after.
  void MoveAlongLines() {
    if (small_)
      OpenRowGaps(g);
    TLineExchange(g, Size()).Run(small_ ? kPasses : kLargePasses, true);
    if (small_)
      OpenRowGaps(g);
    ToMargin(g);
  }

  // What the graph holds now goes into k, with the counts given.
  void Store(TKept &k, long long crossings, long long through, std::unique_ptr<TLineExchange> exchange) {
    k.area = g.BoxesArea();
    k.graph.Nodes = std::move(g.Nodes);
    k.graph.Layers = std::move(g.Layers);
    k.orderBest = orderBest_;
    k.crossings = crossings;
    k.through = through;
    k.exchange = std::move(exchange);
  }
  void Keep(long long crossings, long long through) {
    kept_.emplace_back();
    Store(kept_.back(), crossings, through, nullptr);
  }
  void Restore(TKept &k) {
    g.Nodes = std::move(k.graph.Nodes);
    g.Layers = std::move(k.graph.Layers);
    orderBest_ = k.orderBest;
  }

  // A small diagram's passes along the lines on one layering, kept with their counts. Their
  // lines stand as the boxes do, and serve the step that takes lines out of boxes as they are.
  void RunPasses(TKept &k) {
    Restore(k);
    OpenRowGaps(g);
    auto exchange = std::make_unique<TLineExchange>(g, Size());
    exchange->Run(kPasses, false);
    const auto [crossings, through] = exchange->Counts();
    Store(k, crossings, through, std::move(exchange));
  }

  // A small diagram's ordered layering refined and placed; one placed without crossings has
  // the passes at once, which mostly leave none, and then the other layering is not needed.
  bool PlaceOn(TKept &k) {
    Restore(k);
    RefineOrder(g, orderBest_, kRefinePatience);
    PlaceBoxes();
    k.placed = placed_;
    k.isPlaced = true;
    Store(k, LLONG_MAX, LLONG_MAX, nullptr);
    if (k.placed == 0)
      RunPasses(k);
    return k.Clean();
  }

  // Two further layerings, of which the one whose lines as drawn cross fewer others (then
  // pass fewer boxes, then take less room) is kept: cycles broken along one depth-first search
  // with every box that has edges below moved down next to them, and the layers that make the
  // edges shortest in all. Neither wins on every diagram.
  void LayOutOnBothLayerings() {
    for (const TRanking ranking : {TRanking::ParentsLowered, TRanking::Tightened}) {
      copy_.RebuildInto(g);
      // A small diagram's tightened layers take the cycles as the scored passes of the first
      // layering broke them; the other layerings break them along one search.
      if (ranking == TRanking::ParentsLowered || !small_)
        BreakCyclesAlongSearch(g);
      else
        ReplayTurns(g, turns_);
      RankNodes(g, ranking);
      FillLayers(g);
      orderBest_ = OrderByBarycentres(g, kSecondPatience);
      if (small_) {
        // An order without crossings is placed at once, as it may well need no other.
        const bool none = orderBest_ == 0;
        Keep(LLONG_MAX, LLONG_MAX);
        if (none && PlaceOn(kept_.back()))
          break;
        continue;
      }
      if (ranking == TRanking::Tightened && !wide_ && orderBest_ > kept_[0].orderBest)
        break;
      RefineOrder(g, orderBest_, kLargeRefinePatience);
      SetYPositions(g);
      SetXPositions(g);
      Keep(PreferStraightLines(g, Size()), 0);
      if (kept_.back().crossings == 0)
        break;
    }
    if (small_)
      return FinishSmall();
    // A larger diagram weighs its crossings by the room they come in: the shortest edges can
    // spread the rows, where the lines cross about as often for their length. Only the one
    // kept goes on to the passes along the drawn lines, whose cost grows with the crossings.
    auto weighed = [](const TKept &k) { return double(k.crossings) * double(k.area); };
    Restore(kept_.size() > 1 && weighed(kept_[1]) < weighed(kept_[0]) ? kept_[1] : kept_[0]);
    MoveAlongLines();
  }

  // A small diagram's layerings refined and placed, the passes along the lines run and the
  // lines taken out of boxes, each step only on the layerings that can still win.
  void FinishSmall() {
    // The order that crosses less is refined and placed first, and the other only where it
    // crosses not far more.
    size_t order[2] = {0, 1};
    if (kept_.size() > 1 && kept_[1].orderBest < kept_[0].orderBest)
      std::swap(order[0], order[1]);
    for (size_t n = 0; n < kept_.size(); ++n) {
      TKept &k = kept_[order[n]];
      if (k.isPlaced)
        continue;
      const TKept &other = kept_[order[0]];
      if (n > 0 && (other.Clean() || k.orderBest > kFarFactor * other.orderBest + kFarOrder))
        continue;
      if (PlaceOn(k))
        break;
    }
    // The passes along the lines cost the most: the layering placed with fewer crossings has
    // them first, and the other only where it was placed near enough.
    order[0] = 0, order[1] = 1;
    auto placedFirst = [](const TKept &k) { return std::make_pair(!k.isPlaced, k.placed); };
    if (kept_.size() > 1 && placedFirst(kept_[1]) < placedFirst(kept_[0]))
      std::swap(order[0], order[1]);
    for (size_t n = 0; n < kept_.size(); ++n) {
      TKept &k = kept_[order[n]];
      if (k.exchange || !k.isPlaced)
        continue;
      if (n > 0) {
        const TKept &done = kept_[order[0]];
        if (done.Clean() || (k.placed != LLONG_MAX && k.placed > kFarFactor * done.crossings + kFarCrossings))
          continue;
      }
      RunPasses(k);
    }
    // Last, the lines are taken out of boxes and the rows moved apart on the best layering and
    // on each that crosses about as often; the one whose lines then cross least is kept.
    size_t first = 0;
    for (size_t i = 1; i < kept_.size(); ++i)
      if (kept_[i].Score() < kept_[first].Score())
        first = i;
    const long long near = kept_[first].crossings + std::max(kNearCrossings, kept_[first].crossings / 10);
    std::tuple<long long, long long, long long> bestScore{LLONG_MAX, LLONG_MAX, LLONG_MAX};
    size_t best = first;
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (i != first && kept_[i].crossings > near)
        continue;
      Restore(kept_[i]);
      kept_[i].exchange->RunClear();
      kept_[i].exchange.reset();
      OpenRowGaps(g);
      ToMargin(g);
      const auto [crossings, through] = DrawnCounts(g);
      Store(kept_[i], crossings, through, nullptr);
      if (kept_[i].Score() < bestScore) {
        bestScore = kept_[i].Score();
        best = i;
      }
    }
    Restore(kept_[best]);
  }

  TDiagramSize Size() const { return small_ ? TDiagramSize::Small : TDiagramSize::Large; }

  TLayoutGraph &g;
  const TGraphCopy copy_;
  TTurns turns_;
  bool small_ = false, wide_ = false;
  int orderBest_ = 0;    // the crossings of the layers' order kept by the barycentre sweeps
  long long placed_ = 0; // the drawn crossings of the placement kept
  std::vector<TKept> kept_;
};

} // namespace

void LayOutPlain(TLayoutGraph &g) {
  BreakCyclesScored(g);
  RankNodes(g, TRanking::LongestPath);
  FillLayers(g);
  OrderByBarycentres(g);
  SetYPositions(g);
  SetXPositions(g);
  Normalize(g);
}

void LayOutFull(TLayoutGraph &g) { TFullLayout(g).Run(); }

} // namespace kiv
