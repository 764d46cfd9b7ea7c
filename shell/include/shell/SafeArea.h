#pragma once
// Keeps a full-window panel clear of the ad banner along the bottom of the
// window: while the banner shows, the panel ends at the banner's top edge, so
// nothing on it is drawn or pressed under the banner; when no banner shows, the
// room is given back. Put on panels stretched over the whole canvas.
#include "engine/Component.h"

namespace qe {
class Node;
}

class SafeArea : public qe::Component {
 public:
  // The banner strip; set once by the scene. None: nothing is kept clear.
  static qe::Node* banner;
  // Canvas units kept clear at the bottom now: up to the banner's top edge while it shows.
  static float BottomInset();

  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }
  static void ResetForTests() { banner = nullptr; }

 private:
  void Apply();
};
