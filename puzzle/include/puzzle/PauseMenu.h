#pragma once
// The pause menu on the pause panel: resume, sound switch, how to play, menu.
#include <functional>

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
  // The match controller's Home(), for Menu pressed during a match.
  std::function<void()> onMatchHome;

  void Awake() override;
  void OnEnable() override;
  void OnResume();
  void OnSoundToggle(bool on);
  void OnHowtoPlay();
  void CloseHowtoPlay();  // the how-to-play page's button and the back key
  void OnMenu();

 private:
  void ShowSoundText();
};
