/*
 * Settles a solved level and leads the player on. Each time the screen shows, OnEnable runs the
 * whole settlement in a fixed order: time and stars, the coins, the rating prompt, the saving,
 * then the reports to analytics, leaderboard and achievements. The stage's level counter already
 * names the next level by then, so the solved one is the counter minus 1 throughout. OnNext later
 * reads the same counter to choose between the next level, the end of a stage and the end of the
 * game. The coin animation runs alongside and only catches up with a balance already credited.
 */
#include "screens/GameOver.h"

#include "services/GameConfig.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/FallingAnimation.h"
#include "puzzle/GameMnager.h"
#include "screens/GameOverRules.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "services/BackendManager.h"
#include "services/LeaderboardManager.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"
#include "shell/SoundManager.h"
#include "progress/StoredRanges.h"

// Counts showings of this screen since the program started; AskForRating compares it with
// kRatingLevel.
int GameOver::gameCompleteCount = 0;
bool GameOver::ratePopup = false;
int GameOver::currentStage = 0;
// Both hooks may be unset. Calling an empty std::function throws, so each is tested before its
// call.
std::function<void()> GameOver::requestRetryVideo;
std::function<void()> GameOver::shareTimerUpdate;

namespace {

constexpr int kRatingLevel = 15;  // completed levels in a run before the rating prompt

// A reference to the current stage's counter, so it follows Global::stageNumber: after
// StageCompleted moves the stage on, it names another stage's counter. With level 7 just solved it
// holds 8.
int& CurrentCounter() { return Global::levelNumber[Global::stageNumber]; }

// Puzzle play's controller: its instance, or the one on the state controller's
// game panel when that panel has not woken yet.
GameMnager* Game() {
  if (GameMnager::instance) return GameMnager::instance;
  MenuManager* mm = MenuManager::instance;
  return mm && mm->gamePanel ? mm->gamePanel->GetComponent<GameMnager>() : nullptr;
}

void PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

void SetActive(qe::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

void GameOver::Awake() {
  SetActive(nativeShareButton, false);
  SetActive(socialInviteButton, false);
  SetActive(mainmenuButton, false);
}

// The showing sequence, each time the game-over state shows the screen.
void GameOver::OnEnable() {
  if (MenuManager* mm = MenuManager::instance) {
    // Entries left by earlier screens go first, so the back key leads to EscapeHome.
    mm->ClearBackStack();
    mm->PushButton([this] { EscapeHome(); }, node());
  }
  if (GameMnager* gm = Game()) gm->allButtonsintaractable = true;
  // Opens the latch that OnNext closes, so each showing takes a fresh press.
  AdManager::Get().mVideoBtnClicked = false;
  ShowTimeAndCoins();
  currentStage = Global::stageNumber;
  // Must come before AskForRating, which may set it again. The coin sequence reads it only at its
  // end, at least a second later, and so sees the final value.
  isPopupActive = false;
  ShowStars();
  BankCoins();
  ++gameCompleteCount;
  AskForRating();
  int overall = GameOverRules::OverallLevel(Global::stageNumber, CurrentCounter());
  SaveStarsAndProgress();
  RefreshVideoButton();
  ReportLevel(overall);
  if (shareTimerUpdate) shareTimerUpdate();
  CountForLeaderboard();
  ReportAchievements();
}

void GameOver::Update() {
  adCheckTime += float(scene()->clock().deltaTime());
  // A video may become available or run out while the screen stays up, so the retry button is
  // checked again about every 2 s.
  if (adCheckTime > 2) {
    adCheckTime = 0;
    RefreshVideoButton();
  }
}

void GameOver::ShowTimeAndCoins() {
  if (coinsText) coinsText->text = std::to_string(Global::coinsEarned);
  // Without a puzzle controller the time shows as 0 seconds.
  float seconds = Game() ? Game()->time : 0;
  if (timeTaken) timeTaken->text = GameOverRules::TimeTakenText(seconds);
  if (levelText) levelText->text = "LEVEL " + std::to_string(CurrentCounter() - 1);
}

void GameOver::ShowStars() {
  int stars = Global::currentLevelStars;
  PopStar(star1, true, 0.15f);
  PopStar(star2, stars >= 2, 0.35f);
  PopStar(star3, stars >= 3, 0.55f);
  if (!appreciateText) return;
  qe::Random& rnd = qe::Random::Shared();
  if (stars == 3)
    appreciateText->text = star3apretiate[rnd.Range(0, int(star3apretiate.size()))];
  else if (stars == 2)
    appreciateText->text = star2apretiate[rnd.Range(0, int(star2apretiate.size()))];
  else
    appreciateText->text = "OK...";
  qe::Node* praise = appreciateText->node();
  // A tween left from an earlier showing would go on driving the scale, so it is stopped before
  // the scale is set.
  scene()->tweens().KillTarget(praise);
  praise->rect.scale = {1, 1};
  // One star leaves the text at normal size; two or three make it shrink from seven times its size
  // in half a second.
  if (stars < 2) return;
  praise->rect.scale = {7, 7};
  scene()->tweens().Scale(praise, {1, 1}, 0.5f);
}

// Star 1 is always full; every star pops in, one after the other.
void GameOver::PopStar(qe::Image* star, bool full, float delay) {
  if (!star) return;
  // The first star keeps the sprite the scene gave it.
  if (star != star1) star->sprite = full ? starFull : starEmpty;
  qe::Node* n = star->node();
  scene()->tweens().KillTarget(n);
  // Hidden at zero until its delay has passed. With delays of 0.15, 0.35 and 0.55 s and 0.4 s of
  // growth, the last star is done at 0.95 s.
  n->rect.scale = {0, 0};
  scene()->tweens().Scale(n, {1, 1}, 0.4f).SetDelay(delay).SetEase(qe::Ease::OutBack);
}

void GameOver::BankCoins() {
  // Taken before the credit, so the header counts up from the old balance: 100 coins and 5 earned
  // count 101 to 105. The credit itself is made at once and does not depend on the animation
  // finishing.
  coinsStart = Global::coins;
  Global::CreditCoins(Global::coinsEarned, CoinReason::Level);
  // Stops a sequence from an earlier showing, which would otherwise launch its coins among the new
  // ones.
  StopSequence("coins");
  StartSequence(CoinAnimation(Global::coinsEarned), "coins");
}

void GameOver::AskForRating() {
  // Asks at most once in a run, at the fifteenth showing. The flag is set before the popup is
  // looked for, so a scene without one logs the warning once.
  if (ratePopup || gameCompleteCount < kRatingLevel) return;
  ratePopup = true;
  isPopupActive = true;
  if (!PopupYesNo::instance) {
    qe::LogWarning("no yes/no popup in the scene for the rating prompt");
    return;
  }
  PopupYesNo::instance->setPopUpOk(
      "Rate us",
      "We hope you are having fun playing Quibbly. Please boost us, by providing your Review and Rating on the "
      "game.",
      [] { qe::Platform::Get().OpenURL(GameConfig::Get().LinkForDevice("market://details?id=" + qe::Platform::Get().packageIdentifier)); }, 240,
      "Rate", true);
}

void GameOver::SaveStarsAndProgress() {
  int stars = GameOverRules::StarsToAdd(Global::currentLevelStars, Global::prevLevelStars, Global::retryLevel);
  Global::SaveStars(CurrentCounter() - 1, stars);
  Global::SaveData();
}

void GameOver::ReportLevel(int overallLevel) {
  // The event that carries the level in its name is limited to the levels the game has; level_up
  // is sent for any number.
  if (overallLevel <= Global::MAXLEVELS_FOR_STAGE * Global::MAX_STAGES)
    AnalyticsManager::LogPlatformEvent("Completed Level " + std::to_string(overallLevel));
  AnalyticsManager::LogEvent("level_up", "level", overallLevel);
}

// A stage/level pair counts once toward the solo leaderboard, even when the
// stage is replayed later. The key names the level just solved, as the
// leaderboard's first-start count of earlier progress does.
void GameOver::CountForLeaderboard() {
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  std::string key = GameOverRules::LevelKey(Global::stageNumber, CurrentCounter() - 1);
  if (store->HasKey(key)) return;
  store->SetInt(key, 1);
  int count = StoredRanges::Add(store->GetInt("SoloGamePlay_Level_Completed", 0), 1);
  store->SetInt("SoloGamePlay_Level_Completed", count);
  // One save after both writes, the key that marks the level as counted and the new total.
  store->Save();
  // The board receives the running total, not the one level just added.
  LeaderboardManager::Get().ReportScore(count, LeaderboardManager::LeaderboardSoloLevels);
}

void GameOver::ReportAchievements() {
  LeaderboardManager& lb = LeaderboardManager::Get();
  // The counter names the next level, so above 10 means that ten are solved. The calls below take
  // 0-based stages: 9 stands for Stage 10. Nothing here remembers what was reported, so an
  // achievement whose condition holds is reported again at each showing.
  if (Global::levelNumber[0] > 10) lb.ReportAchievement(LeaderboardManager::AchievementStage1Level10);
  if (CheckAvailableforAchivement(0)) lb.ReportAchievement(LeaderboardManager::AchievementStage1Complete);
  if (CheckAvailableforAchivement(1)) lb.ReportAchievement(LeaderboardManager::AchievementStage2Complete);
  if (CheckAvailableforAchivement(9)) lb.ReportAchievement(LeaderboardManager::AchievementStage10Complete);
  if (CheckAvailableforAchivement(13)) lb.ReportAchievement(LeaderboardManager::AchievementStage14Complete);
}

bool GameOver::CheckAvailableforAchivement(int stage) const {
  return GameOverRules::CheckAvailableforAchivement(Global::levelNumber, Global::stageNumber, stage);
}

bool GameOver::CheckPreviousUnlocked(int presentStage) const {
  return GameOverRules::CheckPreviousUnlocked(Global::levelNumber, presentStage);
}

qe::Sequence GameOver::CoinAnimation(int coins) {
  co_await qe::Wait(1);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip);
  for (int i = 0; i < coins; ++i) {
    LaunchCoin();
    co_await qe::Wait(0.1);
  }
  if (!isPopupActive) Global::CheckFreeCoins();
}

// One coin from the screen's coin picture into the header, counting it up.
void GameOver::LaunchCoin() {
  if (!coinImage) return;
  qe::Node* coin = scene()->Instantiate(coinImage, coinImage->parent());
  coin->SetName("flyingCoin");
  // The copy starts exactly where the screen's coin picture lies.
  coin->rect = coinImage->rect;
  coin->SetActive(true);
  scene()->tweens().MoveCanvas(coin, Header::CoinTarget(), 1).SetEase(qe::Ease::InQuad).OnComplete([this, coin] {
    scene()->Destroy(coin);
    // A coin may land after the screen was left. It is destroyed all the same, but the header is
    // no longer changed; only the display count stops, since the balance was credited in
    // BankCoins.
    if (!node()->activeInHierarchy()) return;
    ++coinsStart;
    if (Header::instace) Header::instace->UpdateCoinAnim(coinsStart);
  });
}

void GameOver::RefreshVideoButton() {
  SetActive(videoAdRetry, AdManager::Get().IsVideoAdAvailable());
}

void GameOver::OnRetryVideo() {
  // The ad controller keeps the latch: no network leaves it clear.
  if (requestRetryVideo)
    requestRetryVideo();
  else
    qe::LogWarning("no rewarded video player for the retry");
}

void GameOver::OnNext() {
  bool& latch = AdManager::Get().mVideoBtnClicked;
  // A second press in the same showing is ignored, so the stage cannot advance twice.
  if (latch) return;
  latch = true;
  Global::retryLevel = false;
  int last = Global::MAX_STAGES - 1;
  // Tested before the general case: the last stage also passes the check below, but StageCompleted
  // has no later stage to move to. A counter above MAXLEVELS_FOR_STAGE means that the stage's last
  // level is solved.
  if (Global::stageNumber == last && Global::levelNumber[last] > Global::MAXLEVELS_FOR_STAGE)
    AllLevelsCompleted();
  else if (CurrentCounter() > Global::MAXLEVELS_FOR_STAGE)
    StageCompleted();
  else if (MenuManager::instance)
    MenuManager::instance->ChangeState(GameState::Game);
  PlayButtonSound();
}

void GameOver::AllLevelsCompleted() {
  // Set before the state changes, so whatever the change wakes already finds the flag.
  if (GameMnager* gm = Game()) gm->mAllLevelCompletedPopup = true;
  if (MenuManager::instance) MenuManager::instance->ChangeState(GameState::MainMenu);
  AnalyticsManager::LogEvent("AllLevelsCompleted", "coins", Global::coins);
}

void GameOver::StageCompleted() {
  // From here on, stage is both the 0-based index of the new stage and the 1-based number of the
  // finished one. After the first stage it is 1: the popup says Stage 1 with name and icon 0, and
  // the unlock goes to index 1.
  Global::stageNumber = std::min(Global::stageNumber + 1, Global::MAX_STAGES - 1);
  int stage = Global::stageNumber;
  // Read before the flag is set below. Finishing a replayed stage whose successor is already open
  // gives no unlock action, sound or event.
  bool wasUnlocked = Global::stageUnloacked[stage];
  if (FallingAnimation::instace) FallingAnimation::instace->EmojiRain();
  MenuManager* mm = MenuManager::instance;
  if (PopupWithImage::instance) {
    std::function<void()> yes;
    if (!wasUnlocked && mm) yes = [mm] { mm->StageUnLock(); };
    PopupWithImage::instance->setPopUpOk("Congratulations!!", " Stage " + std::to_string(stage),
                                         mm ? mm->stageIcons[stage - 1] : "", Global::stageNames[stage - 1],
                                         "  is Completed!", yes, 80, "Cool", false);
  } else {
    qe::LogWarning("no picture popup in the scene for the finished stage");
  }
  // Set before the stage list is shown, so that tiles drawn on showing can find the stage open.
  if (!wasUnlocked) Global::stageUnloacked[stage] = true;
  ShowStageList();
  if (!wasUnlocked) {
    if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->stageUnlockedClip);
    AnalyticsManager::LogEvent("Stage_unlocked", "stage", stage);
  }
  Global::SaveStage();
  Global::SaveData();  // the new current stage too, not only at the next quit
  BackendManager::Get().SetStageData();
}

void GameOver::ShowStageList() {
  MenuManager* mm = MenuManager::instance;
  if (!mm) return;
  // Changing the state brings up the main menu, so the swap to the stage list has to follow it.
  mm->ChangeState(GameState::MainMenu);
  if (!mm->stageMenu) return;  // no stage list: the main menu stays up
  SetActive(mm->mainMenu, false);
  mm->stageMenu->SetActive(true);
}

void GameOver::OnMainMenu() {
  PlayButtonSound();
  ShowStageList();
}

// The back key's way out. Unlike ShowStageList it ends on the main menu with the stage list
// hidden, and it removes the back entry that OnEnable pushed for this node.
void GameOver::EscapeHome() {
  MenuManager* mm = MenuManager::instance;
  if (!mm) return;
  SetActive(mm->header, false);
  mm->PopButton(node());
  mm->ChangeState(GameState::MainMenu);
  SetActive(mm->mainMenu, true);
  SetActive(mm->stageMenu, false);
}
