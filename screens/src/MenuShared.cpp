/*
 * Small helpers the menu screens call to reach the puzzle controller, stage pictures, sounds and
 * the toast, each coping with singletons that are not there yet.
 */
#include "MenuShared.h"

#include <algorithm>

#include "engine/Node.h"
#include "puzzle/GameMnager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"
#if __has_include("shell/PopupText.h")
#include "shell/PopupText.h"
// Set only when the toast's header is in the build; ComingSoon otherwise compiles to a plain
// false.
#define QUIBBLY_HAS_TOAST 1
#endif

namespace menus {

GameMnager* Puzzle() {
  if (GameMnager::instance) return GameMnager::instance;
  MenuManager* mm = MenuManager::instance;
  return mm && mm->gamePanel ? mm->gamePanel->GetComponent<GameMnager>() : nullptr;
}

std::string StageIcon(int stageId) {
  // Ids outside 0 to 13 take the nearest picture, so 20 gives the last one and the array is never
  // read past its end.
  int i = std::clamp(stageId, 0, 13);
  if (MenuManager::instance && !MenuManager::instance->stageIcons[i].empty())
    return MenuManager::instance->stageIcons[i];
  return "Art/Stages/stage" + std::to_string(i);
}

void PlayPopupClip() {
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
}

void PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

bool ComingSoon(const std::string& feature) {
#ifdef QUIBBLY_HAS_TOAST
  if (!PopupText::instance) return false;
  PlayButtonSound();
  PopupText::instance->SetPopup(feature + "\ncoming soon!", 2);
  return true;
#else
  return false;
#endif
}

}  // namespace menus
