#pragma once
#include <vector>

// A seven-note key: degree arithmetic and triads. Degrees count from 0 (the tonic)
// and may be negative or above 6; they then fall in lower or higher octaves.
class Scale {
 public:
  Scale(int tonicMidi, bool minor) : tonic_(tonicMidi), minor_(minor) {}

  int Midi(int degree) const;
  // As Midi, but a minor key's seventh is raised over the dominant chord so that the
  // melody agrees with that chord's leading tone.
  int MidiOver(int degree, int chordDegree) const;
  // The triad on `degree` as pitch classes relative to the tonic (root, third, fifth).
  std::vector<int> Triad(int degree) const;
  // The triad on `degree` voiced as close as possible around `centre` (MIDI).
  std::vector<int> Voiced(int degree, int centre) const;
  // The degree whose pitch is the closest chord tone of `chordDegree` to `degree`.
  int NearestChordTone(int degree, int chordDegree) const;
  int Tonic() const { return tonic_; }
  bool Minor() const { return minor_; }

 private:
  int tonic_;
  bool minor_;
};
