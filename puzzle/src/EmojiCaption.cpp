#include "puzzle/EmojiCaption.h"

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
  if (show && label && shownFor_ != item->itemName) {
    shownFor_ = item->itemName;
    label->text = EmojiNames::Readable(item->itemName);
  }
}

void EmojiCaption::RemapReferences(const qe::NodeMap& map) {
  band = map.Map(band);
  label = map.MapAs(label);
}
