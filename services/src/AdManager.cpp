/*
 * Runs one rewarded video at a time and pays out what it earned. ShowReward turns a placement key
 * into a reward type, logs the request and starts the video through a hook; the rewarded, closed
 * and failed events then end it. The type waits in rewardAdRef between the two halves, while
 * showing_ blocks a second video. Effects on the game go through optional hooks, except the retry
 * reward, which edits the Global progress itself.
 */
#include "services/AdManager.h"

#include "engine/AudioListener.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "progress/Global.h"
#include "services/AnalyticsManager.h"

namespace {
constexpr const char* kNetworkTitle = " Network Failure";
constexpr const char* kNetworkText =
    "Unable to connect to the network. Please check your network settings and login credentials and try again.";
constexpr const char* kNoVideoText = "No video is ready right now. Please try again later.";
}  // namespace

AdManager* AdManager::Instance = nullptr;

AdManager& AdManager::Get() {
  static AdManager ads;
  if (!Instance) Instance = &ads;
  return *Instance;
}

void AdManager::Awake() {
  Instance = this;
  if (requestBanner) requestBanner();
}

// Searches by RewardName, so the spellings live in one place. The match is exact and
// case-sensitive, and an unknown key gives None. A new type needs an entry in this list as well as
// in the switches.
AdManager::RewardType AdManager::ParseReward(const std::string& key) {
  for (RewardType t : {RewardType::Coins, RewardType::Retry, RewardType::Hint, RewardType::Spin})
    if (key == RewardName(t)) return t;
  return RewardType::None;
}

const char* AdManager::RewardName(RewardType type) {
  switch (type) {
    case RewardType::Coins: return "Coins";
    case RewardType::Retry: return "Retry";
    case RewardType::Hint: return "Hint";
    case RewardType::Spin: return "Spin";
    default: return "None";
  }
}

void AdManager::LogRequest(RewardType type) {
  switch (type) {
    case RewardType::Coins: AnalyticsManager::LogEvent("Coin_reward", "Coin_reward_clicked", 0); break;
    case RewardType::Retry: AnalyticsManager::LogEvent("Retry", "Retry_clicked", 0); break;
    case RewardType::Hint: AnalyticsManager::LogEvent("Hint_reward", "Hint_reward_clicked", 0); break;
    case RewardType::Spin: AnalyticsManager::LogEvent("Spin_reward", "Spin_reward_clicked", 0); break;
    default: break;
  }
}

void AdManager::ShowReward(const std::string& placementKey) {
  if (showing_) return;  // one video at a time
  if (!qe::Platform::Get().IsNetworkReachable()) {
    if (showNetworkFailure) showNetworkFailure(kNetworkTitle, kNetworkText);
    return;
  }
  rewardAdRef = ParseReward(placementKey);
  if (rewardAdRef == RewardType::Retry && mVideoBtnClicked) return;
  LogRequest(rewardAdRef);
  if (!IsVideoAdAvailable()) {
    // Nothing to show: the press takes nothing, so the result screen's Next
    // still works, and the player is told why nothing happened.
    if (showToast) showToast(kNoVideoText, 2);
    return;
  }
  // Set only once a video is available, so a Retry press that found none can be repeated.
  if (rewardAdRef == RewardType::Retry) mVideoBtnClicked = true;
  if (!showVideo) {
    RewardedVideoAdFailedEvent(1, "no video player");
    return;
  }
  // Marked and muted before the player starts: if the hook reported the end of the video from
  // inside the call, later assignments would undo EndVideo.
  showing_ = true;
  qe::AudioListener::SetPause(true);
  showVideo(kPlacement);
}

void AdManager::RewardedVideoAdRewardedEvent(const std::string& placement) {
  RewardType type = rewardAdRef;
  rewardAdRef = RewardType::None;  // a reward is granted once
  // Ends the video before granting, so the reward handler runs with the sound back and may start
  // another video.
  EndVideo();
  Grant(type);
}

// Leaves rewardAdRef alone, so a rewarded event that arrives after the close still pays.
void AdManager::RewardedVideoAdClosedEvent() { EndVideo(); }

void AdManager::RewardedVideoAdFailedEvent(int code, const std::string& description) {
  qe::LogError(std::to_string(code) + " " + description);
  EndVideo();
}

// The sound comes back however the video ended, so a closed or failed video
// never leaves the game silent.
void AdManager::EndVideo() {
  showing_ = false;
  qe::AudioListener::SetPause(false);
}

void AdManager::Grant(RewardType type) {
  auto run = [type](const std::function<void()>& fn) {
    if (fn) fn();
    else qe::LogError(std::string("no handler for the video reward ") + RewardName(type));
  };
  switch (type) {
    case RewardType::Coins: run(onCoinReward); break;
    case RewardType::Retry: GrantRetry(); break;
    case RewardType::Hint: run(onHintReward); break;
    case RewardType::Spin: run(onSpinReward); break;
    default: qe::LogError("rewarded video finished with no reward type"); break;
  }
}

void AdManager::GrantRetry() {
  int stage = retryStage ? retryStage() : Global::stageNumber;
  // The stage indexes levelNumber below, so a bad value from the hook must stop here.
  if (stage < 0 || stage >= Global::MAX_STAGES) {
    qe::LogError("retry reward for a stage out of range: " + std::to_string(stage));
    return;
  }
  // The counter already points past the level just played; it never drops below 1.
  int& counter = Global::levelNumber[stage];
  // With the counter at 8 after level 7, this gives 7, and the toast names level 7. The reference
  // changes Global itself, so the new value is in place before SaveData and the retry handler run.
  if (counter > 1) --counter;
  Global::stageNumber = stage;
  Global::retryLevel = true;
  Global::SaveData();
  if (onRetryReward) onRetryReward();
  if (showToast) showToast("Retry rewarded for: Level " + std::to_string(counter), 2);
}
