#pragma once
#include <cstdint>

#include "GlyphSource.h"
#include "Image.h"
#include "StageTheme.h"

// A portrait screen background: a soft vertical gradient, a few large faint lights and
// the theme's emoji scattered evenly and faintly, so that text on top stays easy to read.
class BackgroundArt {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;

  static Image Render(const StageTheme& theme, GlyphSource& glyphs, std::uint64_t seed);
};
