#pragma once
// Shows its node's image white while interactable and greyed while not, on the
// "SetInteractable" message.
#include "engine/Component.h"

class ImageInteractable : public qe::Cloneable<ImageInteractable> {
 public:
  bool OnMessage(std::string_view message, const std::any& arg) override;
};
