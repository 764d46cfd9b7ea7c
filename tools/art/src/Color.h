/*
 * A small colour value whose operations return a new colour and leave the original unchanged.
 */
#pragma once
#include <algorithm>
#include <cstdint>

// A straight-alpha colour with components 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  // 0xFF8000 gives r = 1, g = 128/255 (about 0.5) and b = 0.
  static Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
  }
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  Color Lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  // The white target carries this colour's own alpha, so lightening keeps the opacity.
  Color Lighter(float t) const { return Lerp(Color{1, 1, 1, a}, t); }
  Color Darker(float t) const { return Lerp(Color{0, 0, 0, a}, t); }
};
