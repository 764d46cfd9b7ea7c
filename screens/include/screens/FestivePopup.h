#pragma once
// The seasonal offer: during Halloween week 2017 the festival stage is given
// away for free. Laid out and wired like the picture popup; its yes button
// takes the free unlock before the caller's action.
#include <functional>
#include <string>

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

class FestivePopup : public qe::Component {
 public:
  using Action = std::function<void()>;
  static FestivePopup* instance;
  static constexpr float kTextWidth = 595;
  static constexpr const char* kTakenKey = "Halloween2017";
  static constexpr const char* kTakenValue = "HappyHalloween2017";

  qe::Node* popup = nullptr;
  qe::Image* popupBgImage = nullptr;
  qe::Text* popupText = nullptr;
  qe::Text* iconText = nullptr;
  qe::Text* bottomText = nullptr;
  qe::Text* popupTitleText = nullptr;
  qe::Text* yesText = nullptr;
  qe::Image* icon = nullptr;
  qe::Button* yesButton = nullptr;
  qe::Button* noButton = nullptr;
  qe::Button* closeButton = nullptr;
  int festivalStageId = 12;  // 1-based number of the stage given away

  void Awake() override;
  void OnDestroy() override;

  void setPopUpOk(const std::string& titleText, const std::string& topText, const std::string& sprite,
                  const std::string& spriteText, const std::string& bottomStr, Action yesAction, int textHeight,
                  const std::string& yesLabel, bool closeEnable);
  void setPopUpOk(qe::Color bgColor, const std::string& titleText, const std::string& topText,
                  const std::string& sprite, const std::string& spriteText, const std::string& bottomStr,
                  Action yesAction, int textHeight, const std::string& yesLabel, bool closeEnable);
  void setPopUp(const std::string& titleText, const std::string& topText, const std::string& sprite,
                const std::string& spriteText, const std::string& bottomStr, Action yesAction, Action noAction,
                int textHeight, const std::string& yesLabel, bool closeEnable);
  void ClosePanel();
  void unlockfestivepopup();

  // Local time from 26 October to 3 November 2017, both days included.
  static bool InWindow(const qe::LocalDateTime& local);
  static bool InWindowNow();
  // Whether the offer was taken already (its stored key exists).
  static bool Taken();

 private:
  void Fill(const std::string& titleText, const std::string& topText, const std::string& sprite,
            const std::string& spriteText, const std::string& bottomStr, Action yesAction, int textHeight,
            const std::string& yesLabel, bool closeEnable);
};
