#pragma once
#include <string>

#include "Image.h"

// Pictures on disk: PNG, or JPEG for a path ending in ".jpg" (opaque pictures:
// the alpha channel is dropped).
class PngFile {
 public:
  static constexpr int kJpegQuality = 90;
  // Returns false with `error` set when the file cannot be written.
  static bool Save(const Image& img, const std::string& path, std::string& error);
  // Returns an empty picture with `error` set when the file cannot be read.
  static Image Load(const std::string& path, std::string& error);
};
