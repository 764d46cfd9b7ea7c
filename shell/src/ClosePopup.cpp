/*
 * Hides its own node, with the button sound when a SoundManager exists.
 */
#include "shell/ClosePopup.h"

#include "engine/Node.h"
#include "shell/SoundManager.h"

void ClosePopup::OnClose() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  node()->SetActive(false);
}
