/*
 * Synthesises the game's short sounds in code. Each recipe makes a silent buffer of fixed length,
 * then mixes layers into it at set times: single tones, instrument notes through Play, drum hits
 * and Whoosh noise. Layers simply add up, so their order in the code does not matter, but their
 * start times and gains do. Random generators are created locally with fixed seeds, so a sound
 * comes out the same each time and does not depend on which others were made before.
 */
#include "SoundEffects.h"

#include <cmath>

#include "DrumKit.h"
#include "InstrumentPresets.h"
#include "Rng.h"
#include "Tone.h"

namespace {
constexpr int kRate = SoundEffects::kSampleRate;
using W = Tone::Wave;

long At(double seconds) { return std::lround(seconds * kRate); }

// The generator is new for each call, so equal parameters and seed give equal samples.
std::vector<float> MakeTone(const Tone::Params& params, unsigned seed = 1) {
  Rng rng(seed);
  return Tone::Make(params, kRate, rng);
}

// Repeated hits sound identical unless the caller varies the seed, as the snare roll and the
// countdown do.
std::vector<float> Drum(DrumKit::Hit hit, unsigned seed = 7) {
  Rng rng(seed);
  return DrumKit::Render(hit, kRate, rng);
}
}  // namespace

AudioBuffer SoundEffects::Empty(double seconds) {
  return AudioBuffer(static_cast<std::size_t>(seconds * kRate), kRate);
}

// Each hit is its time in seconds, MIDI note, held time and velocity. One generator runs through
// the whole list, so adding or moving a hit can change the random part of those after it. `gain`
// scales the whole group on top of the velocities.
void SoundEffects::Play(AudioBuffer& out, const Instrument& inst, const std::vector<Hit>& hits,
                        double gain) {
  Rng rng(99);
  for (const auto& h : hits) {
    const double f = 440.0 * std::pow(2.0, (h.midi - 69) / 12.0);
    out.Mix(inst.Render(f, h.held, h.velocity, kRate, rng), At(h.at), gain);
  }
}

std::vector<float> SoundEffects::Whoosh(double seconds, double from, double to, unsigned seed) {
  // Noise through a state-variable band-pass whose centre glides: air moving past.
  Rng rng(seed);
  const auto n = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> out(n);
  double low = 0.0, band = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = double(i) / n;
    // Glides by equal ratios, which the ear hears as an even slide: from 3000 to 9000 Hz the
    // midpoint is about 5196, not 6000. Both ends must be above zero.
    const double fc = from * std::pow(to / from, x);
    // Approaches 2 as the centre nears half the sample rate, where this kind of filter turns
    // unstable, so both ends must stay well below that.
    const double f = 2.0 * std::sin(3.14159265 * fc / kRate);
    // The order matters: `high` uses the previous sample's `low` and `band`, then `band` is
    // updated, then `low` from the new `band`. The factor 0.5 is the damping; a smaller one would
    // ring more.
    const double high = rng.Bipolar() - low - 0.5 * band;
    band += f * high;
    low += f * band;
    // Half a sine wave as the envelope: silent at the start, loudest midway and fading out again,
    // so the noise has no click at either end.
    out[i] = static_cast<float>(band * std::sin(3.14159265 * x));
  }
  return out;
}

// A falling body tone with a much shorter, higher triangle on top that sharpens the onset.
AudioBuffer SoundEffects::Button() {
  auto out = Empty(0.12);
  out.Mix(MakeTone({.from = 950, .to = 520, .seconds = 0.1, .attack = 0.001, .decay = 35}), 0, 0.9);
  out.Mix(MakeTone({.wave = W::Triangle, .from = 1900, .to = 1500, .seconds = 0.03,
                    .attack = 0.0005, .decay = 120}), 0, 0.3);
  return out;
}

// The tone sweeps up to three times its frequency in 0.16 s; the bell enters at 0.12 s, before the
// sweep is over, so the two join.
AudioBuffer SoundEffects::Popup() {
  auto out = Empty(0.45);
  out.Mix(MakeTone({.from = 330, .to = 990, .seconds = 0.16, .attack = 0.004, .decay = 6}), 0, 0.8);
  Play(out, InstrumentPresets::Bell(), {{0.12, 88, 0.05, 0.5}}, 0.35);
  return out;
}

AudioBuffer SoundEffects::CoinReward() {
  auto out = Empty(0.75);
  out.Mix(MakeTone({.wave = W::Square, .from = 988, .to = 988, .seconds = 0.08, .attack = 0.001}),
          0, 0.35);
  // Starts at 0.075 s, just before the first note's 0.08 s are up, so no gap is heard. The step
  // from 988 to 1319 Hz is a fourth, B to E.
  out.Mix(MakeTone({.wave = W::Square, .from = 1319, .to = 1319, .seconds = 0.55, .attack = 0.001,
                    .decay = 7}), At(0.075), 0.35);
  Play(out, InstrumentPresets::Bell(), {{0.1, 100, 0.05, 0.4}, {0.18, 103, 0.05, 0.3}}, 0.25);
  return out;
}

