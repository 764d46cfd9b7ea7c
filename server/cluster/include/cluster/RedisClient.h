#pragma once
// One blocking connection to Redis over its Unix socket (hiredis), for a single
// thread. Every command has a timeout (1 s unless given); a failed connection is opened again
// at the next command, at most every 250 ms, so a Redis that is down costs a
// quick RedisDown instead of a wait.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct redisContext;

namespace cluster {

class RedisDown : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reply: nil, an integer, a string (status and bulk alike), an error, or an array.
struct RedisValue {
  enum class Kind { Nil, Integer, String, Error, Array } kind = Kind::Nil;
  long long integer = 0;
  std::string text;
  std::vector<RedisValue> items;

  bool nil() const { return kind == Kind::Nil; }
};

class RedisClient {
 public:
  // "unix:/path/to/redis.sock"; throws std::invalid_argument for anything else.
  explicit RedisClient(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(1));
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // Throws RedisDown when Redis cannot be reached; an error reply comes back as
  // a value of Kind::Error.
  RedisValue command(const std::vector<std::string>& args);
  bool connected() const { return ctx_ != nullptr; }

 private:
  void connect();
  void drop();

  std::string path_;
  std::chrono::milliseconds timeout_;
  redisContext* ctx_ = nullptr;
  std::chrono::steady_clock::time_point nextTry_{};
};

}  // namespace cluster
