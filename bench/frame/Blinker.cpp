/*
 * Runs three endless sequences side by side; two of them advance the shared blinks_, and the third
 * turns it into a depth of 0, 1 or 2.
 */
#include "Blinker.h"

#include "engine/Node.h"
#include "engine/Scene.h"

void Blinker::Start() {
  StartSequence(Blink(), "blink");
  StartSequence(WaitForEvenFrame(), "even");
  StartSequence(SettleAtEndOfFrame(), "settle");
}

qe::Sequence Blinker::Blink() {
  for (;;) {
    co_await qe::Wait(0.2);
    ++blinks_;
    // The even-frame sequence also moves blinks_, so the scale need not alternate between blinks.
    node()->rect.scale = blinks_ % 2 ? qe::Vec2{1.02f, 1.02f} : qe::Vec2{1, 1};
    co_await qe::NextFrame();
  }
}

qe::Sequence Blinker::WaitForEvenFrame() {
  for (;;) {
    co_await qe::WaitUntil([this] { return scene()->frame() % 2 == 0; });
    ++blinks_;
    co_await qe::NextFrame();
  }
}

qe::Sequence Blinker::SettleAtEndOfFrame() {
  for (;;) {
    co_await qe::EndOfFrame();
    node()->rect.depth = float(blinks_ % 3);
  }
}
