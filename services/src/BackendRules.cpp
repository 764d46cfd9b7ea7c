/*
 * Converts progress records to and from JSON text, merges the server's progress into the local one
 * and decides which coin balance counts. It does no input or output itself: MergeUserData edits
 * the levels and stages it is given and returns the calls its caller must carry out in order.
 * Merging only raises a level or unlocks a stage, so progress from either side survives.
 */
#include "services/BackendRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace BackendRules {

namespace {

// The array under the object's only member `key`, or null.
const nlohmann::json* OnlyArray(const nlohmann::json& j, const char* key) {
  // Any extra member makes the whole record unreadable, not just that member.
  if (!j.is_object() || j.size() != 1 || !j.contains(key)) return nullptr;
  const nlohmann::json& a = j[key];
  if (!a.is_array() || a.size() > kMaxEntries) return nullptr;
  return &a;
}

}  // namespace

std::string LevelsJson(const Levels& levels) {
  return nlohmann::json{{"levels", levels}}.dump();
}

std::string StagesJson(const Stages& stages) {
  return nlohmann::json{{"stages", stages}}.dump();
}

std::optional<std::vector<int>> ParseLevels(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* a = OnlyArray(j, "levels");
  if (!a) return std::nullopt;
  std::vector<int> out;
  for (const auto& v : *a) {
    // One bad entry refuses the whole list; skipping it would shift the later values to wrong
    // positions.
    if (!v.is_number_integer()) return std::nullopt;
    long long n = v.get<long long>();
    if (n < kMinLevel || n > kMaxLevel) return std::nullopt;
    out.push_back(int(n));
  }
  return out;
}

std::optional<std::vector<bool>> ParseStages(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* a = OnlyArray(j, "stages");
  if (!a) return std::nullopt;
  std::vector<bool> out;
  for (const auto& v : *a) {
    if (!v.is_boolean()) return std::nullopt;
    out.push_back(v.get<bool>());
  }
  return out;
}

std::optional<int> ParseLegacyLevel(std::string_view text) {
  // Three digits at most also keep n from overflowing. "12" gives 1 * 10 + 2 = 12, and "007" is
  // read as 7.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < kMinLevel || n > kMaxLevel) return std::nullopt;
  return n;
}

bool MergeLevels(Levels& local, const std::vector<int>& remote) {
  bool changed = false;
  // Only positions both lists have are compared: local {3, 5} with remote {4, 2, 9} becomes {4,
  // 5}.
  for (size_t i = 0; i < std::min(local.size(), remote.size()); ++i)
    if (remote[i] > local[i]) {
      local[i] = remote[i];
      changed = true;
    }
  return changed;
}

bool MergeStages(Stages& local, const std::vector<bool>& remote) {
  bool changed = false;
  for (size_t i = 0; i < std::min(local.size(), remote.size()); ++i)
    if (remote[i] && !local[i]) {
      local[i] = true;
      changed = true;
    }
  return changed;
}

std::vector<Call> MergeUserData(const Records& records, Levels& levels, Stages& stages) {
  // An account without any records gets the local levels as its first upload.
  if (records.empty()) return {Call::SetUserData};
  std::vector<Call> calls;
  for (const auto& [key, value] : records) {
    if (key == "Level") {
      std::optional<int> legacy = ParseLegacyLevel(value);
      // An unreadable record causes no calls, so it is neither overwritten nor removed on the
      // server.
      if (!legacy) continue;
      if (*legacy > levels[0]) {
        levels[0] = *legacy;
        calls.push_back(Call::SaveData);
      }
      // Asked for even when the local level was already higher, since this call also uploads the
      // levels in the newer form.
      calls.push_back(Call::RemoveUserData);
    } else if (key == "Levels") {
      std::optional<std::vector<int>> remote = ParseLevels(value);
      if (!remote) continue;
      MergeLevels(levels, *remote);
      // Both calls are made whether or not the merge changed anything, so the server also receives
      // levels that were higher locally.
      calls.push_back(Call::SetUserData);
      calls.push_back(Call::SaveData);
    } else if (key == "Stages") {
      std::optional<std::vector<bool>> remote = ParseStages(value);
      if (!remote) continue;
      MergeStages(stages, *remote);
      calls.push_back(Call::SetStageData);
      calls.push_back(Call::SaveData);
    }
  }
  return calls;
}

CoinSync SyncCoins(int remote, int settledLocal) {
  // The larger balance wins. On a tie, such as 100 and 100, takeRemote is false and the caller
  // goes on to reconcile with that same number.
  if (remote > settledLocal) return {true, remote};
  return {false, settledLocal};
}

}  // namespace BackendRules
