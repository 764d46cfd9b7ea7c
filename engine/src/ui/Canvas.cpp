#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/Node.h"

namespace qe {

void Canvas::Fit(Node* root, int w, int h) {
  windowW_ = std::max(1, w);
  windowH_ = std::max(1, h);
  scale_ = std::min(windowW_ / reference_.x, windowH_ / reference_.y);
  size_ = {windowW_ / scale_, windowH_ / scale_};
  // The root's rectangle is the canvas: pivot at its bottom-left corner, which
  // sits at canvas origin.
  root->rect.anchorMin = root->rect.anchorMax = {0, 0};
  root->rect.pivot = {0, 0};
  root->rect.anchoredPosition = {0, 0};
  root->rect.sizeDelta = size_;
}

Vec2 Canvas::WindowToCanvas(Vec2 px) const {
  return {px.x / scale_, (windowH_ - px.y) / scale_};
}

Vec2 Canvas::CanvasToWindow(Vec2 c) const { return {c.x * scale_, windowH_ - c.y * scale_}; }

}  // namespace qe
