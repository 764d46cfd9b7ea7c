#pragma once
// A close button's behaviour: button sound, then hide the object carrying it.
#include "engine/Component.h"

class ClosePopup : public qe::Cloneable<ClosePopup> {
 public:
  void OnClose();
};
