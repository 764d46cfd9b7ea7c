#pragma once
// The windowed desktop backend: a resizable portrait window, the accelerated
// renderer (software as fallback), mouse/touch as the pointer, Escape and the
// Android back key as the back key, text input, clipboard and links.
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace qe {

class Canvas;
class Resources;
class Scene;

struct WindowOptions {
  int width = 0, height = 0;  // 0: about 720 x 1280, fitted to the screen
  bool software = false;      // skip the accelerated renderer
  std::string title = "Quibbly";
  Color clear = Color::Hex(0x1B1F3B);
  int maxFrames = 0;          // > 0: quit after that many frames (benchmarks)
  bool vsync = true;          // off: presents do not wait for the display (benchmarks)
};

class SdlWindow {
 public:
  SdlWindow(Scene& scene, const Resources& resources, WindowOptions options);
  ~SdlWindow();
  bool ok() const;
  const std::string& error() const;

  // Runs frames until the window closes or RequestQuit; onQuit runs once then.
  int Run(const std::function<void()>& onQuit);
  void RequestQuit();
  Canvas& canvas();
  // Draws the scene as it stands and presents it, without stepping it (for a
  // caller that runs its own frame loop); returns the draw calls it issued.
  int DrawFrame();
  // Seconds from process start to the first presented frame.
  double firstPresentSeconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qe
