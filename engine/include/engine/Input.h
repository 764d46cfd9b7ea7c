#pragma once
// The frame's input as the backend saw it: one pointer (mouse or touch) in canvas
// units, the back key, and typed text. Backends write it before Scene::Step and
// clear the per-frame edges after.
#include <string>

#include "engine/Math.h"

namespace qe {

struct Input {
  Vec2 pointer{};          // canvas units, y up
  bool pointerHeld = false;
  bool pointerDown = false;  // went down this frame
  bool pointerUp = false;    // went up this frame
  bool backKeyDown = false;
  float wheel = 0;           // scroll amount this frame, canvas units
  std::string typed;         // text typed this frame
  bool backspace = false;
  bool enter = false;

  void EndFrame() {
    pointerDown = pointerUp = backKeyDown = backspace = enter = false;
    wheel = 0;
    typed.clear();
  }

  static Input& Get();
};

}  // namespace qe
