/*
 * Drives a spin button: its picture, its text and the sideways nudge that announces a new batch.
 * Update asks SpinManager once a frame, writes either the count or the countdown, and passes the
 * answer to updateImage. The stored "freshlyActive" flag links the two states: waiting sets it to
 * true, and the first full batch after that clears it and nudges once.
 */
#include "rewards/SpinTimer.h"

#include "engine/Ease.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "rewards/SpinManager.h"
#include "rewards/SpinRules.h"
#include "shell/MenuManager.h"

void SpinTimer::OnEnable() {
  if (placeOnGameScreen) Place();
  qe::SettingsStore* store = Global::Store();
  if (store && !store->HasKey("freshlyActive")) store->SetString("freshlyActive", "true");
  updateImage();
}

void SpinTimer::Place() {
  MenuManager* mm = MenuManager::instance;
  const bool match = mm && mm->isMultiplayerMatch && mm->isMultiplayerMatch();
  // Level numbers up to 3 of stage 0 get the same place as a multiplayer match, 100 units left of
  // the anchor.
  const bool firstLevels = mm && mm->gameState == GameState::Game && Global::stageNumber == 0 &&
                           Global::levelNumber[0] <= 3;
  node()->rect.anchoredPosition = {match || firstLevels ? -100.f : -0.3f, 116.f};
}

void SpinTimer::Start() {
  Invoke("WheelActive", 0.1, [this] { WheelActive(); });
}

void SpinTimer::WheelActive() {
  MenuManager* mm = MenuManager::instance;
  if (!SpinManager::SpinAvailable() || !mm || mm->gameState != GameState::MainMenu) return;
  // Exactly one spin left does not click by itself; it takes at least two.
  if (SpinManager::SpinsLeft() > 1 && spinbutton && node()->activeInHierarchy()) spinbutton->Click();
}

void SpinTimer::updateImage() { updateImage(SpinManager::SpinAvailable()); }

void SpinTimer::updateImage(bool spinAvailable) {
  qe::SettingsStore* store = Global::Store();
  auto* image = spinbutton ? spinbutton->node()->GetComponent<qe::Image>() : nullptr;
  if (spinAvailable) {
    if (image && image->sprite != available) image->sprite = available;
    if (store && store->GetString("freshlyActive") == "true" && SpinManager::SpinsLeft() == SpinRules::kBatch) {
      // Cleared before the nudge, so the next frame's call finds false and does not start a second
      // tween.
      store->SetString("freshlyActive", "false");
      Nudge();
    }
  } else if (image && image->sprite != notavailable) {
    image->sprite = notavailable;
  }
}

void SpinTimer::Nudge() {
  if (!node()->scene() || !node()->activeInHierarchy()) return;
  qe::Vec2 to = node()->rect.anchoredPosition;
  to.x = nudgeX;
  // Two ping-pong loops go out to nudgeX and back, half a second each way, ending where the button
  // began.
  node()->scene()->tweens().Move(node(), to, 0.5f).SetEase(qe::Ease::InQuad).SetLoops(2, qe::LoopType::PingPong);
}

void SpinTimer::Update() {
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  // The allowance is read once a frame and handed on.
  const bool spinAvailable = SpinManager::SpinAvailable();
  if (spinAvailable) {
    if (text) text->text = "x " + std::to_string(SpinManager::SpinsLeft());
  } else {
    store->SetString("freshlyActive", "true");
    if (text) text->text = SpinRules::Countdown(SpinManager::SpinTime(), Global::now());
  }
  updateImage(spinAvailable);
}

// The look follows the allowance as the button goes; taking the scene down
// skips it, since the clock it reads may already be gone.
void SpinTimer::OnDisable() {
  if (scene() && !scene()->tearingDown()) updateImage();
}
