/*
 * The base of what can be attached to a Node. Sequences and delayed calls are kept by the scene;
 * the methods here pass them on with this component as the owner. Without a node in a scene,
 * requests have no effect and questions are answered with false.
 */
#include "engine/Component.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

Component::~Component() = default;

Scene* Component::scene() const { return node_ ? node_->scene() : nullptr; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Reached only on a real change; outside a scene the flag is just stored.
  if (Scene* s = scene()) s->OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && node_->activeInHierarchy() && !destroyed_;
}

void Component::StartSequence(Sequence body, std::string name) {
  Scene* s = scene();
  // The node must be active but the component need not be enabled. A scene implies a node, so
  // node_ can be used without a test.
  if (!s || !node_->activeInHierarchy() || destroyed_) {
    LogWarning("sequence '" + name + "' not started: " +
               (node_ ? node_->Path() : std::string("detached component")) + " is inactive");
    return;
  }
  s->StartSequence(this, std::move(body), std::move(name));
}

void Component::StopSequence(std::string_view name) {
  if (Scene* s = scene()) s->StopSequences(this, name, false);
}

void Component::StopAllSequences() {
  // The flag asks for all of them; the empty name is only a filler.
  if (Scene* s = scene()) s->StopSequences(this, {}, true);
}

bool Component::IsSequenceRunning(std::string_view name) const {
  Scene* s = scene();
  return s && s->IsSequenceRunning(this, name);
}

void Component::Invoke(std::string name, double delay, std::function<void()> fn) {
  // The rate of -1 marks a call made once, where InvokeRepeating passes its interval.
  if (Scene* s = scene()) s->AddInvoke(this, std::move(name), delay, -1, std::move(fn));
}

void Component::InvokeRepeating(std::string name, double delay, double rate,
                                std::function<void()> fn) {
  if (Scene* s = scene()) s->AddInvoke(this, std::move(name), delay, rate, std::move(fn));
}

void Component::CancelInvoke() {
  if (Scene* s = scene()) s->CancelInvokes(this, {}, true);
}

void Component::CancelInvoke(std::string_view name) {
  if (Scene* s = scene()) s->CancelInvokes(this, name, false);
}

bool Component::IsInvoking(std::string_view name) const {
  Scene* s = scene();
  return s && s->IsInvoking(this, name);
}

}  // namespace qe
