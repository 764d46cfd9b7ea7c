/*
 * Shows a reward whose coins are added by the caller's action, while this code animates the count.
 * setPopUpOk fills the widgets, pauses the game and shows the header; the button or the back key
 * then runs ClosePanel, which starts CoinAnimation. That sequence flies the coins and at its end
 * resumes the game, restores the header and hides the popup, so the popup stays up for the whole
 * flight.
 */
#include "shell/PopupBigImage.h"

#include "shell/PopupCommon.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/PopupEscape.h"
#include "shell/SoundManager.h"

PopupBigImage* PopupBigImage::instance = nullptr;
std::function<void()> PopupBigImage::pauseGame, PopupBigImage::resumeGame;

void PopupBigImage::Awake() { instance = this; }

void PopupBigImage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PopupBigImage::setPopUpOk(const std::string& titleText, const std::string& topText,
                               const std::string& bottomStr, int coins, int coinNum, Action yesAction,
                               int textHeight, const std::string& yesLabel) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, topText);
  popup::SetText(bottomText, bottomStr);
  coinsToAnim = coins;
  coinsStart = Global::coins;
  // The share of one picture, rounded down: 100 coins over 5 pictures give 20 for each landing.
  coinsIncreament = popup::CoinIncrement(coins, coinNum);
  popup::SizeText(popupText, kTextWidth, textHeight);
  popup::SetText(yesText, yesLabel);
  if (yesButton) yesButton->interactable = true;
  // The close runs first, so coinsStart is read before the caller adds the coins.
  popup::Rewire(yesButton, {[this] { ClosePanel(); }, yesAction});
  if (auto* escape = popup ? popup->GetComponent<PopupEscape>() : nullptr)
    escape->myAction = [this, yesAction] {
      // The award is paid once per showing, however the back key and the button mix.
      const bool first = !animationStarted;
      ClosePanel();
      if (first && yesAction) yesAction();
    };
  if (pauseGame) pauseGame();
  qe::Node* header = popup::HeaderNode();
  // The header's state is saved before it is forced on, so that CoinAnimation can put it back;
  // with no header it counts as hidden.
  prenabled = header && header->activeSelf();
  if (header) header->SetActive(true);
  animationStarted = false;
  popup::PlayPopupSound();
}

void PopupBigImage::ClosePanel() {
  coinsStart = Global::coins;
  // A second press during the flight stops here, so one showing starts one animation.
  if (animationStarted) return;
  animationStarted = true;
  StartSequence(CoinAnimation(coinsToAnim), "coins");
  popup::PlayButtonSound();
}

qe::Sequence PopupBigImage::CoinAnimation(int coins) {
  if (qe::Node* header = popup::HeaderNode()) header->SetActive(true);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip);
  const int step = coinsIncreament;
  // Fewer coins than pictures give a step of 0, and without the step test the loop would not end.
  // With 50 coins and 7 pictures the step is 7 and the counter runs 0, 7 to 49, so eight coins
  // fly.
  for (int counter = 0; step > 0 && counter < coins; counter += step) {
    FlyCoin();
    co_await qe::Wait(0.1);
  }
  // A flight lasts one second, so the last coin lands before the popup is hidden.
  co_await qe::Wait(1.5);
  if (Header::instace) Header::instace->UpdateCoins();
  if (resumeGame) resumeGame();
  if (qe::Node* header = popup::HeaderNode()) {
    header->SetActive(prenabled);
    // During a game the header stays visible, whatever the saved state was.
    if (MenuManager::instance && MenuManager::instance->gameState == GameState::Game) header->SetActive(true);
  }
  if (popup) popup->SetActive(false);
}

void PopupBigImage::FlyCoin() {
  if (!coinObject || !icon) return;
  qe::Scene* s = scene();
  qe::Node* coin = s->Instantiate(coinObject, icon->node());
  coin->rect.anchorMin = coin->rect.anchorMax = {0.5f, 0.5f};
  coin->rect.anchoredPosition = {0, 0};
  coin->SetActive(true);
  s->tweens().MoveCanvas(coin, Header::CoinTarget(), 1.0f).SetEase(qe::Ease::InOutQuad).OnComplete([this, coin, s] {
    // The copy is destroyed before the check below, so it goes away even when the popup's node has
    // become inactive.
    s->Destroy(coin);
    if (!node()->activeInHierarchy()) return;
    coinsStart += coinsIncreament;
    if (Header::instace) Header::instace->UpdateCoinAnim(coinsStart);
  });
}
