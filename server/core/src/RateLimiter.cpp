/*
 * Limits calls with a token bucket per key, held in memory under one mutex. The local bucket is
 * charged first, even when a shared limiter then answers and overrides it.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace qs {

bool RateLimiter::allow(int64_t key) {
  const bool here = allowHere(key);
  if (shared_)
    if (std::optional<bool> everywhere = shared_->take(key)) return *everywhere;
  return here;
}

bool RateLimiter::allowHere(int64_t key) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  sweep(now);
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    // Refill is capped at burst_: with 2 per second, 3 idle seconds add at most 6 tokens.
    b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void RateLimiter::sweep(std::chrono::steady_clock::time_point now) {
  if (now - lastSweep_ < std::chrono::seconds(60)) return;
  lastSweep_ = now;
  // A key dropped here starts again with a full bucket.
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.last > std::chrono::seconds(60); });
}

}  // namespace qs
