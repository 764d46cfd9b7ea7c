#pragma once
// The coin reward popup: the coins start flying into the header as soon as it
// shows. The reward is credited exactly once, at the end of the flight or by an
// early close, whichever comes first.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

class PopupCoins : public qe::Component {
 public:
  using Action = std::function<void()>;
  static PopupCoins* instance;
  static constexpr float kTextWidth = 595;

  qe::Node* popup = nullptr;
  qe::Text* popupText = nullptr;
  qe::Image* icon = nullptr;  // the coin picture, also the template of the flying coins
  qe::Text* iconText = nullptr;
  qe::Text* popupTitleText = nullptr;
  qe::Text* yesText = nullptr;
  qe::Button* yesButton = nullptr;
  qe::Button* closeButton = nullptr;

  int coinsStart = 0;
  int coinsToAdd = 0;
  int coinsToAdd_Total = 0;
  int coinsIncreament = 0;

  void Awake() override;
  void OnDestroy() override;

  void setPopUpOk(const std::string& titleText, const std::string& topText, int coins, int coinNum,
                  Action yesAction, int textHeight, const std::string& yesLabel);
  void ClosePanel();
  qe::Sequence CoinAnimation(int coins);

 private:
  void FlyCoin();
};
