// The seasonal offer popup: a coloured card with a title, a message, the stage
// picture with its caption, and the unlock button.
#include "MenuStageList.h"
#include "MenuWidgets.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "screens/FestivePopup.h"
#include "shell/PopupEscape.h"

namespace {

// Makes an empty, outlined label that shrinks to fit its box, so the font size given is an upper
// limit for whatever text is set later.
qe::Text* Label(qe::Node* card, const std::string& name, qe::Vec2 pos, qe::Vec2 size, int fontSize) {
  qe::Text* t = ui::AddLabel(ui::Box(card, name, pos, size), "", fontSize);
  t->outline = {0.3f, 0.1f, 0, 0.35f};
  t->bestFit = true;
  return t;
}

void AddButtons(FestivePopup* f, qe::Node* card) {
  f->yesButton = ui::AddButton(card, "yesButton", {0, -300}, {360, 116}, "Art/UI/button_green", "", 46);
  f->yesText = f->yesButton->node()->GetComponentInChildren<qe::Text>();
  f->yesText->node()->SetName("yesText");
  // Shares the spot of the yes button and starts hidden. Showing both means moving them apart
  // first.
  f->noButton = ui::AddButton(card, "noButton", {0, -300}, {220, 116}, "Art/UI/button_red", "No", 46);
  f->noButton->node()->SetActive(false);
  // The card is 640 by 800, so this centre lies 48 units in from its right and top edges.
  f->closeButton = menu::CloseButton(card, "closeButton", {272, 352});
}

}  // namespace

// The component sits on the root, which stays active, while only the inner popup is switched on
// and off. FestivePopup therefore stays awake while no offer is showing, whereas the back-key
// handler on the inner node is active only with the popup.
void BuildFestivePopup(qe::Node* canvas) {
  qe::Node* root = ui::Panel(canvas, "FestivePopup");
  auto* f = root->AddComponent<FestivePopup>();
  f->popup = ui::Panel(root, "popup");
  f->popup->SetActive(false);
  f->popup->AddComponent<PopupEscape>();  // the back key closes the offer, not the list under it
  menu::Dim(f->popup);
  qe::Node* card = ui::Box(f->popup, "popupBgImage", {0, 20}, {640, 800});
  f->popupBgImage = menu::Card(card);
  f->popupTitleText = Label(card, "popupTitleText", {0, 300}, {520, 90}, 58);
  f->popupText = Label(card, "popupText", {0, 175}, {FestivePopup::kTextWidth, 150}, 36);
  qe::Node* pic = ui::Box(card, "iconFrame", {0, -10}, {230, 230});
  ui::AddImage(pic, "Art/UI/answer_slot_normal", {1, 1, 1, 0.55f});
  // The picture starts without a sprite and the labels without text; they are filled for each
  // offer through the fields set here.
  f->icon = ui::AddImage(ui::Box(pic, "icon", {0, 0}, {210, 210}), "");
  f->icon->preserveAspect = true;
  f->iconText = Label(card, "iconText", {0, -155}, {500, 60}, 46);
  f->bottomText = Label(card, "bottomText", {0, -210}, {FestivePopup::kTextWidth, 50}, 34);
  AddButtons(f, card);
}
