#pragma once
// The game services' fixed content: the two leaderboards and the ten
// achievements, with the rule the server judges each multiplayer one by.
// The ids are those of the game's configuration ("services.gameServices").
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct MatchCounters;

struct BoardInfo {
  std::string id;
  enum class Kind { SoloLevels, MultiplayerWins } kind;
};

struct AchievementInfo {
  std::string id;
  // For the multiplayer ones: whether the server's counters earn it. Null for
  // the solo ones, which the server takes as reported.
  bool (*earned)(const MatchCounters& c);
};

class GameServicesCatalog {
 public:
  static constexpr const char* kSoloBoard = "leaderboard_solo_levels";
  static constexpr const char* kWinsBoard = "leaderboard_multiplayer_wins";
  // The solo levels there are: 14 stages of 100.
  static constexpr long long kLevels = 1400;

  static const std::vector<BoardInfo>& boards();
  static const std::vector<AchievementInfo>& achievements();
  static const BoardInfo* board(std::string_view id);
  static const AchievementInfo* achievement(std::string_view id);
};

}  // namespace qs
