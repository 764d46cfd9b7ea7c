/*
 * Holds the fixed tables of boards and achievements and finds entries by id. An achievement may
 * carry a rule over the match counters, which GameServices evaluates. The tables are built once
 * and not changed, so references and pointers to their entries stay valid while the server runs.
 */
#include "server/GameServicesCatalog.h"

#include "server/MatchStats.h"

namespace qs {

const std::vector<BoardInfo>& GameServicesCatalog::boards() {
  static const std::vector<BoardInfo> all = {{kSoloBoard, BoardInfo::Kind::SoloLevels},
                                             {kWinsBoard, BoardInfo::Kind::MultiplayerWins}};
  return all;
}

const std::vector<AchievementInfo>& GameServicesCatalog::achievements() {
  // A null rule means the server has no counter to check against. With 12 wins and a best streak
  // of 2, the rules for 1 and 10 wins hold, while those for 50 wins and streak 3 do not.
  static const std::vector<AchievementInfo> all = {
      {"achievement_stage1_level10", nullptr},
      {"achievement_stage1_complete", nullptr},
      {"achievement_stage2_complete", nullptr},
      {"achievement_stage10_complete", nullptr},
      {"achievement_stage14_complete", nullptr},
      {"achievement_multiplayer_win1", [](const MatchCounters& c) { return c.won >= 1; }},
      {"achievement_multiplayer_win10", [](const MatchCounters& c) { return c.won >= 10; }},
      {"achievement_multiplayer_win50", [](const MatchCounters& c) { return c.won >= 50; }},
      {"achievement_multiplayer_win200", [](const MatchCounters& c) { return c.won >= 200; }},
      {"achievement_multiplayer_streak3", [](const MatchCounters& c) { return c.bestStreak >= 3; }},
  };
  return all;
}

// Null means an unknown id, which callers turn into a 404.
const BoardInfo* GameServicesCatalog::board(std::string_view id) {
  for (const BoardInfo& b : boards())
    if (b.id == id) return &b;
  return nullptr;
}

const AchievementInfo* GameServicesCatalog::achievement(std::string_view id) {
  for (const AchievementInfo& a : achievements())
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace qs
