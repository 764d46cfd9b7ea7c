#include "server/protocol/UserDataRules.h"

#include "server/protocol/ApiError.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace qs {
namespace {

using nlohmann::json;

[[noreturn]] void refuse(std::string_view key, std::string_view why) {
  throw ApiError(422, "invalid_record", std::string(key) + ": " + std::string(why));
}

json parseObject(std::string_view key, std::string_view value, const char* field) {
  json doc = json::parse(value, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.size() != 1 || !doc.contains(field) || !doc[field].is_array())
    refuse(key, std::string("must be {\"") + field + "\":[...]}");
  if (doc[field].size() != UserDataRules::kStages) refuse(key, "must hold exactly 14 entries");
  return doc;
}

void validateLevels(std::string_view value) {
  json doc = parseObject("Levels", value, "levels");
  for (const json& v : doc["levels"])
    if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > 101)
      refuse("Levels", "entries must be integers in 1..101");
}

void validateStages(std::string_view value) {
  json doc = parseObject("Stages", value, "stages");
  for (const json& v : doc["stages"])
    if (!v.is_boolean()) refuse("Stages", "entries must be booleans");
}

int parseLegacyLevel(std::string_view value) {
  int n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 101)
    refuse("Level", "must be a decimal integer in 1..101");
  return n;
}

}  // namespace

bool UserDataRules::knownKey(std::string_view key) { return key == "Levels" || key == "Stages" || key == "Level"; }

void UserDataRules::validate(std::string_view key, std::string_view value) {
  if (value.size() > kMaxValueBytes) refuse(key, "is larger than 4 KB");
  if (key == "Levels") return validateLevels(value);
  if (key == "Stages") return validateStages(value);
  if (key == "Level") {
    parseLegacyLevel(value);
    return;
  }
  throw ApiError(422, "unknown_key", "unknown user-data key");
}

std::string UserDataRules::merge(std::string_view key, const std::optional<std::string>& storedValue,
                                 std::string_view incoming) {
  // A stored record that is not valid (written before these rules) is replaced.
  std::optional<std::string> stored = storedValue;
  if (stored) {
    try {
      validate(key, *stored);
    } catch (const ApiError&) {
      stored.reset();
    }
  }
  if (key == "Level") {
    int n = parseLegacyLevel(incoming);
    if (stored) n = std::max(n, parseLegacyLevel(*stored));
    return std::to_string(n);
  }
  const char* field = key == "Levels" ? "levels" : "stages";
  json merged = json::parse(incoming);
  if (stored) {
    const json old = json::parse(*stored);
    for (size_t i = 0; i < merged[field].size(); ++i) {
      if (key == "Levels")
        merged[field][i] = std::max(merged[field][i].get<int64_t>(), old[field][i].get<int64_t>());
      else
        merged[field][i] = merged[field][i].get<bool>() || old[field][i].get<bool>();
    }
  }
  return merged.dump();
}

}  // namespace qs
