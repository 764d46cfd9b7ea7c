#pragma once
// Our own ads, shown where an ad network would show its banner and its
// rewarded videos: each one made from an emoji picture and a line of text.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

struct HouseAd {
  std::string emoji;     // "EmojisNew/" + emoji
  std::string headline;  // the banner's line and the video's title
  std::string tagline;   // the video's second line
  qe::Color tint;        // the video's backdrop and the banner's badge
  std::string target;    // what it offers: "stage:N" (0-based), "wheel", "gift", "challenge"

  static const std::vector<HouseAd>& All();
  // Whether an ad offers something the player can do now; unset: every ad.
  static std::function<bool(const HouseAd&)> showable;
  // The first showable ad after `index` in turn (wrapping), or `index` itself
  // when no other one is.
  static int NextShowable(int index);
};
