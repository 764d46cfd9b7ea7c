#pragma once
// The guest panel: a name field, the avatar grid, a confirm button ("Start", or
// "Done" when the name is edited from the statistics screen) and a close button.
#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class GuestPlayer : public qe::Component {
 public:
  qe::Text* buttonText = nullptr;
  qe::Node* Close = nullptr;

  void OnEnable() override;
  void close();

 private:
  bool pushed_ = false;
};
