/*
 * Fills the result screen of a match and plays the coin reward. ShowRow writes one player's line,
 * while ShowResult credits the coins and starts CoinAnimation, which merely counts the header up
 * to a balance already banked. The flying coins share coinsStart as their running figure. OnEnable
 * may hide the coin bar and the rows after the first, so results are to be filled in after the
 * node is active.
 */
#include "multiplayer/MultiplayerGameOver.h"

#include "Prefs.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerStats.h"
#include "progress/Global.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/PopupCommon.h"
#include "shell/SoundManager.h"

MultiplayerGameOver* MultiplayerGameOver::instace = nullptr;

void MultiplayerGameOver::Awake() { instace = this; }

void MultiplayerGameOver::OnDestroy() {
  if (instace == this) instace = nullptr;
}

void MultiplayerGameOver::OnEnable() {
  if (MenuManager* mm = MenuManager::instance) {
    mm->ClearBackStack();
    // The stack is emptied before this entry goes in, so back leads Home and not to a screen
    // opened before the match.
    mm->PushButton([this] {
      if (MenuManager::instance) MenuManager::instance->PopButton(node());
      if (MultiplayerGameManager::Instance) MultiplayerGameManager::Instance->Home();
    }, node());
  }
  if (!MultiplayerStats::instance || MultiplayerStats::instance->fromMenu) {
    if (CoinsBar) CoinsBar->SetActive(false);
    // Starts at 1, so row 0 keeps the state it had.
    for (size_t i = 1; i < ResultPlayers.size(); ++i)
      if (ResultPlayers[i]) ResultPlayers[i]->SetActive(false);
  }
  if (qe::Node* header = popup::HeaderNode()) header->SetActive(true);
}

void MultiplayerGameOver::ShowRow(int j, const std::string& name, const std::string& picture, int solved, bool bot) {
  // An index without a row is dropped silently: with four rows, j may run from 0 to 3.
  if (j < 0 || j >= int(ResultPlayers.size()) || !ResultPlayers[j]) return;
  qe::Node* row = ResultPlayers[j];
  row->SetActive(true);
  if (row->childCount() > 0)
    if (auto* t = row->child(0)->GetComponent<qe::Text>()) t->text = name;
  if (qe::Node* pic = row->Find("picture"))
    if (auto* img = pic->GetComponent<qe::Image>()) img->sprite = picture.empty() ? "EmojisNew/bust_in_silhouette" : picture;
  if (qe::Node* count = row->Find("solved"))
    if (auto* t = count->GetComponent<qe::Text>()) t->text = std::to_string(solved) + (solved == 1 ? " level" : " levels");
  if (qe::Node* badge = row->Find("botBadge")) badge->SetActive(bot);
}

void MultiplayerGameOver::ShowResult(int coinsEarned) {
  if (CoinsBar) CoinsBar->SetActive(true);
  // Read before CreditCoins, so the count starts from the old balance. With 100 coins and
  // coinsEarned at 3, the text shows 6, three coins fly, and the header counts 102, 104, 106.
  coinsStart = Global::coins;
  Global::coinsEarned = 2 * coinsEarned;
  if (coinsEarnedText) coinsEarnedText->text = std::to_string(Global::coinsEarned);
  // Banked at once (a kill during the flight loses nothing); the flight only shows it.
  Global::CreditCoins(Global::coinsEarned, CoinReason::Match);
  StartSequence(CoinAnimation(coinsEarned), "CoinAnimation");
}

qe::Sequence MultiplayerGameOver::CoinAnimation(int coins) {
  co_await qe::Wait(1);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip);
  for (int i = 0; i < coins; ++i) {
    if (coinImage) {
      qe::Node* coin = scene()->Instantiate(coinImage, coinImage->parent());
      coin->SetName("flyingCoin");
      coin->rect = coinImage->rect;
      coin->SetActive(true);
      if (auto* img = coin->GetComponent<qe::Image>()) img->color = qe::Color::White();
      // A flight lasts a second while launches are 0.1 s apart, so coins overlap in the air and
      // the loop can end before they land.
      scene()->tweens().MoveCanvas(coin, Header::CoinTarget(), 1).OnComplete([this, coin] {
        scene()->Destroy(coin);
        // The coin is destroyed even if the screen was hidden meanwhile; just the display update
        // is skipped, since the credit does not depend on it.
        if (!node()->activeInHierarchy()) return;
        coinsStart += 2;
        if (Header::instace) Header::instace->UpdateCoinAnim(coinsStart);
      });
    }
    co_await qe::Wait(0.1);
  }
  Global::SaveData();
}
