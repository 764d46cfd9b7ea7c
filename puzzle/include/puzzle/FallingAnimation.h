#pragma once
// The celebration burst: fourteen emoji or coin pictures flying from the top
// along seven arcs and seven straight drops, each gone when it lands.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Node;
}

class FallingAnimation : public qe::Component {
 public:
  static FallingAnimation* instace;

  std::vector<qe::Node*> coins;  // templates
  std::vector<qe::Node*> emoji;  // templates
  std::vector<qe::Node*> active_image;

  void Awake() override;
  void OnDestroy() override;
  void EmojiRain();
  void CoinRain();

 private:
  void Burst();
  qe::Node* Piece();
  void addCoinArcAnimation(qe::Vec2 c1, qe::Vec2 c2, qe::Vec2 end);
  void addCoinForRain(qe::Vec2 position, qe::Vec2 targetPos, float scale, float animTime);
};
