#include "shell/MenuManager.h"

#include "engine/Input.h"
#include "engine/Log.h"

MenuManager* MenuManager::instance = nullptr;

void MenuManager::Awake() { instance = this; }

void MenuManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MenuManager::Update() {
  if (qe::Input::Get().backKeyDown) OnBack();
}

void MenuManager::ChangeState(GameState state) {
  currentState = state;
  auto listeners = onStateChanged;
  for (auto& l : listeners)
    if (l) l(state);
}

void MenuManager::PushButton(std::function<void()> action) { stackbuttons.push_back(std::move(action)); }

void MenuManager::PopButton() {
  if (!stackbuttons.empty()) stackbuttons.pop_back();
}

void MenuManager::OnBack() {
  if (stackbuttons.empty()) {
    qe::LogInfo("back key with nothing to close");
    return;
  }
  auto top = stackbuttons.back();
  if (top) top();
}
