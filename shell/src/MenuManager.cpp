/*
 * Switches between main menu, play and game over, and decides what the back key does. ChangeState
 * hides the old panel, shows the new one and then tells the listeners. The back stack holds
 * actions, some tied to an owner node; an owned entry counts only while its owner is active, so
 * stale ones are pruned each frame and before a push or a back press. With the stack empty, the
 * back key asks whether to quit.
 */
#include "shell/MenuManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "progress/Global.h"
#include "shell/LoadingScreen.h"
#include "shell/Popups.h"
#include "shell/SoundManager.h"

#include <algorithm>

MenuManager* MenuManager::instance = nullptr;

void MenuManager::Awake() { instance = this; }

void MenuManager::Start() {
  // A state chosen before Start is kept.
  if (!started_) ChangeState(GameState::MainMenu);
}

void MenuManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The app going away disables every controller: progress is saved once here.
void MenuManager::OnDisable() {
  if (saved_) return;
  saved_ = true;
  Global::SaveData();
}

void MenuManager::Update() {
  PruneBackStack();
  if (qe::Input::Get().backKeyDown) OnBack();
}

void MenuManager::ChangeState(GameState newState) {
  started_ = true;
  if (currentPanel) currentPanel->SetActive(false);
  gameState = newState;
  switch (newState) {
    case GameState::GameOver:
      if (header) header->SetActive(true);
      currentPanel = gameOver;
      if (currentPanel) currentPanel->SetActive(true);
      break;
    case GameState::Game:
      LoadingScreen::StartLoading();
      if (SoundManager::instance) SoundManager::instance->PlayGameMusic();
      currentPanel = gamePanel;
      if (currentPanel) currentPanel->SetActive(true);
      if (header) header->SetActive(true);
      if (startGame) startGame();
      break;
    case GameState::MainMenu:
      // Must be read before the next line hides the header.
      myHUD = header && header->activeInHierarchy();
      if (header) header->SetActive(false);
      currentPanel = mainMenu;
      if (currentPanel) currentPanel->SetActive(true);
      if (SoundManager::instance) SoundManager::instance->PlayMenuMusic();
      if (isMultiplayerMatch && isMultiplayerMatch() && multiplayerHome) multiplayerHome();
      break;
  }
  // Iterates over a copy, so a listener may add or remove listeners while being called.
  auto listeners = onStateChanged;
  for (auto& l : listeners)
    if (l) l(newState);
}

void MenuManager::PushButton(std::function<void()> ecscapeAction, const qe::Node* owner) {
  PruneBackStack();
  if (!owner) {
    stackbuttons.push_back({std::move(ecscapeAction), nullptr});
    return;
  }
  // An owner has at most one entry; pushing again replaces its action.
  std::erase_if(stackbuttons, [owner](const BackEntry& e) { return e.owner == owner; });
  size_t at = stackbuttons.size();
  // Sinks the new entry below owners drawn above it, so back reaches the topmost panel first. With
  // a panel and a popup stacked, an owner drawn between them goes in at 1. An entry without owner
  // stops the descent.
  while (at > 0) {
    const qe::Node* above = stackbuttons[at - 1].owner;
    if (!above || !DrawnAbove(above, owner)) break;
    --at;
  }
  stackbuttons.insert(stackbuttons.begin() + long(at), BackEntry{std::move(ecscapeAction), owner});
}

void MenuManager::PopButton(const qe::Node* owner) {
  if (!owner) {
    if (!stackbuttons.empty()) stackbuttons.pop_back();
    return;
  }
  for (size_t i = stackbuttons.size(); i > 0; --i)
    if (stackbuttons[i - 1].owner == owner) {
      stackbuttons.erase(stackbuttons.begin() + long(i - 1));
      return;
    }
}

void MenuManager::ClearBackStack() {
  // Entries whose owner is still showing survive the clearing.
  std::erase_if(stackbuttons, [](const BackEntry& e) { return !e.owner || !e.owner->activeInHierarchy(); });
}

void MenuManager::PruneBackStack() {
  std::erase_if(stackbuttons, [](const BackEntry& e) { return e.owner && !e.owner->activeInHierarchy(); });
}

bool MenuManager::DrawnAbove(const qe::Node* a, const qe::Node* b) {
  std::vector<const qe::Node*> pa, pb;
  for (const qe::Node* n = a; n; n = n->parent()) pa.insert(pa.begin(), n);
  for (const qe::Node* n = b; n; n = n->parent()) pb.insert(pb.begin(), n);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == pa.size()) return false;  // a is b or one of its ancestors
  if (i == pb.size()) return true;   // a lies inside b
  // At the first point where the paths part, the later sibling is on top: for root/A/x and root/B,
  // A and B are compared.
  return pa[i]->siblingIndex() > pb[i]->siblingIndex();
}

void MenuManager::OnBack() {
  PruneBackStack();
  if (!stackbuttons.empty()) {
    // A copy keeps the callback alive while it removes its own entry.
    auto top = stackbuttons.back();  // the entry pops itself
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    top();
    return;
  }
  Popups::YesNo("Oh Boy!", "Do you intend to exit from the game?", [] { qe::Platform::Get().Quit(); },
                [this] { PopButton(); }, 200, "Yes", false, true);
}

void MenuManager::StageUnLock() { StartSequence(StageUnlockPopup()); }

qe::Sequence MenuManager::StageUnlockPopup() {
  co_await qe::Wait(0.5);
  Popups::EmojiRain();
  int s = Global::stageNumber;
  // Stages count from zero: 4 reads "Stage 5" and takes entry 4 of both tables. The clamp keeps
  // the lookups within 0 to 13.
  Popups::WithImage("Yay!!!", " Stage " + std::to_string(s + 1), stageIcons[std::clamp(s, 0, 13)],
                    Global::stageNames[std::clamp(s, 0, 13)], "  is unlocked!", nullptr, 80, "Cool", false);
}

void MenuManager::ClosePanel(qe::Node* panel) {
  if (panel) panel->SetActive(false);
}
