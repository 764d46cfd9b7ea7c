/*
 * Runs the main menu: it animates the play button, opens the stage list and the settings, and
 * looks for a free gift at intervals. Each time the menu is enabled it clears the back stack,
 * resets the puzzle's game type and may go straight on to the notice that all stages are done.
 * Pressing play first grants unlocks that finished stages have earned, then hands over to the
 * stage list.
 */
#include "screens/MainMenu.h"

#include "MenuShared.h"
#include "engine/Node.h"
#include "engine/ui/UIRenderer.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/FallingAnimation.h"
#include "puzzle/GameMnager.h"
#include "services/GameConfig.h"
#include "shell/MenuManager.h"

namespace {

qe::Node* StageList() { return MenuManager::instance ? MenuManager::instance->stageMenu : nullptr; }

float Width(qe::Node* n) {
  if (!n) return 0;
  auto* e = n->GetComponent<qe::LayoutElement>();
  // A negative preferred width means none is set, so the node's own size counts.
  return e && e->preferredWidth >= 0 ? e->preferredWidth : n->rect.sizeDelta.x;
}

// Sets both the rect and the layout element, so the size holds whether or not a layout group reads
// the element.
void MakeSquare(qe::Node* n, float side) {
  if (!n) return;
  n->rect.sizeDelta = {side, side};
  if (auto* e = n->GetComponent<qe::LayoutElement>()) {
    e->preferredWidth = side;
    e->preferredHeight = side;
  }
}

}  // namespace

void MainMenu::Awake() {
  if (SocialInviteObject) SocialInviteObject->SetActive(false);
  if (shareObject) shareObject->SetActive(true);
  StartPulse();
}

void MainMenu::StartPulse() {
  if (!playButtonRect || !scene()) return;
  auto& tweens = scene()->tweens();
  // The two axes breathe out of step; each tween drives its own axis only.
  qe::Node* button = playButtonRect;
  tweens.Value(1, 1.05f, 1.5f, [button](float x) { button->rect.scale.x = x; }, button)
      .SetEase(qe::Ease::InOutSine)
      .SetLoops(-1, qe::LoopType::PingPong);
  // Starts 1.2 seconds after the x tween with the same period of 1.5, which is what keeps the two
  // axes apart.
  tweens.Value(1, 1.1f, 1.5f, [button](float y) { button->rect.scale.y = y; }, button)
      .SetDelay(1.2f)
      .SetEase(qe::Ease::InOutSine)
      .SetLoops(-1, qe::LoopType::PingPong);
}

void MainMenu::OnEnable() {
  // Play opens the stage list: its pictures decode while the menu shows.
  qe::UIRenderer::Prefetch(StageList());
  MenuManager* mm = MenuManager::instance;
  // Comes before the notice below, which registers its own back action and would lose it if the
  // stack were cleared later.
  if (mm) mm->ClearBackStack();
  if (GameMnager* gm = menus::Puzzle()) {
    if (gm->gameBgImage) gm->gameBgImage->sprite = gm->gameBgSprite;
    gm->gameType.clear();
    if (gm->mAllLevelCompletedPopup) {
      // The flag is lowered before the notice is shown, so it appears once for each time it is
      // raised.
      gm->mAllLevelCompletedPopup = false;
      ShowAllLevelsCompleted();
    }
  }
  adCheckTime = 0;
  FitButtonRow();
}

// Replaces the menu with the stage list and lays the notice over it; closing the notice therefore
// leaves the player in the list.
void MainMenu::ShowAllLevelsCompleted() {
  const int last = Global::MAX_STAGES - 1;
  if (allLevelText1)
    allLevelText1->text = "You have successfully completed \nStage " + std::to_string(Global::MAX_STAGES);
  if (allLevelText2)
    allLevelText2->text = Global::stageNames[last] +
                          "\nStay tuned.. more stages coming soon!\n\nMeanwhile, you can re-play your favourite "
                          "stage. \n\nAlso, please rate the game and help us with your feedback on how we can "
                          "make this game better for you. \nMail to: " +
                          GameConfig::Get().supportEmail();
  if (allLevelImage) allLevelImage->sprite = menus::StageIcon(last);
  node()->SetActive(false);
  if (qe::Node* list = StageList()) list->SetActive(true);
  // Shown after the list so that it stands over it, and the back key closes it first.
  if (allLevelCompletedPanel) {
    allLevelCompletedPanel->SetAsLastSibling();
    allLevelCompletedPanel->SetActive(true);
    if (MenuManager::instance) MenuManager::instance->PushButton([this] { OnAllLevelClose(); }, allLevelCompletedPanel);
  }
}

