#pragma once
// PlatformSpecicfic: shows or hides a list of objects at once, the widgets that
// only one kind of device has.
#include <vector>

namespace qe {
class Node;
}

class PlatformSpecicfic {
 public:
  // Null entries are skipped; a null list does nothing.
  static void SetActive(const std::vector<qe::Node*>* objects, bool active);
};
