#pragma once
// The name written under a pool tile while "Show emoji names" is on: a small
// label on a dark band along the tile's lower edge, shown while the tile rests
// in its holder (not in a slot, not in the hand or on its way).
#include <string>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class EmojiCaption : public qe::Cloneable<EmojiCaption> {
 public:
  qe::Node* band = nullptr;  // the caption's node, a child of the tile
  qe::Text* label = nullptr;

  void Update() override;
  void RemapReferences(const qe::NodeMap& map) override;

 private:
  void FitLines(float tileWidth);
  std::string shownFor_;
  float fittedWidth_ = 0;
};
