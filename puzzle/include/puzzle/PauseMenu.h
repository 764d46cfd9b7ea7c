#pragma once
// The pause menu on the pause panel: resume, sound switch, how to play, menu.
#include "engine/Component.h"

namespace qe {
class Node;
class Text;
class Toggle;
}  // namespace qe

class PauseMenu : public qe::Component {
 public:
  qe::Node* baseCanvas = nullptr;
  qe::Node* bgPanel = nullptr;
  qe::Node* buttonPanel = nullptr;
  qe::Node* howtoplay = nullptr;
  qe::Toggle* soundToggle = nullptr;
  qe::Text* soundTextObject = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnResume();
  void OnSoundToggle(bool on);
  void OnHowtoPlay();
  void OnMenu();

 private:
  void ShowSoundText();
};
