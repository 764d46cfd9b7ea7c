#pragma once
// The coin award popup (the free gift and other awards): its button flies the
// coins from the picture into the coin header, which counts up per arriving
// coin; the popup hides itself when the coins have landed. Puzzle play is
// paused from set-up until then.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

class PopupBigImage : public qe::Component {
 public:
  using Action = std::function<void()>;
  static PopupBigImage* instance;
  static constexpr float kTextWidth = 595;
  // Pause and resume puzzle play (set by the scene; the shell sits below it).
  static std::function<void()> pauseGame, resumeGame;

  qe::Node* popup = nullptr;
  qe::Image* popupBgImage = nullptr;
  qe::Text* popupText = nullptr;
  qe::Image* icon = nullptr;
  qe::Text* bottomText = nullptr;
  qe::Text* popupTitleText = nullptr;
  qe::Text* yesText = nullptr;
  qe::Button* yesButton = nullptr;
  qe::Button* noButton = nullptr;
  qe::Button* closeButton = nullptr;
  qe::Node* coinObject = nullptr;  // template of a flying coin

  int coinsStart = 0;       // what the header shows
  int coinsIncreament = 0;  // coins per flying coin
  bool prenabled = false;   // the header was visible before the popup
  int coinsToAnim = 0;
  bool animationStarted = false;

  void Awake() override;
  void OnDestroy() override;

  void setPopUpOk(const std::string& titleText, const std::string& topText, const std::string& bottomStr,
                  int coins, int coinNum, Action yesAction, int textHeight, const std::string& yesLabel);
  // Starts the coin flight (once per showing); the popup stays up until it ends.
  void ClosePanel();
  qe::Sequence CoinAnimation(int coins);

 private:
  void FlyCoin();
};
