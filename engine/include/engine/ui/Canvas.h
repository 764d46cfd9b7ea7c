#pragma once
// Maps the portrait reference size to any window. The canvas is at least the
// reference size in both directions: a wider window widens it, a taller one
// makes it taller, and one canvas unit is `scale` pixels.
#include "engine/Math.h"

namespace qe {

class Node;

class Canvas {
 public:
  explicit Canvas(Vec2 reference = {720, 1280}) : reference_(reference) {}

  // Resizes the canvas root node to fit a window of w x h pixels.
  void Fit(Node* root, int windowWidth, int windowHeight);
  Vec2 reference() const { return reference_; }
  Vec2 size() const { return size_; }
  float scale() const { return scale_; }
  int windowWidth() const { return windowW_; }
  int windowHeight() const { return windowH_; }
  // Window pixel (y down) to canvas units (y up, origin bottom-left) and back.
  Vec2 WindowToCanvas(Vec2 px) const;
  Vec2 CanvasToWindow(Vec2 c) const;

 private:
  Vec2 reference_;
  Vec2 size_;
  float scale_ = 1;
  int windowW_ = 720, windowH_ = 1280;
};

}  // namespace qe
