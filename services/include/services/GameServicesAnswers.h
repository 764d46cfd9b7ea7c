#pragma once
// The game services' answers (/gs/v1) as the game reads them. A server (or
// anything posing as one) may send any bytes: each reader gives either a value
// whose fields have their kinds and sane ranges, or nothing, never an
// exception. Plain code (no engine, no I/O), so that the fuzz targets build it
// with clang.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace GameServicesAnswers {

// Scores and ranks the game keeps in its int counters.
constexpr long long kMaxScore = 1'000'000'000;

struct Score {
  long long value = 0;  // 0..kMaxScore
  int rank = 0;         // 0: no record on the board yet
};
struct Achievement {
  std::string id;
  bool completed = false;
};
struct SignIn {
  std::string playerId;
  long long moved = 0;  // records a guest brought along
};

// {playerId (a string of 1..64 bytes or a whole number), moved?}.
std::optional<SignIn> ReadSignIn(const nlohmann::json& j);
// {score, rank} of the player's own record.
std::optional<Score> ReadScore(const nlohmann::json& j);
// {achievements:[{id, completed}]}: the entries of that form, others skipped.
std::optional<std::vector<Achievement>> ReadAchievements(const nlohmann::json& j);
// {completed} of a progress report; false unless a JSON true.
bool ReadCompleted(const nlohmann::json& j);
// A board page, rebuilt from what is well-formed in the answer:
//   {entries:[{rank, playerId, name, avatar, score, me, socialId?}], me:{score, rank}|null, total}
// with rank and score in 0..kMaxScore, a name of at most 64 bytes ("" when
// absent), avatar -1..1000 (-1 when absent), me a boolean and socialId a
// string of digits; at most `maxRows` entries. Nullopt without an entries list.
std::optional<nlohmann::json> ReadBoardPage(const nlohmann::json& j, size_t maxRows);

}  // namespace GameServicesAnswers
