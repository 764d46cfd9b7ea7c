#pragma once
// The game panel's header layout and its back-key binding (the back key pauses).
#include "engine/Component.h"

namespace qe {
class Node;
}

class GamePanelUI : public qe::Component {
 public:
  qe::Node* headPausePanel = nullptr;
  qe::Node* levelHeadPanel = nullptr;
  qe::Node* coinHeadPanel = nullptr;
  qe::Node* pauseBtn = nullptr;
  qe::Node* baseCanvas = nullptr;

  void OnEnable() override;
  void Start() override;
};
