/*
 * Checks the user-data records a client may write and merges a new value into the stored one, so
 * that progress only grows. parseWrite takes a request body and passes each key and value to
 * validate, which picks the checker for that key. A failed check throws ApiError, so a
 * UserDataWrite that comes back holds accepted entries only. merge combines one value with its
 * stored record; for Levels and Stages it parses the incoming text without checking its shape
 * again, so validate must have accepted that text first.
 */
#include "server/protocol/UserDataRules.h"

#include "server/protocol/ApiError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace qs {
namespace {

using nlohmann::json;

[[noreturn]] void refuse(std::string_view key, std::string_view why) {
  throw ApiError(422, "invalid_record", std::string(key) + ": " + std::string(why));
}

json parseObject(std::string_view key, std::string_view value, const char* field) {
  // With exceptions turned off, bad JSON comes back as a discarded value and gets the same 422 as
  // a wrong shape.
  json doc = json::parse(value, nullptr, false);
  // The order matters: doc[field] on an object without that field would insert a null, so contains
  // is asked first. The size test refuses extra fields.
  if (doc.is_discarded() || !doc.is_object() || doc.size() != 1 || !doc.contains(field) || !doc[field].is_array())
    refuse(key, std::string("must be {\"") + field + "\":[...]}");
  if (doc[field].size() != UserDataRules::kStages) refuse(key, "must hold exactly 14 entries");
  return doc;
}

void validateLevels(std::string_view value) {
  json doc = parseObject("Levels", value, "levels");
  // 3.0 and "3" are refused, not converted. An integer too big for int64_t turns negative in get
  // and fails the lower bound.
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
  // from_chars stops at the first character it can't use, so "12abc" is caught by the end test and
  // a leading space or plus by ec. "007" passes as 7.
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

UserDataWrite UserDataRules::parseWrite(const json& body) {
  if (!body.is_object()) throw ApiError(400, "bad_json", "the body must be a JSON object");
  if (body.contains("playerId") || body.contains("accountId"))
    throw ApiError(422, "bad_field", "the account comes from the session, not the body");
  const json data = body.value("data", json::object());
  const json remove = body.value("remove", json::array());
  if (!data.is_object()) throw ApiError(422, "bad_field", "data must be an object of key to string");
  if (!remove.is_array()) throw ApiError(422, "bad_field", "remove must be an array of keys");
  UserDataWrite w;
  for (const auto& [key, value] : data.items()) {
    if (!knownKey(key)) throw ApiError(422, "unknown_key", "unknown user-data key");
    if (!value.is_string()) throw ApiError(422, "invalid_record", key + ": the value must be a string");
    validate(key, value.get_ref<const std::string&>());
    w.data.emplace_back(key, value.get<std::string>());
  }
  for (const auto& key : remove) {
    if (!key.is_string() || !knownKey(key.get_ref<const std::string&>()))
      throw ApiError(422, "unknown_key", "remove lists an unknown key");
    if (data.contains(key.get<std::string>())) throw ApiError(422, "bad_field", "a key is both written and removed");
    // A key listed twice in remove is kept once.
    if (std::find(w.remove.begin(), w.remove.end(), key.get<std::string>()) == w.remove.end())
      w.remove.push_back(key.get<std::string>());
  }
  return w;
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
    // The higher level wins: stored "12" and incoming "9" give "12".
    if (stored) n = std::max(n, parseLegacyLevel(*stored));
    return std::to_string(n);
  }
  const char* field = key == "Levels" ? "levels" : "stages";
  json merged = json::parse(incoming);
  if (stored) {
    const json old = json::parse(*stored);
    // One index serves both arrays because validate demands the same length of each. Levels keep
    // the higher number, so [5,3,...] over a stored [2,8,...] starts [5,8,...]; a stage once true
    // stays true.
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
