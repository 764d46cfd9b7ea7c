/*
 * Maps scale degrees to MIDI notes and builds chords from them; the chord methods wrap degrees
 * modulo 7 to find a chord's role in any octave.
 */
#include "Scale.h"

#include <cstdlib>

namespace {
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Rounds down for negative `a`, where plain division rounds towards zero: -1 over 7 gives -1.
// Needs a positive `b`.
int FloorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }
}  // namespace

// With tonic 60 in major, degree -1 is octave -1, step 6: 60 - 12 + 11 = 59.
int Scale::Midi(int degree) const {
  const int octave = FloorDiv(degree, 7);
  const int step = degree - octave * 7;
  return tonic_ + 12 * octave + (minor_ ? kMinor : kMajor)[step];
}

int Scale::MidiOver(int degree, int chordDegree) const {
  const int step = ((degree % 7) + 7) % 7;
  const int chord = ((chordDegree % 7) + 7) % 7;
  return Midi(degree) + ((minor_ && chord == 4 && step == 6) ? 1 : 0);
}

std::vector<int> Scale::Triad(int degree) const {
  std::vector<int> out;
  for (int k : {0, 2, 4}) out.push_back(Midi(degree + k) - tonic_);
  // Minor keys raise the dominant chord's third (the leading tone): a proper cadence.
  if (minor_ && ((degree % 7) + 7) % 7 == 4) out[1] += 1;
  return out;
}

// Moves each note by octaves into the twelve semitones from centre - 6 up to centre + 5, so the
// notes may change order.
std::vector<int> Scale::Voiced(int degree, int centre) const {
  std::vector<int> out;
  for (int pc : Triad(degree)) {
    int note = tonic_ + pc;
    while (note < centre - 6) note += 12;
    while (note >= centre + 6) note -= 12;
    out.push_back(note);
  }
  return out;
}

// A tie goes to the lower degree, as only a smaller distance replaces the best: over chord 0,
// degree 3 becomes 2.
int Scale::NearestChordTone(int degree, int chordDegree) const {
  int best = degree;
  int bestDistance = 100;
  for (int d = degree - 3; d <= degree + 3; ++d) {
    const int rel = ((d - chordDegree) % 7 + 7) % 7;
    if (rel != 0 && rel != 2 && rel != 4) continue;
    if (std::abs(d - degree) < bestDistance) {
      bestDistance = std::abs(d - degree);
      best = d;
    }
  }
  return best;
}
