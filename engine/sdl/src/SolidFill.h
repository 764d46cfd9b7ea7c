#pragma once
// A blended fill of one colour over a rectangle of a surface (a popup's dim over
// the whole window) with the pixels SDL's software renderer gives it, over ten
// times faster. SDL blends such a rectangle (a quad with the render device's
// corner order) a pixel and a channel at a time; here sixteen bytes go at once
// with the same integer arithmetic: the colour premultiplied by its alpha, then
// each channel c' = c * (255 - a) / 255 + colour', truncated, the alpha channel
// likewise with a, and a spare byte (a window's XRGB surface) cleared.
#include <SDL2/SDL.h>

namespace qe {

class SolidFill {
 public:
  // Blends colour c over rect, within clip. False, with nothing drawn, for a
  // surface it does not cover (not 32 bits a pixel with whole-byte channels).
  static bool Blend(SDL_Surface* dst, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color c);

  // Whether Blend gives exactly what this SDL gives for surfaces of the format:
  // fills a small surface both ways at every alpha and compares.
  static bool MatchesSdl(Uint32 format);
};

}  // namespace qe