// Five bell notes climb a C major chord every 0.09 s. The piano chord and crash come at 0.45 s,
// the next step of that grid, so they land as the goal of the run.
AudioBuffer SoundEffects::StageUnlocked() {
  auto out = Empty(2.2);
  const auto bell = InstrumentPresets::Bell();
  Play(out, bell, {{0.0, 72, 0.1, 0.8}, {0.09, 76, 0.1, 0.8}, {0.18, 79, 0.1, 0.8},
                   {0.27, 84, 0.1, 0.9}, {0.36, 88, 0.1, 0.9}}, 0.4);
  Play(out, InstrumentPresets::ElectricPiano(),
       {{0.45, 60, 1.0, 0.7}, {0.45, 64, 1.0, 0.7}, {0.45, 67, 1.0, 0.7}, {0.45, 72, 1.0, 0.8}},
       0.3);
  out.Mix(Drum(DrumKit::Hit::Crash), At(0.45), 0.15);
  return out;
}

AudioBuffer SoundEffects::TransactionFail() {
  auto out = Empty(0.6);
  out.Mix(MakeTone({.wave = W::Triangle, .from = 330, .to = 320, .seconds = 0.16, .attack = 0.004}),
          0, 0.8);
  out.Mix(MakeTone({.wave = W::Triangle, .from = 262, .to = 247, .seconds = 0.38, .attack = 0.004,
                    .decay = 3, .release = 0.08}), At(0.18), 0.8);
  // A quiet low layer under both notes. It lasts 0.56 s, which is where the second note ends too:
  // 0.18 + 0.38.
  out.Mix(MakeTone({.wave = W::Square, .from = 165, .to = 124, .seconds = 0.56, .attack = 0.004,
                    .decay = 4, .release = 0.08}), 0, 0.12);
  return out;
}

AudioBuffer SoundEffects::EmojiPick() {
  auto out = Empty(0.1);
  out.Mix(MakeTone({.from = 620, .to = 1150, .seconds = 0.08, .attack = 0.002, .decay = 18}), 0, 0.9);
  return out;
}

// The reverse of EmojiPick: the pitch falls instead of rising, so the two are heard as a pair.
AudioBuffer SoundEffects::EmojiUnpick() {
  auto out = Empty(0.11);
  out.Mix(MakeTone({.from = 1000, .to = 540, .seconds = 0.09, .attack = 0.002, .decay = 18}), 0, 0.9);
  return out;
}

AudioBuffer SoundEffects::Hint() {
  auto out = Empty(0.9);
  std::vector<Hit> run;
  const int notes[] = {84, 86, 88, 91, 93, 96};  // C major pentatonic, upwards
  // A note every 0.05 s, with velocity growing from 0.6 to 0.9 so the run builds. The count must
  // match the array.
  for (int i = 0; i < 6; ++i) run.push_back({i * 0.05, notes[i], 0.05, 0.6 + 0.06 * i});
  Play(out, InstrumentPresets::Bell(), run, 0.35);
  out.Mix(Whoosh(0.5, 3000, 9000, 3), 0, 0.25);
  return out;
}

AudioBuffer SoundEffects::HintSolve() {
  auto out = Empty(2.3);
  std::vector<Hit> run;
  const int notes[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96};
  // The eleventh note falls at 10 * 0.055 = 0.55 s, exactly when the pad chord below enters.
  // Changing the step or the number of notes means moving the chord as well.
  for (int i = 0; i < 11; ++i) run.push_back({i * 0.055, notes[i], 0.05, 0.55 + 0.03 * i});
  Play(out, InstrumentPresets::Bell(), run, 0.32);
  Play(out, InstrumentPresets::GlassPad(),
       {{0.55, 72, 0.7, 0.8}, {0.55, 76, 0.7, 0.8}, {0.55, 79, 0.7, 0.8}}, 0.35);
  out.Mix(Whoosh(0.9, 1500, 10000, 5), 0, 0.3);
  return out;
}

AudioBuffer SoundEffects::WrongAnswer() {
  auto out = Empty(0.5);
  for (double at : {0.0, 0.2}) {
    // Vibrato at 30 Hz is too fast to hear as a wobble and roughens the tone into a buzz. The sine
    // below runs an octave lower to give it weight.
    out.Mix(MakeTone({.wave = W::Square, .from = 235, .to = 215, .seconds = 0.17, .attack = 0.004,
                      .release = 0.04, .vibratoHz = 30, .vibratoSemitones = 0.3}), At(at), 0.5);
    out.Mix(MakeTone({.wave = W::Sine, .from = 117, .to = 108, .seconds = 0.17, .attack = 0.004,
                      .release = 0.04}), At(at), 0.4);
  }
  return out;
}

