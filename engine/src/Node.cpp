/*
 * Builds the tree of nodes: a parent owns its children and components, while the links back to
 * parent and scene are plain pointers. Changes of activity and components are reported to the
 * scene, when there is one. Positions on the canvas are not stored but worked out on each call by
 * walking up to the root. CloneTree copies a subtree first and redirects the references inside it
 * afterwards.
 */
#include "engine/Node.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Scene.h"

namespace qe {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Components go before children so their OnDestroy still sees the subtree.
  components_.clear();
  children_.clear();
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  // Taken before the change, since PropagateActivation reports only a difference. Under an
  // inactive parent nothing changes and the scene is not called.
  bool was = activeInHierarchy();
  active_ = active;
  ++hierarchyVersion_;
  PropagateActivation(was);
}

void Node::PropagateActivation(bool wasActive) {
  bool now = activeInHierarchy();
  if (wasActive == now || !scene_) return;
  if (now)
    scene_->OnNodeActivated(this);
  else
    scene_->OnNodeDeactivated(this);
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return int(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  int cur = siblingIndex();
  auto self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  // Clamped to the size after removal, so the index is the final place: moving A of A B C to 1
  // gives B A C.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, std::move(self));
}

Node* Node::AddChild(std::string name) {
  auto child = std::make_unique<Node>(std::move(name));
  Node* raw = child.get();
  AdoptChild(std::move(child), childCount());
  return raw;
}

// The caller becomes the owner. The scene pointer stays as it was, so adoption within the same
// scene need not walk the subtree.
std::unique_ptr<Node> Node::DetachChild(Node* child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      auto owned = std::move(children_[i]);
      children_.erase(children_.begin() + i);
      owned->parent_ = nullptr;
      ++hierarchyVersion_;
      return owned;
    }
  }
  return nullptr;
}

void Node::AdoptChild(std::unique_ptr<Node> child, int index) {
  child->parent_ = this;
  ++hierarchyVersion_;
  Node* raw = child.get();
  // An index out of range means the nearest end.
  index = std::clamp(index, 0, childCount());
  children_.insert(children_.begin() + index, std::move(child));
  if (raw->scene_ != scene_) raw->SetSceneRecursive(scene_);
}

void Node::SetParent(Node* newParent, bool keepWorld) {
  if (!parent_ || !newParent || newParent == parent_) {
    // Choosing the present parent again only moves the node to the end. A root, or a null parent,
    // is left untouched.
    if (newParent == parent_ && parent_) SetAsLastSibling();
    return;
  }
  for (Node* p = newParent; p; p = p->parent_)
    if (p == this) return;  // never under its own subtree
  // Read before the move, as both depend on the old ancestors.
  Vec2 canvasPos = CanvasPosition();
  Vec2 worldScale = LocalToCanvas().ScaleFactors();
  bool was = activeInHierarchy();
  auto owned = parent_->DetachChild(this);
  newParent->AdoptChild(std::move(owned), newParent->childCount());
  if (keepWorld) {
    Vec2 ps = newParent->LocalToCanvas().ScaleFactors();
    // A canvas scale of 2 under a parent scaled by 4 needs a scale of 0.5. A parent scale of 0
    // cannot be divided by and gives 1.
    rect.scale = {ps.x > 0 ? worldScale.x / ps.x : 1, ps.y > 0 ? worldScale.y / ps.y : 1};
    SetCanvasPosition(canvasPos);
  }
  // Compared once after the whole move, so a move between two active parents is not reported as a
  // deactivation.
  PropagateActivation(was);
}

void Node::AttachComponent(std::unique_ptr<Component> c) {
  // Set before the scene is told, so that the component already knows its node.
  c->node_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (scene_) scene_->OnComponentAdded(raw);
}

void Node::RemoveComponent(Component* c) {
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].get() == c) {
      // The scene drops its state for the component while the object still exists.
      if (scene_) scene_->DestroyComponentState(c);
      components_.erase(components_.begin() + i);
      return;
    }
  }
}

void Node::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& ch : children_) ch->SetSceneRecursive(scene);
}

// Goes down one child name per slash, and an empty path gives this node. Only the first child with
// a matching name is followed, even if a later one of the same name has the rest of the path.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) { next = ch.get(); break; }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view name, bool includeInactive) const {
  // An inactive node hides its whole subtree from the search, not just itself.
  if (!includeInactive && !active_) return nullptr;
  if (name_ == name) return const_cast<Node*>(this);
  for (auto& ch : children_)
    if (Node* n = ch->FindDeep(name, includeInactive)) return n;
  return nullptr;
}

// Unlike FindDeep by default, this finds inactive nodes as well.
void Node::FindAllWithTag(std::string_view tag, std::vector<Node*>& out) const {
  if (tag_ == tag) out.push_back(const_cast<Node*>(this));
  for (auto& ch : children_) ch->FindAllWithTag(tag, out);
}

