#pragma once
// The game services glue: the solo-levels and multiplayer-wins leaderboards and
// the ten achievements. When its object wakes it signs the player in and runs
// the one-time migration of the solo counter; after each sign-in it reconciles
// the stored counters with the boards (the larger wins on each side), loads
// the achievements and replays the ones earned while offline, which wait in the
// stored queue "Off_Line_AchievementIDS" (ids joined by "$", oldest first).
// Scores are sent only while signed in and online; they are never queued,
// since the next sign-in re-reports the counters that exceed the boards.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/GameServicesClient.h"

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
  static constexpr const char* kMigratedKey = "Previous_Values_LB";
  static constexpr const char* kSoloCounterKey = "SoloGamePlay_Level_Completed";
  static constexpr const char* kWinsKey = "totalGamesWon_multiplayer";
  static constexpr const char* kPlayedKey = "totalGamesplayed_multiplayer";
  // Seconds between sign-in attempts while the first ones could not reach the server.
  static constexpr double kSignInPause = 30;

  struct AchievementDescription {
    std::string id;
    bool completed = false;
  };

  static LeaderboardManager* instance;
  static LeaderboardManager& Get();  // the instance, made on first use

  struct Hooks {
    // Open the leaderboard and the achievement screens.
    std::function<void()> showLeaderboards, showAchievements;
    // Seconds on a steady clock (the scene's real time).
    std::function<double()> now;
  };
  Hooks hooks;

  // The object wakes: register, activate the client, start the sign-in, then
  // the one-time migration (which does not wait for the sign-in).
  void Wake();
  // Each frame: signs in again after a social login (the guest's records join
  // the account), or when the first attempts found no network.
  void Update();

  bool isSignedIn() const { return GameServicesClient::Get().IsSignedIn(); }
  int PlayerRank() const { return _playerRank; }
  const std::vector<AchievementDescription>& achievements() const { return achievementsIDS; }

  // Posts the score when signed in and online; otherwise drops it (logged).
  void ReportScore(long long score, const std::string& pLeaderboardID);
  // Reports when signed in and online, unless already completed; otherwise
  // queues the id (once).
  void ReportAchievement(const std::string& pAchievementID);
  // Loads the multiplayer score; `pRankDelegate` runs once when it succeeds.
  void loadScores(std::function<void()> pRankDelegate);
  void removeCallback() { rankCallback = nullptr; }
  // Open the screens when signed in; otherwise start a sign-in, after which
  // the screen opens.
  void ShowLeaderboard();
  void ShowAchievement();
  // Loads the achievements again (for their screen); `done` runs after a
  // successful load has been stored.
  void RefreshAchievements(std::function<void()> done);

  // The queued ids, oldest first.
  static std::vector<std::string> QueuedAchievements();
  // The one-time migration: marks every completed level of the progress store
  // as counted and sets the solo counter to their number.
  static void MigrateSoloCounter();

  // For the script driver's `state`.
  nlohmann::json Report() const;
  // Forgets the sign-in, the loaded achievements and the rank (tests).
  void Reset();

 private:
  void SignIn();
  void OnSignIn(bool ok);
  void ReconcileSolo(const GameServicesClient::Score& remote);
  void ReconcileMultiplayer(const GameServicesClient::Score& remote);
  void LoadMultiplayer();
  void OnAchievements(std::vector<GameServicesClient::Achievement> loaded);
  bool Completed(const std::string& id) const;
  double Now() const;

  int _playerRank = -1;
  std::vector<AchievementDescription> achievementsIDS;
  std::function<void()> rankCallback;
  std::function<void()> pendingScreen_;  // opens after the sign-in a screen button started
  bool woken_ = false;
  double nextSignInAt_ = 0;
  // What this run sent (state report): achievement ids and scores.
  std::vector<std::string> sentAchievements_;
  nlohmann::json sentScores_ = nlohmann::json::array();
};
