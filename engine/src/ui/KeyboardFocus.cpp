#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace qe {

KeyboardFocus* KeyboardFocus::instance = nullptr;

namespace {

constexpr float kRowTolerance = 30;  // centres this close in height share a row

Selectable* OwnSelectable(Node* n) {
  for (auto& c : n->components())
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled() && !dynamic_cast<ScrollRect*>(s)) return s;
  return nullptr;
}

// The Selectable a press on this node reaches (as the EventSystem finds it).
Node* HandlerNode(Node* n) {
  for (Node* cur = n; cur; cur = cur->parent())
    for (auto& c : cur->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return cur;
  return nullptr;
}

bool IsAncestorOrSelf(const Node* a, const Node* n) {
  for (const Node* cur = n; cur; cur = cur->parent())
    if (cur == a) return true;
  return false;
}

// Elements that could take the focus, before the reachability test.
void Collect(Node* n, std::vector<Node*>& out) {
  if (!n->activeSelf()) return;
  if (Selectable* s = OwnSelectable(n); s && s->IsInteractable()) out.push_back(n);
  else if (auto* f = n->GetComponent<Focusable>(); f && f->enabled() && f->Wanted()) out.push_back(n);
  for (auto& ch : n->children()) Collect(ch.get(), out);
}

// One side of a frame `off` units outside the parent's edge (inside when
// negative), `thick` units wide.
void Bar(Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size, Color color) {
  Node* bar = parent->AddChild("bar");
  bar->rect.anchorMin = anchorMin;
  bar->rect.anchorMax = anchorMax;
  bar->rect.anchoredPosition = pos;
  bar->rect.sizeDelta = size;
  auto* img = bar->AddComponent<Image>();
  img->color = color;
  img->raycastTarget = false;
}

void Frame(Node* parent, float off, float thick, Color color) {
  const float mid = off - thick / 2;
  Bar(parent, {0, 1}, {1, 1}, {0, mid}, {2 * off, thick}, color);
  Bar(parent, {0, 0}, {1, 0}, {0, -mid}, {2 * off, thick}, color);
  Bar(parent, {0, 0}, {0, 1}, {-mid, 0}, {thick, 2 * off - 2 * thick}, color);
  Bar(parent, {1, 0}, {1, 1}, {mid, 0}, {thick, 2 * off - 2 * thick}, color);
}

}  // namespace

void KeyboardFocus::Awake() {
  instance = this;
  ring_ = node()->AddChild("FocusRing");
  // Bright between two dark lines: it reads on light cards and dark boards alike.
  Frame(ring_, 7, 3, Color::Hex(0x1B1F3B));
  Frame(ring_, 4, 5, Color::Hex(0xFFC83D));
  Frame(ring_, -1, 2, Color::Hex(0x1B1F3B));
  ring_->SetActive(false);
}

void KeyboardFocus::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The scroll view an element sits in, if any.
ScrollRect* EnclosingScroll(Node* n) {
  for (Node* cur = n ? n->parent() : nullptr; cur; cur = cur->parent())
    if (auto* s = cur->GetComponent<ScrollRect>(); s && s->enabled()) return s;
  return nullptr;
}

bool KeyboardFocus::Reachable(Node* n) const {
  if (!n || !n->activeInHierarchy()) return false;
  Rect r = n->CanvasRect();
  if (r.w < 4 || r.h < 4) return false;
  Vec2 c = r.Center();
  // Scrolled out of its list: reachable when the list is (focusing scrolls to it).
  if (ScrollRect* scroll = EnclosingScroll(n); scroll && !scroll->node()->CanvasRect().Contains(c)) {
    Graphic* top = EventSystem::Raycast(*scene(), scroll->node()->CanvasRect().Center());
    return top && IsAncestorOrSelf(scroll->node(), top->node());
  }
  if (!node()->CanvasRect().Contains(c)) return false;
  Graphic* top = EventSystem::Raycast(*scene(), c);
  if (OwnSelectable(n)) return top && HandlerNode(top->node()) == n;
  // A tile or slot: nothing but its own board may lie over its centre.
  return !top || (!HandlerNode(top->node()) && IsAncestorOrSelf(top->node(), n)) || IsAncestorOrSelf(n, top->node());
}

std::vector<Node*> KeyboardFocus::Candidates() const {
  std::vector<Node*> all;
  Collect(scene()->root(), all);
  std::vector<Node*> out;
  for (Node* n : all)
    if (n != ring_ && Reachable(n)) out.push_back(n);
  // Rows from the top, each from the left.
  std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) { return a->CanvasRect().Center().y > b->CanvasRect().Center().y; });
  for (size_t start = 0; start < out.size();) {
    const float rowY = out[start]->CanvasRect().Center().y;
    size_t end = start;
    while (end < out.size() && rowY - out[end]->CanvasRect().Center().y < kRowTolerance) ++end;
    std::stable_sort(out.begin() + long(start), out.begin() + long(end),
                     [](Node* a, Node* b) { return a->CanvasRect().Center().x < b->CanvasRect().Center().x; });
    start = end;
  }
  return out;
}

void KeyboardFocus::Focus(Node* target) {
  focused_ = target;
  if (!target) return;
  if (ScrollRect* scroll = EnclosingScroll(target)) {
    const Rect view = scroll->node()->CanvasRect(), r = target->CanvasRect();
    if (r.y < view.y || r.y + r.h > view.y + view.h) scroll->ScrollIntoView(target);
  }
  lastFocusCentre_ = target->CanvasRect().Center();
}

