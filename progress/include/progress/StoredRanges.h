#pragma once
// The range each stored counter may hold, and arithmetic that stays inside it.
//
// A stored integer outside its range (a hand-edited store or --prefs file, an
// older build's fault) is clamped to it when the progress store loads, before any
// screen reads it; the change is logged and saved with the next save.
//
//   key                                  range
//   Coins                                0 .. Global::MAX_COINS
//   Level, LevelS2 .. LevelS14           1 .. Global::MAXLEVELS_FOR_STAGE + 1
//   stageNumber                          0 .. Global::MAX_STAGES - 1
//   StageStar0..13, StageCount0..13      0 .. kMaxCounter
//   launch, LevelsPlayedonNextday,
//   SoloGamePlay_Level_Completed         0 .. kMaxCounter
//   TotalSpinsLeft                       0 .. 2 (a batch of free spins)
//
// Flags ("stageN", "sounds", "ansH") are left alone: only exactly 1 reads as set.
#include <optional>
#include <string_view>

namespace qe {
class SettingsStore;
}

class StoredRanges {
 public:
  static constexpr int kMaxCounter = 1'000'000'000;

  struct Range {
    int min, max;
  };
  // The range of a key, or nullopt for keys without one.
  static std::optional<Range> Of(std::string_view key);
  // Clamps every stored integer that has a range; returns how many changed.
  static int ClampAll(qe::SettingsStore& store);

  // a + b, held to [min, max] without overflowing on the way.
  static int Add(int a, int b, int min = 0, int max = kMaxCounter);
};
