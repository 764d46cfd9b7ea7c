/*
 * Plays a house ad as a timed, full reward video. Play resets the timer, fills in the ad and shows
 * the node; Update counts down and pulses the picture; Finish hides the node and reports the
 * reward for the placement given to Play.
 */
#include "shell/HouseAdVideo.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "shell/HouseAd.h"
#include "shell/MenuManager.h"

HouseAdVideo* HouseAdVideo::instance = nullptr;

void HouseAdVideo::Awake() { instance = this; }

void HouseAdVideo::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void HouseAdVideo::Play(const std::string& placement) {
  placement_ = placement;
  remaining_ = kDuration;
  playTime_ = 0;
  // The ad was chosen at the end of the previous showing and may have gone off offer since.
  if (HouseAd::showable && !HouseAd::showable(HouseAd::All()[next_])) next_ = HouseAd::NextShowable(next_);
  ShowAd(next_);
  next_ = HouseAd::NextShowable(next_);
  ShowCountdown();
  node()->SetActive(true);
  node()->SetAsLastSibling();
  // The empty action swallows the back key while the ad runs. The node is moved last among its
  // siblings first, since the back stack orders entries by drawing order.
  if (MenuManager::instance) MenuManager::instance->PushButton([] {}, node());
}

void HouseAdVideo::ShowAd(int index) {
  const HouseAd& ad = HouseAd::All()[index];
  if (backdrop) backdrop->color = ad.tint;
  if (adImage)
    if (auto* img = adImage->GetComponent<qe::Image>()) img->sprite = "EmojisNew/" + ad.emoji;
  if (headline) headline->text = ad.headline;
  if (tagline) tagline->text = ad.tagline;
}

void HouseAdVideo::ShowCountdown() {
  // Rounds up, so 2.1 seconds left reads 3 and 0 appears only at the end.
  int seconds = static_cast<int>(std::ceil(std::max(remaining_, 0.0f)));
  if (countdownText) countdownText->text = "Reward in " + std::to_string(seconds);
  if (progressBar) progressBar->fillAmount = std::clamp(1 - remaining_ / kDuration, 0.0f, 1.0f);
}

void HouseAdVideo::Update() {
  float dt = static_cast<float>(scene()->clock().unscaledDeltaTime());
  remaining_ -= dt;
  playTime_ += dt;
  if (adImage) {
    float s = 1 + 0.06f * std::sin(playTime_ * 4);
    adImage->rect.scale = {s, s};
  }
  ShowCountdown();
  if (remaining_ <= 0) Finish();
}

void HouseAdVideo::Finish() {
  node()->SetActive(false);
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  AdManager::Get().RewardedVideoAdRewardedEvent(placement_);
}
