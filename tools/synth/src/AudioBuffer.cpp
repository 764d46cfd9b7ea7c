/*
 * Mixes mono signals into a stereo pair of float channels, then scales, fades and measures the
 * result. Both channels keep the same length, which the loops rely on. Samples are summed without
 * clipping, so Peak can exceed 1 and a caller can pass a matching gain to Scale.
 */
#include "AudioBuffer.h"

#include <algorithm>
#include <cmath>

AudioBuffer::AudioBuffer(std::size_t frames, int sampleRate, bool looped)
    : left_(frames, 0.0f), right_(frames, 0.0f), sampleRate_(sampleRate), looped_(looped) {}

void AudioBuffer::Mix(const std::vector<float>& mono, long at, double gain, double pan) {
  const long n = static_cast<long>(Frames());
  if (n == 0) return;
  // Constant-power pan law.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * 3.14159265358979;
  // The factor of root 2 makes the centre neutral: at pan 0 both sides get 0.7071 * 1.4142 = 1
  // times the gain, while a full pan gives 1.414 and 0.
  const float gl = static_cast<float>(gain * std::cos(angle) * 1.41421356);
  const float gr = static_cast<float>(gain * std::sin(angle) * 1.41421356);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    long j = at + static_cast<long>(i);
    if (looped_) {
      j %= n;
      // The remainder keeps the sign of j: with n = 10, frame -3 stays -3 and becomes 7 here.
      if (j < 0) j += n;
    } else if (j < 0 || j >= n) {
      continue;
    }
    left_[j] += mono[i] * gl;
    right_[j] += mono[i] * gr;
  }
}

void AudioBuffer::Add(const AudioBuffer& other, double gain) {
  const std::size_t n = std::min(Frames(), other.Frames());
  for (std::size_t i = 0; i < n; ++i) {
    left_[i] += static_cast<float>(other.left_[i] * gain);
    right_[i] += static_cast<float>(other.right_[i] * gain);
  }
}

void AudioBuffer::Scale(double gain) {
  for (auto& s : left_) s = static_cast<float>(s * gain);
  for (auto& s : right_) s = static_cast<float>(s * gain);
}

void AudioBuffer::FadeOut(double seconds) {
  const std::size_t n = std::min(Frames(), static_cast<std::size_t>(seconds * sampleRate_));
  for (std::size_t i = 0; i < n; ++i) {
    // i counts back from the end: with n = 4 the last frame is multiplied by 0 and those before it
    // by 0.25, 0.5 and 0.75.
    const auto k = static_cast<float>(i) / static_cast<float>(n);  // 0 at the very end
    left_[Frames() - 1 - i] *= k;
    right_[Frames() - 1 - i] *= k;
  }
}

double AudioBuffer::Peak() const {
  double peak = 0.0;
  for (std::size_t i = 0; i < Frames(); ++i)
    peak = std::max({peak, std::fabs(double(left_[i])), std::fabs(double(right_[i]))});
  return peak;
}

double AudioBuffer::LoudestRms(double seconds) const {
  const std::size_t n = Frames();
  if (n == 0) return 0.0;
  // At least one frame and at most the whole buffer, so the division below is never by zero.
  const std::size_t window = std::clamp<std::size_t>(
      static_cast<std::size_t>(seconds * sampleRate_), 1, n);
  double sum = 0.0;
  auto energy = [&](std::size_t i) {
    return 0.5 * (double(left_[i]) * left_[i] + double(right_[i]) * right_[i]);
  };
  for (std::size_t i = 0; i < window; ++i) sum += energy(i);
  double best = sum;
  for (std::size_t i = window; i < n; ++i) {
    // Slides the window by one frame, adding the new and dropping the oldest, so the cost does not
    // grow with the window.
    sum += energy(i) - energy(i - window);
    best = std::max(best, sum);
  }
  return std::sqrt(std::max(0.0, best) / window);
}
