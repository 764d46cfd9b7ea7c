#pragma once
// The coin reward popup: the reward is credited once, when the popup shows,
// and its coins fly into the header counting it up; closing early only stops
// the flight.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "progress/Global.h"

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
  CoinReason reason = CoinReason::Video;  // what the credit is reported as

  void Awake() override;
  void OnDestroy() override;

  void setPopUpOk(const std::string& titleText, const std::string& topText, int coins, int coinNum,
                  Action yesAction, int textHeight, const std::string& yesLabel);
  void ClosePanel();
  qe::Sequence CoinAnimation(int coins);

 private:
  void FlyCoin();
};
