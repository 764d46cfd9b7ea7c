#pragma once
// One running top-level sequence: its owner, optional name, the coroutine it
// owns, and what its innermost step waits for.
#include <string>

#include "engine/Sequence.h"

namespace qe {

class Component;

class SequenceRunner {
 public:
  SequenceRunner(Component* owner, std::string name, Sequence body)
      : owner_(owner), name_(std::move(name)), body_(std::move(body)) {}

  Component* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  bool finished() const { return stopped_ || body_.done(); }
  bool stopped() const { return stopped_; }
  bool running() const { return running_; }
  const WaitCondition& condition() const { return condition_; }

  // Runs the sequence until its next wait (or its end).
  void Start();
  // True when the wait is over at this moment of the frame.
  bool Ready(bool endOfFramePhase, long frame, double gameTime, double realTime) const;
  void Resume();
  // Marks the runner stopped; the frame is destroyed when it is safe to.
  void Stop() { stopped_ = true; }
  void Release();  // destroys the coroutine frame (never while running)

  void SetWait(std::coroutine_handle<> leaf, WaitCondition c, long frame);

 private:
  void ResumeLeaf(std::coroutine_handle<> h);
  Component* owner_;
  std::string name_;
  Sequence body_;
  std::coroutine_handle<> leaf_;
  WaitCondition condition_;
  long suspendedFrame_ = 0;
  bool stopped_ = false;
  bool running_ = false;
};

}  // namespace qe
