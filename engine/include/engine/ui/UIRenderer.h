#pragma once
// Draws the scene: every active graphic in scene order, scroll views clipped.
#include <string>
#include <vector>

#include "engine/ui/RenderDevice.h"

namespace qe {

class Node;

class UIRenderer {
 public:
  static void Draw(Node* root, RenderDevice& device);
  // The device the UI measures text with (set by the backend).
  static RenderDevice* Device();
  static void SetDevice(RenderDevice* device);
  // Asks the device to decode ahead the pictures under `subtree` that show when
  // it does (the subtree itself may be hidden): call it for the screen the
  // player is likely to open next.
  static void Prefetch(Node* subtree);
  // The pictures (resource paths, sorted, each once) that show under `subtree`
  // when it does: what Prefetch asks for.
  static std::vector<std::string> Pictures(Node* subtree);
};

}  // namespace qe
