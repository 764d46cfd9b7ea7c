#pragma once
#include "Color.h"
#include "Image.h"

// The shared look of the interface: glossy rounded shapes with a soft drop shadow and
// a darker lip at the bottom, like a friendly mobile game.
class Decor {
 public:
  struct Rect {
    float left, top, width, height, radius;
  };

  static void Shadow(Image& img, Rect r, float blur, float offsetY, float opacity);
  // A raised rounded shape: lip, gradient body, thin light rim and a top gloss.
  static void GlossyRect(Image& img, Rect r, Color top, Color bottom, float lip);
  // A flat rounded shape with a vertical gradient.
  static void GradientRect(Image& img, Rect r, Color top, Color bottom);
  // A rounded outline `width` pixels wide, inside the rectangle.
  static void Outline(Image& img, Rect r, float width, Color c);
  static void GlossyCircle(Image& img, float cx, float cy, float radius, Color top, Color bottom);
};
