/*
 * Draws the interface pictures, each on a new canvas in fixed pixel coordinates, except that Coin
 * scales to the size asked for. Layers go from back to front: usually a soft shadow, then the
 * body, then edges and highlights. Rounded boxes and glossy discs come from Decor; other outlines
 * are distance functions handed to Painter. CoinBox places a finished Coin on its own canvas, and
 * the tinted slots and rows take their base colour from TintColor.
 */
#include "UiArt.h"

#include <cmath>

#include "Decor.h"
#include "Painter.h"
#include "Shapes.h"

namespace {
// Star, Coin and Lock share these golds, so a change here recolours all three.
const Color kGoldTop = Color::Hex(0xFFE45C);
const Color kGoldBottom = Color::Hex(0xFFAA00);
const Color kGoldEdge = Color::Hex(0xD98200);
}  // namespace

Color UiArt::TintColor(Tint tint) {
  // There is no default case, so a compiler that checks switches over enums can point out a Tint
  // added later. The return below the switch serves only values outside the enum.
  switch (tint) {
    case Tint::Normal: return Color::Hex(0xFFFFFF);
    case Tint::Fail: return Color::Hex(0xFF6B6B);
    case Tint::Success: return Color::Hex(0x5ED35A);
  }
  return {};
}

Image UiArt::Button(ButtonColors colors) {
  Image img(240, 100);
  // Left, top, width, height and corner radius. The box ends at x 234 and y 92, leaving 6 pixels
  // at the right and 8 below for the shadow.
  const Decor::Rect r{6, 4, 228, 88, 40};
  Decor::Shadow(img, r, 5, 4, 0.3f);
  Decor::GlossyRect(img, r, colors.top, colors.bottom, 8);
  return img;
}

Image UiArt::Panel() {
  Image img(600, 800);
  const Decor::Rect r{16, 12, 568, 768, 48};
  Decor::Shadow(img, r, 12, 8, 0.35f);
  Decor::GradientRect(img, r, Color::Hex(0xFFFFFF), Color::Hex(0xF1F3FA));
  Decor::Outline(img, r, 5, Color::Hex(0xFFFFFF));
  // The second line is inset by 5 on every side, so width and height lose 10. The radius drops by
  // the same 5, from 48 to 43, which keeps both curves around the same corner centres.
  Decor::Outline(img, {r.left + 5, r.top + 5, r.width - 10, r.height - 10, r.radius - 5}, 2,
                 Color::Hex(0xD8DEEE));
  return img;
}

Image UiArt::AnswerSlot(Tint tint) {
  Image img(100, 100);
  const Color c = TintColor(tint);
  const Decor::Rect r{6, 6, 88, 88, 22};
  Decor::Shadow(img, r, 4, 3, 0.25f);
  // The untinted slot is more see-through than a Fail or Success one, which makes the result
  // colours stand out.
  const float alpha = tint == Tint::Normal ? 0.8f : 0.95f;
  // The darker colour comes first here, the reverse of the gradient in AnswerRow.
  Decor::GradientRect(img, r, c.Darker(0.08f).WithAlpha(alpha), c.WithAlpha(alpha));
  // Inner shadow at the top: the slot reads as a hollow to drop a tile into.
  Decor::Outline(img, {r.left, r.top, r.width, r.height, r.radius}, 3, c.Darker(0.25f).WithAlpha(0.5f));
  return img;
}

Image UiArt::AnswerRow(Tint tint) {
  Image img(680, 140);
  const Color c = TintColor(tint);
  const Decor::Rect r{8, 6, 664, 124, 36};
  Decor::Shadow(img, r, 6, 4, 0.25f);
  const float alpha = tint == Tint::Normal ? 0.35f : 0.75f;
  Decor::GradientRect(img, r, c.WithAlpha(alpha), c.Darker(0.1f).WithAlpha(alpha));
  Decor::Outline(img, r, 4, c.Lighter(0.4f).WithAlpha(0.85f));
  return img;
}

