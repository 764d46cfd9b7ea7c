/*
 * Ties a popup to the back key for as long as it is enabled. Enabling registers Close with the
 * menu manager under this node, and disabling removes it unless Close has already done so. A
 * shared counter tracks how many of these components are enabled.
 */
#include "shell/PopupEscape.h"

#include "engine/Node.h"
#include "shell/MenuManager.h"

int PopupEscape::showing_ = 0;

void PopupEscape::OnEnable() {
  doneAction = false;
  // The flag makes each component count once, so OnDisable followed by OnDestroy lowers the
  // counter a single time.
  if (!counted_) {
    counted_ = true;
    ++showing_;
  }
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { Close(); }, node());
}

void PopupEscape::OnDisable() {
  if (counted_) {
    counted_ = false;
    --showing_;
  }
  if (!doneAction && MenuManager::instance) MenuManager::instance->PopButton(node());
}

void PopupEscape::Close() {
  if (myAction) {
    // Set before the action runs, since the action may hide the popup and OnDisable would then pop
    // the entry a second time.
    doneAction = true;
    if (MenuManager::instance) MenuManager::instance->PopButton(node());
    auto action = myAction;  // the action may set up the popup again
    action();
  }
  if (!ihaveAnimation) node()->SetActive(false);
}

void PopupEscape::OnDestroy() {
  if (counted_) {
    counted_ = false;
    --showing_;
  }
}
