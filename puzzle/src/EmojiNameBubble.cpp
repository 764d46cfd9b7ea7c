#include "puzzle/EmojiNameBubble.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "puzzle/EmojiNames.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"

namespace {

constexpr float kGap = 10;      // between the tile and the bubble
constexpr float kHeight = 52;
constexpr float kPadding = 36;  // both sides of the text together

// The tile in a holder or slot the keyboard focus is on.
ItemEmoji* TileIn(qe::Node* n) {
  if (!n) return nullptr;
  for (auto& ch : n->children())
    if (auto* item = ch->GetComponent<ItemEmoji>(); item && ch->activeSelf()) return item;
  return nullptr;
}

}  // namespace

ItemEmoji* EmojiNameBubble::Target() {
  GameMnager* gm = GameMnager::instance;
  if (!gm || !gm->node()->activeInHierarchy() || gm->isPaused || gm->isGameOver || gm->PlayCovered()) return nullptr;
  const qe::Input& in = qe::Input::Get();
  // The mouse and the keys take turns: whichever was used last names its tile.
  if (in.pointerMoved) hovering_ = true;
  if (in.pointerDown || !in.keys.empty()) hovering_ = false;
  // Held: the tile in the hand, once it has stayed there half a second.
  if (gm->beingDraged != held_) {
    held_ = gm->beingDraged;
    heldSince_ = scene()->clock().time();
  }
  if (held_ && in.pointerHeld) return scene()->clock().time() - heldSince_ >= kHoldSeconds ? held_ : nullptr;
  if (hovering_) {
    qe::Collider2D* hit = in.pointerHeld ? nullptr : qe::Physics2D::OverlapPoint(*scene(), in.pointer, "Emoji");
    return hit ? hit->node()->GetComponent<ItemEmoji>() : nullptr;
  }
  if (qe::KeyboardFocus* kf = qe::KeyboardFocus::instance; kf && kf->ringShown()) return TileIn(kf->focused());
  return nullptr;
}

void EmojiNameBubble::Place(ItemEmoji* tile) {
  const std::string name = EmojiNames::Readable(tile->itemName);
  if (label->text != name) label->text = name;
  float width = float(name.size()) * label->fontSize * 0.55f;
  if (qe::RenderDevice* device = qe::UIRenderer::Device()) width = label->PreferredSize(*device).x;
  const qe::Rect area = canvas ? canvas->CanvasRect() : qe::Rect{0, 0, 720, 1280};
  width = std::clamp(width + kPadding, 120.f, area.w - 20);
  const qe::Rect t = tile->node()->CanvasRect();
  float y = t.y + t.h + kGap + kHeight / 2;                           // above the tile
  if (y + kHeight / 2 > area.y + area.h - 4) y = t.y - kGap - kHeight / 2;  // no room: below it
  const float x = std::clamp(t.Center().x, area.x + width / 2 + 6, area.x + area.w - width / 2 - 6);
  node()->rect.sizeDelta = {width, kHeight};
  node()->SetCanvasPosition({x, y});
  if (node()->parent() && node()->parent()->child(node()->parent()->childCount() - 1) != node())
    node()->SetAsLastSibling();
}

void EmojiNameBubble::Update() {
  ItemEmoji* tile = label ? Target() : nullptr;
  shownFor_ = tile;
  for (auto& ch : node()->children())
    if (ch->activeSelf() != (tile != nullptr)) ch->SetActive(tile != nullptr);
  if (tile) Place(tile);
}
