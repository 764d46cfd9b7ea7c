#pragma once
// A plain message panel that finds itself on demand.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class PopupPanel : public qe::Component {
 public:
  static PopupPanel* popupPanel;  // the found instance

  qe::Text* popupText = nullptr;
  qe::Node* popupObject = nullptr;

  // The cached controller, else the first active one in the current scene
  // (cached); null and a logged set-up error when there is none.
  static PopupPanel* Instance();
  void SetPopup(const std::string& message);
  void OnDestroy() override;
};
