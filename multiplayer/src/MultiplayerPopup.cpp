/*
 * Shows one shared message panel, either with a single confirm button or with a yes/no pair. Both
 * setters hide a panel that is still up, let Fill activate it and set its texts, then replace the
 * button handlers. ClosePanel is the common way out for the buttons. Since there is one panel, a
 * new message replaces the current one and is not queued.
 */
#include "multiplayer/MultiplayerPopup.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/PopupCommon.h"
#include "shell/PopupEscape.h"

MultiplayerPopup* MultiplayerPopup::instance = nullptr;

void MultiplayerPopup::Awake() { instance = this; }

void MultiplayerPopup::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool MultiplayerPopup::Showing() const { return popup && popup->activeInHierarchy(); }

void MultiplayerPopup::Fill(const std::string& titleText, const std::string& description, int textHeight) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, description);
  // The text takes 93% of the canvas width, so a canvas 1000 wide gives 930; without a canvas a
  // fixed width is used.
  float width = baseCanvas ? baseCanvas->LocalRect().w * 0.93f : 595.f;
  popup::SizeText(popupText, width, textHeight);
}

void MultiplayerPopup::setPopUpOk(const std::string& titleText, const std::string& description, Action yesAction,
                                  int textHeight, const std::string& yesLabel, bool closeEnable) {
  // A popup shown while another showed replaces it: the back key's entry of the
  // first showing goes before the second pushes its own.
  if (Showing()) popup->SetActive(false);
  Fill(titleText, description, textHeight);
  popup::SetText(yesText, yesLabel);
  // The close is listed before the action here, the reverse of setPopUp. yesAction is not moved,
  // because the escape handler below needs it as well.
  popup::Rewire(yesButton, {[this] { ClosePanel(); }, yesAction});
  if (auto* esc = popup ? popup->GetComponent<PopupEscape>() : nullptr) esc->myAction = yesAction;
  popup::SetClose(closeButton, closeEnable, [this] { ClosePanel(); });
  if (noButton) noButton->node()->SetActive(false);
  popup::PlayPopupSound();
}

void MultiplayerPopup::setPopUp(const std::string& titleText, const std::string& description, Action yesAction,
                                Action noAction, int textHeight, const std::string& yesLabel, bool closeEnable) {
  if (Showing()) popup->SetActive(false);
  Fill(titleText, description, textHeight);
  popup::SetText(yesText, yesLabel);
  popup::Rewire(yesButton, {std::move(yesAction), [this] { ClosePanel(); }});
  if (noButton) {
    // setPopUpOk hides this button on the same panel, so it has to be switched on again.
    noButton->node()->SetActive(true);
    popup::Rewire(noButton, {std::move(noAction), [this] { ClosePanel(); }});
  }
  popup::SetClose(closeButton, closeEnable, [this] { ClosePanel(); });
  popup::PlayPopupSound();
}

void MultiplayerPopup::ClosePanel() {
  if (popup) popup->SetActive(false);
  popup::PlayButtonSound();
}
