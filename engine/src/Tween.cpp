#include "engine/Tween.h"

#include <algorithm>

namespace qe {

void Tween::ApplyAt(float linear) {
  float eased = Evaluate(ease_, std::clamp(linear, 0.f, 1.f));
  if (apply_) apply_(eased);
  if (onUpdate_) onUpdate_(eased);
}

bool Tween::Step(float dt) {
  if (finished_ || paused_) return false;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return false;
    dt = -delay_;  // the part of this step past the delay counts
    delay_ = 0;
  }
  if (!started_) {
    started_ = true;
    if (starter_) apply_ = starter_();
  }
  elapsed_ += dt;
  // Consume whole loops in one step when the step is long.
  while (true) {
    float d = duration_ > 0 ? duration_ : 0.f;
    bool backwards = loopType_ == LoopType::PingPong && (loopsDone_ % 2 == 1);
    if (elapsed_ < d) {
      float t = elapsed_ / d;
      ApplyAt(backwards ? 1 - t : t);
      return false;
    }
    ApplyAt(backwards ? 0.f : 1.f);
    ++loopsDone_;
    if (loops_ >= 0 && loopsDone_ >= std::max(1, loops_)) {
      finished_ = true;
      return true;
    }
    elapsed_ -= d;
    if (d <= 0) elapsed_ = 0;
    if (d <= 0 && loops_ < 0) return false;  // zero-length endless loop: once a step
  }
}

void Tween::RunComplete() {
  if (onComplete_) {
    auto fn = std::move(onComplete_);
    onComplete_ = nullptr;
    fn();
  }
}

}  // namespace qe
