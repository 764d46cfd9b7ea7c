#pragma once
// The headless backend: no window, a fixed 1/60 s step, input written by the
// script driver, and screenshots drawn offscreen on demand.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/Math.h"

namespace qe {

class Canvas;
class OffscreenRenderer;
class Resources;
class Scene;

class HeadlessRunner {
 public:
  static constexpr double kStep = 1.0 / 60;

  HeadlessRunner(Scene& scene, const Resources& resources, int width = 720, int height = 1280);
  ~HeadlessRunner();

  // One frame: the scene steps by 1/60 s, then the frame's input edges clear.
  // With a real-time speed set, frames are paced to the wall clock.
  void Frame();
  // One frame paced at `speed` times the wall clock, whatever the set speed.
  void PacedFrame(double speed);
  // 0 (default): frames run as fast as they can; > 0: each frame waits until
  // speed x wall time has caught up with game time.
  void SetRealtime(double speed) { realtime_ = speed; }
  double realtime() const { return realtime_; }
  void Frames(int n);
  void Wait(double seconds);
  bool Screenshot(const std::filesystem::path& png);
  Canvas& canvas();
  bool quitRequested() const { return quit_; }
  Scene& scene() { return scene_; }
  // Called after every frame's step (a benchmark presents each frame in a window).
  void SetAfterFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }

 private:
  Scene& scene_;
  std::unique_ptr<OffscreenRenderer> renderer_;
  std::function<void()> afterFrame_;
  bool quit_ = false;
  double realtime_ = 0;
  // Pacing: frames run since `paceOrigin_` at `paceSpeed_`.
  std::chrono::steady_clock::time_point paceOrigin_;
  double paceSpeed_ = 0;
  long pacedFrames_ = 0;
  Color clear_ = Color::Hex(0x1B1F3B);
};

}  // namespace qe
