#pragma once
// The main menu: the play button (to the stage list), the login, share and
// settings row, the all-stages-completed panel, and the free-coin check every
// 2 s while the stage list is hidden.
#include <array>
#include <functional>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe

class MainMenu : public qe::Component {
 public:
  static constexpr float kGiftCheckSeconds = 2;

  qe::Node* settingsPanel = nullptr;  // found by name when the scene did not wire it
  qe::Node* allLevelCompletedPanel = nullptr;
  qe::Text* allLevelText1 = nullptr;
  qe::Text* allLevelText2 = nullptr;
  qe::Image* allLevelImage = nullptr;
  qe::Node* playButtonRect = nullptr;
  qe::Node* SocialLoginObject = nullptr;
  qe::Node* SocialInviteObject = nullptr;
  qe::Node* shareObject = nullptr;
  qe::Node* settingsBtn = nullptr;
  qe::Node* buttonBaseRect = nullptr;
  float adCheckTime = 0;
  // Whether another prompt (the prize wheel) is up; the gift check waits for it
  // to close, so that one prompt shows at a time. Set by the scene.
  static std::function<bool()> promptOpen;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void OnPlayClicked();
  void OnSettingsClicked();
  void OnSettingsClose();
  void OnAllLevelClose();

  // Unlocks every locked stage whose previous stage is finished or was finished
  // before; the selected stage becomes the last one unlocked. Returns how many.
  static int CatchUpUnlocks();
  // Squares the login, share and settings buttons when they overflow the row.
  void FitButtonRow();

 private:
  void StartPulse();
  void ShowAllLevelsCompleted();
  qe::Node* SettingsPanel();
};
