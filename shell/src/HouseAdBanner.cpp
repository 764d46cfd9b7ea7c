/*
 * Rotates house ads through a banner and hands the ad on show to onPress when it is pressed.
 */
#include "shell/HouseAdBanner.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/HouseAd.h"

void HouseAdBanner::Start() {
  ShowAd(HouseAd::NextShowable(-1));
  // Each turn searches from the ad on show at that moment, so a swap made by a press carries into
  // the rotation.
  InvokeRepeating("rotate", kRotateSeconds, kRotateSeconds, [this] { ShowAd(HouseAd::NextShowable(current_)); });
}

void HouseAdBanner::OnPressed() {
  // An ad that stopped being on offer since it showed is swapped, not followed.
  const HouseAd& ad = HouseAd::All()[current_];
  if (HouseAd::showable && !HouseAd::showable(ad)) {
    ShowAd(HouseAd::NextShowable(current_));
    return;
  }
  if (onPress) onPress(ad);
}

void HouseAdBanner::ShowAd(int index) {
  // Stored first because both the rotation and OnPressed work from this index.
  current_ = index;
  const HouseAd& ad = HouseAd::All()[index];
  if (bannerIcon) bannerIcon->sprite = "EmojisNew/" + ad.emoji;
  if (bannerBadge) bannerBadge->color = ad.tint;
  if (bannerText) bannerText->text = ad.headline;
}
