#pragma once
// Shows its node's image white while interactable and greyed while not, on the
// "SetInteractable" message.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Image;
}

class ImageInteractable : public qe::Cloneable<ImageInteractable> {
 public:
  qe::Image* image = nullptr;                                    // taken from the node when it wakes
  qe::Color disableColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};  // RGBA 200, 200, 200, 128

  void Awake() override;
  void SetInteractable(bool enable);
  bool OnMessage(std::string_view message, const std::any& arg) override;
  void RemapReferences(const qe::NodeMap& map) override;
};
