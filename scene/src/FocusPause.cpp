/*
 * Turns the input's focus changes into a pause and a resume of the level and the sound. Two flags
 * carry what the loss changed over to the gain, which undoes no more than that.
 */
#include "FocusPause.h"

#include "engine/AudioListener.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "puzzle/GameMnager.h"
#include "services/AdManager.h"

namespace {

GameMnager* LevelInPlay() {
  GameMnager* gm = GameMnager::instance;
  if (!gm || !gm->node()->activeInHierarchy() || gm->isGameOver || gm->isTutorialON || gm->gameType == "Multi")
    return nullptr;
  return gm;
}

}  // namespace

void FocusPause::Update() {
  const qe::Input& in = qe::Input::Get();
  if (in.focusLost) {
    GameMnager* gm = LevelInPlay();
    if (!gm) return;
    if (!gm->isPaused && !gm->PlayCovered()) {
      gm->OnPause();
      pausedLevel_ = true;
    }
    // Sound that was already paused is not claimed here, so the gain leaves it paused.
    if (!qe::AudioListener::paused()) {
      qe::AudioListener::SetPause(true);
      silenced_ = true;
    }
  }
  if (in.focusGained) {
    // A video that started meanwhile keeps its own hold on the sound.
    if (silenced_ && !AdManager::Get().IsVideoShowing()) qe::AudioListener::SetPause(false);
    silenced_ = false;
    GameMnager* gm = GameMnager::instance;
    // Resumes only while the pause panel still shows.
    if (pausedLevel_ && gm && gm->isPaused && gm->pausePanel && gm->pausePanel->activeInHierarchy()) gm->OnResume();
    pausedLevel_ = false;
  }
}
