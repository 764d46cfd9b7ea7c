#pragma once
// SDL2_image, opened at the first picture decoded or written: a headless run
// that takes no screenshot never loads it (nor the PNG, JPEG, TIFF and WebP
// libraries it brings).
#include <memory>
#include <string>

struct SDL_Surface;

namespace qe {

class SharedLibrary;

class ImageLibrary {
 public:
  // The library, opened and started for PNG and JPEG at the first call.
  static const ImageLibrary& Get();
  ~ImageLibrary();

  bool ok() const { return ok_; }
  // Why the library could not be used; empty when it can.
  const std::string& error() const { return error_; }

  // A decoded picture, or null with SDL's error set (also when the library is
  // missing, saying so).
  SDL_Surface* Load(const std::string& file) const;
  // Writes a PNG; false with `error` set.
  bool SavePng(SDL_Surface* surface, const std::string& file, std::string& error) const;

 private:
  ImageLibrary();
  std::unique_ptr<SharedLibrary> library_;
  bool ok_ = false;
  std::string error_;
  SDL_Surface* (*load_)(const char*) = nullptr;
  int (*savePng_)(SDL_Surface*, const char*) = nullptr;
};

}  // namespace qe
