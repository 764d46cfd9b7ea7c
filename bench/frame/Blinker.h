#pragma once
// Runs the timed sequences a screen keeps going: a blink on game time, a wait
// on a condition, and a step at the end of the frame. None of them ends.
#include "engine/Component.h"

class Blinker : public qe::Component {
 public:
  void Start() override;
  int blinks() const { return blinks_; }

 private:
  qe::Sequence Blink();
  qe::Sequence WaitForEvenFrame();
  qe::Sequence SettleAtEndOfFrame();
  int blinks_ = 0;
};
