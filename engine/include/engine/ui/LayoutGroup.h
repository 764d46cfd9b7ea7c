#pragma once
// Places the active children of its node every frame before drawing.
// Horizontal: children side by side, centred as a row, each sized by its
// LayoutElement (preferred, else min, else its own size). Vertical: the same as
// a column, the first child on top. Grid: fixed cell size,
// a fixed column count, rows from the top, the block centred.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {

class Node;

class LayoutGroup : public Component {
 public:
  float padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
  virtual void Arrange() = 0;
  void Update() override { Arrange(); }
};

class HorizontalLayoutGroup : public Cloneable<HorizontalLayoutGroup, LayoutGroup> {
 public:
  float spacing = 0;
  bool controlChildHeight = false;  // stretch children to the row height
  void Arrange() override;
  // Total width the children ask for, spacing included.
  float PreferredWidth() const;
};

class VerticalLayoutGroup : public Cloneable<VerticalLayoutGroup, LayoutGroup> {
 public:
  float spacing = 0;
  void Arrange() override;
  // Total height the children ask for, spacing included.
  float PreferredHeight() const;
};

class GridLayoutGroup : public Cloneable<GridLayoutGroup, LayoutGroup> {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int columns = 6;
  void Arrange() override;
};

}  // namespace qe
