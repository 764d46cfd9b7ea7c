#pragma once
// Runs every tween once per frame on game time. Factory calls start a tween from
// the target's current value at the first step (after any delay), so chained
// tweens on one property compose like in a timeline.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Tween.h"

namespace qe {

class Node;

class TweenManager {
 public:
  // Anchored position of a node.
  Tween& Move(Node* n, Vec2 to, float duration);
  // Along the cubic Bézier from the current position through c1, c2 to `to`.
  Tween& MoveBezier(Node* n, Vec2 c1, Vec2 c2, Vec2 to, float duration);
  // Canvas position of the pivot (for flights between different parents).
  Tween& MoveCanvas(Node* n, Vec2 to, float duration);
  Tween& Scale(Node* n, Vec2 to, float duration);
  Tween& Rotate(Node* n, float toDegrees, float duration);
  // Colour of every graphic on the node (images and texts). The getter/setter
  // pair lets the UI layer plug in without the tween knowing widgets.
  Tween& Color(Node* n, qe::Color to, float duration);
  // A plain value handed to a callback each step.
  Tween& Value(float from, float to, float duration, std::function<void(float)> set,
               Node* target = nullptr);
  // A pause that does nothing but complete (delayed callbacks tied to a target).
  Tween& Delay(float duration, Node* target = nullptr);

  void Step(float scaledDt, float unscaledDt);

  void Kill(int id);
  void Kill(std::string_view tag);
  void KillTarget(const Node* n);
  void Pause(int id, bool paused);
  void Pause(std::string_view tag, bool paused);
  void PauseTarget(const Node* n, bool paused);
  bool IsTweening(const Node* n) const;
  bool Exists(int id) const;
  int activeCount() const;
  void Clear();

  // Colour access is provided by the UI layer (images and texts).
  using ColorGetter = std::function<qe::Color(Node*)>;
  using ColorSetter = std::function<void(Node*, qe::Color)>;
  static void SetColorAccess(ColorGetter get, ColorSetter set);

 private:
  Tween& Add(Node* target, float duration, Tween::Starter starter);
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> pending_;
  int nextId_ = 1;
};

}  // namespace qe
