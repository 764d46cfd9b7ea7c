#pragma once
// The banner strip at the bottom of the screen: one house ad at a time,
// changing every few seconds, each one something the player can do now. It
// shows from start-up and is never hidden; a press opens what it advertises.
#include <functional>

#include "engine/Component.h"

struct HouseAd;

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

  // Opens what an ad offers; set by the scene.
  std::function<void(const HouseAd&)> onPress;

  void Start() override;
  void ShowAd(int index);
  void OnPressed();
  int current() const { return current_; }

 private:
  int current_ = 0;
};
