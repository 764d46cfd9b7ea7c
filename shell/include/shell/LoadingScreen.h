#pragma once
// The loading overlay. The state controller starts it when play begins; puzzle
// play stops it when a level's board is built. The overlay's controller in the
// scene installs onStart/onStop when it wakes.
#include <functional>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
}  // namespace qe

class LoadingScreen : public qe::Component {
 public:
  static constexpr float kFade = 0.4f;

  static void StartLoading();
  static void StopLoading();
  static std::function<void()> onStart, onStop;

  qe::Image* image = nullptr;         // the overlay's picture
  qe::Image* imageOverlay = nullptr;  // whose colour is faded
  qe::Node* loadingObject = nullptr;  // shown and hidden

  // The cached overlay controller, else the first active one in the current
  // scene (cached); null and a logged set-up error when there is none.
  static LoadingScreen* Instance();

  void Awake() override;
  void OnDestroy() override;
  // Fades the overlay in and shows it.
  void FadeIn();
  // Fades it out; DisableLoading when the fade has ended.
  void FadeOut();
  void DisableLoading();

 private:
  static LoadingScreen* instance_;
  int fadeTween_ = 0;
};
