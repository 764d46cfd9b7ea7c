/*
 * Colours an image white when enabled and disableColor when not, by direct call or by a
 * "SetInteractable" message.
 */
#include "shell/ImageInteractable.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"

void ImageInteractable::Awake() {
  if (!image) image = node()->GetComponent<qe::Image>();
}

void ImageInteractable::SetInteractable(bool enable) {
  // Repeated here because a call can come before Awake.
  if (!image) image = node()->GetComponent<qe::Image>();
  if (image) image->color = enable ? qe::Color::White() : disableColor;
}

bool ImageInteractable::OnMessage(std::string_view message, const std::any& arg) {
  if (message != "SetInteractable") return false;
  // The pointer form yields null for any type but bool instead of throwing, so such a message
  // counts as unhandled.
  const bool* on = std::any_cast<bool>(&arg);
  if (!on) return false;
  SetInteractable(*on);
  return true;
}

void ImageInteractable::RemapReferences(const qe::NodeMap& map) { image = map.MapAs(image); }
