#pragma once
// The level result screen. Shown by the game-over state after a solved level:
// time taken, stars, a word of praise and the coins earned, which fly into the
// coin header. It banks the coins, saves the stars and the progress, reports to
// analytics, the leaderboard and the achievements, asks once per run for a
// rating, and offers Next, the stage list or home. Finishing a stage's last
// level congratulates the player and unlocks the next stage.
#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe

class GameOver : public qe::Component {
 public:
  std::string starEmpty = "Art/UI/star_empty", starFull = "Art/UI/star_full";
  qe::Image *star1 = nullptr, *star2 = nullptr, *star3 = nullptr;
  qe::Text* coinsText = nullptr;
  qe::Text* timeTaken = nullptr;
  qe::Text* appreciateText = nullptr;
  qe::Text* levelText = nullptr;  // "LEVEL 12": the level just solved
  qe::Node* coinImage = nullptr;  // also the template of the flying coins
  qe::Node *nativeShareButton = nullptr, *socialInviteButton = nullptr, *mainmenuButton = nullptr;
  qe::Node* videoAdRetry = nullptr;
  std::array<std::string, 4> star3apretiate{"AWESOME", "WOW", "GREAT", "SUPERB"};
  std::array<std::string, 3> star2apretiate{"NICE", "COOL", "GOOD"};
  int coinsStart = 0;
  bool isPopupActive = false;
  float adCheckTime = 0;

  // Per run of the app, never stored.
  static int gameCompleteCount;
  static bool ratePopup;
  static int currentStage;
  // Starts the retry video (the advertising part installs it). The screen's
  // one-choice latch, Next or the retry video, is AdManager::mVideoBtnClicked.
  static std::function<void()> requestRetryVideo;
  // The share-for-coins timer's refresh (the rewards part installs it).
  static std::function<void()> shareTimerUpdate;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  qe::Sequence CoinAnimation(int coins);
  void OnNext();
  void OnMainMenu();
  void EscapeHome();
  void OnRetryVideo();
  bool CheckAvailableforAchivement(int stage) const;
  bool CheckPreviousUnlocked(int presentStage) const;

 private:
  void ShowTimeAndCoins();
  void ShowStars();
  void PopStar(qe::Image* star, bool full, float delay);
  void BankCoins();
  void AskForRating();
  void SaveStarsAndProgress();
  void ReportLevel(int overallLevel);
  void CountForLeaderboard();
  void ReportAchievements();
  void LaunchCoin();
  void AllLevelsCompleted();
  void StageCompleted();
  void ShowStageList();
  void RefreshVideoButton();
};
