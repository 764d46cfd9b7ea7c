/*
 * Shows the festival offer in a popup with texts, a picture and buttons, and unlocks the festival
 * stage when the player accepts. Both ways of showing it, with and without a no button, go through
 * Fill, which wires the yes button to the unlock, the caller's action and the closing. The date
 * window and the record of an offer already taken are separate questions: the showing methods do
 * not check them, so the caller decides. An unlock is written to the settings store and to the
 * stage flags in memory, and the stage's tile is then redrawn.
 */
#include "screens/FestivePopup.h"

#include "MenuShared.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "screens/StageItem.h"
#include "shell/PopupCommon.h"
#include "shell/Popups.h"

FestivePopup* FestivePopup::instance = nullptr;

void FestivePopup::Awake() { instance = this; }

void FestivePopup::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool FestivePopup::InWindow(const qe::LocalDateTime& t) {
  // True from 26 October to 3 November 2017, both days included; 25 October and 4 November fall
  // outside, as does every other year.
  return t.year == 2017 && ((t.month == 10 && t.day > 25) || (t.month == 11 && t.day < 4));
}

bool FestivePopup::InWindowNow() { return InWindow(qe::Clock::ToLocal(Global::now())); }

bool FestivePopup::Taken() {
  qe::SettingsStore* store = Global::Store();
  // The key's presence decides, not its value. Without a store the offer counts as not taken.
  return store && store->HasKey(kTakenKey);
}

void FestivePopup::Fill(const std::string& titleText, const std::string& topText, const std::string& sprite,
                        const std::string& spriteText, const std::string& bottomStr, Action yesAction,
                        int textHeight, const std::string& yesLabel, bool closeEnable) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, topText);
  popup::SizeText(popupText, kTextWidth, textHeight);
  if (icon) icon->sprite = sprite;
  popup::SetText(iconText, spriteText);
  popup::SetText(bottomText, bottomStr);
  popup::SetText(yesText, yesLabel);
  // The unlock is wired here whatever the caller passes, so yesAction only needs to hold what
  // should happen besides it.
  popup::Rewire(yesButton, {[this] { unlockfestivepopup(); }, std::move(yesAction), [this] { ClosePanel(); }});
  popup::SetClose(closeButton, closeEnable, [this] { ClosePanel(); });
}

void FestivePopup::setPopUpOk(const std::string& titleText, const std::string& topText, const std::string& sprite,
                              const std::string& spriteText, const std::string& bottomStr, Action yesAction,
                              int textHeight, const std::string& yesLabel, bool closeEnable) {
  // White is passed explicitly, so a tint from an earlier showing does not remain.
  setPopUpOk(qe::Color::White(), titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction),
             textHeight, yesLabel, closeEnable);
}

void FestivePopup::setPopUpOk(qe::Color bgColor, const std::string& titleText, const std::string& topText,
                              const std::string& sprite, const std::string& spriteText,
                              const std::string& bottomStr, Action yesAction, int textHeight,
                              const std::string& yesLabel, bool closeEnable) {
  Fill(titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction), textHeight, yesLabel,
       closeEnable);
  // Hidden on each showing, because setPopUp may have switched it on before; setPopUp in turn
  // switches it on again.
  if (noButton) noButton->node()->SetActive(false);
  if (popupBgImage) popupBgImage->color = bgColor;
  menus::PlayPopupClip();
}

void FestivePopup::setPopUp(const std::string& titleText, const std::string& topText, const std::string& sprite,
                            const std::string& spriteText, const std::string& bottomStr, Action yesAction,
                            Action noAction, int textHeight, const std::string& yesLabel, bool closeEnable) {
  Fill(titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction), textHeight, yesLabel,
       closeEnable);
  if (noButton) {
    noButton->node()->SetActive(true);
    // An empty noAction is skipped, and the panel still closes.
    noButton->SetListeners({[noAction] { if (noAction) noAction(); }, [this] { ClosePanel(); }});
  }
  menus::PlayPopupClip();
}

void FestivePopup::ClosePanel() {
  if (popup) popup->SetActive(false);
  menus::PlayButtonSound();
}

void FestivePopup::unlockfestivepopup() {
  // The id counts from 1 and the index from 0: id 5 gives index 4 and the key "stage4". An id out
  // of range returns before anything is stored or shown.
  const int index = festivalStageId - 1;
  if (index < 0 || index >= Global::MAX_STAGES) return;
  if (qe::SettingsStore* store = Global::Store()) {
    store->SetInt("stage" + std::to_string(index), 1);
    store->SetString(kTakenKey, kTakenValue);
    store->Save();
  }
  // Outside the store check, so the stage opens for this run even when there is no store to keep
  // it.
  Global::stageUnloacked[index] = true;
  Popups::WithImage("Congratulations!!", " Stage " + std::to_string(festivalStageId), menus::StageIcon(index),
                    Global::stageNames[index], "  is Unlocked!", [] {}, 80, "Cool", false);
  // The stage list may already hold this tile with its locked look, so it is refreshed directly.
  // Without a scene or a tile the unlock still stands.
  if (qe::Scene* s = scene())
    if (qe::Node* tile = s->Find(StageItem::TileName(index), true))
      if (auto* item = tile->GetComponent<StageItem>()) item->UpdateDisplay();
}
