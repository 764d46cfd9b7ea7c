#pragma once
#include <vector>

#include "Color.h"

// An RGBA picture in memory (straight alpha, float components).
class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  const Color& At(int x, int y) const { return pixels_[y * width_ + x]; }
  Color& At(int x, int y) { return pixels_[y * width_ + x]; }

  // Composites `c` over the pixel, its alpha scaled by `coverage` (0..1).
  void Blend(int x, int y, const Color& c, float coverage = 1.0f);
  // Bilinear sample at continuous coordinates (pixel centres at +0.5); transparent
  // outside. Interpolates premultiplied colour so that edges do not darken.
  Color Sample(float x, float y) const;
  // Area-averaged copy at a smaller size (sharp and free of aliasing).
  Image Downscaled(int width, int height) const;
  // A copy with every pixel's alpha multiplied by `opacity`.
  Image Faded(float opacity) const;
  // The silhouette: every pixel in colour `c`, alpha multiplied by `c.a`.
  Image Tinted(Color c) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};
