#pragma once
// A node of the scene tree: name, active flag, tag, rectangle, children in
// sibling order, and components. Nodes own their children and components.
// Destroy() is deferred to the end of the frame; DestroyImmediate() is not.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include <any>

#include "engine/ComponentKind.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"

namespace qe {

class Component;
class Scene;

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  // Own flag, and own flag together with every ancestor's.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  RectTransform rect;

  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Node* child(int i) const { return children_.at(i).get(); }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // Creates a child (appended last). Components added later get Awake at once
  // when the node is active in a scene.
  Node* AddChild(std::string name);
  // Moves this node under newParent (last sibling). With keepWorld the node keeps
  // its on-screen pivot position and scale.
  void SetParent(Node* newParent, bool keepWorld = false);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  // A final T (one nothing derives from) is found by comparing its OwnKind(), one
  // pointer, which costs a fraction of a dynamic_cast on every component that is
  // not one: mark a component final when it is looked up every frame.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      Component* p = c.get();
      if constexpr (OwnComponentKind<T>) {
        const auto* q = static_cast<const typename ThroughType<T, Component>::type*>(p);
        if (q->OwnKind() == &kComponentKind<T>) return static_cast<T*>(p);
      } else if (auto* t = dynamic_cast<T*>(p)) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->activeSelf()) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->activeSelf()) ch->GetComponentsInChildren(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void RemoveComponent(Component* c);

  // Direct child by name, or a path "A/B/C" of direct children.
  Node* Find(std::string_view path) const;
  // First node of that name in this subtree (depth first, scene order), self included.
  Node* FindDeep(std::string_view name, bool includeInactive = true) const;
  void FindAllWithTag(std::string_view tag, std::vector<Node*>& out) const;
  void Visit(const std::function<void(Node&)>& fn);
  // "Root/Canvas/Panel" style path from the scene root, for messages and logs.
  std::string Path() const;

  // Messages by name: every component on this node (SendMessage) or in this
  // subtree (BroadcastMessage) that handles the name receives it.
  void SendMessage(std::string_view message, const std::any& arg = {});
  void BroadcastMessage(std::string_view message, const std::any& arg = {});

  // Transform from this node's local space (origin at its pivot) to canvas space.
  Affine LocalToCanvas() const;
  // The node's own rectangle in local space, and its bounding box on the canvas.
  Rect LocalRect() const;
  Rect CanvasRect() const;
  Vec2 CanvasPosition() const { return LocalToCanvas().Apply({0, 0}); }
  // Puts the pivot at a canvas position by changing anchoredPosition.
  void SetCanvasPosition(Vec2 p);

  bool destroyed() const { return destroyed_; }

  // Goes up whenever any node's own active flag or parent changes: while it
  // stays the same, a node found active in the hierarchy still is.
  static uint64_t HierarchyVersion() { return hierarchyVersion_; }

  // Deep copy of this subtree (components cloned). The copy is detached and has
  // not woken; Scene::Instantiate attaches it and runs the lifecycle.
  std::unique_ptr<Node> CloneTree() const;

 private:
  friend class Scene;
  friend class Component;
  friend struct NodeCloner;
  void AttachComponent(std::unique_ptr<Component> c);
  void SetSceneRecursive(Scene* scene);
  void PropagateActivation(bool wasActive);
  std::unique_ptr<Node> DetachChild(Node* child);
  void AdoptChild(std::unique_ptr<Node> child, int index);
  // LocalRect() and LocalToCanvas() together.
  void Placement(Rect& local, Affine& toCanvas) const;

  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  static inline uint64_t hierarchyVersion_ = 0;
};

}  // namespace qe
