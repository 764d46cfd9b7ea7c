#pragma once
// The numbers of the room service and of the match rules, in server
// milliseconds (the server's --time-scale shrinks them for tests).
#include <cstdint>

namespace rooms {

struct RoomPolicy {
  int maxPlayers = 4;               // a room never holds more, whatever a client asks
  int64_t maxPlayerTtlMs = 60000;   // a dropped player's seat is held at most this long
  int64_t tickMs = 50;              // 20 Hz patches
  int64_t matchMs = 110000;         // the match clock
  int64_t matchGraceMs = 1500;      // slack for devices whose clock started a little later
  int64_t minSolveGapMs = 1000;     // a level cannot be solved faster than this
  int maxViewsPerActor = 2;
  int maxBots = 3;
};

}  // namespace rooms
