#pragma once
// The match result screen: the players in ranking order (a bot with its robot
// badge), and for a winner the coins, flown into the coin header.
#include <vector>

#include "engine/Component.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class MultiplayerGameOver : public qe::Component {
 public:
  static MultiplayerGameOver* instace;

  std::vector<qe::Node*> ResultPlayers;  // rows; the first child holds the name text
  qe::Node* CoinsBar = nullptr;
  qe::Text* coinsEarnedText = nullptr;
  qe::Node* coinImage = nullptr;
  int coinsStart = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ShowResult(int coinsEarned);
  qe::Sequence CoinAnimation(int coins);
  // Fills result row j: name, picture, solved count and the bot badge.
  void ShowRow(int j, const std::string& name, const std::string& picture, int solved, bool bot);
};
