#pragma once
// The coin header: the top bar with the coin balance. Flying coins land on
// coinPosition and count the balance up with a short pop of the coin box.
#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class Header : public qe::Component {
 public:
  static Header* instace;

  qe::Node* coinHeaderTrans = nullptr;  // the coin box that pops
  qe::Node* coinPosition = nullptr;     // where flying coins land
  qe::Text* coinText = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  // The balance, with the pop.
  void UpdateCoins();
  // A given count with the pop (while flying coins count the header up).
  void UpdateCoinAnim(int coins);
  // The balance, no animation.
  void updateCoinText();
  // Where flying coins should go, on the canvas.
  static qe::Vec2 CoinTarget();

 private:
  void Pop();
};