Image UiArt::Star(bool filled) {
  Image img(128, 128);
  // The tips of a five-pointed star reach 60 above the centre but only about 49 below it. Centred
  // at y 68 the outline runs from 8 to about 116, which nearly evens the margins. `body` shares
  // the centre with smaller radii, so a band of the outer star stays visible as its edge.
  const auto outer = Shapes::Star(64, 68, 60, 27, 5);
  const auto body = Shapes::Star(64, 68, 52, 23, 5);
  auto rounded = [](const std::vector<Point>& p, float round) {
    // The points are captured by copy, so the returned function does not depend on the caller's
    // vector. Subtracting `round` pushes the edge outwards by that many pixels and rounds the
    // tips.
    return [p, round](float x, float y) { return Shapes::Polygon(x, y, p) - round; };
  };
  Painter::FillSolid(img, Painter::Whole(img), rounded(outer, 3),
                     Color{0.05f, 0.05f, 0.15f, 0.25f}, 5);
  if (filled) {
    Painter::FillSolid(img, Painter::Whole(img), rounded(outer, 2), kGoldEdge);
    Painter::Fill(img, Painter::Whole(img), rounded(body, 2), [](float, float y) {
      // Blends from y 14 to y 114, so y 64 is the halfway colour; the clamp holds the end colours
      // beyond that range.
      return kGoldTop.Lerp(kGoldBottom, std::clamp((y - 14) / 100.0f, 0.0f, 1.0f));
    });
    const auto shine = Shapes::Star(60, 58, 26, 11, 5);
    Painter::FillSolid(img, Painter::Whole(img), rounded(shine, 1), Color{1, 1, 1, 0.3f}, 3);
  } else {
    Painter::FillSolid(img, Painter::Whole(img), rounded(outer, 2), Color::Hex(0x9AA6B8));
    Painter::FillSolid(img, Painter::Whole(img), rounded(body, 2), Color::Hex(0xD9E0EA));
  }
  return img;
}

Image UiArt::Coin(int size) {
  Image img(size, size);
  // All lengths are given for a 128-pixel coin and multiplied by s: a size of 64 makes s 0.5 and
  // the disc's radius 29.
  const float s = size / 128.0f, c = size / 2.0f;
  Painter::FillSolid(img, Painter::Whole(img),
                     [&](float x, float y) { return Shapes::Circle(x, y, c, c + 3 * s, 58 * s); },
                     Color{0.05f, 0.05f, 0.15f, 0.25f}, 4 * s);
  Decor::GlossyCircle(img, c, c, 58 * s, kGoldTop, kGoldEdge);
  Painter::Fill(img, Painter::Whole(img),
                [&](float x, float y) { return Shapes::Circle(x, y, c, c - 2 * s, 42 * s); },
                [&](float, float y) {
                  // Runs from the darker gold to the lighter one, opposite to the disc around it,
                  // so the inner face looks sunken. It starts at 20 * s, the top edge of the face:
                  // 62 * s less the radius of 42 * s.
                  return kGoldBottom.Lerp(kGoldTop, std::clamp((y - 20 * s) / (90 * s), 0.0f, 1.0f));
                });
  const auto star = Shapes::Star(c, c + 1 * s, 26 * s, 11 * s, 5);
  Painter::FillSolid(img, Painter::Whole(img),
                     [&](float x, float y) { return Shapes::Polygon(x, y, star) - 1.5f * s; },
                     kGoldEdge.WithAlpha(0.8f));
  Painter::Glow(img, c - 20 * s, c - 24 * s, 22 * s, Color{1, 1, 1, 0.5f});
  return img;
}

