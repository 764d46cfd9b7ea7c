#pragma once
// Token buckets per key (an account id): `perSecond` sustained, `burst` at
// once. Thread-safe; buckets idle for a minute are forgotten.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace qs {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // True when a request for `key` may go ahead now.
  bool allow(int64_t key);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  void sweep(std::chrono::steady_clock::time_point now);

  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<int64_t, Bucket> buckets_;
  std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace qs
