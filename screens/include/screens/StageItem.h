#pragma once
// One tile of the stage list: the stage's number and name, the player's level
// counter in it, and one of three buttons: play, replay (finished) or locked.
#include <string>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe

class StageItem : public qe::Component {
 public:
  int stageId = 0;  // 0-based stage index
  qe::Node* bg = nullptr;  // the highlight behind the selected tile
  qe::Node* playButton = nullptr;
  qe::Node* lockedButton = nullptr;
  qe::Node* replayButton = nullptr;
  qe::Text* nameText = nullptr;
  qe::Text* levelText = nullptr;
  qe::Image* iConBg = nullptr;

  void OnEnable() override;
  void Start() override;
  bool OnMessage(std::string_view message, const std::any& arg) override;

  void UpdateDisplay();
  void PlayClicked();
  void RePlayClicked();
  void unLockClicked();
  void PopupSet();

  // The confirmed replay: the stage starts again from level 1.
  void Replay();
  static std::string ReplayQuestion(int stageId);
  // The tile's node name; the festive unlock refreshes the festival stage's tile by it.
  static std::string TileName(int stageId);
};
