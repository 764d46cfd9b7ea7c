// The game's readers of game-services answers (/gs/v1) on any body a hostile
// server may send: the sign-in, the player's score, the achievements, a
// progress report and a board page, never a crash or a throw. What they give
// has its kinds and ranges: the leaderboard screen then reads a page's members
// with defaults and int counters, and that must not throw either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/GameServicesAnswers.h"

namespace {

using json = nlohmann::json;
namespace A = GameServicesAnswers;

void CheckScore(const A::Score& s) {
  if (s.value < 0 || s.value > A::kMaxScore || s.rank < 0) std::abort();
}

// The reads the leaderboard screen makes of each row and of the player's own record.
void ReadLikeTheScreen(const json& page, size_t maxRows) {
  const json& entries = page.at("entries");
  if (!entries.is_array() || entries.size() > maxRows) std::abort();
  for (const json& e : entries) {
    const int rank = e.value("rank", 0), score = e.value("score", 0), avatar = e.value("avatar", -1);
    if (rank < 0 || score < 0 || avatar < -1 || avatar > 1000) std::abort();
    const std::string name = e.value("name", std::string());
    if (name.size() > 64 || e.value("playerId", std::string()).size() > 64) std::abort();
    e.value("me", false);
    if (e.contains("socialId") && e["socialId"].get<std::string>().find_first_not_of("0123456789") != std::string::npos)
      std::abort();
  }
  const json& me = page.at("me");
  if (!me.is_null()) {
    if (me.value("rank", 0) < 0 || me.value("score", int64_t{0}) < 0) std::abort();
  }
  page.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const json j = json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (auto s = A::ReadSignIn(j))
    if (s->playerId.empty() || s->playerId.size() > 64 || s->moved < 0) std::abort();
  if (auto s = A::ReadScore(j)) CheckScore(*s);
  if (auto all = A::ReadAchievements(j))
    for (const A::Achievement& a : *all)
      if (a.id.empty()) std::abort();
  A::ReadCompleted(j);
  for (size_t rows : {size_t(0), size_t(3), size_t(50)})
    if (auto page = A::ReadBoardPage(j, rows)) ReadLikeTheScreen(*page, rows);
  return 0;
}
