#pragma once
// The pointer box over the hint or solve button on the second and third levels
// of the first stage: a message, a clicking hand and a backdrop over the board.
// Puzzle play ends it when the button it points at is pressed.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "puzzle/TutorialHandFrames.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class TutorialBox : public qe::Component {
 public:
  static constexpr const char* kHintText = "Use Hint\nFree for First Time";
  static constexpr const char* kSolveText = "Use Solve\nFree for First Time";
  static constexpr float kClickFps = 23;

  qe::Text* messageText = nullptr;
  qe::Node* handRect = nullptr;
  qe::Node* tutorialBg = nullptr;
  // The bubble never covers an active child of this node (the pool's holders):
  // where its place above the hand would, it stands beside the hand instead.
  qe::Node* keepClear = nullptr;
  std::vector<HandFrame> handClick;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaceBubble(qe::Node* bubble);
  std::optional<qe::Vec2> restPlace_;  // the bubble's place above the hand, as built
};