void MainMenu::OnAllLevelClose() {
  if (MenuManager::instance) MenuManager::instance->PopButton(allLevelCompletedPanel);
  menus::PlayButtonSound();
  if (allLevelCompletedPanel) allLevelCompletedPanel->SetActive(false);
}

std::function<bool()> MainMenu::promptOpen;

void MainMenu::Update() {
  adCheckTime += float(scene()->clock().deltaTime());
  // Only a completed check resets the timer. While the list or a prompt is open it keeps growing,
  // so the check comes on the first update after they have closed.
  if (adCheckTime <= kGiftCheckSeconds) return;
  qe::Node* list = StageList();
  if (list && list->activeInHierarchy()) return;
  // One prompt at a time: the gift waits until the prize wheel has closed.
  if (promptOpen && promptOpen()) return;
  adCheckTime = 0;
  Global::CheckFreeCoins();
}

// Shrinks the buttons only when they do not fit. Three of 200 with a spacing of 20 need 660; in a
// row of 600 each becomes a square of (600 - 60) / 3 = 180.
void MainMenu::FitButtonRow() {
  if (!buttonBaseRect) return;
  auto* layout = buttonBaseRect->GetComponent<qe::HorizontalLayoutGroup>();
  const float d = layout ? layout->spacing : 0;
  const float W = buttonBaseRect->LocalRect().w;
  qe::Node* buttons[] = {SocialLoginObject, shareObject, settingsBtn};
  constexpr int n = 3;
  float sum = 0;
  for (qe::Node* b : buttons) sum += Width(b);
  if (sum + n * d <= W) return;
  for (qe::Node* b : buttons) MakeSquare(b, (W - n * d) / n);
}

// Walks all stages but the last, which has none after it, and opens the successor of each finished
// one. Returns how many were opened, and stages already open are passed over, so repeated calls
// are harmless.
int MainMenu::CatchUpUnlocks() {
  int unlocked = 0;
  for (int i = 0; i < Global::MAX_STAGES - 1; ++i) {
    // A replay sets the level counter back to 1, so the completion count also proves that a stage
    // was finished.
    const bool finished = Global::levelNumber[i] > Global::MAXLEVELS_FOR_STAGE || Global::stageCompleteCount[i] > 0;
    if (Global::stageUnloacked[i + 1] || !finished) continue;
    Global::stageUnloacked[i + 1] = true;
    // The selection moves along with each unlock; after several the highest one stays selected.
    Global::stageNumber = i + 1;
    Global::SaveStage();
    if (MenuManager::instance) MenuManager::instance->StageUnLock();
    ++unlocked;
  }
  return unlocked;
}

void MainMenu::OnPlayClicked() {
  // Must run before the list is shown, so that its tiles are drawn with the new unlocks.
  CatchUpUnlocks();
  menus::PlayPopupClip();
  if (FallingAnimation::instace) FallingAnimation::instace->EmojiRain();
  node()->SetActive(false);
  if (qe::Node* list = StageList()) list->SetActive(true);
  if (GameMnager* gm = menus::Puzzle()) gm->gameType = "Single";
}

// Looked up by name on first use and then kept. Both callers accept null when there is no such
// panel.
qe::Node* MainMenu::SettingsPanel() {
  if (!settingsPanel && scene()) settingsPanel = scene()->Find("SettingsPanel", true);
  return settingsPanel;
}

void MainMenu::OnSettingsClicked() {
  menus::PlayPopupClip();
  if (qe::Node* panel = SettingsPanel()) panel->SetActive(true);
}

void MainMenu::OnSettingsClose() {
  menus::PlayButtonSound();
  if (qe::Node* panel = SettingsPanel()) panel->SetActive(false);
}
