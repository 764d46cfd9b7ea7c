/*
 * Builds the two reward popups and the coin header strip. The popups follow the common card
 * pattern: a controller on the owner node receives the texts, icon and buttons of a panel that
 * starts hidden. The header is made by hand instead, because it is anchored to the top of the
 * canvas rather than centred, and it is switched off while being wired so that its component wakes
 * with its fields set.
 */
#include "PopupsCard.h"
#include "PopupsParts.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "shell/Header.h"
#include "shell/PopupBigImage.h"
#include "shell/PopupCoins.h"
#include "shell/PopupEscape.h"

namespace popups {

namespace {

constexpr unsigned kGold = 0xE8A21B;

// A hidden coin for the controller to use as its pattern. It takes no taps, so coins passing over
// a button do not block it.
qe::Node* CoinTemplate(qe::Node* parent) {
  qe::Node* coin = ui::Box(parent, "coinObject", {0, 0}, {72, 72});
  ui::AddImage(coin, "Art/UI/coin")->raycastTarget = false;
  coin->SetActive(false);
  return coin;
}

}  // namespace

void BuildBigImage(qe::Node* canvas) {
  Card c = BuildCard(canvas, "PopupBigImage", {640, 700});
  c.popup->AddComponent<PopupEscape>()->ihaveAnimation = true;  // hides itself when the coins have landed
  auto* p = c.owner->AddComponent<PopupBigImage>();
  p->popup = c.popup;
  p->popupBgImage = c.card->GetComponent<qe::Image>();
  p->popupTitleText = c.title;
  p->popupText = AddText(c.card, "popupText", {0, 175}, {595, 100}, 38);
  qe::Node* icon = ui::Box(c.card, "icon", {0, 20}, {190, 190});
  p->icon = ui::AddImage(icon, "EmojisNew/wrapped_gift");
  p->icon->preserveAspect = true;
  p->icon->raycastTarget = false;
  p->bottomText = AddText(c.card, "bottomText", {0, -125}, {560, 76}, 54, qe::Color::Hex(kGold));
  p->yesButton = AddCardButton(c.card, "yesButton", {0, -250}, "Art/UI/button_green", "OK");
  p->noButton = AddCardButton(c.card, "noButton", {-140, -250}, "Art/UI/button_red", "No");
  // Yes is centred and no would overlap it: at 240 wide they span -120 to 120 and -260 to -20. So
  // no starts hidden, and so does the cross, though the controller still receives both.
  p->noButton->node()->SetActive(false);
  c.close->node()->SetActive(false);
  p->yesText = LabelOf(p->yesButton);
  p->closeButton = c.close;
  p->coinObject = CoinTemplate(c.card);
}

void BuildCoins(qe::Node* canvas) {
  Card c = BuildCard(canvas, "PopupCoins", {640, 640});
  c.popup->AddComponent<PopupEscape>();
  auto* p = c.owner->AddComponent<PopupCoins>();
  p->popup = c.popup;
  p->popupTitleText = c.title;
  p->popupText = AddText(c.card, "popupText", {0, 150}, {595, 90}, 38);
  qe::Node* icon = ui::Box(c.card, "icon", {0, 10}, {150, 150});
  p->icon = ui::AddImage(icon, "Art/UI/coin");
  p->icon->preserveAspect = true;
  p->icon->raycastTarget = false;
  p->iconText = AddText(c.card, "iconText", {0, -115}, {300, 80}, 64, qe::Color::Hex(kGold));
  p->yesButton = AddCardButton(c.card, "yesButton", {0, -225}, "Art/UI/button_green", "Collect");
  p->yesText = LabelOf(p->yesButton);
  p->closeButton = c.close;
  // The cross goes through the controller's ClosePanel rather than hiding the panel directly.
  c.close->SetListeners({[p] { p->ClosePanel(); }});
}

qe::Node* BuildHeader(qe::Node* canvas) {
  // A strip along the top; its coin box sits where the game panel's own does,
  // so over play the two read as one.
  qe::Node* header = canvas->AddChild("Header");
  header->SetActive(false);
  // Anchored to both top corners with a width delta of 0, the strip always spans the canvas; the
  // top pivot makes its 110 units hang downwards.
  header->rect.anchorMin = {0, 1};
  header->rect.anchorMax = {1, 1};
  header->rect.pivot = {0.5f, 1};
  header->rect.sizeDelta = {0, 110};
  qe::Node* box = header->AddChild("coinHeaderTrans");
  // Anchor and pivot both sit at the right edge, so the box stays 20 units from it whatever the
  // canvas width.
  box->rect.anchorMin = box->rect.anchorMax = {1, 0.5f};
  box->rect.pivot = {1, 0.5f};
  box->rect.anchoredPosition = {-20, 0};
  box->rect.sizeDelta = {230, 72};
  auto* boxImage = ui::AddImage(box, "Art/UI/coin_box");
  boxImage->preserveAspect = true;
  boxImage->raycastTarget = false;
  // A bare marker without an image; only its position matters, at the left end of the box.
  qe::Node* target = ui::Box(box, "coinPosition", {-88, 0}, {10, 10});
  qe::Text* text = ui::AddLabel(ui::Box(box, "coinText", {6, 0}, {120, 60}), "0", 38);
  auto* h = header->AddComponent<Header>();
  h->coinHeaderTrans = box;
  h->coinPosition = target;
  h->coinText = text;
  header->SetActive(true);  // wakes: registers itself and hides again
  return header;
}

}  // namespace popups
