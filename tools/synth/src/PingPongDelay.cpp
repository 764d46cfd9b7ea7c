/*
 * Feeds a mono sum into two crossed delay lines, so that the first echo is on the left and later
 * ones alternate sides.
 */
#include "PingPongDelay.h"

#include <algorithm>
#include <vector>

#include "AudioBuffer.h"
#include "Biquad.h"

AudioBuffer PingPongDelay::Process(const AudioBuffer& in, double delaySeconds, double feedback) {
  AudioBuffer out(in.Frames(), in.SampleRate(), in.Looped());
  // At least one frame, since `pos` is wrapped modulo this length.
  const std::size_t length =
      std::max<std::size_t>(1, static_cast<std::size_t>(delaySeconds * in.SampleRate()));
  std::vector<float> l(length, 0.0f), r(length, 0.0f);
  // Each repeat gets darker, as echoes do.
  Biquad toneL = Biquad::LowPass(3500.0, 0.7, in.SampleRate());
  Biquad toneR = Biquad::LowPass(3500.0, 0.7, in.SampleRate());
  std::size_t pos = 0;
  const int passes = in.Looped() ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < in.Frames(); ++i) {
      // Read before being overwritten, which makes the delay exactly `length` frames. With
      // feedback 0.35, echo levels before filtering run 1 left, 0.35 right, 0.1225 left.
      const float dl = l[pos], dr = r[pos];
      const float mono = 0.5f * (in.Left(i) + in.Right(i));
      l[pos] = static_cast<float>(toneL.Process(mono + dr * feedback));
      r[pos] = static_cast<float>(toneR.Process(dl * feedback));
      pos = (pos + 1) % length;
      out.Left(i) = dl;
      out.Right(i) = dr;
    }
  }
  return out;
}