void Node::Visit(const std::function<void(Node&)>& fn) {
  fn(*this);
  // Looped by index because the function may add children, which would invalidate iterators.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

std::string Node::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

void Node::SendMessage(std::string_view message, const std::any& arg) {
  // By index for the same reason: a message handler may attach components.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnMessage(message, arg);
}

void Node::BroadcastMessage(std::string_view message, const std::any& arg) {
  SendMessage(message, arg);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->BroadcastMessage(message, arg);
}

Rect Node::LocalRect() const {
  // The root's rectangle lies around its pivot: 100 by 50 with the pivot at 0.5, 0.5 starts at
  // -50, -25.
  if (!parent_) return {-rect.pivot.x * rect.sizeDelta.x, -rect.pivot.y * rect.sizeDelta.y,
                        rect.sizeDelta.x, rect.sizeDelta.y};
  // The parent's rectangle once: asking it twice (width, then height) doubled
  // the work at every level up to the root.
  const Rect parent = parent_->LocalRect();
  return rect.LocalRect({parent.w, parent.h});
}

// Both in one walk up to the root: asking the parent for its rectangle and its
// transform separately walked to the root again at every level.
void Node::Placement(Rect& local, Affine& toCanvas) const {
  const Affine own = Affine::Rotate(rect.rotation) * Affine::Scale(rect.scale);
  if (!parent_) {
    local = LocalRect();
    // The root's pivot sits at its anchored position on the canvas.
    toCanvas = Affine::Translate(rect.anchoredPosition) * own;
    return;
  }
  Rect parentLocal;
  Affine parentToCanvas;
  parent_->Placement(parentLocal, parentToCanvas);
  local = rect.LocalRect({parentLocal.w, parentLocal.h});
  // Read from the right: scale and rotate about the pivot, move to the pivot's place in the
  // parent, then apply the parent's own transform.
  toCanvas = parentToCanvas * Affine::Translate(rect.PivotInParent(parentLocal)) * own;
}

Affine Node::LocalToCanvas() const {
  Rect local;
  Affine toCanvas;
  Placement(local, toCanvas);
  return toCanvas;
}

Rect Node::CanvasRect() const {
  Rect r;
  Affine m;
  Placement(r, m);
  // All four corners are needed, since under rotation any of them may be the outermost; the result
  // is the upright box around them.
  Vec2 pts[4] = {m.Apply(r.Min()), m.Apply({r.x + r.w, r.y}), m.Apply(r.Max()),
                 m.Apply({r.x, r.y + r.h})};
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (auto& p : pts) {
    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

void Node::SetCanvasPosition(Vec2 p) {
  if (!parent_) {
    rect.anchoredPosition = p;
    return;
  }
  Vec2 inParent = parent_->LocalToCanvas().Inverse().Apply(p);
  // The pivot's place without its offset. If the pivot is at 30 with an offset of 10, the base is
  // 20, and reaching 50 takes an offset of 30.
  Vec2 base = rect.PivotInParent(parent_->LocalRect()) - rect.anchoredPosition;
  rect.anchoredPosition = inParent - base;
}

namespace {

class CloneMap : public NodeMap {
 public:
  std::unordered_map<const Node*, Node*> nodes;
  std::unordered_map<const Component*, Component*> comps;
  Node* Map(Node* original) const override {
    auto it = nodes.find(original);
    // A node outside the copied subtree maps to itself, so references to the outside stay as they
    // are.
    return it == nodes.end() ? original : it->second;
  }
  Component* MapComponent(Component* original) const override {
    auto it = comps.find(original);
    return it == comps.end() ? original : it->second;
  }
};

}  // namespace

struct NodeCloner {
static std::unique_ptr<Node> CopyTree(const Node& src, CloneMap& map) {
  auto copy = std::make_unique<Node>(src.name());
  copy->SetTag(src.tag());
  // The copy has no scene yet, so nothing is activated here.
  copy->SetActive(src.activeSelf());
  copy->rect = src.rect;
  map.nodes[&src] = copy.get();
  for (auto& c : src.components()) {
    auto cc = c->Clone();
    // A component that returns no clone is left out, and references to it keep the original.
    if (!cc) continue;
    map.comps[c.get()] = cc.get();
    copy->AttachComponent(std::move(cc));
  }
  for (auto& ch : src.children()) copy->AdoptChild(CopyTree(*ch, map), copy->childCount());
  return copy;
}
};

std::unique_ptr<Node> Node::CloneTree() const {
  CloneMap map;
  auto copy = NodeCloner::CopyTree(*this, map);
  // Only once the whole tree is copied, because a component may refer to a node that is copied
  // after it.
  for (auto& [orig, c] : map.comps) c->RemapReferences(map);
  return copy;
}

}  // namespace qe
