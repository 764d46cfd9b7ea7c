#pragma once
// The server's clock in epoch milliseconds. It runs `scale` times faster than
// real time from start-up (tests use --time-scale to make hours pass), and
// tests may move it forward through the admin routes. Every time the server
// stores or compares (session expiry, reason windows, daily caps) comes from it.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace qs {

class ServerClock {
 public:
  explicit ServerClock(double scale = 1.0);
  int64_t nowMs() const;
  double scale() const { return scale_; }
  void advance(int64_t ms) { offsetMs_ += ms; }
  // Real duration for a span of server time (timers under --time-scale).
  std::chrono::milliseconds realFor(int64_t serverMs) const;

 private:
  double scale_;
  int64_t startEpochMs_;
  std::chrono::steady_clock::time_point startSteady_;
  std::atomic<int64_t> offsetMs_{0};
};

}  // namespace qs
