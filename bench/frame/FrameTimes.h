#pragma once
// Per-frame wall times of one benchmark run, reported as percentile counters
// in milliseconds.
#include <cstddef>
#include <vector>

namespace benchmark {
class State;
}

class FrameTimes {
 public:
  explicit FrameTimes(std::size_t expected) { seconds_.reserve(expected); }
  void Add(double seconds) { seconds_.push_back(seconds); }
  // Sets p50_ms, p99_ms and max_ms on the state.
  void Report(benchmark::State& state);

 private:
  std::vector<double> seconds_;
};
