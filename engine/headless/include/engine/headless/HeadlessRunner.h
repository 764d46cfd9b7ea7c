#pragma once
// The headless backend: no window, a fixed 1/60 s step, input written by the
// script driver, and screenshots drawn offscreen on demand.
#include <filesystem>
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
  void Frame();
  void Frames(int n);
  void Wait(double seconds);
  bool Screenshot(const std::filesystem::path& png);
  Canvas& canvas();
  bool quitRequested() const { return quit_; }
  Scene& scene() { return scene_; }

 private:
  Scene& scene_;
  std::unique_ptr<OffscreenRenderer> renderer_;
  bool quit_ = false;
  Color clear_ = Color::Hex(0x1B1F3B);
};

}  // namespace qe
