/*
 * Binds the SDL2_image functions at run time and wraps loading pictures and writing PNGs. The
 * outcome of the one attempt is kept, and Load and SavePng check it before they use the bound
 * pointers.
 */
#include "ImageLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "SharedLibrary.h"
#include "engine/Log.h"

// The run-time library's name (its soname), then the development link's.
#ifndef QUIBBLY_SDL_IMAGE_LIBRARY
#define QUIBBLY_SDL_IMAGE_LIBRARY "libSDL2_image-2.0.so.0", "libSDL2_image.so"
#endif

namespace qe {

const ImageLibrary& ImageLibrary::Get() {
  // Built once, so a failed load is logged once and not tried again.
  static ImageLibrary library;
  return library;
}

ImageLibrary::ImageLibrary()
    : library_(std::make_unique<SharedLibrary>(std::initializer_list<const char*>{QUIBBLY_SDL_IMAGE_LIBRARY})) {
  int (*init)(int) = nullptr;
  library_->Bind(init, "IMG_Init");
  library_->Bind(load_, "IMG_Load");
  library_->Bind(savePng_, "IMG_SavePNG");
  if (!library_->ok()) {
    error_ = "SDL2_image cannot be loaded: " + library_->error();
    LogError("pictures unavailable: " + error_);
    return;
  }
  init(IMG_INIT_PNG | IMG_INIT_JPG);
  ok_ = true;
}

// Defined here because the header only declares SharedLibrary, and unique_ptr needs the full type
// to delete it.
ImageLibrary::~ImageLibrary() = default;

SDL_Surface* ImageLibrary::Load(const std::string& file) const {
  if (!ok_) {
    // Passed through "%s" so that a percent sign in the message is not read as a format.
    SDL_SetError("%s", error_.c_str());
    return nullptr;
  }
  return load_(file.c_str());
}

bool ImageLibrary::SavePng(SDL_Surface* surface, const std::string& file, std::string& error) const {
  if (!ok_) {
    error = error_;
    return false;
  }
  if (savePng_(surface, file.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

}  // namespace qe
