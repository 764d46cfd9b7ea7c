/*
 * Works out a tile's look afresh on each update from the ItemEmoji on its node: a hint in the
 * Answer state gets the locked color and badge, and the tile being dragged lifts its shadow.
 */
#include "puzzle/TileLook.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "puzzle/TileShadow.h"

void TileLook::Update() {
  auto* item = node()->GetComponent<ItemEmoji>();
  const bool locked = item && item->isHint && item->state == ItemState::Answer;
  if (plate) plate->color = locked ? lockedColor : plainColor;
  if (lockBadge && lockBadge->activeSelf() != locked) lockBadge->SetActive(locked);
  if (shadow) shadow->lifted = item && GameMnager::instance && GameMnager::instance->beingDraged == item;
}

void TileLook::RemapReferences(const qe::NodeMap& map) {
  plate = map.MapAs(plate);
  lockBadge = map.Map(lockBadge);
  shadow = map.MapAs(shadow);
}
