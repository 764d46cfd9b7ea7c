#pragma once
// The rooms of this server, pooled by game version so that different builds
// never meet. A random join takes the oldest open room with a free seat.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rooms/Room.h"

namespace rooms {

class RoomDirectory {
 public:
  RoomDirectory(const RoomPolicy& policy, Outbox& out, MatchSink* sink, int maxRooms)
      : policy_(policy), out_(out), sink_(sink), maxRooms_(maxRooms) {}

  // Room ids are the prefix and a number ("r-7"); with several servers each
  // has its own prefix ("r-node2-7"), so ids never collide.
  void SetIdPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  // The oldest joinable room of that version, or null.
  Room* FindOpen(const std::string& gameVersion) const;
  // A new room, or null when the server holds its maximum of rooms.
  Room* Create(const std::string& gameVersion, RoomOptions options, int64_t nowMs);
  Room* Get(const std::string& id) const;
  // Ticks every room that is due and forgets the rooms nobody sits in any more.
  void Tick(int64_t nowMs);
  // The earliest tick any room waits for (for the caller's timer); -1 with no rooms.
  int64_t NextTickMs() const;
  size_t size() const { return rooms_.size(); }
  void ForEach(const std::function<void(Room&)>& fn) const;

 private:
  const RoomPolicy& policy_;
  Outbox& out_;
  MatchSink* sink_;
  int maxRooms_;
  std::string prefix_ = "r-";
  uint64_t created_ = 0;
  std::map<uint64_t, std::unique_ptr<Room>> rooms_;  // by creation order
  // Each room's next tick, earliest first: a tick touches only the rooms due,
  // not every room. A room is forgotten only when its own entry comes up, so
  // every entry's room is alive.
  using Due = std::tuple<int64_t, uint64_t, Room*>;  // (tick time, room number, room)
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> schedule_;
};

}  // namespace rooms
