#pragma once
#include <string>

#include "Image.h"

class PngFile {
 public:
  // Returns false with `error` set when the file cannot be written.
  static bool Save(const Image& img, const std::string& path, std::string& error);
  // Returns an empty picture with `error` set when the file cannot be read.
  static Image Load(const std::string& path, std::string& error);
};
