#pragma once
// Routes the pointer to the UI: a press goes to the topmost raycast-target
// graphic under it and from there up to the nearest Selectable; release and drags
// go to the same one. Graphics without a Selectable still block what lies below.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {

class Graphic;
class Scene;
class Selectable;

class EventSystem : public Component {
 public:
  void Update() override;
  // The topmost graphic hit at a canvas point (raycast targets only).
  static Graphic* Raycast(Scene& scene, Vec2 canvasPoint);
  // Whether a press at this point would reach a UI element (not the board).
  static bool IsPointerOverUI(Scene& scene, Vec2 canvasPoint);
  Selectable* pressed() const { return pressed_; }

 private:
  Selectable* pressed_ = nullptr;
  Node* pressedNode_ = nullptr;
  Selectable* scrollCandidate_ = nullptr;
  Vec2 pressStart_{};
};

}  // namespace qe
