#pragma once
// The running scene: the node tree under one root, the clock, the sequence and
// delayed-call scheduler, the tweens, deferred destruction, and the hooks a
// backend and the game plug into. One frame is Step(): input is read by the
// backend first, then Start/Update of components, sequence steps, tweens,
// end-of-frame sequence steps and destruction.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/TweenManager.h"

namespace qe {

class Component;
class SequenceRunner;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene whose frame is running, or the last one made.
  static Scene* Current();

  Node* root() const { return root_.get(); }
  Clock& clock() { return clock_; }
  // The scene is being destroyed: components are disabled on the way out, and
  // what they reach outside the scene may already be gone.
  bool tearingDown() const { return tearingDown_; }
  TweenManager& tweens() { return tweens_; }

  // Runs one frame after the clock has advanced by realDelta seconds. Tasks
  // posted before it run first, in the order they were posted.
  void Step(double realDelta);

  // Thread-safe: queues fn to run on the frame thread at the start of the next
  // Step (under Guard("net")). A task posted by a running task waits for the
  // frame after.
  void Post(std::function<void()> fn);
  // A poster for other threads: it outlives the scene safely (tasks posted
  // after the scene is gone are dropped).
  std::function<void(std::function<void()>)> Poster();
  // Runs the queued tasks now (the frame does this itself).
  void RunPosted();

  // Copies a template subtree under parent (last sibling), then wakes it.
  Node* Instantiate(const Node* templ, Node* parent);
  // Destroys at the end of this frame (children with it). Null is ignored.
  void Destroy(Node* n);
  // Destroys now: OnDisable/OnDestroy run at once and the node is freed.
  void DestroyImmediate(Node* n);

  // Node lookups over the whole tree, in scene order.
  Node* Find(std::string_view nameOrPath, bool includeInactive = false) const;
  std::vector<Node*> FindWithTag(std::string_view tag, bool activeOnly = true) const;

  // Unhandled exceptions thrown by component callbacks, sequences, delayed calls
  // and button listeners reach this handler (message, where). Default: log.
  using ExceptionHandler = std::function<void(const std::string& what, const std::string& where)>;
  void SetExceptionHandler(ExceptionHandler h) { onException_ = std::move(h); }
  // Runs fn, sending any exception to the handler. (A template: every frame
  // runs each component's Update through it.)
  template <class F>
  void Guard(const char* where, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      onException_(e.what(), where);
    } catch (...) {
      onException_("unknown exception", where);
    }
  }

  // Scheduler entry points used by Component.
  void StartSequence(Component* owner, Sequence body, std::string name);
  void StopSequences(Component* owner, std::string_view name, bool all);
  bool IsSequenceRunning(const Component* owner, std::string_view name) const;
  void AddInvoke(Component* owner, std::string name, double delay, double rate,
                 std::function<void()> fn);
  void CancelInvokes(Component* owner, std::string_view name, bool all);
  bool IsInvoking(const Component* owner, std::string_view name) const;

  // Called by Node when activation changes and when components are added.
  void OnNodeActivated(Node* n);
  void OnNodeDeactivated(Node* n);
  void OnComponentAdded(Component* c);
  void OnComponentEnabledChanged(Component* c);
  // Component removal: OnDisable/OnDestroy and its sequences and calls end.
  void DestroyComponentState(Component* c);

  int runningSequenceCount() const;
  long frame() const { return clock_.frameCount(); }

 private:
  bool tearingDown_ = false;
  struct Invocation;
  struct Mailbox;
  void RunUpdates();
  std::vector<Component*> updateList_;  // this frame's active components, in scene order
  void RunSequences(bool endOfFrame);
  void RunInvokes();
  void FlushDestroyed();
  void WakeSubtree(Node* n);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void ReleaseOwner(Component* owner);

  std::unique_ptr<Node> root_;
  Clock clock_;
  TweenManager tweens_;
  std::vector<std::unique_ptr<SequenceRunner>> runners_;
  std::vector<std::unique_ptr<Invocation>> invokes_;
  std::vector<Node*> destroyQueue_;
  ExceptionHandler onException_;
  std::shared_ptr<Mailbox> mailbox_;
  bool inFrame_ = false;
};

}  // namespace qe
