/*
 * Turns the JSON answers of the game services into typed values, or nullopt when a needed member
 * is absent or out of shape. The Read functions lean on small helpers that check kind and range
 * before a value is taken out. A bad optional member falls back to a default, while a bad required
 * one rejects the answer, or just its entry in a list. Nothing is kept between calls.
 */
#include "services/GameServicesAnswers.h"

#include "services/BackendAnswers.h"

#include <algorithm>
#include <cstdint>

namespace GameServicesAnswers {

namespace {

using json = nlohmann::json;

// A whole number member in lo..hi, or nullopt (absent, another kind, out of range).
std::optional<long long> Int(const json& j, const char* key, long long lo, long long hi) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  // A value above the signed 64-bit range would turn negative in the signed read below and could
  // pass as small, so it is compared unsigned first. The cast needs hi to be zero or more.
  if (it->is_number_unsigned()) {
    if (it->get<uint64_t>() > uint64_t(hi)) return std::nullopt;
  }
  const long long v = it->get<long long>();
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// The limit counts bytes, not characters, and a longer string is refused rather than cut.
std::optional<std::string> String(const json& j, const char* key, size_t most) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > most) return std::nullopt;
  return it->get<std::string>();
}

bool Flag(const json& j, const char* key) {
  if (!j.is_object()) return false;
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Rank and score are required; the other members have defaults, so an avatar of 5000 becomes -1
// and a name of 65 bytes becomes empty.
std::optional<json> Row(const json& e) {
  const auto rank = Int(e, "rank", 0, kMaxScore);
  const auto score = Int(e, "score", 0, kMaxScore);
  if (!rank || !score) return std::nullopt;
  json row = {{"rank", *rank},
              {"playerId", String(e, "playerId", 64).value_or("")},
              {"name", String(e, "name", 64).value_or("")},
              {"avatar", Int(e, "avatar", -1, 1000).value_or(-1)},
              {"score", *score},
              {"me", Flag(e, "me")}};
  const auto social = String(e, "socialId", 64);
  if (social && !social->empty() && social->find_first_not_of("0123456789") == std::string::npos) row["socialId"] = *social;
  return row;
}

}  // namespace

std::optional<SignIn> ReadSignIn(const json& j) {
  if (!j.is_object()) return std::nullopt;
  auto player = j.find("playerId");
  if (player == j.end()) return std::nullopt;
  auto id = BackendAnswers::ReadPlayerId(*player);
  if (!id) return std::nullopt;
  return SignIn{std::move(*id), Int(j, "moved", 0, kMaxScore).value_or(0)};
}

std::optional<Score> ReadScore(const json& j) {
  const auto score = Int(j, "score", 0, kMaxScore);
  const auto rank = Int(j, "rank", 0, kMaxScore);
  if (!score || !rank) return std::nullopt;
  return Score{*score, int(*rank)};
}

std::optional<std::vector<Achievement>> ReadAchievements(const json& j) {
  if (!j.is_object() || !j.contains("achievements") || !j["achievements"].is_array()) return std::nullopt;
  std::vector<Achievement> all;
  for (const json& a : j["achievements"]) {
    const auto id = String(a, "id", 128);
    // A malformed entry is skipped alone, so the rest of the list still counts.
    if (!id || id->empty() || !a.contains("completed") || !a["completed"].is_boolean()) continue;
    all.push_back({*id, a["completed"].get<bool>()});
  }
  return all;
}

bool ReadCompleted(const json& j) { return Flag(j, "completed"); }

std::optional<json> ReadBoardPage(const json& j, size_t maxRows) {
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return std::nullopt;
  json entries = json::array();
  for (const json& e : j["entries"]) {
    // The limit counts accepted rows: with maxRows 2, one bad entry followed by two good ones
    // still gives two rows.
    if (entries.size() >= maxRows) break;
    if (auto row = Row(e)) entries.push_back(std::move(*row));
  }
  // Stays null when the player has no usable score and rank.
  json me = nullptr;
  if (j.contains("me"))
    if (auto s = ReadScore(j["me"])) me = {{"score", s->value}, {"rank", s->rank}};
  return json{{"entries", std::move(entries)}, {"me", std::move(me)}, {"total", Int(j, "total", 0, kMaxScore).value_or(0)}};
}

}  // namespace GameServicesAnswers
