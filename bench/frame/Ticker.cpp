/*
 * Blends a tenth of each update's sum over active children into a decaying checksum.
 */
#include "Ticker.h"

#include "engine/Node.h"

void Ticker::Update() {
  float sum = 0;
  for (const auto& child : node()->children())
    if (child->activeSelf()) sum += child->rect.anchoredPosition.x + child->rect.scale.y;
  checksum_ = 0.9f * checksum_ + 0.1f * sum;
}
