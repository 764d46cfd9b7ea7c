/*
 * Keeps the coin display in step with Global::coins and makes it pop when the total is updated.
 * Enabling the header refreshes the text without the pop. CoinTarget gives other code a canvas
 * position for the coins, even while there is no header.
 */
#include "shell/Header.h"

#include <string>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"

Header* Header::instace = nullptr;

void Header::Awake() {
  instace = this;
  node()->SetActive(true);
  node()->SetActive(false);  // the header starts hidden
  UpdateCoins();
  updateCoinText();
}

void Header::OnEnable() { updateCoinText(); }

void Header::OnDestroy() {
  if (instace == this) instace = nullptr;
}

void Header::UpdateCoins() { UpdateCoinAnim(Global::coins); }

void Header::UpdateCoinAnim(int coins) {
  if (coinText) coinText->text = std::to_string(coins);
  Pop();
}

void Header::updateCoinText() {
  if (coinText) coinText->text = std::to_string(Global::coins);
}

void Header::Pop() {
  if (!coinHeaderTrans || !scene()) return;
  auto& tweens = scene()->tweens();
  // A pop may start while the last one still runs; dropping its tweens and resetting the scale
  // keeps them from fighting.
  tweens.KillTarget(coinHeaderTrans);
  coinHeaderTrans->rect.scale = {1, 1};
  tweens.Scale(coinHeaderTrans, {1.2f, 1.2f}, 0.3f);
  // Waits out the growth: up to 1.2 by 0.3 s, back to 1 by 0.6 s.
  tweens.Scale(coinHeaderTrans, {1, 1}, 0.3f).SetDelay(0.3f);
}

qe::Vec2 Header::CoinTarget() {
  if (instace && instace->coinPosition) return instace->coinPosition->CanvasPosition();
  return {360, 1240};  // the top of the reference canvas
}
