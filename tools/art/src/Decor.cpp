/*
 * Draws the interface's rounded shapes by handing Painter a pixel box, a distance function and a
 * colour for each layer. Layers blend over what is already in the image, so the order of the calls
 * decides what shows on top.
 */
#include "Decor.h"

#include <cmath>

#include "Painter.h"
#include "Shapes.h"

namespace {
// The extra 1 is there because right and bottom are exclusive: left 10.5, width 20 and margin 2
// give columns 8 up to, but not including, 33.
Painter::Box Around(const Decor::Rect& r, float margin) {
  return {int(r.left - margin), int(r.top - margin), int(r.left + r.width + margin) + 1,
          int(r.top + r.height + margin) + 1};
}
// The rectangle is captured by copy, so the returned function does not depend on the caller's
// argument.
auto Sdf(const Decor::Rect& r) {
  return [r](float x, float y) {
    return Shapes::RoundedRect(x, y, r.left, r.top, r.width, r.height, r.radius);
  };
}
}  // namespace

// With blur as the softness, coverage reaches zero at half a blur outside the shape, so a margin
// of two blurs cuts nothing off.
void Decor::Shadow(Image& img, Rect r, float blur, float offsetY, float opacity) {
  Rect s = r;
  s.top += offsetY;
  Painter::FillSolid(img, Around(s, blur * 2), Sdf(s), Color{0.05f, 0.05f, 0.15f, opacity},
                     blur);
}

void Decor::GradientRect(Image& img, Rect r, Color top, Color bottom) {
  Painter::Fill(img, Around(r, 2), Sdf(r), [&](float, float y) {
    // Edge pixels can lie slightly outside the rectangle; clamping keeps them at the end colours.
    const float t = std::clamp((y - r.top) / r.height, 0.0f, 1.0f);
    return top.Lerp(bottom, t);
  });
}

void Decor::Outline(Image& img, Rect r, float width, Color c) {
  auto outer = Sdf(r);
  Painter::FillSolid(img, Around(r, 2),
                     [&](float x, float y) {
                       const float d = outer(x, y);
                       // Negative only between the edge and `width` inside it. For width 3, d = -1
                       // gives -1 and is painted, while d = -5 gives 2 and is not.
                       return std::max(d, -d - width);
                     },
                     c);
}

void Decor::GlossyRect(Image& img, Rect r, Color top, Color bottom, float lip) {
  // The lip: the same shape, darker, showing below the body.
  GradientRect(img, r, bottom.Darker(0.25f), bottom.Darker(0.3f));
  Rect body = r;
  body.height -= lip;
  GradientRect(img, body, top, bottom);
  // The rim never gets thinner than 1.5 pixels: a height of 40 would give 1.0, a height of 100
  // gives 2.5.
  Outline(img, body, std::max(1.5f, r.height * 0.025f), Color{1, 1, 1, 0.35f});
  // Gloss: a light band over the upper part, fading downwards.
  Rect gloss{body.left + body.radius * 0.35f, body.top + body.height * 0.06f,
             body.width - body.radius * 0.7f, body.height * 0.42f,
             std::max(2.0f, body.radius * 0.75f)};
  Painter::Fill(img, Around(gloss, 2), Sdf(gloss), [&](float, float y) {
    const float t = std::clamp((y - gloss.top) / gloss.height, 0.0f, 1.0f);
    return Color{1, 1, 1, 0.32f * (1.0f - t)};
  });
}

void Decor::GlossyCircle(Image& img, float cx, float cy, float radius, Color top, Color bottom) {
  GlossyRect(img, {cx - radius, cy - radius, 2 * radius, 2 * radius, radius}, top, bottom,
             radius * 0.12f);
}
