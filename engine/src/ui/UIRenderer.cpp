/*
 * Draws a node tree in two passes, first arranging layouts and then painting, and gathers a
 * subtree's picture paths for loading ahead. Both passes go parent first and skip inactive
 * branches. The device set through SetDevice serves Prefetch, while Draw uses the one it is
 * handed.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/Node.h"
#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace qe {

namespace {
RenderDevice*& CurrentDevice() {
  static RenderDevice* d = nullptr;
  return d;
}

void DrawNode(Node* n, RenderDevice& device) {
  if (!n->activeSelf()) return;
  for (auto& c : n->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->hitTestOnly) g->Draw(device);
  // Clipping starts after the node's own graphics, so it limits only the children.
  bool clip = n->GetComponent<ScrollRect>() != nullptr;
  if (clip) device.PushClip(n->CanvasRect());
  for (size_t i = 0; i < n->children().size(); ++i) DrawNode(n->children()[i].get(), device);
  if (clip) device.PopClip();
}

// Layouts run before drawing so that what is drawn is what was placed this frame.
void ArrangeLayouts(Node* n) {
  if (!n->activeSelf()) return;
  // A parent sizes its children before their own layouts read those sizes.
  for (auto& c : n->components())
    if (auto* l = dynamic_cast<LayoutGroup*>(c.get()); l && l->enabled()) l->Arrange();
  for (auto& ch : n->children()) ArrangeLayouts(ch.get());
}
}  // namespace

void UIRenderer::Draw(Node* root, RenderDevice& device) {
  ArrangeLayouts(root);
  DrawNode(root, device);
}

RenderDevice* UIRenderer::Device() { return CurrentDevice(); }
void UIRenderer::SetDevice(RenderDevice* device) { CurrentDevice() = device; }

void UIRenderer::Prefetch(Node* subtree) {
  RenderDevice* device = CurrentDevice();
  // Does nothing until a device has been set.
  if (!device || !subtree) return;
  device->Prefetch(Pictures(subtree));
}

std::vector<std::string> UIRenderer::Pictures(Node* subtree) {
  std::vector<std::string> paths;
  if (!subtree) return paths;
  // The subtree's own active flag is not tested, so pictures can be gathered while it is still
  // hidden. The return inside skips one node, not the walk.
  subtree->Visit([&paths, subtree](Node& n) {
    // Only what shows once the subtree does: parts switched off inside it stay out.
    for (const Node* cur = &n; cur && cur != subtree; cur = cur->parent())
      if (!cur->activeSelf()) return;
    for (auto& c : n.components()) {
      if (auto* img = dynamic_cast<Image*>(c.get()); img && !img->sprite.empty()) paths.push_back(img->sprite);
      if (auto* raw = dynamic_cast<RawImage*>(c.get()); raw && !raw->texture.empty()) paths.push_back(raw->texture);
    }
  });
  // unique only removes neighbours, so equal paths must be sorted together first.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace qe
