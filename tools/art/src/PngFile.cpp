/*
 * Moves pictures between Image, whose channels are floats from 0 to 1, and 8-bit files, with an
 * SDL surface in R, G, B, A byte order in between. Save fills such a surface for SDL_image to
 * encode; Load decodes, converts to the same layout and copies out. Both report failure through
 * `error`.
 */
#include "PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

bool PngFile::Save(const Image& img, const std::string& path, std::string& error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.Width(), img.Height(), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = std::string("cannot make a surface: ") + SDL_GetError();
    return false;
  }
  auto byte = [](float v) {
    // Clamping comes first because a value past 1 would wrap in a Uint8; 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  SDL_LockSurface(s);
  for (int y = 0; y < img.Height(); ++y) {
    // Rows may be padded, so each start comes from the pitch in bytes, not from 4 * width.
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < img.Width(); ++x) {
      const Color& c = img.At(x, y);
      Uint8* p = row + 4 * x;
      p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    }
  }
  SDL_UnlockSurface(s);
  // The match is case-sensitive and needs a name before the dot: "a.JPG" is written as PNG.
  const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  const bool ok = (jpeg ? IMG_SaveJPG(s, path.c_str(), kJpegQuality) : IMG_SavePNG(s, path.c_str())) == 0;
  if (!ok) error = "cannot write " + path + ": " + IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

Image PngFile::Load(const std::string& path, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = "cannot read " + path + ": " + IMG_GetError();
    return {};
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    error = std::string("cannot convert ") + path + ": " + SDL_GetError();
    return {};
  }
  Image img(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = row + 4 * x;
      img.At(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}
