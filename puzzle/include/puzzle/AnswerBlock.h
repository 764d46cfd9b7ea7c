#pragma once
// One answer slot: the tile in it (or none) and the slot's node.
class ItemEmoji;
namespace qe {
class Node;
}

struct AnswerBlock {
  ItemEmoji* item = nullptr;
  qe::Node* blockTrans = nullptr;
  bool isHint = false;  // kept for the record; the tile's own flag is what counts
};
