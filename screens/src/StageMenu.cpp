/*
 * Controls the stage list: it scrolls to the current stage, highlights a choice for a moment and
 * then enters the game. Opening sets a rough scroll position, and the first update after it brings
 * the exact tile into view. A flag blocks further taps while the highlight runs, and closing
 * clears it.
 */
#include "screens/StageMenu.h"

#include "screens/StageItem.h"

#include "MenuShared.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

StageMenu* StageMenu::instance = nullptr;

void StageMenu::Awake() { instance = this; }

void StageMenu::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// 1 is the top. With 14 stages, stage 7 gives 1 - 7 / 14 = 0.5; the result stays above 0 even for
// the last stage.
float StageMenu::ScrollPositionFor(int stageNumber) {
  return 1.0f - float(stageNumber) / float(Global::MAX_STAGES);
}

void StageMenu::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { CloseStagePopup(); }, node());
  if (GameMnager* gm = menus::Puzzle(); gm && gm->gameBgImage) gm->gameBgImage->sprite = gm->stageMenuBg;
  if (scroolView) scroolView->SetVerticalNormalizedPosition(ScrollPositionFor(Global::stageNumber));
  // The exact reveal is left to Update, so it runs after OnEnable has finished.
  revealSelected_ = true;
}

void StageMenu::Update() {
  if (!revealSelected_) return;
  revealSelected_ = false;
  if (!scroolView || !scroolView->content) return;
  const int stage = revealStage >= 0 ? revealStage : Global::stageNumber;
  // A requested stage is used once; later visits go back to the selected one.
  revealStage = -1;
  scroolView->ScrollIntoView(scroolView->content->Find(StageItem::TileName(stage)));
}

void StageMenu::ChangeStage(int stageId) {
  if (animating) return;
  // The selected stage is already highlighted, so it starts without the wait.
  if (stageId == Global::stageNumber) {
    SelectStage(stageId);
    return;
  }
  animating = true;
  StartSequence(StartAnimation(stageId), "StartAnimation");
}

qe::Sequence StageMenu::StartAnimation(int stageId) {
  Global::stageNumber = stageId;
  // The tiles compare themselves with the stage number, so it must change before they are told to
  // redraw.
  node()->BroadcastMessage("UpdateDisplay");
  co_await qe::Wait(kHighlightSeconds);
  // Cleared before leaving, because SelectStage deactivates this node.
  animating = false;
  SelectStage(stageId);
}

void StageMenu::SelectStage(int stageId) {
  Global::stageNumber = stageId;
  if (MenuManager::instance) MenuManager::instance->ChangeState(GameState::Game);
  node()->SetActive(false);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->buttonClip);
  Global::retryLevel = false;
}

void StageMenu::CloseStagePopup() {
  animating = false;  // a choice cut short by leaving must not block the next visit
  MenuManager* mm = MenuManager::instance;
  if (mm) {
    mm->PopButton(node());
    if (mm->header) mm->header->SetActive(mm->myHUD);
  }
  if (mainMenu) mainMenu->SetActive(true);
  node()->SetActive(false);
}
