#pragma once
// Rewarded videos and the banner. The ad network is our own house-ad player
// (a banner strip and a full-screen "video" with a countdown); this controller
// decides when a video may be shown and which reward its end grants. The
// rewards themselves belong to the screens above, which install them as hooks
// when the scene is built. Video fill is a setting ("videoAdsAvailable") and
// `set video on/off` in the script driver.
#include <functional>
#include <string>

class AdManager {
 public:
  enum class RewardType { None = 0, Coins = 1, Retry = 2, Hint = 3, Spin = 4 };
  static constexpr const char* kPlacement = "RewardedAd";
  static constexpr int kCoinReward = 10;

  static AdManager* Instance;
  static AdManager& Get();

  // Debounce of the result screen: its retry video or its Next, whichever first.
  bool mVideoBtnClicked = false;
  RewardType rewardAdRef = RewardType::None;

  // The house-ad network, installed by the ads builder.
  std::function<void(const std::string& placement)> showVideo;
  std::function<void()> requestBanner;
  // The other screens' part of the rewards and notices.
  std::function<void(const std::string& title, const std::string& text)> showNetworkFailure;
  std::function<void(const std::string& text, float seconds)> showToast;
  std::function<void()> onCoinReward;   // the coin popup, which credits the coins
  std::function<int()> retryStage;      // the stage the result screen was showing
  std::function<void()> onRetryReward;  // back into the game state
  std::function<void()> onHintReward;   // one hint in the running level
  std::function<void()> onSpinReward;   // one turn of the wheel

  // The scene has been built: registers the instance and requests the banner.
  void Awake();
  void ShowReward(const std::string& placementKey);
  bool IsVideoAdAvailable() const { return videoAvailable_; }
  void SetVideoAvailable(bool on) { videoAvailable_ = on; }
  bool IsVideoShowing() const { return showing_; }
  // The ad network's answers.
  void RewardedVideoAdRewardedEvent(const std::string& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAdFailedEvent(int code, const std::string& description);
  // A level starts: no video button has been pressed yet.
  void ResetVideoButton() { mVideoBtnClicked = false; }

  static RewardType ParseReward(const std::string& key);
  static const char* RewardName(RewardType type);

 private:
  static void LogRequest(RewardType type);
  void Grant(RewardType type);
  void GrantRetry();
  void EndVideo();
  bool videoAvailable_ = false;
  bool showing_ = false;
};
