/*
 * Holds the allowed range of the integer settings it knows and forces stored values into it. Of
 * finds the range for a key, ClampAll applies it to a whole store and returns how many values it
 * changed, and Add sums two ints within given limits.
 */
#include "progress/StoredRanges.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"

namespace {

struct Entry {
  std::string_view key;
  bool indexed;  // key + a stage number ("StageStar3")
  StoredRanges::Range range;
};

constexpr int kStages = Global::MAX_STAGES;
constexpr int kSpinBatch = 2;

// The top level is one past MAXLEVELS_FOR_STAGE, since a stored level of n means n - 1 solved.
constexpr Entry kEntries[] = {
    {"Coins", false, {0, Global::MAX_COINS}},
    {"Level", false, {1, Global::MAXLEVELS_FOR_STAGE + 1}},
    {"stageNumber", false, {0, kStages - 1}},
    {"launch", false, {0, StoredRanges::kMaxCounter}},
    {"LevelsPlayedonNextday", false, {0, StoredRanges::kMaxCounter}},
    {"SoloGamePlay_Level_Completed", false, {0, StoredRanges::kMaxCounter}},
    {"TotalSpinsLeft", false, {0, kSpinBatch}},
    {"StageStar", true, {0, StoredRanges::kMaxCounter}},
    {"StageCount", true, {0, StoredRanges::kMaxCounter}},
};

// The stage number after `prefix`, when the rest of the key is one in [first, last].
bool HasIndex(std::string_view key, std::string_view prefix, int first, int last) {
  if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
  std::string_view digits = key.substr(prefix.size());
  // One number has one spelling: "StageStar3" matches, "StageStar03" does not, and a lone "0" is
  // fine.
  if (digits.size() > 1 && digits[0] == '0') return false;
  int n = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Parsing must use up the whole rest, so "StageStar3x" fails, as does a number too large for
  // int.
  return ec == std::errc() && end == digits.data() + digits.size() && n >= first && n <= last;
}

}  // namespace

std::optional<StoredRanges::Range> StoredRanges::Of(std::string_view key) {
  for (const Entry& e : kEntries) {
    if (e.indexed ? HasIndex(key, e.key, 0, kStages - 1) : key == e.key) return e.range;
  }
  // Stage i > 0 keeps its level as "LevelS" + (i + 1).
  if (HasIndex(key, "LevelS", 2, kStages)) return Range{1, Global::MAXLEVELS_FOR_STAGE + 1};
  // No range is known, so ClampAll leaves such a key alone.
  return std::nullopt;
}

int StoredRanges::ClampAll(qe::SettingsStore& store) {
  // Changes are gathered here and written after the loop, so the store is not modified while its
  // entries are being walked.
  std::vector<std::pair<std::string, int>> changes;
  for (const auto& [key, value] : store.Entries()) {
    const int* stored = std::get_if<int>(&value);
    auto range = stored ? Of(key) : std::nullopt;
    if (!range) continue;
    int clamped = std::clamp(*stored, range->min, range->max);
    if (clamped == *stored) continue;
    qe::LogWarning("Stored \"" + key + "\" " + std::to_string(*stored) + " is outside " +
                   std::to_string(range->min) + " to " + std::to_string(range->max) + "; using " +
                   std::to_string(clamped));
    changes.emplace_back(key, clamped);
  }
  for (const auto& [key, value] : changes) store.SetInt(key, value);
  return int(changes.size());
}

int StoredRanges::Add(int a, int b, int min, int max) {
  // Added in a wider type, so INT_MAX + 1 clamps to max instead of overflowing. min must not
  // exceed max.
  long long sum = (long long)a + (long long)b;
  return int(std::clamp<long long>(sum, min, max));
}
