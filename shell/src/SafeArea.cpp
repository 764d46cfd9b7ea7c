#include "shell/SafeArea.h"

#include "engine/Node.h"

qe::Node* SafeArea::banner = nullptr;

float SafeArea::BottomInset() {
  if (!banner || banner->destroyed() || !banner->activeInHierarchy()) return 0;
  const qe::Rect r = banner->CanvasRect();
  return r.y + r.h;  // its top edge, from the bottom of the window
}

void SafeArea::Apply() {
  // The panel keeps its stretch over the width and the top; only its bottom edge moves.
  const float inset = BottomInset();
  qe::RectTransform& r = node()->rect;
  r.sizeDelta.y = -inset;
  r.anchoredPosition.y = inset / 2;
}
