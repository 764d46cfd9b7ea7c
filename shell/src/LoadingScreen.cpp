#include "shell/LoadingScreen.h"

std::function<void()> LoadingScreen::onStart, LoadingScreen::onStop;

void LoadingScreen::StartLoading() {
  if (onStart) onStart();
}

void LoadingScreen::StopLoading() {
  if (onStop) onStop();
}
