#pragma once
// The room directory shared by every server process through Redis. A room
// lives in one process; the directory only says where:
//   qs:node:{id}      hash {url, ccu}, expiring 3 s after the last heartbeat (every 1 s)
//   qs:nodes          zset node → connections (plus the players of rooms sent
//                     there since its last heartbeat), for the least loaded node
//   qs:room:{id}      hash {node, version, max, seated, created}
//   qs:open:{version} zset room → creation ms: the rooms a random join may take
//   qs:seats:{room}   zset seat → expiry ms; qs:seat:{token} → room, 15 s
// A random join is one script: the oldest open room with a free seat on a live
// node, whose seat it reserves. Rooms of a node whose key expired are dropped
// by whoever meets them (every heartbeat looks). Nothing here is state or
// money: a room's truth is its process; a lost directory is rebuilt by the
// next heartbeats.
//
// Redis calls run on one worker thread; answers come back through the
// callbacks, on that thread (callers post them where they belong).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace cluster {

class RedisClient;

struct DirectoryRoom {
  std::string id, version;
  int max = 4, seated = 0;
  bool joinable = true;
  int64_t createdMs = 0;
};

struct SeatPick {
  bool down = false;   // Redis could not be asked
  bool found = false;  // else: no open room with a free seat
  std::string room, node, url, seat;
};

struct NodePick {
  bool down = false;
  std::string node, url;  // empty when no node is live
};

class ClusterDirectory {
 public:
  static constexpr int64_t kSeatMs = 15000;
  static constexpr int64_t kNodeTtlMs = 3000;

  ClusterDirectory(const std::string& redisUrl, std::string nodeId, std::string url);
  ~ClusterDirectory();
  ClusterDirectory(const ClusterDirectory&) = delete;
  ClusterDirectory& operator=(const ClusterDirectory&) = delete;

  // Starts the worker: a heartbeat every second with the load `load()` gives,
  // which also republishes every room and drops dead nodes' rooms.
  void start(std::function<int()> load);
  void stop();

  // A local room as it is now (new or changed), or gone.
  void publish(const DirectoryRoom& room);
  void remove(const std::string& roomId, const std::string& version);

  void joinRandom(const std::string& version, std::function<void(SeatPick)> done);
  // The node a new room for `players` goes to; they count on it until its next heartbeat.
  void leastLoaded(int players, std::function<void(NodePick)> done);
  // Takes the reservation `seat` for `room` (once): true when it was there.
  void takeSeat(const std::string& seat, const std::string& room, std::function<void(bool down, bool ok)> done);

  const std::string& node() const { return node_; }
  const std::string& url() const { return url_; }
  // Whether the last call reached Redis.
  bool up() const { return up_; }

 private:
  using Job = std::function<void(RedisClient&)>;
  void post(Job job);
  void run();
  void heartbeat(RedisClient& redis);
  void write(RedisClient& redis, const DirectoryRoom& room);
  static std::string newSeat();

  std::string redisUrl_, node_, url_;
  std::function<int()> load_;
  std::map<std::string, DirectoryRoom> rooms_;  // this node's rooms as last published (worker only)
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::atomic<bool> up_{false};
  std::thread thread_;
};

}  // namespace cluster
