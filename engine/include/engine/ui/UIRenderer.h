#pragma once
// Draws the scene: every active graphic in scene order, scroll views clipped.
#include "engine/ui/RenderDevice.h"

namespace qe {

class Node;

class UIRenderer {
 public:
  static void Draw(Node* root, RenderDevice& device);
  // The device the UI measures text with (set by the backend).
  static RenderDevice* Device();
  static void SetDevice(RenderDevice* device);
  // Asks the device to decode ahead every picture under `subtree` (shown or
  // not): call it for the screen the player is likely to open next.
  static void Prefetch(Node* subtree);
};

}  // namespace qe
