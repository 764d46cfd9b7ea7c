#pragma once
// The windowed desktop backend: a resizable portrait window, the accelerated
// renderer (software as fallback), mouse/touch as the pointer, Escape and the
// Android back key as the back key, text input, clipboard and links.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/sdl/RenderMemory.h"

namespace qe {

class Canvas;
class Resources;
class Scene;

// Where the window sits and how big it is when not fullscreen, and whether it is
// fullscreen: what a later start puts back.
struct WindowGeometry {
  bool placed = false;  // x and y hold a position (else the window is centred)
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool fullscreen = false;
};

struct WindowOptions {
  int width = 0, height = 0;  // 0: about 720 x 1280, fitted to the screen
  bool software = false;      // skip the accelerated renderer
  std::string title = "Quibbly";
  Color clear = Color::Hex(0x1B1F3B);
  int maxFrames = 0;          // > 0: quit after that many frames (benchmarks)
  bool vsync = true;          // off: presents do not wait for the display (benchmarks)
  // A remembered place and size (over width/height when it has a size); a
  // place off every display is dropped.
  WindowGeometry geometry;
  // Asked each frame: true brings the window forward (another launch wanted it).
  std::function<bool()> wantsRaise;
  // Runs once, right after the first frame is presented and before the scene's
  // first step: work the first picture need not wait for (opening the sound).
  std::function<void()> afterFirstFrame;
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
  // Draws the scene as DrawFrame does and writes what it drew to a PNG before
  // presenting it (for comparing screens in benchmarks).
  bool DrawFrameToPng(const std::filesystem::path& png);
  // F11 and Alt+Enter: fullscreen on the window's display, or back.
  void ToggleFullscreen();
  // The windowed place and size (kept while fullscreen) and the fullscreen state.
  WindowGeometry Geometry() const;
  // What the window's render device holds.
  RenderMemory memory() const;
  // Seconds from process start to the first presented frame.
  double firstPresentSeconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qe
