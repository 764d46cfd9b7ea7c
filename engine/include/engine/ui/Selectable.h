#pragma once
// Something the pointer can press: buttons, toggles, input fields. Receives
// pointer events from the EventSystem when the press starts on its graphic.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {

class Selectable : public Component {
 public:
  bool interactable = true;
  // Pressed state tints the node's own image slightly, like a real button.
  bool pressed = false;

  virtual void OnPointerDown(Vec2 p) { pressed = true; }
  virtual void OnPointerUp(Vec2 p, bool inside) { pressed = false; }
  virtual void OnPointerDrag(Vec2 p) {}
  // "SetInteractable" with a bool switches interactable.
  bool OnMessage(std::string_view message, const std::any& arg) override;
  bool IsInteractable() const;
};

}  // namespace qe
