#pragma once
// The per-account request limit shared by every server process: the token
// bucket of qs::RateLimiter (perSecond sustained, burst at once) kept in Redis
//   qs:rate:{account}  hash {t: last seen, µs of Redis's clock; n: tokens},
//                      expiring once it would be full again
// and taken in one script on Redis's own clock, so N servers give an account
// its limit once, not N times, and their clocks do not matter. A refusal says
// when the next token comes; until then this process refuses that account
// without asking Redis (only time adds tokens, so this lets nothing more
// through). Nothing else is cached: every allowed request is one trip to Redis.
// When Redis cannot answer, take() says so and the caller counts in its own
// process.
#include "cluster/RedisPool.h"
#include "server/SharedRate.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace cluster {

class RedisRateLimiter : public qs::SharedRate {
 public:
  RedisRateLimiter(std::shared_ptr<RedisPool> redis, double perSecond, double burst);
  std::optional<bool> take(int64_t key) override;

 private:
  bool refusedHere(int64_t key, int64_t now);
  void refuseUntil(int64_t key, int64_t until);

  std::shared_ptr<RedisPool> redis_;
  std::string perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<int64_t, int64_t> refusedUntilNs_;  // steady clock
};

}  // namespace cluster
