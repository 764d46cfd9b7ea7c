#pragma once
// A button: an ordered list of click listeners that callers may replace as a
// whole, and an interactable flag. A click is a press and release inside it.
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace qe {

class Button : public Cloneable<Button, Selectable> {
 public:
  using Listener = std::function<void()>;

  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void SetListeners(std::vector<Listener> ls) { listeners_ = std::move(ls); }
  size_t listenerCount() const { return listeners_.size(); }

  // Runs the listeners in order (as a click does), when interactable.
  void Click();
  void OnPointerUp(Vec2 p, bool inside) override;

 private:
  std::vector<Listener> listeners_;
};

}  // namespace qe
