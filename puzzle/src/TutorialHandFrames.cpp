/*
 * Plays a list of hand frames by setting the node's sprite and scale. Play starts at frame 0,
 * Update derives the frame from the elapsed time, and a run without repeat ends back on frame 0.
 */
#include "puzzle/TutorialHandFrames.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"

void TutorialHandFrames::Play(const std::vector<HandFrame>& frames, float fps, bool repeat) {
  frames_ = frames;
  fps_ = fps > 0 ? fps : 23;
  repeat_ = repeat;
  elapsed_ = 0;
  // An empty list does not play, which also keeps Update from taking a remainder by zero.
  playing_ = !frames_.empty();
  Show(0);
}

void TutorialHandFrames::Stop() {
  playing_ = false;
  Show(0);
}

void TutorialHandFrames::Update() {
  if (!playing_ || !scene()) return;
  elapsed_ += float(scene()->clock().deltaTime());
  int frame = int(elapsed_ * fps_);
  int count = int(frames_.size());
  if (frame >= count && !repeat_) {
    Stop();
    return;
  }
  Show(frame % count);
}

void TutorialHandFrames::Show(int frame) {
  if (frame < 0 || frame >= int(frames_.size())) return;
  const HandFrame& f = frames_[frame];
  if (auto* image = node()->GetComponent<qe::Image>(); image && !f.sprite.empty()) image->sprite = f.sprite;
  node()->rect.scale = {f.scale, f.scale};
}
