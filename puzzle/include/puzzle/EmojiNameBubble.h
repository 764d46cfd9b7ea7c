#pragma once
// A small bubble with a tile's name in plain words, over the board: for the
// tile under the mouse (hovering, no button down), a tile held for half a
// second (touch), or the tile under the keyboard's focus ring. It sits above
// the tile, or below it at the top of the window, and never covers it.
#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe
class ItemEmoji;

class EmojiNameBubble : public qe::Component {
 public:
  static constexpr double kHoldSeconds = 0.5;
  qe::Text* label = nullptr;  // a child of this node, sized with it
  qe::Node* canvas = nullptr; // the window's canvas: the bubble stays inside it

  void Update() override;
  // The tile whose name shows; null when none does.
  ItemEmoji* shownFor() const { return shownFor_; }

 private:
  ItemEmoji* Target();
  void Place(ItemEmoji* tile);

  ItemEmoji* shownFor_ = nullptr;
  ItemEmoji* held_ = nullptr;
  double heldSince_ = 0;
  bool hovering_ = false;  // the mouse moved since the last press
};
