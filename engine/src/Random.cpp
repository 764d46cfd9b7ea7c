#include "engine/Random.h"

namespace qe {

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(engine_);
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  // Inclusive of both ends: draw on a fine integer grid that reaches max.
  constexpr uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<uint32_t> d(0, kSteps);
  return min + (max - min) * (float(d(engine_)) / float(kSteps));
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace qe
