#pragma once
// A vertical scroll view: `content` (a child taller than the viewport) moves with
// drags and the mouse wheel and is clipped to the node's rectangle.
#include "engine/ui/Selectable.h"

namespace qe {

class Node;

class ScrollRect : public Cloneable<ScrollRect, Selectable> {
 public:
  Node* content = nullptr;
  float velocity = 0;
  float decelerationRate = 0.135f;  // fraction of speed left after one second

  void OnPointerDown(Vec2 p) override;
  void OnPointerDrag(Vec2 p) override;
  void OnPointerUp(Vec2 p, bool inside) override;
  void Scroll(float canvasUnits);
  // 1 at the top, 0 at the bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  // Scrolls the least that shows all of `item` (a node under the content), or
  // its top when it is taller than the view.
  void ScrollIntoView(const Node* item);
  void Update() override;
  void RemapReferences(const NodeMap& map) override;
  bool dragging() const { return dragging_; }

 private:
  void Clamp();
  float MaxOffset() const;
  bool dragging_ = false;
  Vec2 last_{};
};

}  // namespace qe
