/*
 * Converts the screen to 24-bit RGB in a temporary surface, creates the target's folder if needed
 * and writes the PNG, returning false with the reason in error when the conversion or the writing
 * fails.
 */
#include "ScreenPng.h"

#include <SDL2/SDL.h>

#include "ImageLibrary.h"

namespace qe {

bool SaveScreenPng(SDL_Surface* screen, const std::filesystem::path& file, std::string& error) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool ok = ImageLibrary::Get().SavePng(rgb, file.string(), error);
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace qe
