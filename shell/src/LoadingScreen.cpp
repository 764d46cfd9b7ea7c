/*
 * Fades a loading overlay in and out. Callers use the static StartLoading and StopLoading, which
 * go through hooks that Awake installs and OnDestroy clears, so they do nothing without a live
 * screen. Both fades share one tween id, so a new fade replaces the one still running.
 */
#include "shell/LoadingScreen.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/ui/Image.h"

std::function<void()> LoadingScreen::onStart, LoadingScreen::onStop;
LoadingScreen* LoadingScreen::instance_ = nullptr;

void LoadingScreen::StartLoading() {
  if (onStart) onStart();
}

void LoadingScreen::StopLoading() {
  if (onStop) onStop();
}

LoadingScreen* LoadingScreen::Instance() {
  if (instance_) return instance_;
  if (qe::Scene* scene = qe::Scene::Current())
    scene->root()->Visit([](qe::Node& n) {
      // Keeps the first match; later nodes are visited but skipped.
      if (!instance_ && n.activeInHierarchy()) instance_ = n.GetComponent<LoadingScreen>();
    });
  if (!instance_) qe::LogError("LoadingScreen: there is no loading overlay in the scene");
  return instance_;
}

void LoadingScreen::Awake() {
  instance_ = this;
  onStart = [] {
    if (instance_) instance_->FadeIn();
  };
  onStop = [] {
    if (instance_) instance_->FadeOut();
  };
}

void LoadingScreen::OnDestroy() {
  // If another screen has woken since, the hooks serve that one and must stay.
  if (instance_ != this) return;
  instance_ = nullptr;
  onStart = onStop = nullptr;
}

void LoadingScreen::FadeIn() {
  auto& tweens = scene()->tweens();
  // A fade-out left running would hide the loading object again when it completes.
  tweens.Kill(fadeTween_);
  if (image) image->color = qe::Color::Clear();
  if (imageOverlay) fadeTween_ = tweens.Color(imageOverlay->node(), qe::Color::White(), kFade).id();
  if (loadingObject) loadingObject->SetActive(true);
}

void LoadingScreen::FadeOut() {
  auto& tweens = scene()->tweens();
  tweens.Kill(fadeTween_);
  // Without an overlay there is no fade to wait for, so the loading object goes at once.
  if (!imageOverlay) {
    DisableLoading();
    return;
  }
  fadeTween_ = tweens.Color(imageOverlay->node(), qe::Color::Clear(), kFade).OnComplete([this] {
    DisableLoading();
  }).id();
}

void LoadingScreen::DisableLoading() {
  if (loadingObject) loadingObject->SetActive(false);
}
