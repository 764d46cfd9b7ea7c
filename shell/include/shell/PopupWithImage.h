#pragma once
// A popup with a picture and three texts (top, caption, bottom): the
// stage-unlocked celebration and other picture notices. On a coloured
// background the texts turn white, on white they are black.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

class PopupWithImage : public qe::Component {
 public:
  using Action = std::function<void()>;
  static PopupWithImage* instance;
  static constexpr float kTextWidth = 595;

  qe::Node* popup = nullptr;
  qe::Image* popupBgImage = nullptr;
  qe::Text* popupText = nullptr;  // top text
  qe::Text* iconText = nullptr;   // picture caption
  qe::Text* bottomText = nullptr;
  qe::Text* popupTitleText = nullptr;
  qe::Text* yesText = nullptr;
  qe::Image* icon = nullptr;
  qe::Button* yesButton = nullptr;
  qe::Button* noButton = nullptr;
  qe::Button* closeButton = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // A notice with one button on a white background.
  void setPopUpOk(const std::string& titleText, const std::string& topText, const std::string& sprite,
                  const std::string& spriteText, const std::string& bottomStr, Action yesAction, int textHeight,
                  const std::string& yesLabel, bool closeEnable);
  void setPopUpOk(qe::Color bgColor, const std::string& titleText, const std::string& topText,
                  const std::string& sprite, const std::string& spriteText, const std::string& bottomStr,
                  Action yesAction, int textHeight, const std::string& yesLabel, bool closeEnable);
  // A question: the background and the text colours stay as they are.
  void setPopUp(const std::string& titleText, const std::string& topText, const std::string& sprite,
                const std::string& spriteText, const std::string& bottomStr, Action yesAction, Action noAction,
                int textHeight, const std::string& yesLabel, bool closeEnable);
  void ClosePanel();

 private:
  void Fill(const std::string& titleText, const std::string& topText, const std::string& sprite,
            const std::string& spriteText, const std::string& bottomStr, Action yesAction, int textHeight,
            const std::string& yesLabel, bool closeEnable);
};
