/*
 * Shows a question with yes and no, or a notice with the yes button alone, using one set of
 * widgets. Each showing first picks the button sprites, then fills the texts and listeners, shows
 * or hides the no button and places the yes button to match. Everything a former showing may have
 * changed is set again, so the two kinds can alternate freely. Buttons run their action first and
 * then ClosePanel.
 */
#include "shell/PopupYesNo.h"

#include "shell/PopupCommon.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

PopupYesNo* PopupYesNo::instance = nullptr;

void PopupYesNo::Awake() { instance = this; }

void PopupYesNo::PlaceYes(bool alone) {
  if (!yesButton) return;
  // The position must be read before the first move. If the scene has it at -120, a notice puts it
  // at 0 and the next question brings back -120; reading it later could store the 0.
  if (!pairedYesKnown_) {  // the scene's place, before any showing moved it
    pairedYesX_ = yesButton->node()->rect.anchoredPosition.x;
    pairedYesKnown_ = true;
  }
  yesButton->node()->rect.anchoredPosition.x = alone ? 0 : pairedYesX_;
}

void PopupYesNo::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The label is taken to be the first child of the no button; without a child there is no label to
// change.
qe::Text* PopupYesNo::NoLabel() const {
  if (!noButton || noButton->node()->childCount() == 0) return nullptr;
  return noButton->node()->child(0)->GetComponent<qe::Text>();
}

void PopupYesNo::SetLook(bool quitLook) {
  // The sprites lie in pairs, yes then no: 0 and 1 for the normal look, 2 and 3 for quitting. The
  // list therefore needs four entries.
  const int yes = quitLook ? 2 : 0;
  if (yesButton)
    if (auto* img = yesButton->node()->GetComponent<qe::Image>()) img->sprite = buttonsprites[yes];
  if (noButton)
    if (auto* img = noButton->node()->GetComponent<qe::Image>()) img->sprite = buttonsprites[yes + 1];
  if (qe::Text* label = NoLabel()) label->text = quitLook ? "Nope" : "No";
}

void PopupYesNo::Fill(const std::string& titleText, const std::string& description, Action yesAction,
                      int textHeight, const std::string& yesLabel, bool closeEnable) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, description);
  // The text takes 93 percent of the canvas width: 640 gives 595.2, close to the fixed width used
  // without a canvas.
  float width = baseCanvas ? baseCanvas->LocalRect().w * 0.93f : 595.f;
  popup::SizeText(popupText, width, textHeight);
  popup::SetText(yesText, yesLabel);
  popup::Rewire(yesButton, {std::move(yesAction), [this] { ClosePanel(); }});
  popup::SetClose(closeButton, closeEnable, [this] { ClosePanel(); });
}

void PopupYesNo::setPopUpOk(const std::string& titleText, const std::string& description, Action yesAction,
                            int textHeight, const std::string& yesLabel, bool closeEnable) {
  SetLook(false);
  Fill(titleText, description, std::move(yesAction), textHeight, yesLabel, closeEnable);
  // Its old listeners remain but cannot be clicked while it is hidden, and setPopUp replaces them.
  if (noButton) noButton->node()->SetActive(false);
  PlaceYes(true);
  popup::PlayPopupSound();
}

void PopupYesNo::setPopUp(const std::string& titleText, const std::string& description, Action yesAction,
                          Action noAction, int textHeight, const std::string& yesLabel, bool closeEnable,
                          bool isquit) {
  SetLook(isquit);
  Fill(titleText, description, std::move(yesAction), textHeight, yesLabel, closeEnable);
  if (noButton) {
    noButton->node()->SetActive(true);
    popup::Rewire(noButton, {std::move(noAction), [this] { ClosePanel(); }});
  }
  PlaceYes(false);
  popup::PlayPopupSound();
}

void PopupYesNo::ClosePanel() {
  if (popup) popup->SetActive(false);
  popup::PlayButtonSound();
}
