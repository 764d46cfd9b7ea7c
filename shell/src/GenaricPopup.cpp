/*
 * Shows a popup with a title and a description, reached through the instance pointer that is set
 * on waking.
 */
#include "shell/GenaricPopup.h"

#include "shell/PopupCommon.h"
#include "engine/Node.h"

GenaricPopup* GenaricPopup::instance = nullptr;

void GenaricPopup::Awake() { instance = this; }

void GenaricPopup::OnDestroy() {
  // A newer instance that has taken over the pointer stays registered.
  if (instance == this) instance = nullptr;
}

void GenaricPopup::setPopUp(const std::string& titleText, const std::string& description) {
  if (popup) popup->SetActive(true);
  popup::SetText(popupTitleText, titleText);
  popup::SetText(popupText, description);
  popup::PlayPopupSound();
}
