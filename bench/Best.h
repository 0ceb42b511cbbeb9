#pragma once
// The best of a few timed runs, with warm caches: what the benchmarks report.
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace bench {

constexpr int kRounds = 3;

// Seconds of the fastest of kRounds runs.
inline double Best(const std::function<void()> &run) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer t;
    t.start();
    run();
    best = std::min(best, t.nsecsElapsed() / 1e9);
  }
  return best;
}

} // namespace bench
