#include "cluster/ClusterDirectory.h"

#include "cluster/RedisClient.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <random>

namespace cluster {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// KEYS[1] open set; ARGV token, now, seat ms. → {room, node, url} or nil.
const char* kJoinScript = R"lua(
local open, token, now, ttl = KEYS[1], ARGV[1], tonumber(ARGV[2]), tonumber(ARGV[3])
for _, id in ipairs(redis.call('ZRANGE', open, 0, 63)) do
  local key = 'qs:room:' .. id
  local r = redis.call('HMGET', key, 'node', 'max', 'seated')
  if not r[1] then
    redis.call('ZREM', open, id)
  elseif redis.call('EXISTS', 'qs:node:' .. r[1]) == 0 then
    redis.call('ZREM', open, id)
    redis.call('DEL', key, 'qs:seats:' .. id)
  else
    local seats = 'qs:seats:' .. id
    redis.call('ZREMRANGEBYSCORE', seats, '-inf', now)
    local taken = tonumber(r[3]) + redis.call('ZCARD', seats)
    if taken < tonumber(r[2]) then
      redis.call('ZADD', seats, now + ttl, token)
      redis.call('PEXPIRE', seats, ttl * 2)
      redis.call('SET', 'qs:seat:' .. token, id, 'PX', ttl)
      if taken + 1 >= tonumber(r[2]) then redis.call('ZREM', open, id) end
      return {id, r[1], redis.call('HGET', 'qs:node:' .. r[1], 'url') or ''}
    end
  end
end
return false
)lua";

// KEYS[1] room hash, KEYS[2] open set; ARGV node, version, max, seated, created, joinable, now.
const char* kPublishScript = R"lua(
local key, open = KEYS[1], KEYS[2]
redis.call('HSET', key, 'node', ARGV[1], 'version', ARGV[2], 'max', ARGV[3], 'seated', ARGV[4], 'created', ARGV[5])
redis.call('SADD', 'qs:versions', ARGV[2])
local id = string.sub(key, 9)
local seats = 'qs:seats:' .. id
redis.call('ZREMRANGEBYSCORE', seats, '-inf', tonumber(ARGV[7]))
if ARGV[6] == '1' and tonumber(ARGV[4]) + redis.call('ZCARD', seats) < tonumber(ARGV[3]) then
  redis.call('ZADD', open, tonumber(ARGV[5]), id)
else
  redis.call('ZREM', open, id)
end
return 1
)lua";

// ARGV seat, room → 1 when the seat was reserved for that room (it is used up).
const char* kTakeSeatScript = R"lua(
local seat = 'qs:seat:' .. ARGV[1]
if redis.call('GET', seat) ~= ARGV[2] then return 0 end
redis.call('DEL', seat)
redis.call('ZREM', 'qs:seats:' .. ARGV[2], ARGV[1])
redis.call('HINCRBY', 'qs:room:' .. ARGV[2], 'seated', 1)
return 1
)lua";

// ARGV players → {node, url} of the live node with the fewest connections, or
// an empty list. The players the new room will bring count on that node at
// once: the counts come from heartbeats a second apart, and without this every
// room asked for within that second would go to the same node.
const char* kLeastLoadedScript = R"lua(
for _, node in ipairs(redis.call('ZRANGE', 'qs:nodes', 0, -1)) do
  local url = redis.call('HGET', 'qs:node:' .. node, 'url')
  if url then
    redis.call('ZINCRBY', 'qs:nodes', tonumber(ARGV[1]), node)
    return {node, url}
  end
end
return {}
)lua";

// Drops the open rooms of nodes whose key expired.
const char* kPruneScript = R"lua(
local dropped = 0
for _, version in ipairs(redis.call('SMEMBERS', 'qs:versions')) do
  local open = 'qs:open:' .. version
  for _, id in ipairs(redis.call('ZRANGE', open, 0, -1)) do
    local node = redis.call('HGET', 'qs:room:' .. id, 'node')
    if not node or redis.call('EXISTS', 'qs:node:' .. node) == 0 then
      redis.call('ZREM', open, id)
      redis.call('DEL', 'qs:room:' .. id, 'qs:seats:' .. id)
      dropped = dropped + 1
    end
  end
end
for _, node in ipairs(redis.call('ZRANGE', 'qs:nodes', 0, -1)) do
  if redis.call('EXISTS', 'qs:node:' .. node) == 0 then redis.call('ZREM', 'qs:nodes', node) end
end
return dropped
)lua";

// One script that makes a pick: `read` takes an answer of the expected shape, an
// error answer or a lost connection marks the pick down. done() runs either way;
// a lost connection is thrown on afterwards so the worker reconnects.
template <class Pick, class Read>
void RunPick(RedisClient& redis, const std::vector<std::string>& command, Pick pick, Read read,
             const std::function<void(Pick)>& done) {
  try {
    const RedisValue v = redis.command(command);
    if (v.kind == RedisValue::Kind::Error) {
      std::cerr << "quibbly-server: redis: " << v.text << "\n";
      pick.down = true;
    } else {
      read(v, pick);
    }
  } catch (const RedisDown&) {
    pick.down = true;
    done(pick);
    throw;
  }
  done(pick);
}

}  // namespace

