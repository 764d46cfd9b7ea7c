/*
 * Shows a popup with a picture and caption, either with a confirm button alone or with a second
 * button for refusing. Both kinds go through Fill, which activates the popup, sets the texts and
 * rewires the buttons; the caller then settles the second button and plays the sound. Only the
 * confirm kind sets the card and text colours. Every button ends in ClosePanel, after its action
 * if it has one.
 */
#include "shell/PopupWithImage.h"

#include "shell/PopupCommon.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

PopupWithImage* PopupWithImage::instance = nullptr;

void PopupWithImage::Awake() { instance = this; }

void PopupWithImage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PopupWithImage::Fill(const std::string& titleText, const std::string& topText, const std::string& sprite,
                          const std::string& spriteText, const std::string& bottomStr, Action yesAction,
                          int textHeight, const std::string& yesLabel, bool closeEnable) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, topText);
  if (icon) icon->sprite = sprite;
  popup::SetText(iconText, spriteText);
  popup::SetText(bottomText, bottomStr);
  popup::SizeText(popupText, kTextWidth, textHeight);
  popup::SetText(yesText, yesLabel);
  // The action runs before the close, so an action that wants to show this same popup again must
  // wait until a later frame, or the close would hide it. A null action is dropped and the button
  // just closes.
  popup::Rewire(yesButton, {std::move(yesAction), [this] { ClosePanel(); }});
  popup::SetClose(closeButton, closeEnable, [this] { ClosePanel(); });
}

void PopupWithImage::setPopUpOk(const std::string& titleText, const std::string& topText,
                                const std::string& sprite, const std::string& spriteText,
                                const std::string& bottomStr, Action yesAction, int textHeight,
                                const std::string& yesLabel, bool closeEnable) {
  // The plain form is the coloured one with a white card, which gives black text.
  setPopUpOk(qe::Color::White(), titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction),
             textHeight, yesLabel, closeEnable);
}

void PopupWithImage::setPopUpOk(qe::Color bgColor, const std::string& titleText, const std::string& topText,
                                const std::string& sprite, const std::string& spriteText,
                                const std::string& bottomStr, Action yesAction, int textHeight,
                                const std::string& yesLabel, bool closeEnable) {
  Fill(titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction), textHeight, yesLabel,
       closeEnable);
  // Only exact white counts as a light card; any other colour, however pale, gets white text.
  const qe::Color textColor = bgColor == qe::Color::White() ? qe::Color::Black() : qe::Color::White();
  for (qe::Text* t : {popupText, iconText, bottomText})
    if (t) t->color = textColor;
  // The title keeps its own colour on white and would vanish on a coloured card.
  if (popupTitleText && textColor == qe::Color::White()) popupTitleText->color = textColor;
  if (popupBgImage) popupBgImage->color = bgColor;
  // Hidden on each showing, because an earlier setPopUp may have left it active.
  if (noButton) noButton->node()->SetActive(false);
  popup::PlayPopupSound();
}

void PopupWithImage::setPopUp(const std::string& titleText, const std::string& topText, const std::string& sprite,
                              const std::string& spriteText, const std::string& bottomStr, Action yesAction,
                              Action noAction, int textHeight, const std::string& yesLabel, bool closeEnable) {
  // Colours are not touched on this path, so the card and texts keep those they already have.
  Fill(titleText, topText, sprite, spriteText, bottomStr, std::move(yesAction), textHeight, yesLabel,
       closeEnable);
  if (noButton) {
    noButton->node()->SetActive(true);
    // Rewired each time, so that a refusal runs this showing's action and not an earlier one.
    popup::Rewire(noButton, {std::move(noAction), [this] { ClosePanel(); }});
  }
  popup::PlayPopupSound();
}

void PopupWithImage::ClosePanel() {
  if (popup) popup->SetActive(false);
  popup::PlayButtonSound();
}
