/*
 * Turns a score into finished stereo audio. Both public entry points size an empty buffer and hand
 * it to Mixdown, which has notes and drums mixed in once per repeat and then adds echo and reverb.
 * The lead travels on its own bus until the dry parts are complete, because it alone feeds the
 * echo. Random draws come from generators seeded by the style, so a given style and score give the
 * same performance on each run.
 */
#include "MusicRenderer.h"

#include <cmath>
#include <map>

#include "PingPongDelay.h"
#include "Reverb.h"
#include "Rng.h"

namespace {

// Equal temperament around A4: 69 gives 440 Hz, and 81, twelve semitones up, gives 880 Hz.
double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Rounds from the absolute beat, so rounding errors do not add up along the track. At 120 bpm and
// 44100 Hz, beat 1 is frame 22050.
long FrameAt(double beat, const SongStyle& style, int sampleRate) {
  return std::lround(beat * style.SecondsPerBeat() * sampleRate);
}

double DrumPan(DrumKit::Hit hit) {
  using H = DrumKit::Hit;
  switch (hit) {
    case H::ClosedHat: case H::OpenHat: return 0.3;
    case H::Shaker: return -0.35;
    case H::HighTom: return 0.25;
    case H::LowTom: return -0.2;
    default: return 0.0;
  }
}

double DrumGain(DrumKit::Hit hit) {
  using H = DrumKit::Hit;
  switch (hit) {
    case H::Kick: return 1.0;
    case H::Snare: case H::Clap: return 0.55;
    case H::Rim: return 0.35;
    case H::ClosedHat: return 0.2;
    case H::OpenHat: return 0.16;
    case H::Shaker: return 0.18;
    case H::Crash: return 0.22;
    default: return 0.5;
  }
}

}  // namespace

AudioBuffer MusicRenderer::Render(const SongStyle& style, const Score& score, int sampleRate) {
  const auto frames = static_cast<std::size_t>(FrameAt(score.beats, style, sampleRate));
  return Mixdown(style, score, AudioBuffer(frames, sampleRate, true), 1);
}

AudioBuffer MusicRenderer::RenderRepeated(const SongStyle& style, const Score& score,
                                          int sampleRate, int repeats) {
  const auto frames = static_cast<std::size_t>(FrameAt(score.beats, style, sampleRate));
  // Four seconds of room after the last repeat, since a plain buffer has no start for the tail to
  // wrap into.
  const std::size_t tail = static_cast<std::size_t>(4 * sampleRate);
  return Mixdown(style, score, AudioBuffer(frames * repeats + tail, sampleRate, false), repeats);
}

AudioBuffer MusicRenderer::Mixdown(const SongStyle& style, const Score& score, AudioBuffer dry,
                                   int repeats) {
  AudioBuffer leadBus(dry.Frames(), dry.SampleRate(), dry.Looped());
  // Uses the same rounding as the buffer length, so repeat r starts exactly r loop lengths in.
  const long loop = FrameAt(score.beats, style, dry.SampleRate());
  for (int r = 0; r < repeats; ++r) {
    RenderNotes(style, score, dry, leadBus, r * loop);
    RenderDrums(style, score, dry, r * loop);
  }
  // The lead must join the dry signal before the copy below, or it would be missing from both the
  // mix and the reverb input. The echoes go into the copy only, so they get no reverb.
  dry.Add(leadBus, 1.0);
  AudioBuffer mix = dry;
  mix.Add(PingPongDelay::Process(leadBus, style.SecondsPerBeat() * 0.75, 0.35), style.delay);
  mix.Add(Reverb::Process(dry, 0.6, 0.4), style.reverb);
  return mix;
}

void MusicRenderer::RenderNotes(const SongStyle& style, const Score& score, AudioBuffer& dry,
                                AudioBuffer& leadBus, long offset) {
  using P = Score::Part;
  const int sr = dry.SampleRate();
  // Seeded afresh on each call, so every repeat draws the same values.
  Rng rng(style.seed ^ 0x51A7);
  int padVoice = 0;
  for (const auto& n : score.notes) {
    const Instrument* inst = &style.lead;
    double level = style.leadLevel, pan = 0.0;
    AudioBuffer* bus = &leadBus;
    switch (n.part) {
      case P::Lead: break;
      case P::Pad:
        inst = &style.pad, level = style.padLevel, bus = &dry;
        pan = (padVoice++ % 3 - 1) * 0.45;  // spread the chord across the stereo field
        break;
      case P::Arp: inst = &style.arp, level = style.arpLevel, pan = 0.35, bus = &dry; break;
      case P::Bass: inst = &style.bass, level = style.bassLevel, bus = &dry; break;
    }
    const double held = n.beats * style.SecondsPerBeat();
    const auto samples = inst->Render(Frequency(n.midi), held, n.velocity, sr, rng);
    bus->Mix(samples, offset + FrameAt(n.beat, style, sr), level, pan);
  }
}

void MusicRenderer::RenderDrums(const SongStyle& style, const Score& score, AudioBuffer& dry,
                                long offset) {
  const int sr = dry.SampleRate();
  Rng rng(style.seed ^ 0xD2);
  // One sample per kind of hit: a steady kit, and far less work.
  std::map<DrumKit::Hit, std::vector<float>> kit;
  for (const auto& d : score.drums) {
    auto it = kit.find(d.hit);
    // Rendering a new hit draws from the same generator as the level variation below, so the order
    // of hits in the score affects the result.
    if (it == kit.end()) it = kit.emplace(d.hit, DrumKit::Render(d.hit, sr, rng)).first;
    // Varies each hit's level by up to 6 percent either way, so the shared sample sounds less
    // mechanical.
    const double human = 1.0 + 0.06 * rng.Bipolar();
    dry.Mix(it->second, offset + FrameAt(d.beat, style, sr),
            style.drumLevel * DrumGain(d.hit) * d.velocity * human, DrumPan(d.hit));
  }
}
