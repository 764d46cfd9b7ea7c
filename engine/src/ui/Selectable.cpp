/*
 * Sets the interactable flag from a message, which counts as handled even when its argument isn't
 * a bool.
 */
#include "engine/ui/Selectable.h"

#include "engine/Node.h"

namespace qe {

bool Selectable::OnMessage(std::string_view message, const std::any& arg) {
  if (message != "SetInteractable") return false;
  if (auto* b = std::any_cast<bool>(&arg)) interactable = *b;
  return true;
}

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

}  // namespace qe
