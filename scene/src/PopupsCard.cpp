/*
 * Makes the frame that the popups share and the small widgets placed on it. BuildCard nests owner,
 * popup panel and card, and returns their pointers in a Card for the caller to wire to a
 * controller. The scene nodes belong to the tree, so a Card can be dropped once its pointers are
 * copied.
 */
#include "PopupsCard.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "MenuWidgets.h"
#include "scene/UiFactory.h"

namespace popups {

namespace {

qe::Node* AddCardBody(qe::Node* popup, qe::Vec2 size) {
  qe::Node* card = ui::Box(popup, "card", {0, 0}, size);
  auto* img = ui::AddImage(card, "Art/UI/panel");
  // Slicing keeps the 64 unit corners unstretched, so one sprite serves cards of different sizes.
  img->type = qe::Image::Type::Sliced;
  img->border = 64;
  return card;
}

}  // namespace

Card BuildCard(qe::Node* canvas, const std::string& name, qe::Vec2 size) {
  Card c;
  c.owner = ui::Panel(canvas, name);
  c.popup = ui::Panel(c.owner, "popup");
  c.popup->SetActive(false);
  ui::AddImage(c.popup, "", {0.03f, 0.02f, 0.1f, 0.62f});  // dims and blocks the screen below
  c.card = AddCardBody(c.popup, size);
  // Placed from the card's top edge: a card of 640 by 560 gets a title 520 wide at y = 200 and a
  // cross at (274, 234).
  c.title = AddText(c.card, "popupTitleText", {0, size.y / 2 - 80}, {size.x - 120, 76}, 54,
                    qe::Color::Hex(kTitleColor));
  c.title->font = kTitleFont;
  c.title->bestFit = true;
  c.close = menu::CloseButton(c.card, "closeButton", {size.x / 2 - 46, size.y / 2 - 46});
  return c;
}

qe::Text* AddText(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size, int fontSize,
                  qe::Color color) {
  qe::Text* t = ui::AddLabel(ui::Box(parent, name, pos, size), "", fontSize, color, "Fonts/Lato-Bold");
  t->bestFit = true;
  t->minSize = 20;
  return t;
}

qe::Button* AddCardButton(qe::Node* card, const std::string& name, qe::Vec2 pos, const std::string& sprite,
                          const std::string& label) {
  return ui::AddButton(card, name, pos, {240, 100}, sprite, label, 44);
}

// Takes the button's first child without a check, so the label must stay first.
qe::Text* LabelOf(qe::Button* b) { return b->node()->child(0)->GetComponent<qe::Text>(); }

}  // namespace popups
