#pragma once
// One emoji tile: its pool holder, its name, where it is (pool or slot), and
// whether a hint placed (and locked) it.
#include <string>

#include "engine/Component.h"

namespace qe {
class AnimationPlayer;
class Node;
}  // namespace qe

enum class ItemState { Option = 0, Answer = 1 };

class ItemEmoji : public qe::Cloneable<ItemEmoji> {
 public:
  qe::Node* optionParent = nullptr;
  std::string itemName;
  ItemState state = ItemState::Option;
  int answerId = 0;
  bool isHint = false;
  qe::AnimationPlayer* animator = nullptr;

  void Awake() override;
  // The tile's "ItemAnimation" pop.
  void PlayAnim();
  void RemapReferences(const qe::NodeMap& map) override;
};
