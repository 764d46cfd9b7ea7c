#pragma once
// Our own ads, shown where an ad network would show its banner and its
// rewarded videos: each one made from an emoji picture and a line of text.
#include <string>
#include <vector>

#include "engine/Math.h"

struct HouseAd {
  std::string emoji;     // "EmojisNew/" + emoji
  std::string headline;  // the banner's line and the video's title
  std::string tagline;   // the video's second line
  qe::Color tint;        // the video's backdrop and the banner's badge

  static const std::vector<HouseAd>& All();
};
