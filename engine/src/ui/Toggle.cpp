/*
 * Flips an on/off state on a completed press, shows the matching graphic and tells listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

void Toggle::SetIsOn(bool on, bool notify) {
  if (isOn_ == on) {
    // Refreshes even when nothing changed, so the graphics match the state.
    Refresh();
    return;
  }
  isOn_ = on;
  Refresh();
  if (!notify) return;
  // A copy lets listeners edit onValueChanged.
  auto listeners = onValueChanged;
  for (auto& l : listeners)
    if (l) l(on);
}

void Toggle::OnPointerUp(Vec2 p, bool inside) {
  // Read before the base call, which may change it.
  bool wasPressed = pressed;
  Selectable::OnPointerUp(p, inside);
  if (wasPressed && inside && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Refresh() {
  if (graphic) graphic->SetActive(isOn_);
  if (offGraphic) offGraphic->SetActive(!isOn_);
}

void Toggle::RemapReferences(const NodeMap& map) {
  graphic = map.Map(graphic);
  offGraphic = map.Map(offGraphic);
}

}  // namespace qe
