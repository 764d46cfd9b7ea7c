#pragma once
// The multiplayer statistics screen: picture and name, games won and lost, the
// global rank, and the doors to the leaderboard and achievements views.
#include <string>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe

class MultiplayerStats : public qe::Component {
 public:
  static MultiplayerStats* instance;

  bool fromMenu = true;
  std::string myBgsprite = "Art/Backgrounds/multiplayer";
  qe::Image* playerImage = nullptr;
  qe::Text* playerName = nullptr;
  qe::Node* EditButton = nullptr;
  qe::Text *ownMatches = nullptr, *lostMatches = nullptr, *globalRank = nullptr;
  qe::Node* mainMenuPanel = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ActivateMe(bool _fromMenu);
  void CloseStats();
  void ShowLB();
  void ShowAchievements();
  void Setinstance();
  // Picture and name again, after the guest name was edited.
  void Refresh();
};
