#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GlyphSource.h"
#include "Image.h"

// Every picture the game loads from Art/, by its path under Art/ (with extension).
class ArtCatalogue {
 public:
  struct Item {
    std::string path;
    std::function<Image(GlyphSource&)> render;
  };

  static const std::vector<Item>& All();
  static constexpr int kStageIconSize = 256;

 private:
  static std::vector<Item> Build();
};
