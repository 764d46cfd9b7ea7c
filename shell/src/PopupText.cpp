/*
 * Shows a short text that goes away after a time or at the next tap, whichever comes first.
 * SetPopup starts one sequence for each, and both hide the same node.
 */
#include "shell/PopupText.h"

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

PopupText* PopupText::instance = nullptr;

void PopupText::Awake() { instance = this; }

void PopupText::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PopupText::SetPopup(const std::string& text, float time) {
  if (!popup) return;
  if (popupText) popupText->text = text;
  popup->SetActive(true);
  // An earlier showing's timer keeps running and may hide this text early.
  StartSequence(HideAfter(time), "timer");
  StartSequence(HideOnTap(), "tap");
}

qe::Sequence PopupText::HideAfter(float time) {
  co_await qe::Wait(time);
  popup->SetActive(false);
}

qe::Sequence PopupText::HideOnTap() {
  // Skipping a frame keeps the pointer release that opened the text from closing it at once.
  co_await qe::NextFrame();
  // Also ends when the timer has hidden the text, so the wait does not outlive the showing.
  co_await qe::WaitUntil([this] { return !popup->activeSelf() || qe::Input::Get().pointerUp; });
  popup->SetActive(false);
}
