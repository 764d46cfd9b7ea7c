#include "shell/ImageInteractable.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"

bool ImageInteractable::OnMessage(std::string_view message, const std::any& arg) {
  if (message != "SetInteractable") return false;
  const bool* on = std::any_cast<bool>(&arg);
  if (!on) return false;
  if (auto* img = node()->GetComponent<qe::Image>())
    img->color = *on ? qe::Color::White() : qe::Color{0.55f, 0.55f, 0.55f, 1};
  return true;
}
