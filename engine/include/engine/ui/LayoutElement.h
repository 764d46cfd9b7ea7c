#pragma once
// Size wishes of a layout group's child. Negative values mean "not set".
// Final: layout groups look it up on every child every frame (see GetComponent).
#include "engine/Component.h"

namespace qe {

class LayoutElement final : public Cloneable<LayoutElement> {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
};

}  // namespace qe
