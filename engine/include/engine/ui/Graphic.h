#pragma once
// Base of everything the UI draws: a colour, whether pointer raycasts hit it, and
// a Draw call made in scene order (later siblings draw on top).
#include <any>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {

class RenderDevice;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // A hit area only: pointer raycasts hit it as usual, but it is never drawn
  // (an invisible area that catches presses or drags).
  bool hitTestOnly = false;

  virtual void Draw(RenderDevice& device) {}
  // Whether a canvas point hits this graphic (its rectangle, transformed).
  virtual bool HitTest(Vec2 canvasPoint) const;
};

}  // namespace qe
