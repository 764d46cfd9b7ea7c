#include "NodeColor.h"

#include "engine/TweenManager.h"

namespace qe {

void SetNodeColor(Node* n, Color c) {
  // TweenManager keeps the access to itself; a zero-length colour tween on a
  // private manager applies the colour now and leaves the scene's tweens alone.
  TweenManager once;
  once.Color(n, c, 0);
  once.Step(0, 0);
}

}  // namespace qe
