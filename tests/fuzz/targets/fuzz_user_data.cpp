// The "Levels", "Stages" and "Level" records on both sides: the server's check
// and merge, and the game's parsers and merge. A record the server stores is
// one the game reads; a merge never lowers a counter or locks a stage.
//
// Input: the first byte picks the key; the rest is "STORED\nINCOMING".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "server/protocol/ApiError.h"
#include "server/protocol/UserDataRules.h"
#include "services/BackendRules.h"

namespace {

bool Valid(std::string_view key, std::string_view value) {
  try {
    qs::UserDataRules::validate(key, value);
    return true;
  } catch (const qs::ApiError& e) {
    if (e.status() != 422) std::abort();
    return false;
  }
}

// The game reads a record the server stores.
void GameReads(std::string_view key, const std::string& value) {
  const bool read = key == "Levels" ? BackendRules::ParseLevels(value).has_value()
                    : key == "Stages" ? BackendRules::ParseStages(value).has_value()
                                      : BackendRules::ParseLegacyLevel(value).has_value();
  if (!read) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* keys[] = {"Levels", "Stages", "Level"};
  const std::string key = keys[data[0] % 3];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\n');
  const std::string_view incoming = split == std::string_view::npos ? rest : rest.substr(split + 1);
  std::optional<std::string> stored;
  if (split != std::string_view::npos) stored = std::string(rest.substr(0, split));

  // The game's merge of whatever the server answers, never lowering progress.
  BackendRules::Levels levels{};
  levels.fill(50);
  BackendRules::Stages stages{};
  stages[0] = true;
  const BackendRules::Levels before = levels;
  BackendRules::MergeUserData({{key, std::string(incoming)}}, levels, stages);
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i] < before[i] || levels[i] > BackendRules::kMaxLevel) std::abort();
  if (!stages[0]) std::abort();

  if (!Valid(key, incoming)) return 0;
  const std::string merged = qs::UserDataRules::merge(key, stored, incoming);
  if (!Valid(key, merged)) std::abort();
  GameReads(key, merged);
  if (stored && Valid(key, *stored)) {
    // The merge keeps the stored progress.
    const std::string again = qs::UserDataRules::merge(key, merged, *stored);
    if (again != merged) std::abort();
  }
  return 0;
}
