#pragma once
#include <vector>

#include "Envelope.h"

class Rng;

// One playable timbre. Fm: a sine carrier phase-modulated by a sine at `ratio` times
// the pitch, with a modulation index that falls from `index` to `indexFloor` (bright
// attack, mellow tail). Additive: a sum of harmonics, upper ones dying faster.
// Pluck: a plucked string (a noise burst in a damped delay line).
struct Instrument {
  enum class Kind { Fm, Additive, Pluck };

  Kind kind = Kind::Fm;
  Envelope envelope;
  double gain = 1.0;
  // Fm
  double ratio = 1.0;
  double index = 1.0;
  double indexFloor = 0.2;
  double indexDecay = 4.0;  // per second
  // Additive: amplitude of harmonic k+1; `brightDecay` per second per harmonic above 1
  std::vector<double> harmonics{1.0};
  double brightDecay = 0.0;
  // Pluck: fraction of energy kept per period, 0..1
  double damping = 0.996;
  // Shared: a second voice detuned by this many cents (chorus), 0 for none
  double detuneCents = 0.0;
  double vibratoHz = 0.0;
  double vibratoSemitones = 0.0;
  double vibratoDelay = 0.2;  // seconds before the vibrato fades in

  // Renders one note at `freq` Hz held `held` seconds, including the release tail.
  std::vector<float> Render(double freq, double held, double velocity, int sampleRate,
                            Rng& rng) const;

 private:
  static constexpr int kTableSize = 2048;
  // `decay` is exp(-rate * t) for the FM index or the additive brightness.
  double Voice(double phase, double modPhase, double decay, double freq, int sampleRate) const;
  bool Steady() const;
  std::vector<float> CycleTable(double freq, int sampleRate) const;
  static double Lookup(const std::vector<float>& table, double phase);
  std::vector<float> RenderPluck(double freq, double held, double velocity, int sampleRate,
                                 Rng& rng) const;
};
