/*
 * Places pictures, gradients and glows onto an image, pixel by pixel through Image::Blend.
 * Everything is composited over the existing content, so later calls cover earlier ones.
 */
#include "Painter.h"

void Painter::DrawImage(Image& dst, const Image& src, float cx, float cy, float size,
                        float angle, float opacity) {
  if (src.Empty() || size < 1.0f) return;
  // The longer side becomes `size`: 200 x 100 at size 50 is drawn as 50 x 25. The minimum of 1
  // keeps very thin pictures from vanishing.
  const float scale = size / std::max(src.Width(), src.Height());
  const int w = std::max(1, static_cast<int>(std::lround(src.Width() * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(src.Height() * scale)));
  // Shrink by area averaging first, then place with bilinear sampling: crisp at any size.
  const Image small = (w < src.Width()) ? src.Downscaled(w, h) : src;
  // Converts drawn pixels to source pixels: 1 after shrinking, but 0.5 when a picture 50 wide is
  // drawn 100 wide.
  const float k = float(small.Width()) / w;
  const float ca = std::cos(angle), sa = std::sin(angle);
  // Half the diagonal covers the picture at any angle; the 2 leaves room for the soft edge.
  const float reach = 0.5f * std::hypot(float(w), float(h)) + 2.0f;
  const Box box = Clip(dst, {int(cx - reach), int(cy - reach), int(cx + reach) + 1,
                             int(cy + reach) + 1});
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      // Inverse rotation into the picture's frame.
      const float u = (dx * ca + dy * sa) + w * 0.5f;
      const float v = (-dx * sa + dy * ca) + h * 0.5f;
      // One pixel beyond the border is still sampled so that the edge blends smoothly.
      if (u < -1 || v < -1 || u > w + 1 || v > h + 1) continue;
      const Color c = small.Sample(u * k, v * k);
      if (c.a > 0.0f) dst.Blend(x, y, c, opacity);
    }
  }
}

void Painter::VerticalGradient(Image& img, Color top, Color bottom) {
  for (int y = 0; y < img.Height(); ++y) {
    // A picture one row high would otherwise divide by zero.
    const float t = img.Height() > 1 ? float(y) / (img.Height() - 1) : 0.0f;
    // Smoothstep keeps the ends calm and the change gentle.
    const Color c = top.Lerp(bottom, t * t * (3 - 2 * t));
    for (int x = 0; x < img.Width(); ++x) img.Blend(x, y, c);
  }
}

void Painter::Glow(Image& img, float cx, float cy, float radius, Color c) {
  const Box box{int(cx - radius), int(cy - radius), int(cx + radius) + 1, int(cy + radius) + 1};
  Fill(img, box, [&](float x, float y) { return std::hypot(x - cx, y - cy) - radius; },
       [&](float x, float y) {
         const float t = std::min(1.0f, std::hypot(x - cx, y - cy) / radius);
         // The squared falloff reaches zero at the rim; halfway out a quarter of the alpha is
         // left.
         return c.WithAlpha(c.a * (1 - t) * (1 - t));
       });
}
