#include "engine/ui/Graphic.h"

#include "engine/Node.h"

namespace qe {

bool Graphic::HitTest(Vec2 canvasPoint) const {
  Vec2 local = node()->LocalToCanvas().Inverse().Apply(canvasPoint);
  return node()->LocalRect().Contains(local);
}

}  // namespace qe

#include "engine/TweenManager.h"

namespace qe {
namespace {
// Colour tweens act on a node's graphics: read the first, write them all.
const bool kColorAccessInstalled = [] {
  TweenManager::SetColorAccess(
      [](Node* n) {
        auto* g = n->GetComponent<Graphic>();
        return g ? g->color : Color::White();
      },
      [](Node* n, Color c) {
        for (auto& comp : n->components())
          if (auto* g = dynamic_cast<Graphic*>(comp.get())) g->color = c;
      });
  return true;
}();
}  // namespace
}  // namespace qe
