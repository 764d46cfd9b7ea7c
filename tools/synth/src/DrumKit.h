#pragma once
#include <vector>

class Rng;

// Synthesised percussion. Every hit is a short mono sample at peak level about 1.
class DrumKit {
 public:
  enum class Hit { Kick, Snare, Rim, Clap, ClosedHat, OpenHat, Shaker, LowTom, HighTom, Crash };

  static std::vector<float> Render(Hit hit, int sampleRate, Rng& rng);

 private:
  static std::vector<float> Kick(int sampleRate);
  static std::vector<float> Snare(int sampleRate, Rng& rng, double tone, double length);
  static std::vector<float> Clap(int sampleRate, Rng& rng);
  static std::vector<float> Noise(int sampleRate, Rng& rng, double length, double highPass,
                                  double decay);
  static std::vector<float> Tom(int sampleRate, double freq);
};
