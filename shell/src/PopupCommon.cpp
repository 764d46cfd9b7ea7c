/*
 * Small helpers that the popups share for filling labels, wiring buttons, playing sounds and
 * finding the header. They accept null widgets and absent singletons and then do nothing, so a
 * popup can call them without checking its scene references first.
 */
#include "shell/PopupCommon.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace popup {

void SetText(qe::Text* t, const std::string& s) {
  if (t) t->text = s;
}

void SizeText(qe::Text* t, float width, int height) {
  if (t) t->node()->rect.sizeDelta = {width, float(height)};
}

// Replaces the whole listener list, so actions from an earlier showing do not pile up. Order is
// kept and empty actions are dropped, because calling an empty std::function throws.
void Rewire(qe::Button* b, std::vector<std::function<void()>> actions) {
  if (!b) return;
  std::vector<qe::Button::Listener> ls;
  for (auto& a : actions)
    if (a) ls.push_back(std::move(a));
  b->SetListeners(std::move(ls));
}

void SetClose(qe::Button* b, bool enable, std::function<void()> close) {
  if (!b) return;
  b->node()->SetActive(enable);
  if (enable) Rewire(b, {std::move(close)});
}

void PlayPopupSound() {
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
}

void PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}

int CoinIncrement(int coins, int coinNum) {
  // No caller passes less than one picture; treat it as one instead of dividing by zero.
  return coins / (coinNum < 1 ? 1 : coinNum);
}

qe::Node* HeaderNode() {
  if (MenuManager::instance && MenuManager::instance->header) return MenuManager::instance->header;
  return Header::instace ? Header::instace->node() : nullptr;
}

}  // namespace popup
