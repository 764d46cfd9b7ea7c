#pragma once
#include <cstddef>
#include <vector>

// Schroeder all-pass: smears echoes into a dense tail without colouring the sound.
class AllPassFilter {
 public:
  explicit AllPassFilter(std::size_t length) : line_(length, 0.0f) {}
  float Process(float x) {
    const float buffered = line_[pos_];
    line_[pos_] = x + buffered * 0.5f;
    pos_ = (pos_ + 1) % line_.size();
    return buffered - x;
  }

 private:
  std::vector<float> line_;
  std::size_t pos_ = 0;
};
