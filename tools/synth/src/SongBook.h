#pragma once
#include <vector>

#include "SongStyle.h"

// The game's music: two menu tracks, two per game-music group, two for the spooky
// stage and one for the online match. Names are the clip names the game loads.
class SongBook {
 public:
  static std::vector<SongStyle> All();

 private:
  static SongStyle Menu1();
  static SongStyle Menu2();
  static SongStyle Game1();
  static SongStyle Game2();
  static SongStyle Stage2First();
  static SongStyle Stage2Second();
  static SongStyle Stage3First();
  static SongStyle Stage3Second();
  static SongStyle Spooky1();
  static SongStyle Spooky2();
  static SongStyle Multiplayer();
};
