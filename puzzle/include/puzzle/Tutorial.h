#pragma once
// The level-1 tutorial panel: an endless demonstration of a hand dragging two
// emoji tiles into an answer row, which turns green, until the player closes
// the panel (its close button or the back key). One cycle takes 4 s.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "puzzle/TutorialHandFrames.h"

namespace qe {
class AnimationPlayer;
class Image;
class Node;
}  // namespace qe

class Tutorial : public qe::Component {
 public:
  static constexpr float kClickFps = 23;

  qe::Node* handRect = nullptr;
  std::vector<HandFrame> handClick;
  std::array<qe::Node*, 2> answers{};        // the two demonstration tiles
  std::array<qe::Node*, 2> answerTargets{};  // where they go
  qe::Image* AnswerImage = nullptr;
  std::string NormalSprite, GreenSprite;
  qe::Node* baseCanvas = nullptr;
  qe::Node *optionalPanel = nullptr, *bottomText = nullptr, *questionLine = nullptr;
  qe::Node *mInsidePanel = nullptr, *mLevelHeaderHUD = nullptr;
  bool tutorialOn = true;
  // Taken at wake: the tiles' resting positions and their animation players.
  std::array<qe::Vec2, 2> postions{};
  std::array<qe::AnimationPlayer*, 2> animators{};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCloseClicked();

 private:
  qe::Sequence Demonstrate();
  qe::Sequence PointAt(int tile);
  qe::Sequence Drop(int tile);
  void ResetTiles();
  void PlayClick();
  void LowerTop();
  void FitWidths();
  void PlaceBottomText();
};
