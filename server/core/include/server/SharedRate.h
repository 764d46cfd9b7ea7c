#pragma once
// A rate counter every server process shares (cluster::RedisRateLimiter), so
// an account gets its limit once across N servers instead of N times.
#include <cstdint>
#include <optional>

namespace qs {

class SharedRate {
 public:
  virtual ~SharedRate() = default;
  // Takes one request for `key` from the shared bucket: true when it may go
  // ahead, false when refused, nullopt when the shared counter cannot answer
  // now (the caller then counts in its own process).
  virtual std::optional<bool> take(int64_t key) = 0;
};

}  // namespace qs
