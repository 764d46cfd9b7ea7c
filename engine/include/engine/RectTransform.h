#pragma once
// Placement of a node inside its parent's rectangle, in canvas units with y up.
// The anchors are fractions of the parent's rectangle; the pivot is a fraction of
// the node's own rectangle; anchoredPosition is the pivot's offset from the
// anchor reference point. Scale and rotation act around the pivot.
#include "engine/Math.h"

namespace qe {

struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 scale{1, 1};
  float rotation = 0;  // degrees, counter-clockwise
  float depth = 0;     // kept for callers that place things at a local depth

  // Stretches the node over its whole parent (anchors 0..1, no size delta).
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  // The node's own rectangle in its local space (origin at the pivot), given the
  // parent's rectangle size.
  Rect LocalRect(Vec2 parentSize) const {
    Vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }

  // Where the pivot sits in the parent's local space, given the parent's local rect.
  Vec2 PivotInParent(const Rect& parentRect) const {
    Vec2 aMin = parentRect.Min() + anchorMin * Vec2{parentRect.w, parentRect.h};
    Vec2 aMax = parentRect.Min() + anchorMax * Vec2{parentRect.w, parentRect.h};
    return Lerp(aMin, aMax, pivot) + anchoredPosition;
  }
};

}  // namespace qe
