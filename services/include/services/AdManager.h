#pragma once
// Rewarded videos and the banner. Video fill is a setting (and `set video on/off`
// in the script driver); the house-ad player arrives with the rewards issue.
class AdManager {
 public:
  enum class RewardType { None = 0, Coins = 1, Retry = 2, Hint = 3, Spin = 4 };

  static AdManager* Instance;
  static AdManager& Get();

  bool IsVideoAdAvailable() const { return videoAvailable_; }
  void SetVideoAvailable(bool on) { videoAvailable_ = on; }
  // Forgets which video button was pressed (the entry animation of a level).
  void ResetVideoButton() { pressed_ = RewardType::None; }
  RewardType pressedReward() const { return pressed_; }

 private:
  bool videoAvailable_ = false;
  RewardType pressed_ = RewardType::None;
};
