/*
 * Holds the pixels and the operations that mix them. Wherever colours are averaged, each is first
 * weighted by its alpha and the sum is divided by the total alpha, so the hidden colour of
 * transparent pixels never tints the result. The resizing and recolouring methods return copies;
 * Blend changes the picture in place.
 */
#include "Image.h"

#include <cmath>

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, const Color& c, float coverage) {
  // Pixels outside the picture are ignored, so callers may paint across its border.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  Color& d = At(x, y);
  // Half-covering an opaque pixel gives oa = 0.5 + 1 * 0.5 = 1 and k = 0.5, an even mix. Over a
  // fully transparent pixel k is 0 and the new colour is taken unchanged.
  const float oa = sa + d.a * (1.0f - sa);
  if (oa <= 0.0f) {
    d = {0, 0, 0, 0};
    return;
  }
  const float k = d.a * (1.0f - sa);
  d.r = (c.r * sa + d.r * k) / oa;
  d.g = (c.g * sa + d.g * k) / oa;
  d.b = (c.b * sa + d.b * k) / oa;
  d.a = oa;
}

Color Image::Sample(float x, float y) const {
  // Moves pixel centres to whole numbers: x = 2.5 gives x0 = 2 and tx = 0, so column 2 counts
  // alone.
  const float fx = x - 0.5f, fy = y - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  float r = 0, g = 0, b = 0, a = 0;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int px = x0 + i, py = y0 + j;
      // A skipped neighbour adds no alpha, so the picture fades out at its border.
      if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
      const float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
      const Color& c = At(px, py);
      r += c.r * c.a * w;
      g += c.g * c.a * w;
      b += c.b * c.a * w;
      a += c.a * w;
    }
  }
  if (a <= 1e-6f) return {0, 0, 0, 0};
  return {r / a, g / a, b / a, a};
}

Image Image::Downscaled(int width, int height) const {
  Image out(width, height);
  const float sx = float(width_) / width, sy = float(height_) / height;
  for (int y = 0; y < height; ++y) {
    // Shrinking 10 columns to 4 makes sx 2.5: output column 1 covers 2.5 to 5, which is half of
    // source column 2 and all of 3 and 4.
    const float y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < width; ++x) {
      const float x0 = x * sx, x1 = (x + 1) * sx;
      float r = 0, g = 0, b = 0, a = 0, area = 0;
      for (int py = static_cast<int>(y0); py < std::min(height_, static_cast<int>(std::ceil(y1))); ++py) {
        const float wy = std::min(y1, py + 1.0f) - std::max(y0, float(py));
        for (int px = static_cast<int>(x0); px < std::min(width_, static_cast<int>(std::ceil(x1))); ++px) {
          const float w = wy * (std::min(x1, px + 1.0f) - std::max(x0, float(px)));
          const Color& c = At(px, py);
          r += c.r * c.a * w;
          g += c.g * c.a * w;
          b += c.b * c.a * w;
          a += c.a * w;
          area += w;
        }
      }
      // Colour is divided by the alpha sum but alpha by the area; nearly invisible results keep
      // the transparent fill.
      if (a > 1e-6f) out.At(x, y) = {r / a, g / a, b / a, a / area};
    }
  }
  return out;
}

Image Image::Faded(float opacity) const {
  Image out = *this;
  for (auto& p : out.pixels_) p.a *= opacity;
  return out;
}

Image Image::Tinted(Color c) const {
  Image out = *this;
  for (auto& p : out.pixels_) p = {c.r, c.g, c.b, p.a * c.a};
  return out;
}
