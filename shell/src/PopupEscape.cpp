#include "shell/PopupEscape.h"

#include "engine/Node.h"
#include "shell/MenuManager.h"

void PopupEscape::OnEnable() {
  doneAction = false;
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { Close(); });
}

void PopupEscape::OnDisable() {
  if (!doneAction && MenuManager::instance) MenuManager::instance->PopButton();
}

void PopupEscape::Close() {
  if (myAction) {
    doneAction = true;
    if (MenuManager::instance) MenuManager::instance->PopButton();
    auto action = myAction;  // the action may set up the popup again
    action();
  }
  if (!ihaveAnimation) node()->SetActive(false);
}
