/*
 * Builds a hidden one-button popup and installs the function that fills and shows it. Each showing
 * replaces the texts and the button's callbacks, raises the popup above its siblings and pauses
 * the board if it is visible. Pressing the button runs the caller's action, then hides the popup,
 * resumes the game and refreshes the coin count. The widgets are built once and reused, so every
 * showing must reset whatever the last one changed.
 */
#include "GiftPopup.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "shell/SoundManager.h"

qe::Node* BuildGiftPopup(qe::Node* canvas) {
  qe::Node* popup = ui::Panel(canvas, "PopupBigImage");
  ui::AddImage(popup, "", {0.02f, 0.01f, 0.08f, 0.6f});
  qe::Node* card = ui::Box(popup, "card", {0, 20}, {620, 620});
  auto* img = ui::AddImage(card, "Art/UI/panel");
  img->type = qe::Image::Type::Sliced;
  img->border = 64;
  qe::Text* title = ui::AddLabel(ui::Box(card, "title", {0, 235}, {560, 80}), "", 56, qe::Color::Hex(0x4B3F9E));
  qe::Text* upper = ui::AddLabel(ui::Box(card, "upperText", {0, 160}, {560, 60}), "", 34,
                                 qe::Color::Hex(0x6A5FB0), "Fonts/Lato-Bold");
  qe::Node* gift = ui::Box(card, "picture", {0, 40}, {170, 170});
  ui::AddImage(gift, "EmojisNew/wrapped_gift")->preserveAspect = true;
  qe::Text* lower = ui::AddLabel(ui::Box(card, "lowerText", {0, -90}, {560, 70}), "", 50, qe::Color::Hex(0xE8A21B));
  qe::Button* ok = ui::AddButton(card, "okButton", {0, -215}, {320, 110}, "Art/UI/button_green", "", 46);
  qe::Text* okLabel = ok->node()->GetComponentInChildren<qe::Text>();
  popup->SetActive(false);
  // The widget pointers are captured by value, so the hook is valid only while the popup exists.
  // The three int arguments are accepted but ignored.
  Global::hooks.showBigImagePopup = [=](const std::string& t, const std::string& up, const std::string& low,
                                        int, int, int, const std::string& label,
                                        std::function<void()> onPress) -> std::function<void()> {
    title->text = t;
    upper->text = up;
    lower->text = low;
    okLabel->text = label;
    // The function returned by an earlier showing may have disabled the button, so it is enabled
    // again here.
    ok->interactable = true;
    // The caller's action is listed ahead of the closing step, so coins it grants are already in
    // Global::coins when the coin text is written. An empty action is skipped.
    ok->SetListeners({[onPress] { if (onPress) onPress(); },
                      [popup] {
                        popup->SetActive(false);
                        if (GameMnager::instance) GameMnager::instance->ResumeGame();
                        if (GameMnager::instance && GameMnager::instance->coinText)
                          GameMnager::instance->coinText->text = std::to_string(Global::coins);
                      }});
    popup->SetAsLastSibling();
    popup->SetActive(true);
    if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
    if (GameMnager::instance && GameMnager::instance->node()->activeInHierarchy())
      GameMnager::instance->PauseGame();
    // Lets the caller block the button while the popup stays open.
    return [ok] { ok->interactable = false; };
  };
  return popup;
}
