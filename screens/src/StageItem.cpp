/*
 * Draws one stage tile and handles its buttons. The tile keeps no progress of its own: each redraw
 * reads the shared Global arrays, on enabling or when the stage menu broadcasts a message. Play
 * goes through the stage menu, replay first resets the stage, and a festive offer can unlock one
 * particular stage.
 */
#include "screens/StageItem.h"

#include "MenuShared.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "screens/FestivePopup.h"
#include "screens/StageMenu.h"
#include "shell/Popups.h"

namespace {

constexpr qe::Color Rgba(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

void Show(qe::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

// Ids count from 0 and names from 1, so id 0 is "Stage1 (1)". The stage menu finds tiles by this
// exact text.
std::string StageItem::TileName(int stageId) { return "Stage1 (" + std::to_string(stageId + 1) + ")"; }

void StageItem::OnEnable() { UpdateDisplay(); }

void StageItem::Start() {
  if (stageId > 0) PopupSet();
}

bool StageItem::OnMessage(std::string_view message, const std::any&) {
  // Other messages are reported as not handled.
  if (message != "UpdateDisplay") return false;
  UpdateDisplay();
  return true;
}

void StageItem::UpdateDisplay() {
  const bool selected = stageId == Global::stageNumber;
  Show(bg, selected);
  if (nameText) nameText->color = selected ? qe::Color::White() : Rgba(255, 255, 255, 200);
  if (levelText) levelText->color = selected ? Rgba(0, 0, 0, 255) : Rgba(0, 0, 0, 200);
  if (iConBg) iConBg->color = selected ? qe::Color::White() : Rgba(255, 255, 255, 155);

  const int counter = Global::levelNumber[stageId];
  std::string level = "Level: " + std::to_string(counter) + "/100";
  // Hidden first, so only the finished case has to turn it on.
  Show(replayButton, false);
  // The lock is tested before the counter: a locked stage shows its lock whatever its counter
  // says.
  if (!Global::stageUnloacked[stageId]) {
    Show(lockedButton, true);
    Show(playButton, false);
  } else if (counter > Global::MAXLEVELS_FOR_STAGE) {
    Show(replayButton, true);
    Show(lockedButton, false);
    Show(playButton, false);
    level = "Stage Complete!";
  } else {
    Show(playButton, true);
    Show(lockedButton, false);
  }
  if (levelText) levelText->text = level;
  if (nameText) nameText->text = "Stage " + std::to_string(stageId + 1) + "\n" + Global::stageNames[stageId];
}

// Sets the game type before the stage change, which can start the game at once when this stage is
// already selected.
void StageItem::PlayClicked() {
  if (GameMnager* gm = menus::Puzzle()) gm->gameType = "Single";
  if (StageMenu::instance) StageMenu::instance->ChangeStage(stageId);
}

std::string StageItem::ReplayQuestion(int stageId) {
  return " Please confirm if you would like to re-play Stage " + std::to_string(stageId + 1) +
         " from the beginning? Previous progress in this stage will be erased, however your coins and other "
         "stage progress wont be affected. ";
}

// Nothing is erased until the player says yes; the other answer does nothing.
void StageItem::RePlayClicked() {
  Popups::YesNo("Alert", ReplayQuestion(stageId), [this] { Replay(); }, [] {}, 300, "Yes", false, false);
}

// Resets the stage to level 1, raises its count and clears its stars, then saves before play
// begins. The raised count matters because the counter alone no longer shows that the stage was
// completed.
void StageItem::Replay() {
  Global::levelNumber[stageId] = 1;
  Global::IncreaseStageCount(stageId);
  Global::ResetStageStars(stageId);
  Global::SaveData();  // commits the counter, the count and the star total together
  UpdateDisplay();
  PlayClicked();
}

void StageItem::unLockClicked() {
  FestivePopup* festive = FestivePopup::instance;
  // The festive stage is numbered from 1, unlike stageId. A tile outside the offer ignores the tap
  // on its lock.
  if (festive && festive->festivalStageId == stageId + 1 && FestivePopup::InWindowNow()) PopupSet();
}

// Shared by Start and the lock button, so it checks everything itself: the offer exists, was not
// taken, names this stage, is within its dates, and the stage is still locked. The callback
// redraws the tile.
void StageItem::PopupSet() {
  FestivePopup* festive = FestivePopup::instance;
  if (!festive || FestivePopup::Taken() || festive->festivalStageId != stageId + 1) return;
  if (!FestivePopup::InWindowNow() || Global::stageUnloacked[stageId]) return;
  festive->setPopUpOk(qe::Color{1, 178 / 255.f, 97 / 255.f, 1}, "Happy Halloween!",
                      " Celebrate Halloween week,\n with a free unlock of Stage 12! ", menus::StageIcon(stageId),
                      "Spooky!", "", [this] { UpdateDisplay(); }, 150, "Free Unlock!", true);
}
