// The wheel popup's labels and its coin flight.
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "rewards/SpinManager.h"
#include "rewards/SpinRules.h"
#include "rewards/Wheel.h"
#include "shell/Header.h"
#include "shell/SoundManager.h"

void Wheel::UpdateLabels() {
  // No labels also means the two buttons at the end are left as they are.
  if (spinTexts.empty()) return;
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  const bool free = SpinManager::SpinAvailable();
  const std::string big = free ? "SPIN x " + std::to_string(SpinManager::SpinsLeft()) : "SPIN x 0 ";
  std::string below;
  if (!free) {
    Global::Moment due{};
    Global::DecodeMoment(store->GetString("spinTime"), due);
    below = "Next Free Spin:\n " + SpinRules::Countdown(due, Global::now());
  }
  // The video spin is offered only with the wheel at rest and the network up, so a last spin still
  // turning keeps the ordinary button in view.
  const bool adShown = !free && spinWheel && qe::Platform::Get().IsNetworkReachable();
  for (size_t i = 0; i < spinTexts.size(); ++i) {
    qe::Text* t = spinTexts[i];
    if (!t) continue;
    t->text = big;
    // The first label carries the count; the others carry the countdown, or nothing while a spin
    // is free.
    if (i == 0) {
      t->fontSize = 60;
      continue;
    }
    t->text = below;
  }
  // With no free spin left, the spin button gives way to the video spin.
  if (spinAdButton) spinAdButton->node()->SetActive(adShown);
  if (spinbutton) spinbutton->node()->SetActive(!adShown);
}

qe::Sequence Wheel::CoinAnimation(int coins, int coinsTogo) {
  co_await qe::Wait(1);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip);
  // A prize of 15 at 3 a coin sends 5 coins, a tenth of a second apart. A step of zero would never
  // end the loop, so it is refused.
  for (int i = 0; i < coins && coinsTogo > 0; i += coinsTogo) {
    if (coinImage && scene()) {
      qe::Node* coin = scene()->Instantiate(coinImage, coinImage->parent());
      coin->SetActive(true);
      scene()->tweens().MoveCanvas(coin, Header::CoinTarget(), 1).OnComplete([this, coin, coinsTogo] {
        scene()->Destroy(coin);
        // With the popup closed the header count is left alone; the coins were already credited in
        // PayPrize.
        if (!node()->activeInHierarchy()) return;
        coinsStart += coinsTogo;
        if (Header::instace) Header::instace->UpdateCoinAnim(coinsStart);
      });
    }
    co_await qe::Wait(0.1);
  }
}
