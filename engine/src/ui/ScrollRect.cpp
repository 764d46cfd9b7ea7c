/*
 * Scrolls a content node vertically by drag, wheel or code, moving its anchored y between 0 and
 * MaxOffset. A drag also records a velocity, which Update spends as a glide once the pointer is
 * released. Pressing again stops the glide.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

// Content hangs from the top of the viewport: offset 0 shows its top, larger
// offsets (anchored y) scroll further down.
float ScrollRect::MaxOffset() const {
  if (!content) return 0;
  float view = node()->LocalRect().h;
  // Never negative, so content shorter than the view stays at the top and Clamp's bounds remain in
  // order.
  return std::max(0.f, content->LocalRect().h - view);
}

void ScrollRect::Clamp() {
  if (!content) return;
  float& y = content->rect.anchoredPosition.y;
  y = std::clamp(y, 0.f, MaxOffset());
}

void ScrollRect::Scroll(float units) {
  if (!content) return;
  content->rect.anchoredPosition.y += units;
  Clamp();
}

void ScrollRect::OnPointerDown(Vec2 p) {
  Selectable::OnPointerDown(p);
  dragging_ = true;
  velocity = 0;
  last_ = p;
}

void ScrollRect::OnPointerDrag(Vec2 p) {
  if (!dragging_) return;
  float dy = p.y - last_.y;
  Scroll(dy);
  double dt = scene() ? scene()->clock().unscaledDeltaTime() : 1.0 / 60;
  // Units per second; with no time elapsed the previous speed is kept rather than dividing by
  // zero.
  if (dt > 0) velocity = float(dy / dt);
  last_ = p;
}

void ScrollRect::OnPointerUp(Vec2 p, bool inside) {
  Selectable::OnPointerUp(p, inside);
  dragging_ = false;
}

void ScrollRect::Update() {
  Input& in = Input::Get();
  if (in.wheel != 0 && node()->CanvasRect().Contains(in.pointer)) Scroll(-in.wheel);
  if (dragging_ || !content || std::fabs(velocity) < 1) return;
  double dt = scene()->clock().unscaledDeltaTime();
  Scroll(float(velocity * dt));
  // The rate is the share of speed left after one second, whatever the frame rate: at 0.25, half a
  // second halves it.
  velocity *= float(std::pow(decelerationRate, dt));
}

float ScrollRect::verticalNormalizedPosition() const {
  float max = MaxOffset();
  // 1 is the top and 0 the bottom; content that can't scroll counts as at the top.
  if (!content || max <= 0) return 1;
  return 1 - content->rect.anchoredPosition.y / max;
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  if (!content) return;
  content->rect.anchoredPosition.y = (1 - std::clamp(v, 0.f, 1.f)) * MaxOffset();
}

void ScrollRect::ScrollIntoView(const Node* item) {
  if (!content || !item) return;
  Rect view = node()->CanvasRect();
  Rect r = item->CanvasRect();
  float& y = content->rect.anchoredPosition.y;
  // Canvas y grows upwards; a larger offset moves the content up.
  if (r.y < view.y) y += view.y - r.y;
  if (r.y + r.h > view.y + view.h) y -= (r.y + r.h) - (view.y + view.h);
  Clamp();
}

void ScrollRect::RemapReferences(const NodeMap& map) { content = map.Map(content); }

}  // namespace qe
