#include "cluster/RedisPool.h"

namespace cluster {
namespace {

int64_t nowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

RedisPool::RedisPool(std::string url, std::chrono::milliseconds timeout, std::chrono::milliseconds pause)
    : url_(std::move(url)), timeout_(timeout), pause_(pause) {
  RedisClient check(url_);  // a bad URL fails at start, not at the first request
}

bool RedisPool::paused() const { return nowNs() < pausedUntil_.load(); }

// The idle connections likely went with the one that failed (a restarted
// Redis): they are closed too, so the next call after the pause opens a fresh
// one instead of finding each dead connection in turn.
void RedisPool::failed() {
  pausedUntil_ = nowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(pause_).count();
  std::lock_guard lock(mutex_);
  free_.clear();
}

std::unique_ptr<RedisClient> RedisPool::borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      auto client = std::move(free_.back());
      free_.pop_back();
      return client;
    }
  }
  return std::make_unique<RedisClient>(url_, timeout_);
}

void RedisPool::giveBack(std::unique_ptr<RedisClient> client) {
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(client));
}

RedisValue RedisPool::run(const std::vector<std::string>& args, bool evenIfPaused) {
  if (paused() && !evenIfPaused) throw RedisDown("redis: paused after a failure");
  auto client = borrow();
  RedisValue reply;
  try {
    reply = client->command(args);
  } catch (const RedisDown&) {
    failed();
    throw;
  }
  giveBack(std::move(client));
  if (reply.kind == RedisValue::Kind::Error) {
    failed();
    throw RedisDown("redis: " + reply.text);
  }
  return reply;
}

}  // namespace cluster
