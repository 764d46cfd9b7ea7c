#pragma once
// The pure rules of the backend sync: the record JSON the backend keeps
// ("Levels", "Stages", the legacy "Level"), the merge of those records into the
// local progress, and the coin decision at sign-in. No I/O, no scene.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "progress/Global.h"

namespace BackendRules {

using Levels = std::array<int, Global::MAX_STAGES>;
using Stages = std::array<bool, Global::MAX_STAGES>;
// User-data records as the backend lists them: key, string value.
using Records = std::vector<std::pair<std::string, std::string>>;

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = Global::MAXLEVELS_FOR_STAGE + 1;  // 101: the stage is finished
constexpr size_t kMaxEntries = 64;  // longer remote arrays are refused as corrupt

// Compact JSON with exactly one member: {"levels":[12,1,…]} and {"stages":[true,false,…]}.
std::string LevelsJson(const Levels& levels);
std::string StagesJson(const Stages& stages);

// Parsers that never throw; nullopt for anything but the exact shape: an object
// whose one member holds an array of integers in 1..101 (levels) or of booleans
// (stages), at most kMaxEntries long; a legacy value of plain decimal digits in
// 1..101. A bad record is ignored by the merge rather than trusted.
std::optional<std::vector<int>> ParseLevels(std::string_view json);
std::optional<std::vector<bool>> ParseStages(std::string_view json);
std::optional<int> ParseLegacyLevel(std::string_view text);

// Element-wise merges over the indices present in both arrays; a local level
// counter is never lowered and an unlocked stage never locked again. True when
// a local entry changed.
bool MergeLevels(Levels& local, const std::vector<int>& remote);
bool MergeStages(Stages& local, const std::vector<bool>& remote);

// What the merge of the user-data answer asks for, in order.
enum class Call { SetUserData, SetStageData, RemoveUserData, SaveData };

// The merge after sign-in. No records: upload the level counters only. Else
// each record in the answer's order: "Level" raises the first stage's counter
// (saving when it did) and is then removed; "Levels" merges by maximum and is
// uploaded and saved; "Stages" merges by union and is uploaded and saved;
// other keys and bad records are skipped.
std::vector<Call> MergeUserData(const Records& records, Levels& levels, Stages& stages);

// The coin decision on the inventory answer. `settledLocal` is the local
// balance without the operations still waiting to reach the backend.
struct CoinSync {
  bool takeRemote = false;  // remote is larger: the local balance becomes it
  int localBalance = 0;     // otherwise: reconcile the backend to this balance
};
CoinSync SyncCoins(int remote, int settledLocal);

}  // namespace BackendRules
