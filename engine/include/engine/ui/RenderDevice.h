#pragma once
// What the UI needs from a renderer: textures by resource path, text runs, and
// drawing of textured or solid quads in canvas space. Implemented by the SDL
// backend (window or offscreen surface); the engine never sees SDL.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qe {

struct TextureInfo {
  int id = 0;  // 0: no texture
  int width = 0, height = 0;
  explicit operator bool() const { return id != 0; }
};

struct TextStyle {
  std::string font;     // resource path of the font, e.g. "Fonts/Quicksand-Bold"
  int size = 32;        // canvas units (pixel height at scale 1)
  bool bold = false;
};

// A quad: the local rectangle `local` transformed by `toCanvas`.
struct Quad {
  Affine toCanvas;
  Rect local;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  // Texture of a picture resource ("EmojisNew/ship"), or of a picture file the
  // game wrote itself ("file:" + absolute path, read again when the file
  // changes); an empty info when missing.
  virtual TextureInfo Texture(const std::string& resourcePath) = 0;
  // Pictures the game is about to show (the next screen's): a device may start
  // decoding them off the main thread, so that Texture() finds them ready.
  virtual void Prefetch(const std::vector<std::string>& resourcePaths) {}
  // Width and height of one line of text in canvas units.
  virtual Vec2 MeasureText(const TextStyle& style, const std::string& utf8) = 0;
  // Draws `src` (pixels of the texture; w == 0 means the whole texture) into the quad.
  virtual void DrawTexture(const TextureInfo& tex, Rect src, const Quad& dst, Color tint) = 0;
  virtual void DrawSolid(const Quad& dst, Color color) = 0;
  // One line of text with its baseline box at the quad (left-aligned inside it).
  virtual void DrawText(const TextStyle& style, const std::string& utf8, const Quad& dst,
                        Color color) = 0;
  // Clipping to a canvas rectangle (scroll views); nested clips intersect.
  virtual void PushClip(Rect canvasRect) = 0;
  virtual void PopClip() = 0;
};

}  // namespace qe
