#pragma once
// Offers sharing the game for coins. The result screen asks once each time it
// opens after a solved level; the offer comes on the tenth solved level, then
// again once two whole days have passed since the last offer.
#include "engine/Component.h"

namespace qe {
class Button;
class Node;
}  // namespace qe

class ShareAndGetCoinsPopup : public qe::Component {
 public:
  static constexpr const char* kReferenceKey = "dateTime1";
  static constexpr const char* kCountKey = "LevelsPlayedonNextday";
  static constexpr int kShareReward = 20;  // coins for sharing from the offer

  static ShareAndGetCoinsPopup* instance;

  qe::Node* popupObject = nullptr;
  qe::Button* shareButton = nullptr;  // share the game and take the coins

  void Awake() override;
  void OnDestroy() override;

  // Decides, and maybe shows the offer.
  void TimerUpdate();
  void ActivePopup();
  // The offer's share button: pays the reward once, then opens the share sheet.
  void OnShareForCoins();
  void Close();
};
