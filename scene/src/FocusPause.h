#pragma once
// The window losing the keyboard focus in the middle of a level pauses it (the
// pause panel shows, as from its button) and silences the game; getting the
// focus back resumes the level and the sound, when it was this that paused them.
// A match is not paused (its clock runs on the server), and nothing happens
// outside play.
#include "engine/Component.h"

class FocusPause : public qe::Component {
 public:
  void Update() override;

 private:
  bool pausedLevel_ = false;
  bool silenced_ = false;
};
