/*
 * Describes the popups now on screen as a JSON array. VisiblePopups asks each controller's static
 * instance for its panel and texts, and Add appends an entry only if that panel is really showing.
 * Nothing is changed, so it can be called at any moment, even before the popups exist.
 */
#include "PopupsReport.h"

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/GenaricPopup.h"
#include "shell/PopupBigImage.h"
#include "shell/PopupCoins.h"
#include "shell/PopupPanel.h"
#include "shell/PopupText.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"

namespace popups {

namespace {

// A missing text gives an empty string, so the JSON field is always present.
std::string TextOf(const qe::Text* t) { return t ? t->text : std::string(); }

// Null and hidden texts are left out, but a visible empty one is kept as "". Positions in the
// result therefore do not identify the field.
nlohmann::json Texts(std::initializer_list<const qe::Text*> texts) {
  nlohmann::json out = nlohmann::json::array();
  for (const qe::Text* t : texts)
    if (t && t->node()->activeInHierarchy()) out.push_back(t->text);
  return out;
}

// The visible buttons of the popup, by their labels.
nlohmann::json Buttons(const qe::Node* popup) {
  std::vector<qe::Button*> buttons;
  // The false leaves inactive buttons out. Visible ones that cannot be pressed stay in, marked by
  // `interactable`.
  popup->GetComponentsInChildren(buttons, false);
  nlohmann::json out = nlohmann::json::array();
  for (qe::Button* b : buttons) {
    auto* label = b->node()->GetComponentInChildren<qe::Text>();
    out.push_back({{"name", b->node()->name()}, {"label", TextOf(label)}, {"interactable", b->IsInteractable()}});
  }
  return out;
}

// Tests the whole parent chain, so a popup under a hidden node is not reported. The title, unlike
// the texts, is given even when its own node is hidden.
void Add(nlohmann::json& out, const char* cls, const qe::Node* popup, const qe::Text* title,
         std::initializer_list<const qe::Text*> texts) {
  if (!popup || !popup->activeInHierarchy()) return;
  out.push_back({{"class", cls}, {"title", TextOf(title)}, {"texts", Texts(texts)}, {"buttons", Buttons(popup)}});
}

}  // namespace

// The order is fixed by this function and says nothing about which popup is on top. Popups without
// a title field pass null and report "".
nlohmann::json VisiblePopups() {
  nlohmann::json out = nlohmann::json::array();
  if (auto* p = PopupBigImage::instance) Add(out, "PopupBigImage", p->popup, p->popupTitleText, {p->popupText, p->bottomText});
  if (auto* p = PopupCoins::instance) Add(out, "PopupCoins", p->popup, p->popupTitleText, {p->popupText, p->iconText});
  if (auto* p = PopupWithImage::instance)
    Add(out, "PopupWithImage", p->popup, p->popupTitleText, {p->popupText, p->iconText, p->bottomText});
  if (auto* p = GenaricPopup::instance) Add(out, "GenaricPopup", p->popup, p->popupTitleText, {p->popupText});
  if (auto* p = PopupPanel::popupPanel) Add(out, "PopupPanel", p->popupObject, nullptr, {p->popupText});
  if (auto* p = PopupYesNo::instance) Add(out, "PopupYesNo", p->popup, p->popupTitleText, {p->popupText});
  if (auto* p = PopupText::instance) Add(out, "PopupText", p->popup, nullptr, {p->popupText});
  return out;
}

}  // namespace popups
