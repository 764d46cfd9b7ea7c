#pragma once
// A render device that draws nothing: no textures, text measured as fixed-width
// glyphs. Lets the bench walk layout and draw calls without touching pixels.
#include <string>

#include "engine/ui/RenderDevice.h"

class NullDevice : public qe::RenderDevice {
 public:
  qe::TextureInfo Texture(const std::string&) override { return {}; }
  qe::Vec2 MeasureText(const qe::TextStyle& style, const std::string& utf8) override {
    return {0.55f * float(style.size) * float(utf8.size()), float(style.size)};
  }
  void DrawTexture(const qe::TextureInfo&, qe::Rect, const qe::Quad&, qe::Color) override {}
  void DrawSolid(const qe::Quad&, qe::Color) override {}
  void DrawText(const qe::TextStyle&, const std::string&, const qe::Quad&, qe::Color) override {}
  void PushClip(qe::Rect) override {}
  void PopClip() override {}
};
