#pragma once
// Places the loading overlay's text panel 45.33332 above the bottom and
// 58.666653 below the top of its parent, keeping its horizontal insets.
#include "engine/Component.h"

namespace qe {
class Node;
}

class LoadingTextScript : public qe::Component {
 public:
  static constexpr float kBottom = 45.33332f;
  static constexpr float kTop = -58.666653f;
  qe::Node* mTextPannel = nullptr;
  void Awake() override;
};
