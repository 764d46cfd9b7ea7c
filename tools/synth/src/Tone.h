#pragma once
#include <vector>

class Rng;

// Building blocks for sound effects: a single oscillator gliding in pitch with a
// percussive or held envelope.
class Tone {
 public:
  enum class Wave { Sine, Triangle, Square, Saw, Noise };

  struct Params {
    Wave wave = Wave::Sine;
    double from = 440.0;     // Hz at the start
    double to = 440.0;       // Hz at the end (exponential glide)
    double seconds = 0.2;
    double attack = 0.003;   // seconds
    double decay = 0.0;      // exponential decay rate per second, 0 = held
    double release = 0.02;   // fade-out at the end, seconds
    double vibratoHz = 0.0;
    double vibratoSemitones = 0.0;
  };

  static std::vector<float> Make(const Params& params, int sampleRate, Rng& rng);

 private:
  static double Sample(Wave wave, double phase, double freq, int sampleRate, Rng& rng);
};
