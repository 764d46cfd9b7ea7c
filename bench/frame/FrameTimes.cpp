/*
 * Sorts the collected times in place and publishes percentiles; an empty run sets no counters.
 */
#include "FrameTimes.h"

#include <benchmark/benchmark.h>

#include <algorithm>

void FrameTimes::Report(benchmark::State& state) {
  if (seconds_.empty()) return;
  std::sort(seconds_.begin(), seconds_.end());
  // With 5000 frames, q = 0.99 reads index 4950; the clamp covers q = 1.
  auto at = [&](double q) {
    return 1e3 * seconds_[std::min(seconds_.size() - 1, size_t(q * double(seconds_.size())))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = 1e3 * seconds_.back();
}
