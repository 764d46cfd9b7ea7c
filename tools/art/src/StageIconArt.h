#pragma once
#include "GlyphSource.h"
#include "Image.h"
#include "StageTheme.h"

// A stage's picture: a rounded, glossy tile in the stage's colours with its emoji
// motifs, the biggest in front of a soft light.
class StageIconArt {
 public:
  static Image Render(const StageTheme& theme, GlyphSource& glyphs, int size);
};
