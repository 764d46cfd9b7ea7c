#pragma once
// Small reaches the menu screens share.
#include <string>

class GameMnager;

namespace menus {

// The puzzle controller, also before its panel first woke (it registers its
// instance only then): found on the state controller's game panel.
GameMnager* Puzzle();
// The stage's picture (MenuManager.stageIcons).
std::string StageIcon(int stageId);
void PlayPopupClip();
void PlayButtonSound();
// A short "coming soon" toast; false when the game has no toast.
bool ComingSoon(const std::string& feature);

}  // namespace menus
