/*
 * Runs the pause menu: it fits the panels to the canvas, registers the back action, switches sound
 * and leads to the help page or out of the game. Resuming by the back action goes through
 * GameMnager, which clears its paused flag and hides its pause panel.
 */
#include "puzzle/PauseMenu.h"

#include "engine/AudioListener.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "services/AnalyticsManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

void PauseMenu::Awake() {
  float canvasW = scene()->root()->LocalRect().w;
  // The background is narrowed first because the button row is measured against it. On a 1000 wide
  // canvas a 1200 background becomes 960; a 950 button row then becomes 921.6, and its spacing
  // shrinks by (950 - 864) / 3, about 28.7.
  if (bgPanel && bgPanel->rect.sizeDelta.x > 0.96f * canvasW) bgPanel->rect.sizeDelta.x = 0.96f * canvasW;
  if (bgPanel && buttonPanel) {
    float wb = buttonPanel->rect.sizeDelta.x, wg = bgPanel->rect.sizeDelta.x;
    if (wb > 0.96f * wg) {
      buttonPanel->rect.sizeDelta.x = 0.96f * wg;
      if (auto* row = buttonPanel->GetComponent<qe::HorizontalLayoutGroup>())
        row->spacing -= (wb - 0.9f * wg) / 3;
    }
  }
}

void PauseMenu::OnEnable() {
  if (MenuManager::instance)
    MenuManager::instance->PushButton(
        [] {
          if (GameMnager::instance) GameMnager::instance->OnResume();
        },
        node());
  // The toggle and its text are refreshed on each showing, so they match the stored setting.
  if (soundToggle) soundToggle->SetIsOn(Global::sounds, false);
  ShowSoundText();
}

void PauseMenu::ShowSoundText() {
  if (soundTextObject) soundTextObject->text = Global::sounds ? "Sound On" : "Sound Off";
}

void PauseMenu::OnResume() {
  scene()->clock().SetTimeScale(1);
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  node()->SetActive(false);
}

void PauseMenu::OnSoundToggle(bool on) {
  Global::sounds = on;
  Global::SaveSettings();
  SoundManager* sm = SoundManager::instance;
  if (on) {
    // The volume goes up before the music and the button sound start.
    qe::AudioListener::SetVolume(1);
    if (sm) {
      sm->PlayGameMusic();
      sm->PlayButtonSound();
    }
  } else {
    qe::AudioListener::SetVolume(0);
    if (sm) sm->StopMusic();
  }
  ShowSoundText();
}

void PauseMenu::OnHowtoPlay() {
  AnalyticsManager::LogEvent("How_to_play", "", 0);
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  if (!howtoplay) return;
  howtoplay->SetActive(true);
  // Back from the page returns to the pause menu, as its button does.
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { CloseHowtoPlay(); }, howtoplay);
}

// Removes the page's back entry along with the page, so the next back action reaches the pause
// menu's own entry.
void PauseMenu::CloseHowtoPlay() {
  if (MenuManager::instance) MenuManager::instance->PopButton(howtoplay);
  if (howtoplay) howtoplay->SetActive(false);
}

// Restores normal time and hides the menu even when there is no MenuManager. A game that isn't
// single-player ends with onMatchHome.
void PauseMenu::OnMenu() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  scene()->clock().SetTimeScale(1);
  node()->SetActive(false);
  MenuManager* mm = MenuManager::instance;
  if (!mm) return;
  // Taken first: the main menu clears the game type when it shows.
  const bool single = GameMnager::instance && GameMnager::instance->gameType == "Single";
  mm->myHUD = false;
  mm->ChangeState(GameState::MainMenu);
  mm->myHUD = false;
  if (mm->mainMenu) mm->mainMenu->SetActive(false);
  if (!single) {
    if (onMatchHome) onMatchHome();
    return;
  }
  // Single-player play returns to the stage list it was chosen from; the
  // main-menu state stays, with the list shown over it.
  if (mm->stageMenu) mm->stageMenu->SetActive(true);
  else if (mm->mainMenu) mm->mainMenu->SetActive(true);
}
