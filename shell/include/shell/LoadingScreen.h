#pragma once
// The loading overlay. The state controller starts it when play begins; puzzle
// play stops it when a level's board is built.
#include <functional>

class LoadingScreen {
 public:
  static void StartLoading();
  static void StopLoading();
  // Installed by the overlay in the scene.
  static std::function<void()> onStart, onStop;
};
