#pragma once
#include <vector>

#include "DrumKit.h"

// What a track plays, in beats from the start of the loop.
struct Score {
  enum class Part { Lead, Pad, Arp, Bass };

  struct Note {
    double beat;
    double beats;
    int midi;
    double velocity;
    Part part;
  };
  struct Drum {
    double beat;
    DrumKit::Hit hit;
    double velocity;
  };

  std::vector<Note> notes;
  std::vector<Drum> drums;
  double beats = 0.0;  // length of the loop
};
