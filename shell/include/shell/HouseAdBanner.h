#pragma once
// The banner strip at the bottom of the screen: one house ad at a time,
// changing every few seconds. It shows from start-up and is never hidden.
#include "engine/Component.h"

namespace qe {
class Image;
class Text;
}  // namespace qe

class HouseAdBanner : public qe::Component {
 public:
  static constexpr double kRotateSeconds = 8;

  qe::Image* bannerIcon = nullptr;
  qe::Image* bannerBadge = nullptr;
  qe::Text* bannerText = nullptr;

  void Start() override;
  void ShowAd(int index);
  int current() const { return current_; }

 private:
  int current_ = 0;
};
