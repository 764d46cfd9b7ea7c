#include "engine/ui/Button.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

void Button::Click() {
  if (!IsInteractable()) return;
  // A listener may replace the list (or destroy this button): run a copy.
  auto listeners = listeners_;
  Scene* s = scene();
  for (auto& l : listeners) {
    if (!l) continue;
    if (s)
      s->Guard("button listener", l);
    else
      l();
  }
}

void Button::OnPointerUp(Vec2 p, bool inside) {
  bool wasPressed = pressed;
  Selectable::OnPointerUp(p, inside);
  if (wasPressed && inside) Click();
}

}  // namespace qe