// C, E and G on marimba every 0.07 s, then the bell takes the fourth step at 0.21 s with the upper
// C and a softer G above it.
AudioBuffer SoundEffects::RightAnswer() {
  auto out = Empty(1.1);
  Play(out, InstrumentPresets::Marimba(),
       {{0.0, 72, 0.08, 0.8}, {0.07, 76, 0.08, 0.8}, {0.14, 79, 0.08, 0.85}}, 0.5);
  Play(out, InstrumentPresets::Bell(), {{0.21, 84, 0.3, 0.9}, {0.21, 91, 0.3, 0.4}}, 0.4);
  return out;
}

AudioBuffer SoundEffects::QuestionAppear() {
  auto out = Empty(0.7);
  out.Mix(Whoosh(0.35, 500, 4000, 11), 0, 0.5);
  // Both bells start before the 0.35 s of noise are over, so they seem to come out of the whoosh.
  Play(out, InstrumentPresets::Bell(), {{0.25, 79, 0.1, 0.6}, {0.32, 86, 0.1, 0.45}}, 0.35);
  return out;
}

// More stars bring a longer and fuller sound. Zero or less falls to ZeroPrize, and anything above
// two gets the full fanfare.
AudioBuffer SoundEffects::Result(int stars) {
  if (stars <= 0) return ZeroPrize();
  const auto bell = InstrumentPresets::Bell();
  const auto piano = InstrumentPresets::ElectricPiano();
  if (stars == 1) {
    auto out = Empty(1.0);
    Play(out, bell, {{0.0, 79, 0.1, 0.7}, {0.12, 84, 0.3, 0.8}}, 0.4);
    Play(out, piano, {{0.12, 60, 0.4, 0.5}, {0.12, 64, 0.4, 0.5}, {0.12, 67, 0.4, 0.5}}, 0.25);
    return out;
  }
  if (stars == 2) {
    auto out = Empty(1.4);
    Play(out, bell, {{0.0, 72, 0.1, 0.7}, {0.1, 76, 0.1, 0.7}, {0.2, 79, 0.1, 0.75},
                     {0.3, 84, 0.5, 0.85}}, 0.4);
    Play(out, piano, {{0.3, 60, 0.6, 0.6}, {0.3, 64, 0.6, 0.6}, {0.3, 67, 0.6, 0.6}}, 0.3);
    out.Mix(Drum(DrumKit::Hit::Crash), At(0.3), 0.1);
    return out;
  }
  auto out = Empty(2.2);
  // Three stars: a little brass fanfare with a drum roll.
  const double starts[] = {0.0, 0.12, 0.24, 0.42};
  // C, E, G and the C above in Hz, as MakeTone takes frequencies rather than MIDI notes.
  const double freqs[] = {523.25, 659.26, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) {
    // The short notes last 0.13 s but start 0.12 s apart, so they overlap slightly. Only the last
    // is held, with decay and vibrato.
    const double len = i == 3 ? 1.0 : 0.13;
    out.Mix(MakeTone({.wave = W::Saw, .from = freqs[i], .to = freqs[i], .seconds = len,
                      .attack = 0.015, .decay = i == 3 ? 1.5 : 0.0, .release = 0.05,
                      .vibratoHz = i == 3 ? 5.5 : 0.0, .vibratoSemitones = 0.1}),
            At(starts[i]), 0.3);
  }
  Play(out, piano, {{0.42, 60, 1.0, 0.7}, {0.42, 64, 1.0, 0.7}, {0.42, 67, 1.0, 0.7}}, 0.3);
  Play(out, bell, {{0.42, 96, 0.2, 0.5}, {0.5, 100, 0.2, 0.4}}, 0.25);
  // Six snares 0.07 s apart, growing from gain 0.12 to 0.27. The next step would be 0.42 s, where
  // the long note, chords, crash and kick arrive together. A different seed per hit keeps the roll
  // from sounding like one repeated sample.
  for (int i = 0; i < 6; ++i) out.Mix(Drum(DrumKit::Hit::Snare, 20 + i), At(i * 0.07), 0.12 + 0.03 * i);
  out.Mix(Drum(DrumKit::Hit::Crash), At(0.42), 0.2);
  out.Mix(Drum(DrumKit::Hit::Kick), At(0.42), 0.4);
  return out;
}

