#pragma once
// What a new bot is told: its number (1 to 3, also its waiting slot), picture
// and name.
#include <string>

struct PlayerId {
  int myNumber = 1;
  std::string _playerSprite;
  std::string _playerName;
};
