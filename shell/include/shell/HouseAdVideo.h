#pragma once
// The rewarded "video" of our house-ad network: a full-screen ad with a
// visible countdown. When the countdown ends it closes and tells the ad
// controller that the video was watched to the end. The back key does nothing
// while it plays.
#include <string>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe

class HouseAdVideo : public qe::Component {
 public:
  static HouseAdVideo* instance;
  static constexpr float kDuration = 5;

  qe::Image* backdrop = nullptr;
  qe::Node* adImage = nullptr;  // the emoji picture, bobbing like a clip
  qe::Text* headline = nullptr;
  qe::Text* tagline = nullptr;
  qe::Text* countdownText = nullptr;
  qe::Image* progressBar = nullptr;  // filled, grows as the video plays

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Play(const std::string& placement);
  float remaining() const { return remaining_; }

 private:
  void ShowAd(int index);
  void ShowCountdown();
  void Finish();
  std::string placement_;
  float remaining_ = 0;
  float playTime_ = 0;
  int next_ = 0;
};
