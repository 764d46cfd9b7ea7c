/*
 * Declares the one popup panel that the multiplayer screens share through the static instance.
 * Callers hand over the texts, a height and the actions for the buttons; setPopUpOk takes one
 * action and setPopUp two.
 */
#pragma once
// The popup of every multiplayer flow: one button (setPopUpOk) or two (setPopUp).
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Button;
class Node;
class Text;
}  // namespace qe

class MultiplayerPopup : public qe::Component {
 public:
  using Action = std::function<void()>;
  static MultiplayerPopup* instance;

  qe::Node* popup = nullptr;
  qe::Node* baseCanvas = nullptr;
  qe::Text *popupTitleText = nullptr, *popupText = nullptr, *yesText = nullptr;
  qe::Button *yesButton = nullptr, *noButton = nullptr, *closeButton = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // yesAction can arrive empty: Launcher passes an empty function when a network error leaves the
  // player on the menu.
  void setPopUpOk(const std::string& titleText, const std::string& description, Action yesAction, int textHeight,
                  const std::string& yesLabel, bool closeEnable);
  void setPopUp(const std::string& titleText, const std::string& description, Action yesAction, Action noAction,
                int textHeight, const std::string& yesLabel, bool closeEnable);
  void ClosePanel();
  bool Showing() const;

 private:
  void Fill(const std::string& titleText, const std::string& description, int textHeight);
};