ClusterDirectory::ClusterDirectory(const std::string& redisUrl, std::string nodeId, std::string url)
    : redisUrl_(redisUrl), node_(std::move(nodeId)), url_(std::move(url)) {
  RedisClient check(redisUrl_);  // a malformed --redis fails at start
}

ClusterDirectory::~ClusterDirectory() { stop(); }

void ClusterDirectory::start(std::function<int()> load) {
  load_ = std::move(load);
  thread_ = std::thread([this] { run(); });
}

void ClusterDirectory::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ClusterDirectory::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ClusterDirectory::run() {
  RedisClient redis(redisUrl_);
  auto next = std::chrono::steady_clock::now();
  bool wasUp = true;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, next, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
    }
    try {
      if (job) job(redis);
      if (std::chrono::steady_clock::now() >= next) {
        next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        heartbeat(redis);
      }
      up_ = true;
      if (!wasUp) std::cerr << "quibbly-server: redis is back\n";
      wasUp = true;
    } catch (const RedisDown& e) {
      up_ = false;
      if (wasUp) std::cerr << "quibbly-server: " << e.what() << "\n";
      wasUp = false;
      if (std::chrono::steady_clock::now() >= next) next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
  }
  // Leaving: this node's rooms and key go at once rather than at expiry.
  try {
    for (const auto& [id, room] : rooms_)
      redis.command({"ZREM", "qs:open:" + room.version, id}), redis.command({"DEL", "qs:room:" + id});
    redis.command({"DEL", "qs:node:" + node_});
    redis.command({"ZREM", "qs:nodes", node_});
  } catch (const RedisDown&) {
  }
}

void ClusterDirectory::heartbeat(RedisClient& redis) {
  const std::string key = "qs:node:" + node_;
  const std::string ccu = std::to_string(load_ ? load_() : 0);
  redis.command({"HSET", key, "url", url_, "ccu", ccu});
  redis.command({"PEXPIRE", key, std::to_string(kNodeTtlMs)});
  redis.command({"ZADD", "qs:nodes", ccu, node_});
  for (const auto& [id, room] : rooms_) write(redis, room);
  redis.command({"EVAL", kPruneScript, "0"});
}

void ClusterDirectory::write(RedisClient& redis, const DirectoryRoom& room) {
  redis.command({"EVAL", kPublishScript, "2", "qs:room:" + room.id, "qs:open:" + room.version, node_, room.version,
                 std::to_string(room.max), std::to_string(room.seated), std::to_string(room.createdMs),
                 room.joinable ? "1" : "0", std::to_string(NowMs())});
}

void ClusterDirectory::publish(const DirectoryRoom& room) {
  post([this, room](RedisClient& redis) {
    rooms_[room.id] = room;
    write(redis, room);
  });
}

void ClusterDirectory::remove(const std::string& roomId, const std::string& version) {
  post([this, roomId, version](RedisClient& redis) {
    rooms_.erase(roomId);
    redis.command({"ZREM", "qs:open:" + version, roomId});
    redis.command({"DEL", "qs:room:" + roomId, "qs:seats:" + roomId});
  });
}

std::string ClusterDirectory::newSeat() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string s = "k-";
  for (int i = 0; i < 2; ++i) {
    uint64_t v = engine();
    for (int k = 0; k < 16; ++k, v >>= 4) s += hex[v & 15];
  }
  return s;
}

void ClusterDirectory::joinRandom(const std::string& version, std::function<void(SeatPick)> done) {
  post([version, done = std::move(done)](RedisClient& redis) {
    SeatPick pick;
    pick.seat = newSeat();
    RunPick(redis, {"EVAL", kJoinScript, "1", "qs:open:" + version, pick.seat, std::to_string(NowMs()),
                    std::to_string(kSeatMs)},
            pick,
            [](const RedisValue& v, SeatPick& p) {
              if (v.kind != RedisValue::Kind::Array || v.items.size() != 3) return;
              p.found = true;
              p.room = v.items[0].text;
              p.node = v.items[1].text;
              p.url = v.items[2].text;
            },
            done);
  });
}

void ClusterDirectory::leastLoaded(int players, std::function<void(NodePick)> done) {
  post([players, done = std::move(done)](RedisClient& redis) {
    RunPick(redis, {"EVAL", kLeastLoadedScript, "0", std::to_string(players)}, NodePick{},
            [](const RedisValue& v, NodePick& p) {
              if (v.kind != RedisValue::Kind::Array || v.items.size() != 2) return;
              p.node = v.items[0].text;
              p.url = v.items[1].text;
            },
            done);
  });
}

void ClusterDirectory::takeSeat(const std::string& seat, const std::string& room,
                                std::function<void(bool down, bool ok)> done) {
  post([this, seat, room, done = std::move(done)](RedisClient& redis) {
    bool ok = false;
    try {
      ok = redis.command({"EVAL", kTakeSeatScript, "0", seat, room}).integer == 1;
    } catch (const RedisDown&) {
      done(true, false);
      throw;
    }
    // The script counted the seat as seated; so does the copy the heartbeat
    // rewrites, until the room's next publish.
    if (ok)
      if (auto it = rooms_.find(room); it != rooms_.end()) ++it->second.seated;
    done(false, ok);
  });
}

}  // namespace cluster
