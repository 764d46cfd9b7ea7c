/*
 * Places a node's active children in a centred row, a centred column or a grid that starts at the
 * top. Each Arrange works in the parent's local rect, whose origin is the pivot, then subtracts
 * the rect's centre because children are anchored to the middle. Sizes come from ChildSize, except
 * in the grid, where cellSize rules. Positions are rebuilt from scratch on each call, in child
 * order.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/ui/LayoutElement.h"

namespace qe {

namespace {

bool Laid(const Node* ch) {
  if (!ch->activeSelf()) return false;
  auto* le = ch->GetComponent<LayoutElement>();
  return !(le && le->ignoreLayout);
}

// Preferred size wins over minimum, and a negative value means unset, so 0 is a real size. With
// neither set, the current sizeDelta stands.
Vec2 ChildSize(const Node* ch) {
  Vec2 s = ch->rect.sizeDelta;
  if (auto* le = ch->GetComponent<LayoutElement>()) {
    if (le->preferredWidth >= 0) s.x = le->preferredWidth;
    else if (le->minWidth >= 0) s.x = le->minWidth;
    if (le->preferredHeight >= 0) s.y = le->preferredHeight;
    else if (le->minHeight >= 0) s.y = le->minHeight;
  }
  return s;
}

// Children are placed by their centre: anchors and pivot at the middle.
void PlaceCentre(Node* ch, Vec2 centre, Vec2 size) {
  ch->rect.anchorMin = ch->rect.anchorMax = {0.5f, 0.5f};
  ch->rect.sizeDelta = size;
  // The pivot is kept and the position makes up for it: at width 100 and pivot.x 0, x moves 50
  // left of the centre.
  ch->rect.anchoredPosition = centre + Vec2{(ch->rect.pivot.x - 0.5f) * size.x,
                                            (ch->rect.pivot.y - 0.5f) * size.y};
}

}  // namespace

float HorizontalLayoutGroup::PreferredWidth() const {
  float w = 0;
  int n = 0;
  for (auto& ch : node()->children()) {
    if (!Laid(ch.get())) continue;
    w += ChildSize(ch.get()).x;
    ++n;
  }
  return w + spacing * std::max(0, n - 1) + padLeft + padRight;
}

void HorizontalLayoutGroup::Arrange() {
  Rect r = node()->LocalRect();
  float total = PreferredWidth() - padLeft - padRight;
  // Shares the spare width equally: two 100-wide children with spacing 10 take 210, so in 300
  // without padding the row starts 45 in. A row that is too wide sticks out evenly at both ends.
  float x = r.x + padLeft + (r.w - padLeft - padRight - total) / 2;
  float cy = r.y + padBottom + (r.h - padTop - padBottom) / 2;
  // Local rect is relative to the pivot; anchored positions are relative to the
  // parent's centre when anchors sit in the middle.
  Vec2 centreOffset{r.x + r.w / 2, r.y + r.h / 2};
  for (auto& ch : node()->children()) {
    if (!Laid(ch.get())) continue;
    Vec2 s = ChildSize(ch.get());
    if (controlChildHeight) s.y = r.h - padTop - padBottom;
    PlaceCentre(ch.get(), Vec2{x + s.x / 2, cy} - centreOffset, s);
    x += s.x + spacing;
  }
}

float VerticalLayoutGroup::PreferredHeight() const {
  float h = 0;
  int n = 0;
  for (auto& ch : node()->children()) {
    if (!Laid(ch.get())) continue;
    h += ChildSize(ch.get()).y;
    ++n;
  }
  return h + spacing * std::max(0, n - 1) + padTop + padBottom;
}

void VerticalLayoutGroup::Arrange() {
  Rect r = node()->LocalRect();
  float total = PreferredHeight() - padTop - padBottom;
  // y is the top edge of the next child and walks down, starting below half of the spare height.
  float y = r.y + r.h - padTop - (r.h - padTop - padBottom - total) / 2;
  float cx = r.x + padLeft + (r.w - padLeft - padRight) / 2;
  Vec2 centreOffset{r.x + r.w / 2, r.y + r.h / 2};
  for (auto& ch : node()->children()) {
    if (!Laid(ch.get())) continue;
    Vec2 s = ChildSize(ch.get());
    PlaceCentre(ch.get(), Vec2{cx, y - s.y / 2} - centreOffset, s);
    y -= s.y + spacing;
  }
}

void GridLayoutGroup::Arrange() {
  Rect r = node()->LocalRect();
  std::vector<Node*> items;
  for (auto& ch : node()->children())
    if (Laid(ch.get())) items.push_back(ch.get());
  int cols = std::max(1, columns);
  int rows = (int(items.size()) + cols - 1) / cols;
  // Two items in a four-column grid are centred as two columns, while a short last row still
  // starts at the left.
  int usedCols = std::min<int>(cols, int(items.size()));
  float blockW = usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
  float left = r.x + padLeft + (r.w - padLeft - padRight - blockW) / 2;
  float top = r.y + r.h - padTop;
  Vec2 centreOffset{r.x + r.w / 2, r.y + r.h / 2};
  (void)rows;
  for (size_t i = 0; i < items.size(); ++i) {
    // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
    int row = int(i) / cols, col = int(i) % cols;
    Vec2 c{left + col * (cellSize.x + spacing.x) + cellSize.x / 2,
           top - row * (cellSize.y + spacing.y) - cellSize.y / 2};
    PlaceCentre(items[i], c - centreOffset, cellSize);
  }
}

}  // namespace qe
