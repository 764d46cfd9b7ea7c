#pragma once
// The credits page, opened from the settings panel; closes back to it.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class CreditPanel : public qe::Component {
 public:
  qe::Node* setingsPanel = nullptr;  // found by name when the scene did not wire it
  qe::Text* creditText = nullptr;
  qe::Node* contentTrans = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnClose();

  // The credits: studio, people, art and audio, rights, version and contact.
  static std::string CreditsText(const std::string& version, const std::string& supportEmail);
  // The fonts, emoji art and data made by others, each with its licence.
  static std::string ThirdPartyNotice();
};
