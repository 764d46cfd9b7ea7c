#pragma once
// Rooms across server processes. With a matchmaker, a random join, a room
// creation and a join with a seat another server reserved are decided outside
// this process (the shared directory); the answer comes back later through the
// RoomService's JoinHere, CreateHere and Answer.
#include <string>

#include "rooms/Outbox.h"
#include "rooms/Room.h"

namespace rooms {

class Matchmaker {
 public:
  virtual ~Matchmaker() = default;
  virtual void JoinRandom(ConnId conn, int req, const std::string& gameVersion) = 0;
  virtual void CreateRoom(ConnId conn, int req, const std::string& gameVersion, RoomOptions options) = 0;
  virtual void TakeSeat(ConnId conn, int req, const std::string& room, const std::string& seat) = 0;
};

}  // namespace rooms
