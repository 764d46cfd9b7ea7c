#include "ScreenPng.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace qe {

bool SaveScreenPng(SDL_Surface* screen, const std::filesystem::path& file, std::string& error) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool ok = IMG_SavePNG(rgb, file.string().c_str()) == 0;
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace qe
