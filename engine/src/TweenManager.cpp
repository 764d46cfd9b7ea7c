/*
 * Creates tweens and advances them. Each factory wraps its animation in a starter and passes it to
 * Add, which queues the tween in pending_; Step moves the queue into tweens_, advances each
 * unfinished tween, runs completion callbacks and then removes what has finished. A starter runs
 * when its tween begins, after any delay, and reads the start value then. The lambdas hold plain
 * Node pointers, so a node's tweens have to be killed before the node is freed.
 */
#include "engine/TweenManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"

namespace qe {

namespace {
// Function statics, so one getter and one setter serve all managers.
TweenManager::ColorGetter& ColorGet() {
  static TweenManager::ColorGetter g;
  return g;
}
TweenManager::ColorSetter& ColorSet() {
  static TweenManager::ColorSetter s;
  return s;
}
}  // namespace

void TweenManager::SetColorAccess(ColorGetter get, ColorSetter set) {
  ColorGet() = std::move(get);
  ColorSet() = std::move(set);
}

Tween& TweenManager::Add(Node* target, float duration, Tween::Starter starter) {
  // Queued and not put into tweens_, because a callback may call this while Step is looping. The
  // tween lives on the heap, so the returned reference survives moves between the lists and ends
  // when the tween is removed.
  pending_.push_back(std::make_unique<Tween>(nextId_++, target, duration, std::move(starter)));
  return *pending_.back();
}

Tween& TweenManager::Move(Node* n, Vec2 to, float duration) {
  return Add(n, duration, [n, to]() -> Tween::Apply {
    // Read at the start and not at the call: a delayed Move sets out from wherever the node is
    // when the delay ends.
    Vec2 from = n->rect.anchoredPosition;
    return [n, from, to](float t) { n->rect.anchoredPosition = Lerp(from, to, t); };
  });
}

Tween& TweenManager::MoveBezier(Node* n, Vec2 c1, Vec2 c2, Vec2 to, float duration) {
  return Add(n, duration, [n, c1, c2, to]() -> Tween::Apply {
    Vec2 from = n->rect.anchoredPosition;
    return [n, from, c1, c2, to](float t) {
      n->rect.anchoredPosition = CubicBezier(from, c1, c2, to, t);
    };
  });
}

Tween& TweenManager::MoveCanvas(Node* n, Vec2 to, float duration) {
  return Add(n, duration, [n, to]() -> Tween::Apply {
    Vec2 from = n->CanvasPosition();
    return [n, from, to](float t) { n->SetCanvasPosition(Lerp(from, to, t)); };
  });
}

Tween& TweenManager::Scale(Node* n, Vec2 to, float duration) {
  return Add(n, duration, [n, to]() -> Tween::Apply {
    Vec2 from = n->rect.scale;
    return [n, from, to](float t) { n->rect.scale = Lerp(from, to, t); };
  });
}

Tween& TweenManager::Rotate(Node* n, float to, float duration) {
  return Add(n, duration, [n, to]() -> Tween::Apply {
    float from = n->rect.rotation;
    return [n, from, to](float t) { n->rect.rotation = Lerp(from, to, t); };
  });
}

Tween& TweenManager::Color(Node* n, qe::Color to, float duration) {
  return Add(n, duration, [n, to]() -> Tween::Apply {
    // Without both accessors the tween changes nothing, but it still takes its time and completes.
    if (!ColorGet() || !ColorSet()) return nullptr;
    qe::Color from = ColorGet()(n);
    return [n, from, to](float t) { ColorSet()(n, Lerp(from, to, t)); };
  });
}

Tween& TweenManager::Value(float from, float to, float duration, std::function<void(float)> set,
                           Node* target) {
  // The target is used only to find the tween, as in KillTarget or PauseTarget; the lambda does
  // not touch it.
  return Add(target, duration, [from, to, set]() -> Tween::Apply {
    return [from, to, set](float t) {
      if (set) set(Lerp(from, to, t));
    };
  });
}

Tween& TweenManager::Delay(float duration, Node* target) {
  // With no starter there is nothing to apply, so the tween just waits and then runs its
  // completion callback.
  return Add(target, duration, nullptr);
}

void TweenManager::Step(float scaledDt, float unscaledDt) {
  for (auto& p : pending_) tweens_.push_back(std::move(p));
  pending_.clear();
  // Index loop: completion callbacks may add tweens (to pending_) or kill others.
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween* t = tweens_[i].get();
    // An earlier callback in this same loop may have killed this tween; it stays in the list until
    // the sweep below.
    if (t->finished()) continue;
    if (t->Step(t->unscaled() ? unscaledDt : scaledDt)) t->RunComplete();
  }
  // Removal waits for the end of the loop so that indexes stay valid and a tween is not freed
  // during its own callback.
  std::erase_if(tweens_, [](const auto& t) { return t->finished(); });
}

void TweenManager::Kill(int id) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->id() == id) t->Kill();
}

void TweenManager::Kill(std::string_view tag) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->tag() == tag) t->Kill();
}

void TweenManager::KillTarget(const Node* n) {
  // Tweens without a target hold null, so a null argument would match all of them.
  if (!n) return;
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->target() == n) t->Kill();
  // Queued tweens can go at once, since no callback runs while Step walks pending_. Those in
  // tweens_ may be in the middle of its loop and are left for its sweep.
  std::erase_if(pending_, [](const auto& t) { return t->finished(); });
}

void TweenManager::Pause(int id, bool paused) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->id() == id) t->Pause(paused);
}

void TweenManager::Pause(std::string_view tag, bool paused) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->tag() == tag) t->Pause(paused);
}

void TweenManager::PauseTarget(const Node* n, bool paused) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->target() == n) t->Pause(paused);
}

// Queued tweens count, so this is true right after Add, before the first Step.
bool TweenManager::IsTweening(const Node* n) const {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->target() == n && !t->finished()) return true;
  return false;
}

bool TweenManager::Exists(int id) const {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t->id() == id && !t->finished()) return true;
  return false;
}

int TweenManager::activeCount() const {
  int n = 0;
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list) n += !t->finished();
  return n;
}

// Frees the tweens at once and runs no completion callbacks. Call it outside Step, whose loop
// indexes tweens_.
void TweenManager::Clear() {
  tweens_.clear();
  pending_.clear();
}

}  // namespace qe
