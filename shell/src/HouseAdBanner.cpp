#include "shell/HouseAdBanner.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/HouseAd.h"

void HouseAdBanner::Start() {
  ShowAd(0);
  InvokeRepeating("rotate", kRotateSeconds, kRotateSeconds, [this] {
    ShowAd((current_ + 1) % static_cast<int>(HouseAd::All().size()));
  });
}

void HouseAdBanner::ShowAd(int index) {
  current_ = index;
  const HouseAd& ad = HouseAd::All()[index];
  if (bannerIcon) bannerIcon->sprite = "EmojisNew/" + ad.emoji;
  if (bannerBadge) bannerBadge->color = ad.tint;
  if (bannerText) bannerText->text = ad.headline;
}
