// Stored counters outside their ranges are clamped when the progress store loads,
// and coin and counter arithmetic stops at the ends of the ranges instead of
// wrapping around.
#include <limits>

#include "progress/StoredRanges.h"
#include "progress_fixture.h"

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

using StoredRangesTest = ProgressTest;

// Each row writes one key into the file, launches as a new run, and follows the value through the
// live store, the log and the file.
TEST_F(StoredRangesTest, OutOfRangeValuesAreClampedAtLoadAndSaved) {
  struct Case {
    const char* key;
    int stored, loaded;
  };
  const Case cases[] = {
      {"Coins", kIntMax, Global::MAX_COINS},
      {"Coins", -5, 0},
      {"Level", 0, 1},
      {"LevelS14", kIntMax, Global::MAXLEVELS_FOR_STAGE + 1},
      {"stageNumber", 99, Global::MAX_STAGES - 1},
      {"stageNumber", -1, 0},
      {"StageStar0", kIntMax, StoredRanges::kMaxCounter},
      {"StageCount13", kIntMin, 0},
      {"launch", kIntMax, StoredRanges::kMaxCounter},
      {"LevelsPlayedonNextday", kIntMax, StoredRanges::kMaxCounter},
      {"TotalSpinsLeft", -1, 0},
      {"TotalSpinsLeft", 7, 2},
      {"Coins", 345, 345},  // in range: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    Stored([&](qe::SettingsStore& s) { s.SetInt(c.key, c.stored); });
    // Coins stands in three rows, so a message left over from an earlier one would fail the last,
    // in-range row.
    log_.clear();
    Launch();
    EXPECT_EQ(store_->GetInt(c.key), c.loaded);
    EXPECT_EQ(Logged("\"" + std::string(c.key) + "\" "), c.stored != c.loaded);
    store_->Save();
    // A second store opened on the same file reads what reached the disk, not what store_ holds in
    // memory.
    EXPECT_EQ(qe::SettingsStore(dir_ / qe::SettingsStore::kFileName).GetInt(c.key), c.loaded);
  }
}

TEST_F(StoredRangesTest, KeysWithoutARangeAndFlagsAreLeftAlone) {
  // Near misses count too: LevelS14 and StageStar0 have ranges, LevelS15 and StageStar01 do not.
  for (const char* key : {"LevelS1", "LevelS15", "StageStar14", "StageStar01", "stage2", "sounds", "ansH0"})
    EXPECT_FALSE(StoredRanges::Of(key)) << key;
  Stored([](qe::SettingsStore& s) {
    s.SetInt("stage2", 2);
    s.SetString("Coins", "lots");  // another kind: reads as the default, not clamped
  });
  Launch();
  EXPECT_EQ(store_->GetInt("stage2"), 2);
  EXPECT_EQ(store_->GetString("Coins"), "lots");
}

TEST_F(StoredRangesTest, CoinsAndCountersSaturate) {
  Stored([](qe::SettingsStore& s) {
    // Three below the cap, so the credit of 40 below would overshoot it by 37.
    s.SetInt("Coins", Global::MAX_COINS - 3);
    s.SetInt("StageStar0", StoredRanges::kMaxCounter);
    s.SetInt("launch", StoredRanges::kMaxCounter);
  });
  Launch();
  EXPECT_EQ(Global::gameLaunchCount, StoredRanges::kMaxCounter);
  Global::CreditCoins(40, CoinReason::Level);
  EXPECT_EQ(Global::coins, Global::MAX_COINS);
  // The balance is already positive, so a plain int sum with this amount would overflow.
  Global::AdCoinsOnyesAction(kIntMax);
  EXPECT_EQ(Global::coins, Global::MAX_COINS);
  // The test does not call Save after the launch, so the coin calls themselves must have committed
  // the balance.
  EXPECT_EQ(qe::SettingsStore(dir_ / qe::SettingsStore::kFileName).GetInt("Coins"), Global::MAX_COINS);
  Global::SaveStars(1, 3);
  EXPECT_EQ(Global::stageStars[0], StoredRanges::kMaxCounter);
  // With the whole int range as limits the sum itself overflows int, so clamping after a plain
  // addition would come too late.
  EXPECT_EQ(StoredRanges::Add(kIntMax, kIntMax, kIntMin, kIntMax), kIntMax);
  EXPECT_EQ(StoredRanges::Add(kIntMin, -1, kIntMin, kIntMax), kIntMin);
}

}  // namespace
