#pragma once
// Textured triangles drawn into a surface with the same pixels as SDL's
// software renderer gives them, a few times faster.
//
// SDL rasterises a triangle pixel by pixel over its bounding box, dividing out
// the texel at every pixel with two 64-bit divisions, and sends every pixel
// (fully transparent ones too) through its generic per-pixel blender. A large
// rotated picture (the prize wheel, 560 pixels across) costs it several
// milliseconds a frame. Here the same integer vertices, fill rule, texel choice
// and blend arithmetic are kept, so each pixel comes out as SDL's would, but a
// row's covered span is found once, the texel is stepped along the row with a
// remainder instead of divided, and fully transparent texels are skipped (a
// blend of alpha 0 leaves the pixel as it is).
#include <SDL2/SDL.h>

namespace qe {

class TriangleRaster {
 public:
  // The pixels of a texture: 32-bit, 8 bits a channel, with an alpha channel.
  struct Source {
    const void* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;
    const SDL_PixelFormat* format = nullptr;
  };

  // Draws the triangles of `indices` (three a triangle) of the vertices into
  // dst, within clip (in dst's pixels), one colour for all vertices, blended
  // (SDL_BLENDMODE_BLEND) or copied (SDL_BLENDMODE_NONE), as
  // SDL_RenderGeometry draws them on a software renderer at scale 1 with the
  // viewport at the surface's origin. False, with nothing drawn, for what it
  // does not cover (other formats or blend modes): draw those through SDL.
  static bool Draw(const Source& src, SDL_Surface* dst, const SDL_Rect& clip, const SDL_Vertex* vertices,
                   const int* indices, int count, SDL_BlendMode blend);

  // Whether Draw covers a source or destination of this format.
  static bool Covers(const SDL_PixelFormat* format, bool needAlpha);
};

}  // namespace qe
