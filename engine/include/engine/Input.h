#pragma once
// The frame's input as the backend saw it: one pointer (mouse or touch) in canvas
// units, the back key, and typed text. Backends write it before Scene::Step and
// clear the per-frame edges after.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qe {

// A key that went down, by its plain name: "left", "right", "up", "down", "tab",
// "enter", "space", "backspace", "escape", "f11", "a" to "z", "0" to "9", with
// the modifiers held at that moment.
struct KeyPress {
  std::string key;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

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
  std::vector<KeyPress> keys;  // went down this frame, in order
  // The window has the keyboard focus; the edges say it changed this frame.
  bool windowFocused = true;
  bool focusLost = false;
  bool focusGained = false;
  // A real pointer (not one made from the keyboard) moved or pressed this frame.
  bool pointerMoved = false;

  bool KeyDown(const std::string& key) const {
    for (const auto& k : keys)
      if (k.key == key) return true;
    return false;
  }

  void EndFrame() {
    pointerDown = pointerUp = backKeyDown = backspace = enter = false;
    focusLost = focusGained = pointerMoved = false;
    wheel = 0;
    typed.clear();
    keys.clear();
  }

  static Input& Get();
};

}  // namespace qe
