#pragma once
// Draws the scene into an RGBA surface with SDL's software renderer, with no
// display at all: headless screenshots and text measurement. SDL is started at
// the first call that draws, measures or asks whether it can (ok()), not when
// this is made: a headless run that does neither never loads it.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "engine/Math.h"
#include "engine/sdl/RenderMemory.h"

namespace qe {

class Canvas;
class Node;
class RenderDevice;
class Resources;

class OffscreenRenderer {
 public:
  OffscreenRenderer(const Resources& resources, int width, int height);
  ~OffscreenRenderer();
  // Whether frames can be drawn (starts SDL when it was not yet).
  bool ok() const;
  Canvas& canvas();
  // The device for drawing and measuring; usable before SDL starts.
  RenderDevice& device();
  void Resize(int width, int height);
  void Render(Node* root, Color clear);
  bool SavePng(const std::filesystem::path& file);
  // Quads the last Render sent to SDL (what was culled is not counted).
  int drawCalls() const;
  // Bytes of rendered text kept as textures, and the budget they keep within.
  size_t textCacheBytes() const;
  void SetTextCacheBudget(size_t bytes);
  // Texture bytes of pictures kept beyond those drawn in the last frame.
  void SetPictureBudget(size_t bytes);
  // Rotated copies and blended solid rectangles drawn by the device's own
  // rasterisers (on, the default) or by SDL's (off; for comparing), and how
  // many quads the last Render drew with them.
  void EnableOwnRaster(bool on);
  int ownRasterDraws() const;
  // What the device holds (pictures, text runs, tinted copies, surfaces).
  RenderMemory memory() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qe
