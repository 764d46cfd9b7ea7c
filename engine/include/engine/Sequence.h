#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the
// scene's scheduler. A sequence body co_awaits Wait(seconds), WaitRealtime,
// NextFrame(), EndOfFrame(), WaitUntil(pred) or another Sequence (which then runs
// to its end before the caller continues). Destroying a Sequence destroys its
// frame and every sequence it is awaiting.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace qe {

class SequenceRunner;

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // caller awaiting this sequence
    std::exception_ptr error;
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto c = h.promise().continuation) return c;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() { Reset(); }

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a sequence runs it (from its start) inside the caller's sequence.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    return handle_;
  }
  void await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// What the innermost suspended sequence of a runner waits for.
struct WaitCondition {
  enum Kind { None, GameTime, RealTime, NextFrame, EndOfFrame, Predicate } kind = None;
  double until = 0;
  std::function<bool()> predicate;
};

namespace detail {
// Set by the scheduler while it resumes a runner; awaiters record into it.
SequenceRunner*& CurrentRunner();
void Suspend(std::coroutine_handle<> h, WaitCondition c);
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

struct WaitAwaiter {
  WaitCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::Suspend(h, std::move(condition)); }
  void await_resume() const noexcept {}
};

// Game time (scaled by the clock's time scale).
inline WaitAwaiter Wait(double seconds) {
  return {{WaitCondition::GameTime, detail::GameTimeNow() + seconds, {}}};
}
// Real time since start, unaffected by the time scale.
inline WaitAwaiter WaitRealtime(double seconds) {
  return {{WaitCondition::RealTime, detail::RealTimeNow() + seconds, {}}};
}
// The next frame's sequence step (one frame later).
inline WaitAwaiter NextFrame() { return {{WaitCondition::NextFrame, 0, {}}}; }
// The end of the current frame, after every Update and tween.
inline WaitAwaiter EndOfFrame() { return {{WaitCondition::EndOfFrame, 0, {}}}; }
// Checked once per frame in the sequence step, starting with the next frame
// unless already true.
inline WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return {{WaitCondition::Predicate, 0, std::move(pred)}};
}

}  // namespace qe
