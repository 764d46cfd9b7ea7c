// The wheel's fixed rules: prizes, result clips, the segment under the pointer,
// and the odds of the starting segment over many seeded draws.
#include <gtest/gtest.h>

#include <array>

#include "engine/Random.h"
#include "rewards/WheelRules.h"

// These tests pin down the wheel's pure arithmetic with no scene running: segment number to prize,
// prize to result clip, rotation to segment, and the random draw of a start. Segments are 30
// degrees wide, and 0 and 12 name the same one.
TEST(WheelRules, PrizesAsPaintedAndFlownInWholeCoins) {
  const std::array<int, 12> coins{20, 10, 0, 2, 15, 5, 25, 8, 30, 0, 3, 50};
  for (int k = 0; k < 12; ++k) {
    const WheelRules::Prize p = WheelRules::PrizeOf(k);
    EXPECT_EQ(p.coins, coins[k]) << k;
    if (p.coins > 0) EXPECT_EQ(p.coins % p.perCoin, 0) << k;
  }
  EXPECT_EQ(WheelRules::PrizeOf(11).perCoin, 5);
  EXPECT_EQ(WheelRules::PrizeOf(4).perCoin, 3);
  EXPECT_EQ(WheelRules::PrizeOf(7).perCoin, 2);
  EXPECT_EQ(WheelRules::PrizeOf(12).coins, 20);  // 12 is segment 0
}

TEST(WheelRules, ResultClipByPrize) {
  struct Case {
    int coins, clip;
  } cases[] = {{0, 3}, {1, 0}, {9, 0}, {10, 1}, {49, 1}, {50, 2}};
  for (const Case& c : cases) EXPECT_EQ(WheelRules::ResultClip(c.coins), c.clip) << c.coins;
}

// A segment counts as left once its centre is more than 15 degrees off, so 134 has left segment 5
// (centre 150). That check does not wrap: 359 has left segment 0 but not 12.
TEST(WheelRules, SegmentUnderThePointer) {
  EXPECT_EQ(WheelRules::WholeDegrees(-30.4f), 330);
  EXPECT_EQ(WheelRules::WholeDegrees(-720.f), 0);
  EXPECT_EQ(WheelRules::WholeDegrees(725.6f), 6);
  EXPECT_EQ(WheelRules::WholeDegrees(-0.2f), 0);
  EXPECT_EQ(WheelRules::NearestSegment(359), 12);  // crossing 0 degrees
  EXPECT_EQ(WheelRules::NearestSegment(344), 11);
  EXPECT_FALSE(WheelRules::LeftSegment(15, 0));
  EXPECT_TRUE(WheelRules::LeftSegment(16, 0));
  EXPECT_TRUE(WheelRules::LeftSegment(359, 0));
  EXPECT_FALSE(WheelRules::LeftSegment(359, 12));
  EXPECT_TRUE(WheelRules::LeftSegment(134, 5));
}

TEST(WheelRules, StartingSegmentOdds) {
  constexpr int kDraws = 200000;
  qe::Random random;
  random.Seed(12345);
  std::array<int, 12> count{};
  for (int i = 0; i < kDraws; ++i) ++count[WheelRules::DrawStartSegment(random)];
  for (int k = 0; k < 12; ++k) {
    // The odds sum to one: 9/10 + 2/25 + 1/50. The tolerance is about six standard deviations at
    // 200000 draws.
    const double expected = (k == 0 || k == 2) ? 1.0 / 25 : k == 5 ? 1.0 / 50 : 1.0 / 10;
    EXPECT_NEAR(count[k] / double(kDraws), expected, 0.004) << "segment " << k;
  }
}
