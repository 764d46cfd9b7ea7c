/*
 * Renders a single note as samples by one of three routes. Render hands plucked strings to
 * RenderPluck; otherwise it advances the phases and gets samples from Voice or, for a timbre that
 * keeps its shape, from a table made once by CycleTable and read by Lookup. The routes all end
 * with envelope, velocity and gain, and last for the held time plus the release.
 */
#include "Instrument.h"

#include <algorithm>
#include <cmath>

#include "FastSine.h"
#include "Rng.h"
#include "SynthMath.h"

double Instrument::Voice(double phase, double modPhase, double decay, double freq,
                         int sampleRate) const {
  if (kind == Kind::Fm) {
    // Moves from index at decay 1 to indexFloor as decay nears 0.
    const double idx = indexFloor + (index - indexFloor) * decay;
    return FastSine::Sin(phase + idx * FastSine::Sin(modPhase));
  }
  // sin(k x) by the Chebyshev recurrence: one sine and one cosine per sample instead of
  // one sine per harmonic.
  const double s1 = FastSine::Sin(phase), c2 = 2.0 * FastSine::Cos(phase);
  double prev = 0.0, cur = s1, sum = 0.0, fade = 1.0;
  const double fadeStep = decay;
  // Harmonics at or above this limit are dropped, as they could fold back as false tones. At 48000
  // Hz the limit is 21600, so a 5000 Hz note keeps four.
  const double nyquist = 0.45 * sampleRate;
  for (std::size_t k = 0; k < harmonics.size(); ++k) {
    if ((k + 1) * freq >= nyquist) break;
    sum += harmonics[k] * fade * cur;
    // Harmonic k+1 is scaled by decay to the power k: at decay 0.5 the first three get 1, 0.5 and
    // 0.25, so the fundamental never dims.
    fade *= fadeStep;
    const double next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return sum;
}

std::vector<float> Instrument::Render(double freq, double held, double velocity,
                                      int sampleRate, Rng& rng) const {
  if (kind == Kind::Pluck) return RenderPluck(freq, held, velocity, sampleRate, rng);
  const double total = held + envelope.Release();
  const std::size_t n = static_cast<std::size_t>(total * sampleRate);
  std::vector<float> out(n);
  const double dt = 1.0 / sampleRate;
  const double detune = std::pow(2.0, detuneCents / 1200.0);
  // The second voice starts at a random phase, so the detuned pair does not begin in step on every
  // note.
  double p1 = 0.0, p2 = rng.Uniform() * kTwoPi, m1 = 0.0, m2 = 0.0;
  const double vibPhase0 = rng.Uniform() * kTwoPi;
  // exp(-rate * t), kept by multiplication: the modulation index of an FM voice, the
  // brightness of an additive one.
  const double rate = kind == Kind::Fm ? indexDecay : brightDecay;
  const double decayStep = std::exp(-rate * dt);
  double decay = 1.0;
  const auto table = Steady() ? CycleTable(freq, sampleRate) : std::vector<float>{};
  for (std::size_t i = 0; i < n; ++i, decay *= decayStep) {
    const double t = i * dt;
    double f = freq;
    if (vibratoHz > 0.0) {
      // Vibrato depth grows from zero over vibratoDelay; the tiny addend avoids dividing by zero
      // when the delay is 0.
      const double depth = vibratoSemitones * std::min(1.0, t / (vibratoDelay + 1e-9));
      f *= std::exp2(depth * FastSine::Sin(kTwoPi * vibratoHz * t + vibPhase0) / 12.0);
    }
    double s;
    if (!table.empty()) {
      s = Lookup(table, p1);
      if (detuneCents != 0.0) s = 0.5 * (s + Lookup(table, p2));
    } else {
      s = Voice(p1, m1, decay, f, sampleRate);
      if (detuneCents != 0.0) s = 0.5 * (s + Voice(p2, m2, decay, f * detune, sampleRate));
    }
    out[i] = static_cast<float>(s * envelope.At(t, held) * velocity * gain);
    p1 += kTwoPi * f * dt;
    p2 += kTwoPi * f * detune * dt;
    m1 += kTwoPi * f * ratio * dt;
    m2 += kTwoPi * f * detune * ratio * dt;
    // Dropping whole turns leaves the sine unchanged and keeps the phase small enough to stay
    // precise.
    if (p1 > 1e4) { p1 = std::fmod(p1, kTwoPi); m1 = std::fmod(m1, kTwoPi); }
    if (p2 > 1e4) { p2 = std::fmod(p2, kTwoPi); m2 = std::fmod(m2, kTwoPi); }
  }
  return out;
}

// Vibrato and detune do not matter here, since they change how fast the cycle is read and not its
// shape.
bool Instrument::Steady() const { return kind == Kind::Additive && brightDecay <= 0.0; }

std::vector<float> Instrument::CycleTable(double freq, int sampleRate) const {
  // One period of a timbre that does not change over the note, harmonics above the
  // Nyquist limit left out, with a guard point for interpolation.
  std::vector<float> table(kTableSize + 1);
  for (int i = 0; i <= kTableSize; ++i)
    table[i] = static_cast<float>(Voice(kTwoPi * i / kTableSize, 0.0, 1.0, freq, sampleRate));
  return table;
}

double Instrument::Lookup(const std::vector<float>& table, double phase) {
  double u = phase * (kTableSize / kTwoPi);
  // Removes whole cycles, so a phase of many turns still lands inside the table.
  u -= std::floor(u / kTableSize) * kTableSize;
  const int i = static_cast<int>(u);
  return table[i] + (table[i + 1] - table[i]) * (u - i);
}

std::vector<float> Instrument::RenderPluck(double freq, double held, double velocity,
                                           int sampleRate, Rng& rng) const {
  const double total = held + envelope.Release();
  const std::size_t n = static_cast<std::size_t>(total * sampleRate);
  // The delay length sets the pitch, rounded to whole samples: 440 Hz at 44100 gives 100. At least
  // two are needed for the averaging below.
  const std::size_t period = std::max<std::size_t>(2, std::lround(sampleRate / freq));
  std::vector<double> line(period);
  // A slightly low-passed noise burst: a rounder, less harsh attack.
  double prev = 0.0;
  for (auto& s : line) {
    prev = 0.5 * prev + 0.5 * rng.Bipolar();
    s = prev;
  }
  std::vector<float> out(n);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = (pos + 1) % period;
    const double s = line[pos];
    // Averaging neighbours wears away high frequencies first, and damping below 1 makes the whole
    // string die out.
    line[pos] = damping * 0.5 * (line[pos] + line[next]);
    pos = next;
    out[i] = static_cast<float>(s * envelope.At(i / double(sampleRate), held) * velocity * gain);
  }
  return out;
}
