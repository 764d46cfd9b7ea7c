#pragma once
// An on/off switch. `graphic` (a child node) is shown while on; listeners get the
// new state when a click or SetIsOn changes it.
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace qe {

class Node;

class Toggle : public Cloneable<Toggle, Selectable> {
 public:
  Node* graphic = nullptr;
  Node* offGraphic = nullptr;  // shown while off, when set
  std::vector<std::function<void(bool)>> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  void OnPointerUp(Vec2 p, bool inside) override;
  void Awake() override { Refresh(); }
  void RemapReferences(const NodeMap& map) override;

 private:
  void Refresh();
  bool isOn_ = true;
};

}  // namespace qe
