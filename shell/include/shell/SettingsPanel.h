#pragma once
// The settings panel opened from the main menu: the sound switch, rating the
// app on its store page, feedback by e-mail and the credits. It closes with its
// close button or the back key.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
class Toggle;
}  // namespace qe

class SettingsPanel : public qe::Component {
 public:
  qe::Toggle* soundToggle = nullptr;
  qe::Text* soundTextObject = nullptr;
  qe::Node* creditPanel = nullptr;  // found by its name when not wired
  qe::Node *rateButton = nullptr, *feedbackButton = nullptr;
  // The store page, support address and product name; empty ones come from the
  // game's configuration.
  std::string storeLink, supportEmail, productName;

  void Awake() override;
  void OnEnable() override;

  void OnClose();
  void OnSoundToggle();
  void OnRateApp();
  void OnFeedBack();
  void OnCredit();

  // mailto: with the escaped address and subject "Feedback on <product>".
  static std::string FeedbackLink(const std::string& address, const std::string& product);
  // Percent-escapes everything but letters, digits and "-_.~".
  static std::string EscapeURL(const std::string& text);

 private:
  void ShowSoundText();
};
