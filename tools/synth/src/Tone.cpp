/*
 * Renders one oscillator note as mono float samples. Make advances a running phase by the gliding,
 * optionally vibrating frequency, asks Sample for the waveform at that phase and multiplies the
 * result by an envelope. The random generator passed in is drawn on only for noise, once per
 * sample.
 */
#include "SynthMath.h"
#include "Tone.h"

#include <algorithm>
#include <cmath>

#include "Rng.h"

namespace {

// Band-limited by summing harmonics below the Nyquist limit: no aliasing whine.
double Harmonics(double phase, double freq, int sampleRate, bool oddOnly) {
  double sum = 0.0;
  for (int k = 1; k < 24; ++k) {
    if (oddOnly && k % 2 == 0) continue;
    // At 44100 Hz the ceiling is 19845 Hz, so an 880 Hz saw stops after harmonic 22.
    if (k * freq > 0.45 * sampleRate) break;
    sum += std::sin(k * phase) / k;
  }
  return sum * (oddOnly ? 1.1 : 0.6);
}
}  // namespace

double Tone::Sample(Wave wave, double phase, double freq, int sampleRate, Rng& rng) {
  switch (wave) {
    case Wave::Sine: return std::sin(phase);
    case Wave::Triangle: return (2.0 / 3.14159265) * std::asin(std::sin(phase));
    case Wave::Square: return Harmonics(phase, freq, sampleRate, true);
    case Wave::Saw: return Harmonics(phase, freq, sampleRate, false);
    case Wave::Noise: return rng.Bipolar();
  }
  return 0.0;
}

std::vector<float> Tone::Make(const Params& params, int sampleRate, Rng& rng) {
  const auto n = static_cast<std::size_t>(params.seconds * sampleRate);
  std::vector<float> out(n);
  double phase = 0.0;
  const double ratio = params.to / params.from;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / sampleRate;
    const double x = params.seconds > 0 ? t / params.seconds : 0.0;
    // Equal times give equal pitch ratios: 440 to 880 passes 622 at halfway, not 660.
    double f = params.from * std::pow(ratio, x);
    if (params.vibratoHz > 0)
      f *= std::pow(2.0, params.vibratoSemitones * std::sin(kTwoPi * params.vibratoHz * t) / 12.0);
    // Accumulated rather than computed from t, so a changing frequency does not make the wave
    // jump.
    phase += kTwoPi * f / sampleRate;
    // Dropping whole cycles leaves the wave unchanged, since harmonics use integer multiples of
    // phase.
    if (phase > kTwoPi * 1000) phase = std::fmod(phase, kTwoPi);
    double env = std::min(1.0, t / std::max(params.attack, 1e-5));
    if (params.decay > 0) env *= std::exp(-params.decay * t);
    const double tail = params.seconds - t;
    if (tail < params.release) env *= std::max(0.0, tail / params.release);
    out[i] = static_cast<float>(Sample(params.wave, phase, f, sampleRate, rng) * env);
  }
  return out;
}
