#pragma once
// One avatar of the guest panel's grid; its avatar number is its index among
// its siblings. The chosen one holds the shared highlight marker.
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
}

class SelectEmoji : public qe::Cloneable<SelectEmoji> {
 public:
  qe::Node* highletsprite = nullptr;
  std::string myNumber;

  void OnEnable() override;
  void Update() override;
  // A tap on this avatar.
  void OnTap();
  int AvatarNumber() const;

 private:
  void Highlight();
};
