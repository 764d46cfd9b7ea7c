#pragma once
// The puzzle controller, also before its panel first showed (it wakes then).
#include "puzzle/GameMnager.h"
#include "shell/MenuManager.h"
#include "engine/Node.h"

inline GameMnager* Puzzle() {
  if (GameMnager::instance) return GameMnager::instance;
  if (MenuManager::instance && MenuManager::instance->gamePanel)
    return MenuManager::instance->gamePanel->GetComponent<GameMnager>();
  return nullptr;
}
