/*
 * Shows a reward that is credited as soon as the popup is set up, then plays coins flying to the
 * header. setPopUpOk notes the old balance, credits the coins and starts CoinAnimation, which
 * launches copies of the icon; each landing moves the shown count up from the old balance.
 * ClosePanel may cut this short at any moment, because it stops the sequences and has the header
 * refresh its coin text.
 */
#include "shell/PopupCoins.h"

#include "shell/PopupCommon.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "shell/Header.h"
#include "shell/PopupEscape.h"
#include "shell/SoundManager.h"

PopupCoins* PopupCoins::instance = nullptr;

void PopupCoins::Awake() { instance = this; }

void PopupCoins::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PopupCoins::setPopUpOk(const std::string& titleText, const std::string& topText, int coins, int coinNum,
                            Action yesAction, int textHeight, const std::string& yesLabel) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, topText);
  popup::SetText(iconText, std::to_string(coins));
  coinsToAdd = coins;
  // Must be read before the credit below, since the count is animated from the old balance. With
  // 200 coins, a reward of 50 and 5 pictures, the landings show 210, 220 and on to 250.
  coinsStart = Global::coins;
  // The reward is banked now and only animated: coins credited meanwhile by
  // anything else (the gift) are kept, and a kill during the flight loses nothing.
  Global::CreditCoins(coins, reason);
  coinsToAdd_Total = Global::coins;
  coinsIncreament = popup::CoinIncrement(coins, coinNum);
  popup::SizeText(popupText, kTextWidth, textHeight);
  popup::SetText(yesText, yesLabel);
  popup::Rewire(yesButton, {[this] { ClosePanel(); }, yesAction});
  if (auto* escape = popup ? popup->GetComponent<PopupEscape>() : nullptr)
    escape->myAction = [this, yesAction] {
      if (yesAction) yesAction();
      ClosePanel();
    };
  StopSequence("coins");  // a new set-up replaces a running flight
  StartSequence(CoinAnimation(coins), "coins");
  popup::PlayPopupSound();
}

void PopupCoins::ClosePanel() {
  // Coins not yet launched are dropped; those already in the air are moved by tweens and finish on
  // their own.
  StopAllSequences();
  if (popup) popup->SetActive(false);
  popup::PlayButtonSound();
  if (Header::instace) Header::instace->updateCoinText();
}

qe::Sequence PopupCoins::CoinAnimation(int coins) {
  co_await qe::Wait(1.0);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip);
  const int step = coinsIncreament;
  // A step of 0 launches nothing and avoids an endless loop; hiding the popup also ends the
  // launches.
  for (int counter = 0; step > 0 && counter < coins && popup && popup->activeSelf(); counter += step) {
    FlyCoin();
    co_await qe::Wait(0.1);
  }
  if (Header::instace) Header::instace->updateCoinText();
}

void PopupCoins::FlyCoin() {
  if (!icon) return;
  qe::Scene* s = scene();
  // The copy shares the icon's parent, so it starts out in the same layout space as the icon.
  qe::Node* coin = s->Instantiate(icon->node(), icon->node()->parent());
  coin->SetName("flyingCoin");
  coin->SetActive(true);
  s->tweens().MoveCanvas(coin, Header::CoinTarget(), 1.0f).SetEase(qe::Ease::InOutQuad).OnComplete([this, coin, s] {
    s->Destroy(coin);
    // A coin that lands after the popup was hidden leaves the header's count alone, as ClosePanel
    // has already refreshed it.
    if (!node()->activeInHierarchy() || !popup || !popup->activeInHierarchy()) return;
    coinsStart += coinsIncreament;
    if (Header::instace) Header::instace->UpdateCoinAnim(coinsStart);
  });
}
