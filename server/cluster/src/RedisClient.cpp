/*
 * Runs Redis commands over one hiredis connection and copies the replies into RedisValue trees.
 * command() connects when there is no context, sends, converts the answer and frees the hiredis
 * reply. A command that gets no reply drops the context, so the next one has to connect again,
 * subject to the retry delay kept in nextTry_.
 */
#include "cluster/RedisClient.h"

#include <hiredis/hiredis.h>

namespace cluster {

namespace {

// Calls itself for nested arrays, and leaves a nil reply or a type not listed here as Kind::Nil.
RedisValue Convert(const redisReply* r) {
  RedisValue v;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      v.kind = RedisValue::Kind::Integer;
      v.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      v.kind = RedisValue::Kind::String;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      v.kind = RedisValue::Kind::Error;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      v.kind = RedisValue::Kind::Array;
      for (size_t i = 0; i < r->elements; ++i) v.items.push_back(Convert(r->element[i]));
      break;
    default:
      break;
  }
  return v;
}

}  // namespace

RedisClient::RedisClient(const std::string& url, std::chrono::milliseconds timeout) : timeout_(timeout) {
  if (url.rfind("unix:", 0) != 0 || url.size() <= 5) throw std::invalid_argument("--redis: expected unix:/path/to/redis.sock");
  path_ = url.substr(5);
}

RedisClient::~RedisClient() { drop(); }

void RedisClient::drop() {
  if (ctx_) redisFree(ctx_);
  ctx_ = nullptr;
}

void RedisClient::connect() {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextTry_) throw RedisDown("redis is unavailable");
  // Set before the attempt, so a failed one counts too: after a failure at 0 ms, a command at 100
  // ms throws at once and one at 250 ms tries again.
  nextTry_ = now + std::chrono::milliseconds(250);
  const long ms = static_cast<long>(timeout_.count());
  // 1500 ms becomes 1 s and 500000 µs.
  const timeval limit{ms / 1000, (ms % 1000) * 1000};
  ctx_ = redisConnectUnixWithTimeout(path_.c_str(), limit);
  if (!ctx_ || ctx_->err) {
    const std::string why = ctx_ ? ctx_->errstr : "out of memory";
    drop();
    throw RedisDown("redis: " + why);
  }
  redisSetTimeout(ctx_, limit);
}

RedisValue RedisClient::command(const std::vector<std::string>& args) {
  if (!ctx_) connect();
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* reply = static_cast<redisReply*>(redisCommandArgv(ctx_, int(argv.size()), argv.data(), lens.data()));
  if (!reply) {
    // Copied before drop() frees the context that holds the text.
    const std::string why = ctx_->errstr;
    drop();
    throw RedisDown("redis: " + why);
  }
  RedisValue v = Convert(reply);
  freeReplyObject(reply);
  return v;
}

}  // namespace cluster
