#pragma once
// Behaviour attached to a node. The scene calls Awake when the node first becomes
// active in a scene, OnEnable/OnDisable as the component becomes (in)active, Start
// before its first Update, Update every frame while active and enabled, and
// OnDestroy before it is freed.
//
// Sequences started here stop when the node becomes inactive in the hierarchy or
// the component is destroyed; disabling the component only stops Update (so a
// controller can switch its per-frame work off in the middle of a sequence).
// Delayed calls (Invoke) survive deactivation and stop at destruction or
// CancelInvoke.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ComponentKind.h"
#include "engine/Sequence.h"

namespace qe {

class Node;
class Scene;
class NodeMap;

class Component {
 public:
  Component() = default;
  // Copies keep the settings of the original, not its place in a scene.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  Node* node() const { return node_; }
  Scene* scene() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}

  // A named message; return true when handled.
  virtual bool OnMessage(std::string_view message, const std::any& arg) { return false; }

  // Copy for template instantiation. Components that keep pointers to nodes of
  // their own template override RemapReferences to point into the copy.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void RemapReferences(const NodeMap& map) {}
  // The component's own class (see ComponentKind.h); null for a class that is
  // not Cloneable.
  virtual const void* OwnKind() const { return nullptr; }

  // Sequences. A named start replaces nothing: several may share a name, and
  // StopSequence(name) stops them all.
  void StartSequence(Sequence body, std::string name = {});
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;

  // Delayed calls on game time. Repeating calls run every `rate` seconds.
  void Invoke(std::string name, double delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, double delay, double rate, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
};

// Gives a component class a Clone() that copies it.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  using CloneableClass = Derived;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  const void* OwnKind() const override { return &kComponentKind<Derived>; }
};

// Maps nodes of a template to their copies during instantiation.
class NodeMap {
 public:
  virtual ~NodeMap() = default;
  // The copy of a node or component of the template; anything outside the
  // template maps to itself.
  virtual Node* Map(Node* original) const = 0;
  virtual Component* MapComponent(Component* original) const = 0;
  template <class T>
  T* MapAs(T* original) const {
    return static_cast<T*>(MapComponent(original));
  }
};

}  // namespace qe
