#pragma once
// The prize wheel's fixed rules: twelve segments of 30 degrees, the prize of
// each, the biased starting segment and how a rotation maps to a segment.
namespace qe {
class Random;
}

namespace WheelRules {

inline constexpr int kSegments = 12;
inline constexpr int kPitch = 30;            // degrees per segment
inline constexpr int kHalfWindow = 15;       // the pointer leaves a segment beyond this
inline constexpr float kTorque = -5500;      // the one push of a spin (clockwise)
inline constexpr float kSlowPhase = 500;     // degrees/s: below it the pointer ticks per segment
inline constexpr float kStopSpeed = 10;      // degrees/s: a tick below it stops the wheel

struct Prize {
  int coins = 0;
  int perCoin = 0;  // coins counted up per flying coin
};

// The prize of a segment (0-11; 12 is segment 0).
Prize PrizeOf(int segment);
// The result clip of a prize: 0 for 1-9 coins, 1 for 10-49, 2 for 50 and up,
// 3 for nothing.
int ResultClip(int coins);
// Draws the starting segment: 0 and 2 stand with odds 4/10, 5 with 2/10, every
// other segment always; a segment that does not stand is drawn again.
int DrawStartSegment(qe::Random& random);
// A rotation in degrees (any sign, any number of turns) as a whole degree from
// 0 to 359.
int WholeDegrees(float rotation);
// The segment nearest to a whole-degree angle (0-12).
int NearestSegment(int degrees);
// The pointer has left segment `angle` for the angle z.
bool LeftSegment(int z, int angle);

}  // namespace WheelRules
