/*
 * Sums the input to mono and sends it through two separate filter chains, one per output side,
 * whose differing delays make the sides sound unlike each other.
 */
#include "Reverb.h"

#include <array>
#include <vector>

#include "AllPassFilter.h"
#include "AudioBuffer.h"
#include "CombFilter.h"

namespace {

// One channel of the room: six combs in parallel, then three all-passes in series.
struct Channel {
  std::vector<CombFilter> combs;
  std::vector<AllPassFilter> passes;
  Channel(int sampleRate, int spread) {
    // The lengths are in frames at 44100 Hz; scaling keeps the delay times the same at other
    // rates. At 22050 Hz, 1116 becomes 558.
    const double k = sampleRate / 44100.0;
    for (int len : {1116, 1188, 1277, 1356, 1422, 1491})
      combs.emplace_back(static_cast<std::size_t>((len + spread) * k));
    for (int len : {556, 441, 341})
      passes.emplace_back(static_cast<std::size_t>((len + spread) * k));
  }
  float Process(float x, float feedback, float damp) {
    float sum = 0.0f;
    for (auto& c : combs) sum += c.Process(x, feedback, damp);
    for (auto& a : passes) sum = a.Process(sum);
    return sum * 0.12f;
  }
};

}  // namespace

AudioBuffer Reverb::Process(const AudioBuffer& in, double roomSize, double damping) {
  AudioBuffer out(in.Frames(), in.SampleRate(), in.Looped());
  Channel left(in.SampleRate(), 0), right(in.SampleRate(), 23);
  // Room size 0.6 gives feedback 0.868. Even size 1 gives 0.98, below 1, so the tail still dies
  // away.
  const auto feedback = static_cast<float>(0.7 + 0.28 * roomSize);
  const auto damp = static_cast<float>(damping);
  const int passes = in.Looped() ? 2 : 1;
  // The filters keep their state between passes, so the second starts with the first one's tail
  // and overwrites its output.
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < in.Frames(); ++i) {
      const float mono = 0.5f * (in.Left(i) + in.Right(i));
      out.Left(i) = left.Process(mono, feedback, damp);
      out.Right(i) = right.Process(mono, feedback, damp);
    }
  }
  return out;
}
