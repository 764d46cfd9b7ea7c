#pragma once
// The synchronised state of a player object, in wire order: progress, the
// player's id, display name and solved count.
#include <string>

struct RoomViewState {
  float level = 0;
  std::string myimage;
  std::string playerName;
  int myRank = 0;

  bool operator==(const RoomViewState&) const = default;
};
