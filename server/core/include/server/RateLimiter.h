#pragma once
// Token buckets per key (an account id): `perSecond` sustained, `burst` at
// once. Thread-safe; buckets idle for a minute are forgotten. With a shared
// counter set (several servers), its answer counts; this process's buckets
// are kept all the same and answer whenever the shared one cannot.
#include "server/SharedRate.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qs {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // True when a request for `key` may go ahead now.
  bool allow(int64_t key);
  // Set before the listeners start.
  void share(std::unique_ptr<SharedRate> shared) { shared_ = std::move(shared); }
  double perSecond() const { return perSecond_; }
  double burst() const { return burst_; }

 private:
  bool allowHere(int64_t key);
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
  std::unique_ptr<SharedRate> shared_;
};

}  // namespace qs
