#pragma once
// The soft shadow under a lifted tile: the tile's plate drawn dark and offset
// down and to the right, only while the player holds the tile. Put on the tile
// as its first graphic, so it draws under the plate and the picture.
#include <string>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

class TileShadow : public qe::Cloneable<TileShadow, qe::Graphic> {
 public:
  std::string sprite;
  qe::Vec2 offset{5, -7};  // in the tile's own units: it grows with the lift
  bool lifted = false;

  TileShadow() {
    color = {0.1f, 0.05f, 0.2f, 0.35f};
    raycastTarget = false;
  }
  void Draw(qe::RenderDevice& device) override;
};
