/*
 * Builds what lies over the popups: the timed toast, the container and template for further
 * toasts, and the loading overlay. ToastPill gives both kinds of toast the same look. The toast
 * node lives in the scene, while the template has no parent and is handed to a registry. The
 * loading screen is assembled switched off and woken last.
 */
#include <memory>

#include "PopupsParts.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "shell/LoadingScreen.h"
#include "shell/LoadingTextScript.h"
#include "shell/PopupScript.h"
#include "shell/PopupTemplates.h"
#include "shell/PopupText.h"
#include "shell/RotateInfinite.h"

namespace popups {

namespace {

constexpr qe::Color kToastColor{0.08f, 0.06f, 0.2f, 0.88f};

// A dark pill with a white text, low on the screen.
qe::Text* ToastPill(qe::Node* parent) {
  // Anchored to the bottom centre, so the pill keeps its height above the lower edge on any
  // screen.
  parent->rect.anchorMin = parent->rect.anchorMax = {0.5f, 0};
  parent->rect.anchoredPosition = {0, 260};
  parent->rect.sizeDelta = {620, 120};
  auto* bg = ui::AddImage(parent, "Art/UI/button_grey", kToastColor);
  bg->type = qe::Image::Type::Sliced;
  bg->border = 48;
  qe::Node* label = ui::Panel(parent, "popupText");
  // Negative deltas inset the stretched label: the text area is 560 by 100 inside the 620 by 120
  // pill.
  label->rect.sizeDelta = {-60, -20};
  qe::Text* t = ui::AddLabel(label, "", 34, qe::Color::White(), "Fonts/Lato-Bold");
  t->bestFit = true;
  t->minSize = 18;
  return t;
}

void RegisterToastTemplate() {
  // The unique_ptr owns the template until Register takes it over, so everything on it has to be
  // set up before the move.
  auto templ = std::make_unique<qe::Node>("GUIpopup");
  auto* script = templ->AddComponent<PopupScript>();
  script->popupText = ToastPill(templ.get());
  PopupTemplates::Register(PopupScript::kTemplate, std::move(templ));
}

}  // namespace

void BuildToasts(qe::Node* canvas) {
  qe::Node* owner = ui::Panel(canvas, "PopupText");
  auto* toast = owner->AddComponent<PopupText>();
  toast->popup = owner->AddChild("popup");
  toast->popup->SetActive(false);
  toast->popupText = ToastPill(toast->popup);
  // The toast must not swallow taps meant for what lies beneath it.
  toast->popup->GetComponent<qe::Image>()->raycastTarget = false;
  ui::Panel(canvas, PopupScript::kContainer);
  RegisterToastTemplate();
}

void BuildLoadingOverlay(qe::Node* canvas) {
  qe::Node* owner = ui::Panel(canvas, "LoadingScreen");
  // Off while it is wired, so LoadingScreen wakes at the end with its fields set.
  owner->SetActive(false);
  auto* loading = owner->AddComponent<LoadingScreen>();
  qe::Node* overlay = ui::Panel(owner, "loadingObject");
  loading->loadingObject = overlay;
  // Both full-screen images start fully transparent and show nothing until given a colour.
  loading->imageOverlay = ui::AddImage(overlay, "Art/Backgrounds/menu", qe::Color::Clear());
  loading->image = ui::AddImage(ui::Panel(overlay, "image"), "", qe::Color::Clear());
  qe::Node* spinner = ui::Box(overlay, "spinner", {0, 60}, {200, 200});
  auto* hourglass = ui::AddImage(spinner, "EmojisNew/hourglass_not_done");
  hourglass->preserveAspect = true;
  hourglass->raycastTarget = false;
  spinner->AddComponent<RotateInfinite>()->speed = 90;
  qe::Node* textPanel = ui::Panel(overlay, "mTextPannel");
  textPanel->rect.sizeDelta = {-80, 0};
  qe::Text* t = ui::AddLabel(textPanel, "Loading...", 48, qe::Color::White());
  t->alignment = qe::Text::Align::LowerCenter;
  t->outline = {0, 0, 0, 0.35f};
  textPanel->AddComponent<LoadingTextScript>()->mTextPannel = textPanel;
  // The overlay is hidden on its own, so waking the owner below starts the controller without
  // showing the loading screen.
  overlay->SetActive(false);
  owner->SetActive(true);
}

}  // namespace popups
