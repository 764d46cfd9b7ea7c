/*
 * Refills a token bucket from elapsed time at each call; a clock running backwards adds no tokens.
 */
#include "rooms/RateLimiter.h"

#include <algorithm>

namespace rooms {

bool RateLimiter::Take(int64_t nowMs) {
  if (lastMs_ >= 0 && nowMs > lastMs_) tokens_ = std::min(burst_, tokens_ + (nowMs - lastMs_) * rate_ / 1000.0);
  if (lastMs_ < 0 || nowMs > lastMs_) lastMs_ = nowMs;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace rooms
