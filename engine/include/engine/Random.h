#pragma once
// The one seedable source of randomness. Integer ranges exclude the top value,
// float ranges include both ends.
#include <cstdint>
#include <random>

namespace qe {

class Random {
 public:
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // min <= result < max; returns min when max <= min.
  int Range(int min, int max);
  // min <= result <= max.
  float Range(float min, float max);
  // 0 <= result <= 1.
  float Value() { return Range(0.f, 1.f); }
  std::mt19937_64& engine() { return engine_; }

  static Random& Shared();

 private:
  std::mt19937_64 engine_{12345};
};

}  // namespace qe
