#pragma once
// The stage list: 14 stage tiles in a scroll view over the main-menu state.
// Choosing a stage highlights its tile for half a second, then starts play on
// the stage's next level.
#include "engine/Component.h"

namespace qe {
class Node;
class ScrollRect;
}  // namespace qe

class StageMenu : public qe::Component {
 public:
  static StageMenu* instance;
  static constexpr double kHighlightSeconds = 0.5;

  qe::ScrollRect* scroolView = nullptr;
  qe::Node* mainMenu = nullptr;  // the panel to return to
  bool animating = false;        // a stage choice is in progress
  // A stage to bring into view the next time the list shows, instead of the
  // selected one (an ad for that stage was pressed); -1: none.
  int revealStage = -1;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void ChangeStage(int stageId);
  void SelectStage(int stageId);
  void CloseStagePopup();
  // Where the list scrolls to for the selected stage: 1 is the top.
  static float ScrollPositionFor(int stageNumber);

 private:
  qe::Sequence StartAnimation(int stageId);
  // The selected tile is scrolled fully into view on the first frame after the
  // list shows, once the panel has its final size.
  bool revealSelected_ = false;
};
