/*
 * Drives a tree of nodes frame by frame and runs the life cycle of their components. Step advances
 * the clock and then runs posted tasks, Start and Update, sequences, delayed calls, tweens,
 * end-of-frame sequences and queued destruction, in that order. User callbacks go through Guard
 * under a label. Callbacks may change the scene while its lists are being walked, so removal is
 * mostly done by marking an entry and erasing it after the pass.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/SequenceRunner.h"

namespace qe {

namespace {
Scene*& CurrentScene() {
  static Scene* scene = nullptr;
  return scene;
}
// True during the end-of-frame pass, so that Suspend can tell a wait made inside that pass from
// one made earlier in the frame.
bool& InEndOfFramePhase() {
  static bool phase = false;
  return phase;
}
}  // namespace

// Held by pointer, so an entry stays in place when a callback adds more and the vector grows.
struct Scene::Invocation {
  Component* owner;
  std::string name;
  double due;
  double rate;  // < 0: once
  std::function<void()> fn;
  bool cancelled = false;
};

namespace detail {
void Suspend(std::coroutine_handle<> h, WaitCondition c) {
  SequenceRunner* runner = CurrentRunner();
  Scene* scene = Scene::Current();
  if (!runner || !scene) {
    LogError("a sequence waited outside the scheduler; it will never resume");
    return;
  }
  long frame = scene->frame();
  // A wait for the end of the frame made within that very pass means the next one: at frame 10 it
  // is recorded as 11.
  if (c.kind == WaitCondition::EndOfFrame && InEndOfFramePhase()) ++frame;
  runner->SetWait(h, std::move(c), frame);
}
double GameTimeNow() { return Scene::Current() ? Scene::Current()->clock().time() : 0; }
double RealTimeNow() {
  return Scene::Current() ? Scene::Current()->clock().realtimeSinceStartup() : 0;
}
}  // namespace detail

// Shared with the functions Poster hands out, which may outlive the scene. The mutex covers both
// the tasks and the closed flag.
struct Scene::Mailbox {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  bool closed = false;
};

Scene::Scene() : root_(std::make_unique<Node>("Root")), mailbox_(std::make_shared<Mailbox>()) {
  root_->scene_ = this;
  CurrentScene() = this;
  onException_ = [](const std::string& what, const std::string& where) {
    LogError("unhandled exception in " + where + ": " + what);
  };
}

Scene::~Scene() {
  // The mailbox is closed before the nodes go, so tasks posted from then on are dropped.
  tearingDown_ = true;
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->closed = true;
    mailbox_->tasks.clear();
  }
  // Tear down with the usual callbacks so controllers can save on the way out.
  while (root_->childCount() > 0) DestroyImmediate(root_->child(root_->childCount() - 1));
  // Cleared after the nodes, since destroying a component still walks both lists.
  runners_.clear();
  invokes_.clear();
  // Another scene may have become current in the meantime and must stay so.
  if (CurrentScene() == this) CurrentScene() = nullptr;
}

Scene* Scene::Current() { return CurrentScene(); }

// ---- frame ---------------------------------------------------------------

void Scene::Step(double realDelta) {
  // Set again on each step, so with several scenes the one being stepped is what sequences and
  // time queries see.
  CurrentScene() = this;
  inFrame_ = true;
  clock_.Advance(realDelta);
  RunPosted();
  RunUpdates();
  RunSequences(false);
  RunInvokes();
  Guard("tween", [&] { tweens_.Step(float(clock_.deltaTime()), float(clock_.unscaledDeltaTime())); });
  RunSequences(true);
  FlushDestroyed();
  inFrame_ = false;
}

void Scene::Post(std::function<void()> fn) {
  std::lock_guard lock(mailbox_->mutex);
  if (!mailbox_->closed) mailbox_->tasks.push_back(std::move(fn));
}

std::function<void(std::function<void()>)> Scene::Poster() {
  // The weak pointer does not keep the mailbox alive: once the scene is gone, calling the function
  // does nothing.
  std::weak_ptr<Mailbox> box = mailbox_;
  return [box](std::function<void()> fn) {
    if (auto b = box.lock()) {
      std::lock_guard lock(b->mutex);
      if (!b->closed) b->tasks.push_back(std::move(fn));
    }
  };
}

void Scene::RunPosted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(mailbox_->mutex);
    // Tasks are taken out under the lock but run without it, so a task can post another without
    // deadlock; that one runs in the next frame.
    tasks.swap(mailbox_->tasks);
  }
  for (auto& t : tasks) Guard("net", t);
}

namespace {
// Lists parents before their children; an inactive node hides its whole subtree.
void CollectActive(Node* n, std::vector<Component*>& out) {
  if (!n->activeSelf()) return;
  for (auto& c : n->components()) out.push_back(c.get());
  for (auto& ch : n->children()) CollectActive(ch.get(), out);
}
}  // namespace

void Scene::RunUpdates() {
  // The list is kept between frames so that a frame allocates nothing for it.
  std::vector<Component*>& comps = updateList_;
  comps.clear();
  CollectActive(root_.get(), comps);
  // Every node collected is active in the hierarchy; only a change since (a
  // Start or Update switching nodes off or moving them) calls for checking again.
  const uint64_t collected = Node::HierarchyVersion();
  auto stillActive = [collected](const Component* c) {
    return Node::HierarchyVersion() == collected || (c->node_ && c->node_->activeInHierarchy());
  };
  // Start runs for every component before any Update of this frame.
  for (Component* c : comps) {
    if (c->destroyed_ || !c->enabled_ || c->started_) continue;
    if (!stillActive(c)) continue;
    // Set before the call, so a Start that fails is not tried again.
    c->started_ = true;
    Guard("Start", [c] { c->Start(); });
  }
  for (Component* c : comps) {
    // A component enabled during the Start pass after its turn has not started yet, so its Update
    // waits for the next frame.
    if (c->destroyed_ || !c->enabled_ || !c->started_) continue;
    if (!stillActive(c)) continue;
    Guard("Update", [c] { c->Update(); });
  }
}

void Scene::RunSequences(bool endOfFrame) {
  InEndOfFramePhase() = endOfFrame;
  // Runners added during the pass lie beyond this count and are left for a later pass.
  size_t count = runners_.size();
  long frame = clock_.frameCount();
  for (size_t i = 0; i < count && i < runners_.size(); ++i) {
    SequenceRunner* r = runners_[i].get();
    bool ready = false;
    Guard("sequence wait", [&] {
      ready = r->Ready(endOfFrame, frame, clock_.time(), clock_.realtimeSinceStartup());
    });
    if (!ready) continue;
    Guard(r->name().empty() ? "sequence" : r->name().c_str(), [r] { r->Resume(); });
  }
  InEndOfFramePhase() = false;
  for (auto& r : runners_)
    if (r->finished()) r->Release();
  // A runner that is still executing stays in the list until a later pass, as erasing it would
  // free it under its own call.
  std::erase_if(runners_, [](const auto& r) { return r->finished() && !r->running(); });
}

void Scene::RunInvokes() {
  size_t count = invokes_.size();
  double now = clock_.time();
  for (size_t i = 0; i < count && i < invokes_.size(); ++i) {
    Invocation* inv = invokes_[i].get();
    // The small tolerance keeps rounding in the summed clock from delaying a call by a frame.
    if (inv->cancelled || now + 1e-6 < inv->due) continue;
    if (inv->rate > 0)
      inv->due += inv->rate;
    else
      inv->cancelled = true;
    auto fn = inv->fn;  // the call may cancel (and so free) its own entry later
    Guard(inv->name.c_str(), [&] { fn(); });
  }
  std::erase_if(invokes_, [](const auto& inv) { return inv->cancelled; });
}

// ---- lifecycle -------------------------------------------------------------

void Scene::EnableComponent(Component* c) {
  // enabledCalled_ pairs the callbacks: OnEnable is not repeated until OnDisable has run, and
  // OnDisable needs an earlier OnEnable.
  if (c->enabledCalled_ || !c->enabled_ || c->destroyed_) return;
  c->enabledCalled_ = true;
  Guard("OnEnable", [c] { c->OnEnable(); });
}

void Scene::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Guard("OnDisable", [c] { c->OnDisable(); });
}

void Scene::WakeSubtree(Node* n) {
  if (!n->activeSelf()) return;
  // Goes by index and reads the size each time, because Awake may add components or children,
  // which would invalidate iterators.
  for (size_t i = 0; i < n->components().size(); ++i) {
    Component* c = n->components()[i].get();
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard("Awake", [c] { c->Awake(); });
    }
    // Asked again for each component, since an Awake may have switched the node off.
    if (n->activeInHierarchy()) EnableComponent(c);
  }
  for (size_t i = 0; i < n->children().size(); ++i) WakeSubtree(n->children()[i].get());
}

void Scene::OnNodeActivated(Node* n) { WakeSubtree(n); }

void Scene::OnNodeDeactivated(Node* n) {
  // Only nodes that were active with it go inactive: skip inactive subtrees.
  std::vector<Node*> stack{n};
  while (!stack.empty()) {
    Node* cur = stack.back();
    stack.pop_back();
    // The node n is let through even when its own flag is already off.
    if (cur != n && !cur->activeSelf()) continue;
    for (auto& c : cur->components()) {
      // Deactivation ends sequences for good, while delayed calls stay scheduled.
      StopSequences(c.get(), {}, true);
      DisableComponent(c.get());
    }
    for (auto& ch : cur->children()) stack.push_back(ch.get());
  }
}

void Scene::OnComponentAdded(Component* c) {
  // On an inactive node Awake is put off until WakeSubtree reaches it.
  if (!c->node_->activeInHierarchy()) return;
  c->awoken_ = true;
  Guard("Awake", [c] { c->Awake(); });
  if (c->node_->activeInHierarchy()) EnableComponent(c);
}

void Scene::OnComponentEnabledChanged(Component* c) {
  if (!c->node_->activeInHierarchy()) return;
  if (c->enabled_) {
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard("Awake", [c] { c->Awake(); });
    }
    EnableComponent(c);
  } else {
    DisableComponent(c);
  }
}

void Scene::DestroyComponentState(Component* c) {
  if (c->destroyed_) return;
  if (c->node_ && c->node_->activeInHierarchy()) DisableComponent(c);
  c->destroyed_ = true;
  // Sequences and delayed calls end before OnDestroy, so none of the earlier ones can run on a
  // destroyed component. OnDestroy is skipped for a component that never had Awake.
  ReleaseOwner(c);
  if (c->awoken_) Guard("OnDestroy", [c] { c->OnDestroy(); });
}

void Scene::ReleaseOwner(Component* owner) {
  StopSequences(owner, {}, true);
  CancelInvokes(owner, {}, true);
}

// ---- creation and destruction ---------------------------------------------

Node* Scene::Instantiate(const Node* templ, Node* parent) {
  if (!templ) return nullptr;
  if (!parent) parent = root_.get();
  auto copy = templ->CloneTree();
  Node* raw = copy.get();
  // The copy is attached before it wakes, so Awake can already look up its parents.
  parent->AdoptChild(std::move(copy), parent->childCount());
  if (raw->activeInHierarchy()) WakeSubtree(raw);
  return raw;
}

void Scene::Destroy(Node* n) {
  if (!n || n == root_.get() || n->destroyed_) return;
  // The flag keeps a node from being queued twice; its memory stays valid until the queue is
  // flushed.
  n->destroyed_ = true;
  destroyQueue_.push_back(n);
}

void Scene::DestroyImmediate(Node* n) {
  if (!n || n == root_.get()) return;
  // Everything in the subtree leaves the scene: callbacks first, then the memory.
  std::vector<Node*> all;
  n->Visit([&](Node& x) { all.push_back(&x); });
  bool wasActive = n->activeInHierarchy();
  // OnDisable runs for the whole subtree before the first OnDestroy, while the tree is still
  // intact.
  for (Node* x : all) {
    x->destroyed_ = true;
    for (auto& c : x->components()) {
      if (wasActive && x->activeInHierarchy()) DisableComponent(c.get());
    }
  }
  for (Node* x : all) {
    for (auto& c : x->components()) DestroyComponentState(c.get());
    tweens_.KillTarget(x);
  }
  std::unordered_set<Node*> gone(all.begin(), all.end());
  // Queued descendants are freed with this node, so their pointers must leave the queue first.
  std::erase_if(destroyQueue_, [&](Node* q) { return gone.count(q) > 0; });
  if (Node* p = n->parent()) {
    auto owned = p->DetachChild(n);
    owned.reset();
  }
}

void Scene::FlushDestroyed() {
  // Takes the front anew each round, because OnDestroy may queue further nodes; these go in the
  // same flush.
  while (!destroyQueue_.empty()) {
    Node* n = destroyQueue_.front();
    DestroyImmediate(n);  // also drops queued descendants
    std::erase(destroyQueue_, n);
  }
}

Node* Scene::Find(std::string_view nameOrPath, bool includeInactive) const {
  if (nameOrPath.find('/') == std::string_view::npos) {
    for (auto& ch : root_->children())
      if (Node* n = ch->FindDeep(nameOrPath, includeInactive)) return n;
    return nullptr;
  }
  // A name with a slash is looked up as a path from the root, and includeInactive plays no part.
  return root_->Find(nameOrPath);
}

std::vector<Node*> Scene::FindWithTag(std::string_view tag, bool activeOnly) const {
  std::vector<Node*> out;
  root_->FindAllWithTag(tag, out);
  if (activeOnly) std::erase_if(out, [](Node* n) { return !n->activeInHierarchy(); });
  return out;
}

// ---- scheduler -------------------------------------------------------------

void Scene::StartSequence(Component* owner, Sequence body, std::string name) {
  if (!body.valid()) return;
  runners_.push_back(std::make_unique<SequenceRunner>(owner, std::move(name), std::move(body)));
  SequenceRunner* r = runners_.back().get();
  CurrentScene() = this;
  // The body begins at once, not in the next frame. The scene was made current just before,
  // because Suspend looks it up.
  Guard(r->name().empty() ? "sequence" : r->name().c_str(), [r] { r->Start(); });
  if (r->finished()) r->Release();
}

void Scene::StopSequences(Component* owner, std::string_view name, bool all) {
  for (auto& r : runners_) {
    if (r->owner() != owner || (!all && r->name() != name)) continue;
    r->Stop();
    r->Release();  // no-op while the sequence is the one running now
  }
  // Within a frame RunSequences may be walking the list by index, so erasing is left to it.
  if (!inFrame_) std::erase_if(runners_, [](const auto& r) { return r->finished() && !r->running(); });
}

bool Scene::IsSequenceRunning(const Component* owner, std::string_view name) const {
  for (auto& r : runners_)
    if (r->owner() == owner && r->name() == name && !r->finished()) return true;
  return false;
}

int Scene::runningSequenceCount() const {
  int n = 0;
  for (auto& r : runners_) n += !r->finished();
  return n;
}

void Scene::AddInvoke(Component* owner, std::string name, double delay, double rate,
                      std::function<void()> fn) {
  // A negative delay counts as zero. An entry added from a delayed call is first looked at in the
  // next frame.
  invokes_.push_back(std::make_unique<Invocation>(
      Invocation{owner, std::move(name), clock_.time() + std::max(0.0, delay), rate, std::move(fn)}));
}

// Only marks the entries, so a running call can cancel itself; RunInvokes erases them.
void Scene::CancelInvokes(Component* owner, std::string_view name, bool all) {
  for (auto& inv : invokes_)
    if (inv->owner == owner && (all || inv->name == name)) inv->cancelled = true;
}

bool Scene::IsInvoking(const Component* owner, std::string_view name) const {
  for (auto& inv : invokes_)
    if (inv->owner == owner && inv->name == name && !inv->cancelled) return true;
  return false;
}

}  // namespace qe