AudioBuffer SoundEffects::ZeroPrize() {
  // "Aww": a sagging four-note fall.
  auto out = Empty(1.7);
  // G, F sharp, F, E: each a semitone lower. The last also slides down by 6 percent, about one
  // more semitone, while it wobbles.
  const double notes[] = {392.0, 370.0, 349.2, 329.6};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    out.Mix(MakeTone({.wave = W::Triangle, .from = notes[i], .to = last ? notes[i] * 0.94 : notes[i],
                      .seconds = last ? 0.8 : 0.25, .attack = 0.02, .release = 0.08,
                      .vibratoHz = last ? 6.0 : 0.0, .vibratoSemitones = 0.3}),
            At(i * 0.28), 0.7);
  }
  return out;
}

AudioBuffer SoundEffects::WheelTick() {
  auto out = Empty(0.045);
  out.Mix(MakeTone({.from = 2300, .to = 1800, .seconds = 0.04, .attack = 0.0003, .decay = 110}), 0, 0.8);
  out.Mix(Drum(DrumKit::Hit::Rim), 0, 0.4);
  return out;
}

// The saw climbs two octaves while the noise rises with it. Both last 0.42 s, and the A minor
// chord, kick and crash strike at that moment, so these times must change together.
AudioBuffer SoundEffects::MatchStart() {
  auto out = Empty(1.4);
  out.Mix(MakeTone({.wave = W::Saw, .from = 220, .to = 880, .seconds = 0.42, .attack = 0.05,
                    .release = 0.02}), 0, 0.25);
  out.Mix(Whoosh(0.42, 400, 6000, 17), 0, 0.4);
  Play(out, InstrumentPresets::ElectricPiano(),
       {{0.42, 69, 0.5, 0.9}, {0.42, 72, 0.5, 0.9}, {0.42, 76, 0.5, 0.9}, {0.42, 81, 0.5, 0.9}}, 0.3);
  out.Mix(Drum(DrumKit::Hit::Kick), At(0.42), 0.6);
  out.Mix(Drum(DrumKit::Hit::Crash), At(0.42), 0.25);
  return out;
}

AudioBuffer SoundEffects::NetworkInterrupt() {
  auto out = Empty(0.95);
  Rng rng(23);
  double f = 1400.0;
  for (int i = 0; i < 6; ++i) {
    // Each blip drops to between 0.78 and 0.88 of the one before, giving uneven steps as of a
    // failing signal. The factor applies before the first blip too, so that one starts between
    // 1092 and 1232 Hz, not at 1400.
    f *= 0.78 + 0.1 * rng.Uniform();
    out.Mix(MakeTone({.wave = W::Square, .from = f, .to = f * 0.9, .seconds = 0.055, .attack = 0.002,
                      .release = 0.01}), At(i * 0.08), 0.35);
  }
  out.Mix(MakeTone({.wave = W::Square, .from = 180, .to = 150, .seconds = 0.4, .attack = 0.005,
                    .decay = 3, .release = 0.06, .vibratoHz = 18, .vibratoSemitones = 0.5}),
          At(0.5), 0.3);
  return out;
}

AudioBuffer SoundEffects::ResultScreen() {
  auto out = Empty(2.0);
  const auto bell = InstrumentPresets::Bell();
  // The bells climb G, C, E and split into G and C at 0.3 s, where the pad chord, kick and crash
  // join them.
  Play(out, bell, {{0.0, 67, 0.1, 0.7}, {0.1, 72, 0.1, 0.7}, {0.2, 76, 0.1, 0.75},
                   {0.3, 79, 0.6, 0.85}, {0.3, 84, 0.6, 0.5}}, 0.4);
  Play(out, InstrumentPresets::WarmPad(), {{0.3, 60, 1.0, 0.8}, {0.3, 64, 1.0, 0.8},
                                           {0.3, 67, 1.0, 0.8}}, 0.35);
  out.Mix(Drum(DrumKit::Hit::Kick), At(0.3), 0.5);
  out.Mix(Drum(DrumKit::Hit::Crash), At(0.3), 0.2);
  return out;
}

AudioBuffer SoundEffects::Countdown() {
  // The last ten seconds of a match: a beep per second, the final three higher.
  auto out = Empty(10.0);
  for (int s = 0; s < 10; ++s) {
    // True for seconds 7, 8 and 9, whose beeps are a fifth higher.
    const bool urgent = s >= 7;
    const double f = urgent ? 1318.5 : 880.0;
    // The last beep is longer and fades more slowly to mark the end; starting at 9 s, its 0.7 s
    // still fit the ten-second buffer.
    const double len = s == 9 ? 0.7 : 0.14;
    out.Mix(MakeTone({.from = f, .to = f, .seconds = len, .attack = 0.003,
                      .decay = s == 9 ? 2.5 : 12.0, .release = 0.03}), At(s), 0.7);
    out.Mix(Drum(DrumKit::Hit::Rim, 30 + s), At(s), 0.3);
  }
  return out;
}
