/*
 * Looks into the live menus for a script: one function finds the button to press on a stage tile,
 * the other describes the seasonal popup as JSON. Both go by what is active in the hierarchy at
 * the time of the call, so hidden widgets are treated as absent. Neither changes the menus.
 */
#include "MenuDriver.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "screens/FestivePopup.h"
#include "screens/StageMenu.h"
#include "screens/StageItem.h"

namespace menu {

// Checks the range, the list, the tile and its buttons in turn, and stops at the first failure
// with null and a reason in `why`. On success `why` is left untouched, so test the returned node
// and not the text.
qe::Node* StageTarget(int index, std::string& why) {
  const std::string target = "stage:" + std::to_string(index);
  if (index < 0 || index >= Global::MAX_STAGES) {
    why = target + ": stages are 0 to " + std::to_string(Global::MAX_STAGES - 1);
    return nullptr;
  }
  StageMenu* list = StageMenu::instance;
  if (!list || !list->node()->activeInHierarchy()) {
    why = target + ": the stage list is not showing";
    return nullptr;
  }
  qe::Node* tile = list->node()->FindDeep(StageItem::TileName(index));
  auto* item = tile ? tile->GetComponent<StageItem>() : nullptr;
  if (!item) {
    why = target + ": no tile for that stage";
    return nullptr;
  }
  // Returns the first visible button in this order, so play wins if several are showing.
  for (qe::Node* b : {item->playButton, item->replayButton, item->lockedButton})
    if (b && b->activeInHierarchy()) return b;
  why = target + ": the tile shows no button";
  return nullptr;
}

void ReportFestivePopup(nlohmann::json& popups) {
  FestivePopup* f = FestivePopup::instance;
  if (!f || !f->popup || !f->popup->activeInHierarchy()) return;
  // A missing label is reported as an empty string, so the entry keeps the same fields.
  auto text = [](qe::Text* t) { return t ? t->text : std::string(); };
  nlohmann::json buttons = nlohmann::json::array();
  for (qe::Button* b : {f->yesButton, f->noButton, f->closeButton})
    if (b && b->node()->activeInHierarchy()) {
      auto* label = b->node()->GetComponentInChildren<qe::Text>();
      buttons.push_back({{"name", b->node()->name()}, {"label", text(label)}, {"interactable", b->IsInteractable()}});
    }
  popups.push_back({{"class", "FestivePopup"},
                    {"title", text(f->popupTitleText)},
                    {"texts", {text(f->popupText), text(f->iconText), text(f->bottomText)}},
                    {"buttons", buttons}});
}

}  // namespace menu
