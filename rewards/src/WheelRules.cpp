/*
 * Holds the wheel's prizes, its weighted starting draw and the arithmetic between degrees and
 * segments.
 */
#include "rewards/WheelRules.h"

#include <array>
#include <cmath>

#include "engine/Random.h"

namespace WheelRules {

namespace {
// Coins and coins per flying coin, by segment, as painted on the wheel.
constexpr std::array<Prize, kSegments> kPrizes{{
    {20, 2}, {10, 1}, {0, 0}, {2, 1}, {15, 3}, {5, 1}, {25, 5}, {8, 2}, {30, 5}, {0, 0}, {3, 1}, {50, 5}}};
}  // namespace

// Wraps out-of-range indexes both ways, so -1 gives the last segment.
Prize PrizeOf(int segment) { return kPrizes[((segment % kSegments) + kSegments) % kSegments]; }

int ResultClip(int coins) {
  if (coins <= 0) return 3;
  if (coins < 10) return 0;
  if (coins < 50) return 1;
  return 2;
}

int DrawStartSegment(qe::Random& random) {
  for (;;) {
    const int s = random.Range(0, kSegments);
    // Segments 0, 2 and 5 are often thrown back and drawn again, which makes them rarer starts.
    if ((s == 0 || s == 2) && random.Range(0, 10) < 6) continue;
    if (s == 5 && random.Range(0, 10) < 8) continue;
    return s;
  }
}

int WholeDegrees(float rotation) {
  int z = int(std::lround(std::fmod(double(rotation), 360.0)));
  // Turns -30 into 330; the last remainder catches 359.6, which rounds to 360 and becomes 0.
  if (z < 0) z += 360;
  return z % 360;
}

int NearestSegment(int degrees) { return int(std::lround(degrees / double(kPitch))); }

bool LeftSegment(int z, int angle) {
  return z > angle * kPitch + kHalfWindow || z < angle * kPitch - kHalfWindow;
}

}  // namespace WheelRules
