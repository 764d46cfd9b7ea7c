#pragma once
// Shows or hides a list of objects at once (platform-only widgets).
#include <vector>

namespace qe {
class Node;
}

class PlatformSpecicfic {
 public:
  // Null entries are skipped; a null list does nothing.
  static void SetActive(const std::vector<qe::Node*>* objects, bool active);
};
