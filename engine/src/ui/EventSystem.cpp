/*
 * Turns the pointer state of each frame into down, drag and up calls on one Selectable. Update
 * finds the topmost graphic under the pointer, HandlerFor picks the control at or above it, and
 * pressed_ holds that control until release, so drags reach it wherever the pointer goes. A press
 * that moves far enough inside a scroll view is handed over to that view.
 */
#include "engine/ui/EventSystem.h"

#include <optional>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace qe {

namespace {

bool Intersects(const std::optional<Rect>& clip, Vec2 p) { return !clip || clip->Contains(p); }

// Last hit in draw order wins; clipped-away parts of scroll views are not hit.
void Cast(Node* n, Vec2 p, std::optional<Rect> clip, Graphic*& best) {
  if (!n->activeSelf()) return;
  for (auto& c : n->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->enabled() && g->raycastTarget && g->color.a > 0.001f && Intersects(clip, p) &&
        g->HitTest(p))
      best = g;
  }
  // The clip is narrowed after this node's own graphics were tested, so it limits only the
  // children. Nested views intersect: 0 to 100 inside 50 to 200 leaves 50 to 100, and views that
  // do not overlap leave an empty size.
  if (n->GetComponent<ScrollRect>()) {
    Rect r = n->CanvasRect();
    if (clip) {
      float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
      float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
      r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clip = r;
  }
  for (auto& ch : n->children()) Cast(ch.get(), p, clip, best);
}

// The nearest Selectable at or above a node; a scroll view also takes presses
// that land on its content, so that lists can be dragged.
Selectable* HandlerFor(Node* n) {
  // Disabled controls are passed over, but one that is enabled and not interactable is still
  // returned, so it stops the press from reaching a parent.
  for (Node* cur = n; cur; cur = cur->parent()) {
    for (auto& c : cur->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
  }
  return nullptr;
}

ScrollRect* EnclosingScroll(Node* n) {
  for (Node* cur = n; cur; cur = cur->parent())
    if (auto* s = cur->GetComponent<ScrollRect>()) return s;
  return nullptr;
}

}  // namespace

Graphic* EventSystem::Raycast(Scene& scene, Vec2 p) {
  Graphic* best = nullptr;
  Cast(scene.root(), p, std::nullopt, best);
  return best;
}

bool EventSystem::IsPointerOverUI(Scene& scene, Vec2 p) {
  Graphic* g = Raycast(scene, p);
  // A graphic with no control at or above it, such as a plain background, does not count.
  return g && HandlerFor(g->node());
}

void EventSystem::Update() {
  Input& in = Input::Get();
  Scene& s = *scene();
  // Runs before any call through pressed_, which may point into a destroyed node. The control gets
  // no OnPointerUp in this case.
  if (pressedNode_ && (pressedNode_->destroyed() || !pressedNode_->activeInHierarchy())) {
    pressed_ = nullptr;
    pressedNode_ = nullptr;
  }
  if (in.pointerDown) {
    Graphic* g = Raycast(s, in.pointer);
    Selectable* target = g ? HandlerFor(g->node()) : nullptr;
    // A press anywhere but on the focused field takes its focus away, even when it lands on
    // nothing.
    if (InputField::Focused() && (!target || target != InputField::Focused()))
      InputField::Focused()->SetFocused(false);
    if (target && target->IsInteractable()) {
      pressed_ = target;
      pressedNode_ = target->node();
      target->OnPointerDown(in.pointer);
      scrollCandidate_ = EnclosingScroll(target->node()->parent());
      pressStart_ = in.pointer;
      if (scrollCandidate_ == target) scrollCandidate_ = nullptr;
    }
  }
  if (pressed_ && in.pointerHeld && !in.pointerDown) {
    // A press on a button inside a list turns into a scroll once it moves far.
    if (scrollCandidate_ && (in.pointer - pressStart_).Length() > 25) {
      // Passing false releases the button without a click. The view then gets its press at the
      // original point, so the distance already moved counts towards the scroll.
      pressed_->OnPointerUp(in.pointer, false);
      pressed_ = scrollCandidate_;
      pressedNode_ = scrollCandidate_->node();
      scrollCandidate_ = nullptr;
      pressed_->OnPointerDown(pressStart_);
    }
    pressed_->OnPointerDrag(in.pointer);
  }
  if (pressed_ && in.pointerUp) {
    Selectable* target = pressed_;
    // Cleared before OnPointerUp, because a click listener may destroy the control.
    pressed_ = nullptr;
    pressedNode_ = nullptr;
    scrollCandidate_ = nullptr;
    Graphic* g = Raycast(s, in.pointer);
    // Compares controls and not graphics, so releasing over a button's label still counts as
    // inside.
    bool inside = g && HandlerFor(g->node()) == target;
    target->OnPointerUp(in.pointer, inside);
  }
}

}  // namespace qe
