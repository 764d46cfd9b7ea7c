/*
 * Owns the rooms and runs each one's Tick when it is due. Create enters a room in rooms_ and in
 * schedule_, a queue ordered by due time; Tick pops it, runs it, and either requeues it or erases
 * it when finished. Ids are a prefix plus a number, which Get parses back into the key.
 */
#include "rooms/RoomDirectory.h"

#include <algorithm>

namespace rooms {

namespace {
// With prefix "r-", "r-12" gives 12; a wrong prefix, a missing number or a non-digit gives 0.
uint64_t Number(const std::string& id, const std::string& prefix) {
  if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return 0;
  uint64_t n = 0;
  for (size_t i = prefix.size(); i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9' || n > UINT64_MAX / 10) return 0;
    n = n * 10 + uint64_t(id[i] - '0');
  }
  return n;
}
}  // namespace

Room* RoomDirectory::FindOpen(const std::string& gameVersion) const {
  for (const auto& [n, room] : rooms_)
    if (room->gameVersion() == gameVersion && room->Joinable()) return room.get();
  return nullptr;
}

Room* RoomDirectory::Create(const std::string& gameVersion, RoomOptions options, int64_t nowMs) {
  if (int(rooms_.size()) >= maxRooms_) return nullptr;
  uint64_t n = ++created_;
  // Phases spread over the tick period so that rooms do not all send at once.
  int64_t phase = int64_t(n * 7919 % uint64_t(std::max<int64_t>(policy_.tickMs, 1)));
  auto room = std::make_unique<Room>(prefix_ + std::to_string(n), gameVersion, options, policy_, out_, sink_, nowMs, phase);
  Room* raw = room.get();
  rooms_[n] = std::move(room);
  schedule_.push({raw->nextTickMs(), n, raw});
  return raw;
}

Room* RoomDirectory::Get(const std::string& id) const {
  auto it = rooms_.find(Number(id, prefix_));
  return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomDirectory::Tick(int64_t nowMs) {
  // The entry is popped before the room can be erased, so schedule_ keeps no pointer to a
  // destroyed one. Room::Tick moves its due time past nowMs, which lets the loop end.
  while (!schedule_.empty() && std::get<0>(schedule_.top()) <= nowMs) {
    auto [due, n, room] = schedule_.top();
    schedule_.pop();
    room->Tick(nowMs);
    if (room->Finished()) rooms_.erase(n);
    else schedule_.push({room->nextTickMs(), n, room});
  }
}

int64_t RoomDirectory::NextTickMs() const { return schedule_.empty() ? -1 : std::get<0>(schedule_.top()); }

void RoomDirectory::ForEach(const std::function<void(Room&)>& fn) const {
  for (const auto& [n, room] : rooms_) fn(*room);
}

}  // namespace rooms
