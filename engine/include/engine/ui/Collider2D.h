#pragma once
// A box hit area covering its node's rectangle, found by tag ("Emoji", "Drop").
// A disabled collider, or one on an inactive node, is never hit.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {

class Scene;

class Collider2D : public Cloneable<Collider2D> {
 public:
  bool HitTest(Vec2 canvasPoint) const;
};

namespace Physics2D {
// Every enabled collider under the point, topmost (last drawn) first; with a tag,
// only nodes of that tag.
std::vector<Collider2D*> OverlapPointAll(Scene& scene, Vec2 canvasPoint,
                                         std::string_view tag = {});
Collider2D* OverlapPoint(Scene& scene, Vec2 canvasPoint, std::string_view tag = {});
}  // namespace Physics2D

}  // namespace qe
