#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Instrument.h"

// Everything that makes one music track different from another.
struct SongStyle {
  enum class Groove { Gentle, Pop, Drive, Spooky, Shuffle };
  enum class Comping { Pad, Arpeggio, Stabs };

  std::string name;
  std::uint64_t seed = 1;
  double bpm = 110.0;
  int tonic = 60;  // MIDI note of the key's tonic
  bool minor = false;
  std::vector<int> progression;  // chord degree per bar, repeated to fill the bars
  int bars = 16;
  Groove groove = Groove::Pop;
  std::vector<Comping> comping{Comping::Pad};
  double swing = 0.0;        // 0 straight .. 1 full triplet swing of the eighths
  double busyness = 0.5;     // 0 sparse .. 1 busy melody
  int leadOctave = 0;        // raises the melody by whole octaves (keys with a low tonic)
  Instrument lead, pad, arp, bass;
  double leadLevel = 0.5, padLevel = 0.25, arpLevel = 0.22, bassLevel = 0.45, drumLevel = 0.4;
  double reverb = 0.25;      // send level
  double delay = 0.2;        // lead echo level

  double SecondsPerBeat() const { return 60.0 / bpm; }
  double Seconds() const { return bars * 4 * SecondsPerBeat(); }
};
