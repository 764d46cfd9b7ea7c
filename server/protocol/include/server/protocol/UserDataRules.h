#pragma once
// The user-data records a player may store and how a write merges with what is
// stored. "Levels" is {"levels":[14 ints in 1..101]}, "Stages" is
// {"stages":[14 bools]}, legacy "Level" a decimal int in 1..101; each ≤ 4 KB.
// A write never lowers progress: counters keep the element-wise maximum and
// stage flags the union, as the game's own merge does.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

// A checked POST /v1/userdata body: the records to write (each valid for its
// key) and the keys to remove, never both for one key.
struct UserDataWrite {
  std::vector<std::pair<std::string, std::string>> data;
  std::vector<std::string> remove;
};

class UserDataRules {
 public:
  static constexpr size_t kMaxValueBytes = 4096;
  static constexpr int kStages = 14;

  static bool knownKey(std::string_view key);
  // Throws ApiError 422 when `value` is not a valid record for `key`.
  static void validate(std::string_view key, std::string_view value);
  // Throws ApiError 422 for a body that names an account, an unknown key, a
  // record that is not a valid string for its key, or a key both written and removed.
  static UserDataWrite parseWrite(const nlohmann::json& body);
  // The record to store: `incoming` merged over `stored` (both valid), in
  // canonical JSON form.
  static std::string merge(std::string_view key, const std::optional<std::string>& stored, std::string_view incoming);
};

}  // namespace qs
