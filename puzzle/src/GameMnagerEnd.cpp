// GameMnager: the level-end sequence, pause and resume, row reset, backgrounds.
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Image.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "services/BackendManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

qe::Sequence GameMnager::GameOver() {
  isGameOverShown = true;
  if (gameType == "Multi") {
    if (onMatchLevelUp) onMatchLevelUp();
    co_await qe::Wait(0.5);
    if (mylevel <= 9) StartGame();
    co_return;
  }
  if (gameType != "Single") co_return;
  Global::levelNumber[Global::stageNumber] += 1;
  Global::SaveLevelEnd();  // the advance and the dropped hint tiles, in one commit
  BackendManager::Get().SetUserData();
  moves = mWrongMove + 1;
  AnswerRules::Rating r = AnswerRules::Rate(hintSloveUsed, mWrongMove, time);
  Global::coinsEarned = r.coins;
  if (Global::retryLevel) Global::prevLevelStars = Global::currentLevelStars;
  hintSloveUsed = false;
  Global::currentLevelStars = r.stars;
  co_await qe::Wait(1.5);
  SetEnabled(false);
  if (r.stars - 1 < int(resultClip.size())) PlaySound(resultClip[r.stars - 1]);
  if (MenuManager::instance) MenuManager::instance->ChangeState(GameState::GameOver);
  if (beingDraged) {
    scene()->Destroy(beingDraged->node());
    beingDraged = nullptr;
  }
}

void GameMnager::OnPause() {
  if (isGameOver) return;
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
  isPaused = true;
  if (pausePanel) pausePanel->SetActive(true);
}

void GameMnager::OnResume() {
  if (MenuManager::instance) {
    // The pause menu's entry goes; the game panel's own entry pauses again.
    MenuManager::instance->PopButton(pausePanel);
    MenuManager::instance->PushButton([this] { OnPause(); }, node());
  }
  isPaused = false;
  if (pausePanel) pausePanel->SetActive(false);
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

// Hint tiles stay locked in their slots; the player's own tiles go straight back
// to their holders at pool size, a flight under way included.
void GameMnager::OnReset() {
  if (isGameOver || isPaused || !allButtonsintaractable) return;
  bool moved = false;
  for (auto& block : answerBlocks) {
    ItemEmoji* item = block.item;
    if (!item || item->isHint || item == beingDraged) continue;
    block.item = nullptr;
    ++item->move;
    StopFlight(item);
    item->state = ItemState::Option;
    PlaceInHolder(item);
    moved = true;
  }
  if (!moved) return;
  PlaySound(emojiUnpick);
  CheckLevelComplete();  // an emptied row shows as such and re-arms the wrong-row feedback
}

void GameMnager::SetMultiplayerImage() {
  if (gameBgImage) gameBgImage->sprite = multiplayerBg;
}

void GameMnager::SetMenuImage() {
  if (gameBgImage) gameBgImage->sprite = gameBgSprite;
}
