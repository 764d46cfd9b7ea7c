#pragma once
// How an emoji tile looks as it moves: it carries its own plate under the
// picture (so the plate travels with a dragged tile), casts a shadow while it is
// held, and a tile a hint locked
// in its slot shows a gold plate and a lock badge. Put on the tile template,
// with `plate` an image drawn before the picture.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Image;
class Node;
}  // namespace qe
class TileShadow;

class TileLook : public qe::Cloneable<TileLook> {
 public:
  qe::Image* plate = nullptr;
  qe::Node* lockBadge = nullptr;
  TileShadow* shadow = nullptr;  // shown while the player holds the tile
  qe::Color plainColor = qe::Color::White();
  qe::Color lockedColor = qe::Color::Hex(0xFFC93C);

  void Update() override;
  void RemapReferences(const qe::NodeMap& map) override;
};
