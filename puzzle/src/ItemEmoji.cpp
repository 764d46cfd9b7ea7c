/*
 * Plays a tile's animation if its node has a player, and remaps the tile's references through a
 * node map.
 */
#include "puzzle/ItemEmoji.h"

#include "engine/AnimationPlayer.h"
#include "engine/Node.h"

void ItemEmoji::Awake() { animator = node()->GetComponent<qe::AnimationPlayer>(); }

void ItemEmoji::PlayAnim() {
  if (animator) animator->Play("ItemAnimation");
}

void ItemEmoji::RemapReferences(const qe::NodeMap& map) {
  optionParent = map.Map(optionParent);
  animator = map.MapAs(animator);
}
