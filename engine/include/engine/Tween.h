#pragma once
// One tween: a timed change from 0 to 1 of eased progress that an apply function
// turns into a value on its target. Built by the TweenManager's factory calls and
// configured with the chained setters before the next frame.
#include <functional>
#include <string>

#include "engine/Ease.h"

namespace qe {

class Node;

enum class LoopType { Restart, PingPong };

class Tween {
 public:
  using Apply = std::function<void(float eased)>;
  // Called when the tween starts (after its delay): reads the start value and
  // returns how to apply eased progress.
  using Starter = std::function<Apply()>;

  Tween(int id, Node* target, float duration, Starter starter)
      : id_(id), target_(target), duration_(duration), starter_(std::move(starter)) {}

  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  // count < 0 loops forever; a ping-pong loop of 2 goes there and back.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart) {
    loops_ = count; loopType_ = type; return *this;
  }
  Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
  Tween& OnUpdate(std::function<void(float)> fn) { onUpdate_ = std::move(fn); return *this; }
  // Also reachable by a string id (several tweens may share one).
  Tween& SetTag(std::string tag) { tag_ = std::move(tag); return *this; }
  Tween& SetUnscaledTime(bool on = true) { unscaled_ = on; return *this; }

  int id() const { return id_; }
  Node* target() const { return target_; }
  const std::string& tag() const { return tag_; }
  bool paused() const { return paused_; }
  bool finished() const { return finished_; }
  bool unscaled() const { return unscaled_; }
  float duration() const { return duration_; }

  // Advances by dt seconds. Returns true when the tween has just finished.
  bool Step(float dt);
  void Pause(bool p) { paused_ = p; }
  void Kill() { finished_ = true; killed_ = true; }
  bool killed() const { return killed_; }
  void RunComplete();

 private:
  void ApplyAt(float linear);
  int id_;
  Node* target_;
  float duration_;
  Starter starter_;
  Apply apply_;
  float delay_ = 0;
  float elapsed_ = 0;
  Ease ease_ = Ease::Linear;
  int loops_ = 1;
  int loopsDone_ = 0;
  LoopType loopType_ = LoopType::Restart;
  std::function<void()> onComplete_;
  std::function<void(float)> onUpdate_;
  std::string tag_;
  bool paused_ = false;
  bool finished_ = false;
  bool killed_ = false;
  bool unscaled_ = false;
  bool started_ = false;
};

}  // namespace qe
