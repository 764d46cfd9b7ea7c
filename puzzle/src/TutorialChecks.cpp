/*
 * Picks the tutorial a level opens with and sets the game manager up for it. Choose is the bare
 * decision, free of side effects; Run gathers its inputs from the progress and the settings store
 * and passes the result to ShowPanel or ShowBox. Both of those set isTutorialON and hide the spin
 * button.
 */
#include "puzzle/TutorialChecks.h"

#include "engine/Node.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "puzzle/TutorialBox.h"
#include "shell/MenuManager.h"

namespace {

// Only the presence of the key counts, not its value; without a store it reads as absent.
bool Stored(const char* key) {
  qe::SettingsStore* s = Global::Store();
  return s && s->HasKey(key);
}

void Disable(qe::Button* b) {
  if (!b) return;
  b->interactable = false;
  b->node()->BroadcastMessage("SetInteractable", false);
}

}  // namespace

// Stage 0 alone has tutorials. For example, level 2 gives HintBox until a hint has been used, and
// level 3 gives None once the solve help has been used.
TutorialChecks::Show TutorialChecks::Choose(int stage, int level, const std::string& gameType, bool hintUsed,
                                            bool solveUsed) {
  if (stage != 0) return Show::None;
  if (level == 1 && gameType == "Single") return Show::Panel;
  if (level == 2 && !hintUsed) return Show::HintBox;
  if (level == 3 && !solveUsed) return Show::SolveBox;
  return Show::None;
}

void TutorialChecks::Run(GameMnager& gm) {
  int stage = Global::stageNumber;
  // The range check keeps a bad stage from indexing past levelNumber; Choose answers None for such
  // a stage whatever the level.
  int level = stage >= 0 && stage < Global::MAX_STAGES ? Global::levelNumber[stage] : 0;
  switch (Choose(stage, level, gm.gameType, Stored("HintUsed"), Stored("HintSolvedUsed"))) {
    case Show::Panel: ShowPanel(gm); break;
    case Show::HintBox: ShowBox(gm, true); break;
    case Show::SolveBox: ShowBox(gm, false); break;
    case Show::None: break;
  }
}

void TutorialChecks::ShowPanel(GameMnager& gm) {
  if (gm.tutorialObject) gm.tutorialObject->SetActive(true);
  gm.isTutorialON = true;
  if (gm.SpinButton) gm.SpinButton->SetActive(false);
}

// The box points at one help button; the other one and asking friends wait.
void TutorialChecks::ShowBox(GameMnager& gm, bool forHint) {
  gm.tutorialType = forHint ? GameMnager::TutorialType::Hint : GameMnager::TutorialType::Solve;
  qe::Button* target = forHint ? gm.hint1Button : gm.hintSolveButton;
  Disable(forHint ? gm.hintSolveButton : gm.hint1Button);
  gm.isTutorialON = true;
  if (gm.SpinButton) gm.SpinButton->SetActive(false);
  if (gm.tutorialBox) {
    // The box is moved before it is activated, because TutorialBox::OnEnable fits the bubble
    // inside the window from where the box stands at that moment.
    if (target) gm.tutorialBox->SetCanvasPosition(target->node()->CanvasPosition());
    gm.tutorialBox->SetActive(true);
    auto* box = gm.tutorialBox->GetComponent<TutorialBox>();
    if (box && box->messageText) box->messageText->text = forHint ? TutorialBox::kHintText : TutorialBox::kSolveText;
  }
  // Asking friends waits too, and looks it: greyed like the other help button
  // rather than bright over the dim.
  Disable(gm.askButton);
  if (MenuManager::instance && MenuManager::instance->header) MenuManager::instance->header->SetActive(false);
}
