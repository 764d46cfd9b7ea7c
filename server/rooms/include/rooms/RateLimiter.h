#pragma once
// A token bucket: `rate` messages a second on average, bursts up to `burst`.
#include <cstdint>

namespace rooms {

class RateLimiter {
 public:
  RateLimiter(double ratePerSecond = 30, double burst = 60) : rate_(ratePerSecond), burst_(burst), tokens_(burst) {}
  // Takes one token; false when the bucket is empty (the message is over the limit).
  bool Take(int64_t nowMs);

 private:
  double rate_, burst_, tokens_;
  int64_t lastMs_ = -1;
};

}  // namespace rooms
