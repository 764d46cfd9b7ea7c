#pragma once
// Connections to one Redis for many threads (the database workers): each call
// borrows a free connection or opens one, so no two threads share a
// connection. After a failure Redis is left alone for `pause`, so while it is
// down or hung a caller falls back at once instead of paying the timeout on
// every request.
#include "cluster/RedisClient.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cluster {

class RedisPool {
 public:
  RedisPool(std::string url, std::chrono::milliseconds timeout, std::chrono::milliseconds pause);

  // The reply of one command. Throws RedisDown when Redis cannot be reached,
  // is paused after a failure (unless `evenIfPaused`: clean-ups that must not
  // wait), or answers with an error.
  RedisValue run(const std::vector<std::string>& args, bool evenIfPaused = false);
  // Whether calls are skipped now, after a recent failure.
  bool paused() const;
  const std::string& url() const { return url_; }

 private:
  std::unique_ptr<RedisClient> borrow();
  void giveBack(std::unique_ptr<RedisClient> client);
  void failed();

  std::string url_;
  std::chrono::milliseconds timeout_, pause_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisClient>> free_;
  std::atomic<int64_t> pausedUntil_{0};  // steady clock, ns
};

}  // namespace cluster
