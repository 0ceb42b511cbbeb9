#pragma once
// The best of a few timed runs, with warm caches: what the benchmarks report.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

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

// Ours against the peer on the same work: the runs alternate (ours, peer, ours, ...), so a
// change of the machine's load falls on both; the medians of the rounds. prepare runs untimed
// before every run of either.
struct TPair {
  double Ours = 0, Peer = 0;
  double Ratio() const { return Peer > 0 ? Ours / Peer : 0; }
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline TPair Alternate(const std::function<void()> &ours, const std::function<void()> &peer, int rounds = 5,
                       const std::function<void()> &prepare = {}) {
  std::vector<double> a, b;
  const auto time = [&](const std::function<void()> &run) {
    if (prepare)
      prepare();
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e9;
  };
  for (int i = 0; i < rounds; ++i) {
    a.push_back(time(ours));
    b.push_back(time(peer));
  }
  return {Median(a), Median(b)};
}

// The machine's load as it stands: the one-minute load average and the processors beside it,
// so that a ratio can be read against how busy the machine was.
inline std::string Load() {
  double one = -1;
  if (FILE *f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1)
      one = -1;
    std::fclose(f);
  }
  char text[64];
  std::snprintf(text, sizeof text, "load %.1f/%ld", one, sysconf(_SC_NPROCESSORS_ONLN));
  return text;
}

// The one line of a row: what was measured, both medians and the ratio (below 1: faster), with
// the machine's load; ours names our side where it is not plainly the program's engine.
inline void RatioLine(const char *row, const char *peer, const TPair &p, const char *unit = "s",
                      const char *ours = "ours") {
  std::printf("RATIO %-44s %s %9.3f %s  %-16s %9.3f %s  ratio %5.2f  %s\n", row, ours, p.Ours, unit, peer, p.Peer, unit,
              p.Ratio(), Load().c_str());
  std::fflush(stdout);
}

} // namespace bench
