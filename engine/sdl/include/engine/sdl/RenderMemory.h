#pragma once
// What a render device holds, in pixel bytes (4 per pixel; what the renderer or
// its driver keeps for the same texture comes on top): for memory benchmarks
// and budget checks.
#include <cstddef>

namespace qe {

struct RenderMemory {
  size_t pictureBytes = 0;  // pictures loaded from the resources, as textures
  int pictures = 0;
  size_t textBytes = 0;     // rendered text runs, as textures
  int texts = 0;
  size_t tintBytes = 0;     // tinted copies of pictures (software renderer)
  int tints = 0;
  size_t surfaceBytes = 0;  // decoded pictures kept in RAM (emoji in texts, tint sources)
  int surfaces = 0;
  int pictureLoads = 0;     // pictures decoded so far, loads again after an eviction included
};

}  // namespace qe
