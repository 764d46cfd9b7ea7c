#pragma once
#include <algorithm>
#include <cmath>

#include "Color.h"
#include "Image.h"

// Fills shapes given by a signed distance function, with anti-aliased edges.
class Painter {
 public:
  struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
  };

  // Paints every pixel of `box` where `sdf` < 0 with `paint(x, y)`. `softness` widens
  // the edge (1 = crisp anti-aliasing; larger gives a blurred edge for shadows and glows).
  template <typename Sdf, typename Paint>
  static void Fill(Image& img, Box box, Sdf sdf, Paint paint, float softness = 1.0f) {
    box = Clip(img, box);
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const float fx = x + 0.5f, fy = y + 0.5f;
        const float d = sdf(fx, fy);
        const float cover = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
        if (cover > 0.0f) img.Blend(x, y, paint(fx, fy), cover);
      }
    }
  }

  template <typename Sdf>
  static void FillSolid(Image& img, Box box, Sdf sdf, Color c, float softness = 1.0f) {
    Fill(img, box, sdf, [c](float, float) { return c; }, softness);
  }

  static Box Whole(const Image& img) { return {0, 0, img.Width(), img.Height()}; }

  // Draws `src` centred at (cx, cy), scaled to `size` pixels on its longer side, turned
  // by `angle` radians, with `opacity`.
  static void DrawImage(Image& dst, const Image& src, float cx, float cy, float size,
                        float angle = 0.0f, float opacity = 1.0f);
  // A vertical gradient over the whole picture.
  static void VerticalGradient(Image& img, Color top, Color bottom);
  // A soft round glow of `c` fading out to the rim.
  static void Glow(Image& img, float cx, float cy, float radius, Color c);

 private:
  static Box Clip(const Image& img, Box b) {
    return {std::max(0, b.left), std::max(0, b.top), std::min(img.Width(), b.right),
            std::min(img.Height(), b.bottom)};
  }
};
