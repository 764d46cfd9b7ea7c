#pragma once
#include <cstddef>
#include <vector>

// Feedback comb with a damped (low-passed) feedback path: one echo line of a reverb.
class CombFilter {
 public:
  explicit CombFilter(std::size_t length) : line_(length, 0.0f) {}
  float Process(float x, float feedback, float damp) {
    const float y = line_[pos_];
    filter_ = y * (1.0f - damp) + filter_ * damp;
    line_[pos_] = x + filter_ * feedback;
    pos_ = (pos_ + 1) % line_.size();
    return y;
  }

 private:
  std::vector<float> line_;
  std::size_t pos_ = 0;
  float filter_ = 0.0f;
};
