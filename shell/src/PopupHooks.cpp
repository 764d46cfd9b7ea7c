/*
 * Connects the game's popup entry points to the popups of the current scene. Install replaces the
 * Popups functions and the Global hook with lambdas that look up the popup instance at each call,
 * so one installation serves scenes that come and go. Without an instance, the first two fall back
 * to the earlier function, and the hook returns an empty function.
 */
#include "shell/PopupHooks.h"

#include "engine/ui/Button.h"
#include "progress/Global.h"
#include "shell/PopupBigImage.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"
#include "shell/Popups.h"

namespace {

void InstallYesNo() {
  // A static is initialised once, before the assignment below. A second Install therefore keeps
  // the first default instead of capturing the lambda itself, which would call itself without end.
  static const auto fallback = Popups::YesNo;  // the default, kept for a scene without the popup
  Popups::YesNo = [](const std::string& title, const std::string& message, Popups::Action yes,
                             Popups::Action no, int textHeight, const std::string& yesLabel, bool closeEnable,
                             bool isquit) {
    if (!PopupYesNo::instance) return fallback(title, message, yes, no, textHeight, yesLabel, closeEnable, isquit);
    PopupYesNo::instance->setPopUp(title, message, yes, no, textHeight, yesLabel, closeEnable, isquit);
  };
}

void InstallWithImage() {
  static const auto fallback = Popups::WithImage;
  Popups::WithImage = [](const std::string& title, const std::string& top, const std::string& sprite,
                                 const std::string& caption, const std::string& bottom, Popups::Action yes,
                                 int textHeight, const std::string& yesLabel, bool closeEnable) {
    if (!PopupWithImage::instance)
      return fallback(title, top, sprite, caption, bottom, yes, textHeight, yesLabel, closeEnable);
    PopupWithImage::instance->setPopUpOk(title, top, sprite, caption, bottom, yes, textHeight, yesLabel,
                                         closeEnable);
  };
}

void InstallBigImage() {
  Global::hooks.showBigImagePopup = [](const std::string& title, const std::string& upper,
                                       const std::string& lower, int coins, int coinPictures, int textHeight,
                                       const std::string& label, std::function<void()> onPress) {
    PopupBigImage* p = PopupBigImage::instance;
    // The caller must test the result before calling it, as it is empty when nothing was shown.
    if (!p) return std::function<void()>{};
    p->setPopUpOk(title, upper, lower, coins, coinPictures, std::move(onPress), textHeight, label);
    qe::Button* yes = p->yesButton;
    // Lets the caller disable the button after a press; the next setPopUpOk enables it again. The
    // button pointer is captured, so the function must not outlive the button.
    return std::function<void()>([yes] {
      if (yes) yes->interactable = false;
    });
  };
}

}  // namespace

void PopupHooks::Install() {
  InstallYesNo();
  InstallWithImage();
  InstallBigImage();
}
