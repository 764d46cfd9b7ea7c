#pragma once
#include "Score.h"
#include "SongStyle.h"

class Rng;
class Scale;

// Writes a looping score from a style: chords one per bar, a melody built from
// phrases that repeat with variation (A A' B A), a bass line, accompaniment and drums.
// The same style always gives the same score.
class Composer {
 public:
  static Score Compose(const SongStyle& style);

 private:
  static int ChordAt(const SongStyle& style, int bar);
  static void Melody(const SongStyle& style, const Scale& scale, Score& score);
  static void MelodyBar(const SongStyle& style, const Scale& scale, int bar, bool cadence,
                        Rng& rng, int& degree, Score& score);
  static void Bass(const SongStyle& style, const Scale& scale, Score& score);
  static void Comping(const SongStyle& style, const Scale& scale, Score& score);
  static void Drums(const SongStyle& style, Score& score);
  static double Swung(const SongStyle& style, double beat);
};
