#pragma once
// A toast: shows a text and hides after a time, or at the first tap release
// after the frame it showed in.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class PopupText : public qe::Component {
 public:
  static PopupText* instance;

  qe::Node* popup = nullptr;
  qe::Text* popupText = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void SetPopup(const std::string& text, float time);

 private:
  qe::Sequence HideAfter(float time);
  qe::Sequence HideOnTap();
};
