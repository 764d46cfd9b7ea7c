#pragma once
// Keyboard play over the UI: arrow keys move a focus ring to the nearest
// reachable element in that direction, Tab and Shift+Tab go through them in
// reading order, Enter or Space taps the focused one (a real press and release
// at its centre, one frame apart, so it does exactly what a tap does).
//
// Reachable means a tap at the element's centre would land on it: an element
// under a popup or a dimmed panel is never focused, and when the focused one is
// covered or goes away the focus moves at once: back to what it was on before a
// popup covered it, else to the default the game picks (a new screen's default
// takes it once the screen has slid in), else to the nearest. The ring is drawn over everything once a key has been
// used, and hides when the real pointer presses.
//
// Sit it on the canvas node before the EventSystem: it writes the pointer the
// EventSystem and the game read in the same frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace qe {

class Node;

class KeyboardFocus : public Component {
 public:
  static KeyboardFocus* instance;

  // Among the reachable elements, the one a popup or screen wants under Enter
  // (its yes or OK button); null when none stands out.
  std::function<Node*(const std::vector<Node*>& reachable)> pickDefault;
  // Keys this does not use itself (letters, digits, Backspace); true when used.
  std::function<bool(const KeyPress& key)> onKey;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  Node* focused() const { return focused_; }
  bool ringShown() const { return shown_ && focused_; }
  // Taps the node as the pointer would: pressed now, released next frame.
  void Tap(Node* target);
  void Focus(Node* target);
  // The reachable elements, in reading order (rows top to bottom, left to right).
  std::vector<Node*> Candidates() const;
  // Whether a tap at the node's centre lands on it.
  bool Reachable(Node* n) const;

 private:
  void HandleKey(const KeyPress& key);
  void Move(Vec2 direction);
  void Step(int by);
  void KeepFocusValid();
  void PlaceRing();
  void RunTap();

  Node* focused_ = nullptr;
  std::vector<Node*> covered_;  // focused when a popup covered them, latest last
  bool stopGap_ = false;  // the nearest stands in until the screen's default shows
  Node* ring_ = nullptr;
  bool shown_ = false;
  int tapStage_ = 0;  // 1: pressed this frame, release next; 0: none
  Vec2 tapAt_{};
  Vec2 lastFocusCentre_{};
};

}  // namespace qe
