#pragma once
// One emoji tile: its pool holder, its name, where it is (pool or slot), and
// whether a hint placed (and locked) it. Final: every tile looks it up every
// frame (see Node::GetComponent).
#include <string>

#include "engine/Component.h"

namespace qe {
class AnimationPlayer;
class Node;
}  // namespace qe

enum class ItemState { Option = 0, Answer = 1 };

class ItemEmoji final : public qe::Cloneable<ItemEmoji> {
 public:
  qe::Node* optionParent = nullptr;
  std::string itemName;
  ItemState state = ItemState::Option;
  int answerId = 0;
  bool isHint = false;
  qe::AnimationPlayer* animator = nullptr;
  // Bumped every time the tile is picked up, taken out of a slot or sent
  // somewhere: a flight that finds it changed has been overtaken and lands nothing.
  int move = 0;
  int flightTween = 0;  // the tween carrying the tile on its current flight, 0 for none

  void Awake() override;
  // The tile's "ItemAnimation" pop.
  void PlayAnim();
  void RemapReferences(const qe::NodeMap& map) override;
};