Image UiArt::CoinBox() {
  Image img(280, 84);
  // The radius is half the height of 60, so both ends are half circles.
  const Decor::Rect r{30, 12, 244, 60, 30};
  Decor::Shadow(img, r, 4, 3, 0.3f);
  Decor::GradientRect(img, r, Color{0.1f, 0.1f, 0.25f, 0.55f}, Color{0.1f, 0.1f, 0.25f, 0.7f});
  Decor::Outline(img, r, 3, Color{1, 1, 1, 0.5f});
  // Drawn after the box, because the coin is taller than the box and overlaps its left end.
  Painter::DrawImage(img, Coin(), 42, 42, 76);
  // The plus badge at the right end: tap to get more coins.
  Decor::GlossyCircle(img, 246, 42, 22, UiArt::Green().top, UiArt::Green().bottom);
  Painter::FillSolid(img, Painter::Whole(img), [](float x, float y) {
    // The plus is two bars joined by min, both centred on (246, 41.5): 234 + 24 / 2 across and
    // 29.5 + 24 / 2 down. Move them together with the badge.
    const float h = Shapes::RoundedRect(x, y, 234, 38, 24, 7, 3.5f);
    const float v = Shapes::RoundedRect(x, y, 242.5f, 29.5f, 7, 24, 3.5f);
    return std::min(h, v);
  }, Color::Hex(0xFFFFFF));
  return img;
}

Image UiArt::Arrow() {
  Image img(128, 128);
  const std::vector<Point> arrow = {{22, 50}, {70, 50}, {70, 24}, {112, 64},
                                    {70, 104}, {70, 78}, {22, 78}};
  auto sdf = [&](float dy) {
    // Measuring at y - dy moves the arrow down by dy, so one outline serves both shadow and body.
    // `arrow` is captured by reference and must outlive the returned function.
    return [&arrow, dy](float x, float y) { return Shapes::Polygon(x, y - dy, arrow) - 6; };
  };
  Painter::FillSolid(img, Painter::Whole(img), sdf(5), Color{0.05f, 0.05f, 0.2f, 0.3f}, 4);
  Painter::FillSolid(img, Painter::Whole(img), sdf(0), Color::Hex(0xFFFFFF));
  return img;
}

Image UiArt::Lock() {
  Image img(128, 128);
  const Color edge = Color::Hex(0x5A6478);
  // Shackle: a thick ring, its lower half hidden behind the body.
  Painter::FillSolid(img, {0, 0, 128, 70}, [](float x, float y) {
    // The absolute distance to the circle turns the disc into a ring: 8 pixels either side of
    // radius 26, so from 18 to 34.
    return std::fabs(Shapes::Circle(x, y, 64, 52, 26)) - 8;
  }, edge);
  Painter::FillSolid(img, {0, 0, 128, 70}, [](float x, float y) {
    // The same ring at half the thickness leaves 4 pixels of the edge colour on both sides.
    return std::fabs(Shapes::Circle(x, y, 64, 52, 26)) - 4;
  }, Color::Hex(0xC4CCD8));
  const Decor::Rect body{22, 54, 84, 64, 16};
  Decor::Shadow(img, body, 4, 3, 0.3f);
  Decor::GlossyRect(img, body, kGoldTop, kGoldEdge, 5);
  Painter::FillSolid(img, Painter::Whole(img), [](float x, float y) {
    const float hole = Shapes::Circle(x, y, 64, 78, 9);
    const float slot = Shapes::RoundedRect(x, y, 60, 80, 8, 22, 3);
    // The hole ends at y 87 and the slot starts at y 80, so they overlap and min joins them into
    // one keyhole.
    return std::min(hole, slot);
  }, Color::Hex(0x6B4A00));
  return img;
}

Image UiArt::Pause() {
  Image img(128, 128);
  Painter::FillSolid(img, Painter::Whole(img),
                     [](float x, float y) { return Shapes::Circle(x, y, 64, 67, 56); },
                     Color{0.05f, 0.05f, 0.15f, 0.3f}, 4);
  Decor::GlossyCircle(img, 64, 62, 56, UiArt::Blue().top, UiArt::Blue().bottom);
  // The bars cover x 42 to 58 and 70 to 86, which is even about the disc's centre at 64.
  for (float left : {42.0f, 70.0f})
    Painter::FillSolid(img, Painter::Whole(img), [left](float x, float y) {
      return Shapes::RoundedRect(x, y, left, 36, 16, 48, 5);
    }, Color::Hex(0xFFFFFF));
  return img;
}
