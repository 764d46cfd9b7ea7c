#include "puzzle/EmojiCaption.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "puzzle/EmojiNames.h"
#include "puzzle/ItemEmoji.h"

void EmojiCaption::Update() {
  auto* item = node()->GetComponent<ItemEmoji>();
  if (!band || !item) return;
  const bool show = EmojiNames::ShownUnderTiles() && item->state == ItemState::Option &&
                    node()->parent() == item->optionParent;
  if (band->activeSelf() != show) band->SetActive(show);
  const float width = node()->rect.sizeDelta.x;
  if (show && label && (shownFor_ != item->itemName || fittedWidth_ != width)) {
    shownFor_ = item->itemName;
    fittedWidth_ = width;
    label->text = EmojiNames::Readable(item->itemName);
    FitLines(width);
  }
}

// One line for a short name; a long one ("see-no-evil monkey") wraps onto a
// second line that hangs lower, rather than shrinking past reading. Sizes
// follow the tile's width, so a wide board's larger tiles get larger names.
void EmojiCaption::FitLines(float tileWidth) {
  constexpr size_t kOneLine = 14;    // characters that fit the band at the caption's size
  constexpr float kTile = 84;        // the pool tile the sizes below are for
  constexpr float kLine = 26, kSecond = 16, kFont = 15;
  const float k = std::max(1.f, tileWidth / kTile);
  const bool two = label->text.size() > kOneLine && label->text.find(' ') != std::string::npos;
  label->wrap = two;
  label->fontSize = int(std::lround(kFont * k));
  band->rect.sizeDelta.y = (two ? kLine + kSecond : kLine) * k;
  band->rect.anchoredPosition.y = -4 * k - (two ? kSecond * k / 2 : 0);
}

void EmojiCaption::RemapReferences(const qe::NodeMap& map) {
  band = map.Map(band);
  label = map.MapAs(label);
}
