#pragma once
// The shell's way to the popup family and the celebration burst, which are
// installed by the screens above it. Each call logs and does nothing while its
// popup is not in the scene.
#include <functional>
#include <string>

namespace Popups {

using Action = std::function<void()>;

// PopupYesNo.setPopUp (a question; isquit gives the quit look and "Nope").
extern std::function<void(const std::string& title, const std::string& message, Action yes, Action no,
                          int textHeight, const std::string& yesLabel, bool closeEnable, bool isquit)>
    YesNo;
// PopupWithImage.setPopUpOk with a white background.
extern std::function<void(const std::string& title, const std::string& topText, const std::string& sprite,
                          const std::string& spriteText, const std::string& bottom, Action yes,
                          int textHeight, const std::string& yesLabel, bool closeEnable)>
    WithImage;
// FallingAnimation.EmojiRain.
extern std::function<void()> EmojiRain;

}  // namespace Popups
