/*
 * Finds the colliders under a canvas point by walking the node tree from the root. Hits are
 * gathered parents first and then reversed, so OverlapPoint can take the front one as the topmost.
 */
#include "engine/ui/Collider2D.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

bool Collider2D::HitTest(Vec2 canvasPoint) const {
  if (!isActiveAndEnabled()) return false;
  // Taking the point into the node's own space lets a rotated or scaled node be tested as a plain
  // rectangle.
  Vec2 local = node()->LocalToCanvas().Inverse().Apply(canvasPoint);
  return node()->LocalRect().Contains(local);
}

namespace Physics2D {

namespace {
void Collect(Node* n, Vec2 p, std::string_view tag, std::vector<Collider2D*>& out) {
  // Hides the whole subtree, whereas a tag that does not match skips just that node.
  if (!n->activeSelf()) return;
  if (auto* c = n->GetComponent<Collider2D>())
    if ((tag.empty() || n->tag() == tag) && c->HitTest(p)) out.push_back(c);
  for (auto& ch : n->children()) Collect(ch.get(), p, tag, out);
}
}  // namespace

std::vector<Collider2D*> OverlapPointAll(Scene& scene, Vec2 p, std::string_view tag) {
  std::vector<Collider2D*> out;
  Collect(scene.root(), p, tag, out);
  std::reverse(out.begin(), out.end());  // drawn last = on top = first
  return out;
}

Collider2D* OverlapPoint(Scene& scene, Vec2 p, std::string_view tag) {
  auto all = OverlapPointAll(scene, p, tag);
  return all.empty() ? nullptr : all.front();
}

}  // namespace Physics2D
}  // namespace qe
