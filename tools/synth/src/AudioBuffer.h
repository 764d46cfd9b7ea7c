#pragma once
#include <cstddef>
#include <vector>

// A stereo buffer of float samples. A looped buffer wraps everything mixed past its
// end back to its start, so a note ringing over the loop point sounds at the start:
// the buffer then repeats seamlessly.
class AudioBuffer {
 public:
  AudioBuffer(std::size_t frames, int sampleRate, bool looped = false);

  std::size_t Frames() const { return left_.size(); }
  int SampleRate() const { return sampleRate_; }
  bool Looped() const { return looped_; }
  double Seconds() const { return static_cast<double>(Frames()) / sampleRate_; }

  float& Left(std::size_t i) { return left_[i]; }
  float& Right(std::size_t i) { return right_[i]; }
  float Left(std::size_t i) const { return left_[i]; }
  float Right(std::size_t i) const { return right_[i]; }

  // Adds a mono signal starting at frame `at`, panned (-1 left .. 1 right) with `gain`.
  // Frames past the end wrap when looped and are dropped otherwise.
  void Mix(const std::vector<float>& mono, long at, double gain, double pan = 0.0);
  // Adds another buffer of the same rate, frame for frame, scaled by `gain`.
  void Add(const AudioBuffer& other, double gain);
  void Scale(double gain);
  // Fades the last `seconds` out to silence (a sound cut off mid-note would click).
  void FadeOut(double seconds);

  double Peak() const;
  // Highest RMS over any window of `seconds` (the loudness a listener notices).
  double LoudestRms(double seconds) const;

 private:
  std::vector<float> left_;
  std::vector<float> right_;
  int sampleRate_;
  bool looped_;
};