void KeyboardFocus::Tap(Node* target) {
  if (!target) return;
  Input& in = Input::Get();
  tapAt_ = target->CanvasRect().Center();
  in.pointer = tapAt_;
  in.pointerDown = in.pointerHeld = true;
  tapStage_ = 1;
}

void KeyboardFocus::RunTap() {
  if (tapStage_ != 1) return;
  Input& in = Input::Get();
  in.pointer = tapAt_;
  in.pointerUp = true;
  in.pointerHeld = false;
  tapStage_ = 0;
}

void KeyboardFocus::Update() {
  Input& in = Input::Get();
  const bool releasing = tapStage_ == 1;
  RunTap();
  if (in.pointerDown && !releasing) shown_ = false;  // the real pointer took over
  if (focused_ || shown_) KeepFocusValid();
  for (const KeyPress& k : in.keys) HandleKey(k);
  PlaceRing();
}

void KeyboardFocus::KeepFocusValid() {
  std::vector<Node*> all;
  Collect(scene()->root(), all);
  auto present = [&](Node* n) { return n && std::find(all.begin(), all.end(), n) != all.end(); };
  std::erase_if(covered_, [&](Node* n) { return !present(n); });
  if (present(focused_) && Reachable(focused_)) {
    lastFocusCentre_ = focused_->CanvasRect().Center();
    // A new screen may still be coming in: its default takes the focus once it
    // can be reached, unless a key has moved the focus since.
    // Looked for a few times a second: it walks every element.
    if (stopGap_ && scene()->frame() % 6 == 0) {
      Node* def = pickDefault ? pickDefault(Candidates()) : nullptr;
      if (def && def != focused_) {
        Focus(def);
        stopGap_ = false;
      }
    }
    return;
  }
  // Covered by a popup: remembered, to come back to when the popup closes.
  if (present(focused_) && std::find(covered_.begin(), covered_.end(), focused_) == covered_.end())
    covered_.push_back(focused_);
  std::vector<Node*> cands = Candidates();
  Node* next = nullptr;
  for (auto it = covered_.rbegin(); it != covered_.rend() && !next; ++it)
    if (std::find(cands.begin(), cands.end(), *it) != cands.end()) next = *it;
  if (next) std::erase(covered_, next);
  if (!next && pickDefault) next = pickDefault(cands);
  stopGap_ = !next;
  if (!next && !cands.empty()) {
    next = *std::min_element(cands.begin(), cands.end(), [&](Node* a, Node* b) {
      return (a->CanvasRect().Center() - lastFocusCentre_).Length() < (b->CanvasRect().Center() - lastFocusCentre_).Length();
    });
  }
  focused_ = nullptr;
  Focus(next);
}

void KeyboardFocus::HandleKey(const KeyPress& k) {
  const bool typing = InputField::Focused() != nullptr;
  stopGap_ = false;
  if (k.key == "left" || k.key == "right" || k.key == "up" || k.key == "down") {
    const Vec2 dir = k.key == "left" ? Vec2{-1, 0} : k.key == "right" ? Vec2{1, 0} : k.key == "up" ? Vec2{0, 1} : Vec2{0, -1};
    if (shown_ && focused_) Move(dir);
    else Step(0);
    shown_ = true;
    return;
  }
  if (k.key == "tab") {
    Step(shown_ && focused_ ? (k.shift ? -1 : 1) : 0);
    shown_ = true;
    return;
  }
  if ((k.key == "enter" || k.key == "space") && !k.alt) {
    if (typing) return;
    if (!(shown_ && focused_)) {
      // Enter with no ring: the screen's default, when it has one.
      Node* def = pickDefault ? pickDefault(Candidates()) : nullptr;
      if (!def) return;
      Focus(def);
    }
    shown_ = true;
    Tap(focused_);
    return;
  }
  if (typing || !onKey) return;
  if (onKey(k) && k.key != "escape") shown_ = shown_ || focused_;
}

// Direction keys: the nearest element ahead, favouring the straight line.
void KeyboardFocus::Move(Vec2 d) {
  const Vec2 from = focused_->CanvasRect().Center();
  Node* best = nullptr;
  float bestScore = 0;
  for (Node* n : Candidates()) {
    if (n == focused_) continue;
    Vec2 v = n->CanvasRect().Center() - from;
    float along = v.x * d.x + v.y * d.y;
    if (along < 1) continue;
    float across = std::fabs(v.x * d.y - v.y * d.x);
    float score = along + 2.5f * across;
    if (!best || score < bestScore) best = n, bestScore = score;
  }
  if (best) Focus(best);
}

// Tab order: by `by` places from the focused element (0: the default, else the first).
void KeyboardFocus::Step(int by) {
  std::vector<Node*> order = Candidates();
  if (order.empty()) return;
  if (by == 0) {
    Node* def = pickDefault ? pickDefault(order) : nullptr;
    if (focused_ && std::find(order.begin(), order.end(), focused_) != order.end()) def = focused_;
    Focus(def ? def : order.front());
    return;
  }
  auto at = std::find(order.begin(), order.end(), focused_);
  int i = at == order.end() ? (by > 0 ? -1 : 0) : int(at - order.begin());
  int n = int(order.size());
  Focus(order[size_t(((i + by) % n + n) % n)]);
}

void KeyboardFocus::PlaceRing() {
  const bool show = shown_ && focused_;
  if (ring_->activeSelf() != show) ring_->SetActive(show);
  if (!show) return;
  if (node()->child(node()->childCount() - 1) != ring_) ring_->SetAsLastSibling();
  Rect r = focused_->CanvasRect();
  ring_->SetCanvasPosition(r.Center());
  ring_->rect.sizeDelta = {r.w, r.h};
}

}  // namespace qe
