#pragma once
// Plays the pointing hand's click frames on the hand's image: each frame a
// picture and a scale, at a fixed rate, once or repeating. After a single play
// the hand rests on its first frame.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qe {
class Image;
}

struct HandFrame {
  std::string sprite;
  float scale = 1;
};

class TutorialHandFrames : public qe::Component {
 public:
  void Play(const std::vector<HandFrame>& frames, float fps, bool repeat);
  void Stop();
  bool isPlaying() const { return playing_; }
  void Update() override;

 private:
  void Show(int frame);
  std::vector<HandFrame> frames_;
  float fps_ = 23;
  float elapsed_ = 0;
  bool repeat_ = false;
  bool playing_ = false;
};
