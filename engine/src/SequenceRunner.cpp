/*
 * Drives one coroutine body in steps. SetWait stores the innermost suspended handle with its wait
 * condition and frame, Ready tests that condition for the current frame and phase, and Resume
 * continues from the stored handle rather than from the outermost body.
 */
#include "engine/SequenceRunner.h"

namespace qe {

namespace detail {
SequenceRunner*& CurrentRunner() {
  static thread_local SequenceRunner* runner = nullptr;
  return runner;
}
}  // namespace detail

void SequenceRunner::Start() { ResumeLeaf(body_.handle()); }

void SequenceRunner::Resume() {
  if (finished() || !leaf_) return;
  ResumeLeaf(leaf_);
}

void SequenceRunner::ResumeLeaf(std::coroutine_handle<> h) {
  SequenceRunner* previous = detail::CurrentRunner();
  detail::CurrentRunner() = this;
  running_ = true;
  // Cleared before resuming, so a leaf_ found set afterwards comes from a new SetWait. The
  // parameter h is a copy and stays usable.
  condition_ = {};
  leaf_ = {};
  // The destructor also runs when the error below is rethrown, and putting the previous runner
  // back lets one sequence run inside another.
  struct Restore {
    SequenceRunner* self;
    SequenceRunner* previous;
    ~Restore() {
      self->running_ = false;
      detail::CurrentRunner() = previous;
    }
  } restore{this, previous};
  h.resume();
  if (body_.done() && body_.handle().promise().error)
    std::rethrow_exception(body_.handle().promise().error);
}

bool SequenceRunner::Ready(bool endOfFramePhase, long frame, double gameTime,
                           double realTime) const {
  if (finished() || running_ || !leaf_) return false;
  const double eps = 1e-6;
  switch (condition_.kind) {
    case WaitCondition::EndOfFrame:
      // A wait stored with frame 7 can end in frame 7's own end phase; the other kinds need frame
      // 8.
      return endOfFramePhase && suspendedFrame_ <= frame;
    case WaitCondition::None:
    case WaitCondition::NextFrame:
      return !endOfFramePhase && suspendedFrame_ < frame;
    case WaitCondition::GameTime:
      // The tolerance absorbs rounding: a wait until 2.0 is over at 1.9999995.
      return !endOfFramePhase && suspendedFrame_ < frame && gameTime + eps >= condition_.until;
    case WaitCondition::RealTime:
      return !endOfFramePhase && suspendedFrame_ < frame && realTime + eps >= condition_.until;
    case WaitCondition::Predicate:
      return !endOfFramePhase && suspendedFrame_ < frame && condition_.predicate &&
             condition_.predicate();
  }
  return false;
}

void SequenceRunner::SetWait(std::coroutine_handle<> leaf, WaitCondition c, long frame) {
  leaf_ = leaf;
  condition_ = std::move(c);
  // A wait for the end of the frame that starts during the end-of-frame phase
  // belongs to the next frame: the scheduler passes frame + 1 then.
  suspendedFrame_ = frame;
}

void SequenceRunner::Release() {
  if (running_) return;
  body_ = Sequence();
  leaf_ = {};
}

}  // namespace qe
