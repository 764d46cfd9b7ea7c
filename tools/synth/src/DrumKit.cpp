/*
 * Synthesises drum hits from scratch: swept sines for kick and toms, filtered noise for clap,
 * hats, shaker and crash, and a mix of the two for snare and rim. Render picks the recipe and then
 * fades its tail. In the recipes t is seconds since the onset and decay figures are rates per
 * second. Noise is drawn from the caller's generator, so the order of hits affects the samples.
 */
#include "SynthMath.h"
#include "DrumKit.h"

#include <algorithm>
#include <cmath>

#include "Biquad.h"
#include "Rng.h"

namespace {

std::size_t Frames(double seconds, int sampleRate) {
  return static_cast<std::size_t>(seconds * sampleRate);
}

// Fades the last few milliseconds to zero so that a cut-off hit never clicks.
void FadeTail(std::vector<float>& s, int sampleRate) {
  // Five milliseconds, or 220 frames at 44100 Hz, and never more than the sample holds. The last
  // frame is multiplied by exactly zero.
  const std::size_t fade = std::min<std::size_t>(s.size(), sampleRate / 200);
  for (std::size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
}
}  // namespace

std::vector<float> DrumKit::Render(Hit hit, int sampleRate, Rng& rng) {
  std::vector<float> s;
  switch (hit) {
    case Hit::Kick: s = Kick(sampleRate); break;
    case Hit::Snare: s = Snare(sampleRate, rng, 185.0, 0.22); break;
    // A rim is the snare recipe with a higher tone and a much shorter length.
    case Hit::Rim: s = Snare(sampleRate, rng, 420.0, 0.07); break;
    case Hit::Clap: s = Clap(sampleRate, rng); break;
    case Hit::ClosedHat: s = Noise(sampleRate, rng, 0.06, 7000.0, 60.0); break;
    case Hit::OpenHat: s = Noise(sampleRate, rng, 0.35, 6500.0, 9.0); break;
    case Hit::Shaker: s = Noise(sampleRate, rng, 0.09, 5000.0, 35.0); break;
    case Hit::LowTom: s = Tom(sampleRate, 95.0); break;
    case Hit::HighTom: s = Tom(sampleRate, 150.0); break;
    case Hit::Crash: s = Noise(sampleRate, rng, 1.6, 4000.0, 2.6); break;
  }
  FadeTail(s, sampleRate);
  return s;
}

std::vector<float> DrumKit::Kick(int sampleRate) {
  std::vector<float> out(Frames(0.35, sampleRate));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const double f = 48.0 + 110.0 * std::exp(-t * 28.0);
    // The phase is summed step by step because the pitch changes, falling from 158 Hz towards 48
    // Hz; multiplying f by t would bend the sweep wrongly.
    phase += kTwoPi * f / sampleRate;
    const double body = std::sin(phase) * std::exp(-t * 9.0);
    const double click = std::exp(-t * 300.0) * 0.3;
    const double attack = std::min(1.0, t * 1500.0);  // no click at the onset
    out[i] = static_cast<float>(std::tanh(1.4 * (body + click)) * attack);
  }
  return out;
}

std::vector<float> DrumKit::Snare(int sampleRate, Rng& rng, double tone, double length) {
  std::vector<float> out(Frames(length, sampleRate));
  Biquad band = Biquad::BandPass(3200.0, 0.7, sampleRate);
  double phase = 0.0;
  // Ties the decay to the length, so the noise is down to exp(-4.5), about 1%, at the end whatever
  // length is asked for.
  const double decay = 4.5 / length;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    phase += kTwoPi * tone * (1.0 + 0.3 * std::exp(-t * 40.0)) / sampleRate;
    const double body = std::sin(phase) * std::exp(-t * decay * 1.6) * 0.6;
    const double noise = band.Process(rng.Bipolar()) * std::exp(-t * decay) * 1.6;
    out[i] = static_cast<float>((body + noise) * std::min(1.0, t * 2000.0));
  }
  return out;
}

std::vector<float> DrumKit::Clap(int sampleRate, Rng& rng) {
  std::vector<float> out(Frames(0.25, sampleRate));
  Biquad band = Biquad::BandPass(1400.0, 1.2, sampleRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Three quick bursts then a tail: the sound of several hands.
    double env = std::exp(-t * 18.0);
    // A burst restarts at 1 and the tail acts as a floor: at 11 ms the tail is near 0.82 and the
    // second burst lifts it back to 1.
    for (double burst : {0.0, 0.011, 0.022})
      if (t >= burst && t < burst + 0.01) env = std::max(env, std::exp(-(t - burst) * 200.0));
    out[i] = static_cast<float>(band.Process(rng.Bipolar()) * env * 2.2);
  }
  return out;
}

// Length and decay are separate, so they need choosing together: the closed hat ends at exp(-3.6),
// about 3%, low enough for the final fade to hide the cut.
std::vector<float> DrumKit::Noise(int sampleRate, Rng& rng, double length, double highPass,
                                  double decay) {
  std::vector<float> out(Frames(length, sampleRate));
  Biquad hp = Biquad::HighPass(highPass, 0.8, sampleRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const double attack = std::min(1.0, t * 2000.0);
    out[i] = static_cast<float>(hp.Process(rng.Bipolar()) * std::exp(-t * decay) * attack);
  }
  return out;
}

std::vector<float> DrumKit::Tom(int sampleRate, double freq) {
  std::vector<float> out(Frames(0.4, sampleRate));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Starts at 1.5 times the pitch and settles: a 95 Hz tom begins at 142.5 Hz.
    phase += kTwoPi * freq * (1.0 + 0.5 * std::exp(-t * 20.0)) / sampleRate;
    out[i] = static_cast<float>(std::sin(phase) * std::exp(-t * 8.0) * std::min(1.0, t * 1500.0));
  }
  return out;
}
