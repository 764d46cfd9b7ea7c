#pragma once
// The game services: the solo-levels and multiplayer-wins leaderboards and the
// achievements. There is no game-services client in the game yet, so the player
// is never signed in: scores are dropped (the next sign-in re-reports the local
// counters) and achievements wait in the stored queue "Off_Line_AchievementIDS",
// ids joined by "$" in the order they were earned.
#include <string>
#include <vector>

class LeaderboardManager {
 public:
  // Identifiers by role (values of the game-services configuration).
  static constexpr const char* LeaderboardSoloLevels = "leaderboard_solo_levels";
  static constexpr const char* LeaderboardMultiplayerWins = "leaderboard_multiplayer_wins";
  static constexpr const char* AchievementStage1Level10 = "achievement_stage1_level10";
  static constexpr const char* AchievementStage1Complete = "achievement_stage1_complete";
  static constexpr const char* AchievementStage2Complete = "achievement_stage2_complete";
  static constexpr const char* AchievementStage10Complete = "achievement_stage10_complete";
  static constexpr const char* AchievementStage14Complete = "achievement_stage14_complete";
  static constexpr const char* AchievementMultiplayerWin1 = "achievement_multiplayer_win1";
  static constexpr const char* AchievementMultiplayerWin10 = "achievement_multiplayer_win10";
  static constexpr const char* AchievementMultiplayerWin50 = "achievement_multiplayer_win50";
  static constexpr const char* AchievementMultiplayerWin200 = "achievement_multiplayer_win200";
  static constexpr const char* AchievementMultiplayerStreak3 = "achievement_multiplayer_streak3";

  static constexpr const char* kOfflineQueueKey = "Off_Line_AchievementIDS";

  static LeaderboardManager* instance;
  static LeaderboardManager& Get();  // the instance, made on first use

  bool isSignedIn() const { return signedIn_; }
  // Posts the score when signed in and online; otherwise drops it (logged).
  void ReportScore(long long score, const std::string& pLeaderboardID);
  // Reports when signed in and online; otherwise queues the id once.
  void ReportAchievement(const std::string& pAchievementID);
  // The queued ids, oldest first.
  static std::vector<std::string> QueuedAchievements();

 private:
  bool signedIn_ = false;
};
