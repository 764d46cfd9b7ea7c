#include "cluster/RedisRateLimiter.h"

#include <chrono>
#include <cstdio>

namespace cluster {
namespace {

// KEYS: the account's bucket. ARGV: per second, burst. → {1 allowed | 0 refused,
// µs until the next token when refused}.
constexpr const char* kTake = R"lua(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000000 + tonumber(t[2])
local rate, burst = tonumber(ARGV[1]), tonumber(ARGV[2])
local held = redis.call('HMGET', KEYS[1], 't', 'n')
local tokens = burst
if held[1] then
  tokens = math.min(burst, tonumber(held[2]) + math.max(0, now - tonumber(held[1])) * rate / 1000000)
end
local ok, wait = 0, 0
if tokens >= 1 then tokens = tokens - 1; ok = 1 else wait = math.ceil((1 - tokens) * 1000000 / rate) end
redis.call('HSET', KEYS[1], 't', string.format('%.0f', now), 'n', string.format('%.17g', tokens))
redis.call('PEXPIRE', KEYS[1], math.ceil(burst * 1000 / rate) + 1000)
return {ok, wait}
)lua";

int64_t nowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace

RedisRateLimiter::RedisRateLimiter(std::shared_ptr<RedisPool> redis, double perSecond, double burst)
    : redis_(std::move(redis)), perSecond_(number(perSecond)), burst_(number(burst)) {}

std::optional<bool> RedisRateLimiter::take(int64_t key) {
  const int64_t now = nowNs();
  if (refusedHere(key, now)) return false;
  try {
    const RedisValue v = redis_->run({"EVAL", kTake, "1", "qs:rate:" + std::to_string(key), perSecond_, burst_});
    if (v.kind != RedisValue::Kind::Array || v.items.size() != 2) return std::nullopt;
    if (v.items[0].integer == 1) return true;
    refuseUntil(key, now + v.items[1].integer * 1000);
    return false;
  } catch (const RedisDown&) {
    return std::nullopt;
  }
}

bool RedisRateLimiter::refusedHere(int64_t key, int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = refusedUntilNs_.find(key);
  if (it == refusedUntilNs_.end()) return false;
  if (now < it->second) return true;
  refusedUntilNs_.erase(it);
  return false;
}

void RedisRateLimiter::refuseUntil(int64_t key, int64_t until) {
  std::lock_guard lock(mutex_);
  // Entries go when they are next looked at; a burst of distinct refused
  // accounts is bounded by clearing the lot (they are only a shortcut).
  if (refusedUntilNs_.size() > 100000) refusedUntilNs_.clear();
  refusedUntilNs_[key] = until;
}

}  // namespace cluster
