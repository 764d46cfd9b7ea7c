#pragma once
// The "Show emoji names" switch of the settings panel: shows the stored
// setting whenever the panel opens, and stores each change at once.
#include "engine/Component.h"

namespace qe {
class Toggle;
}

class EmojiNamesSwitch : public qe::Component {
 public:
  qe::Toggle* toggle = nullptr;
  void Awake() override;
  void OnEnable() override;
};
