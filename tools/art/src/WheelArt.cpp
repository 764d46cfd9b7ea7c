/*
 * Draws the prize wheel, a highlight for one segment and the pointer. Wheel runs its steps on one
 * canvas in a fixed order, each covering part of the last: the rim is a full disc whose middle the
 * segments hide, and the hub covers the point where they meet. SegmentAngle places wedges, spokes
 * and labels alike, which keeps them in line. SegmentHighlight uses the same canvas size, centre
 * and face radius, so it fits over the wheel when both turn about the centre.
 */
#include "ArtMath.h"
#include "WheelArt.h"

#include <cmath>
#include <string>

#include "Decor.h"
#include "Painter.h"
#include "Shapes.h"
#include "UiArt.h"

namespace {
constexpr float kCentre = WheelArt::kSize / 2.0f;
constexpr float kFace = 268.0f;  // radius of the coloured face
// The rim shows as a band of 36 pixels outside the face. With the shadow 8 lower, its circle ends
// at 320 + 8 + 304 = 632, still within the 640 canvas.
constexpr float kRim = 304.0f;
// Six colours go round the twelve segments twice, so neighbours differ. The index in Segments is
// taken modulo 6 and must change with the length of this list.
const Color kSegmentColors[] = {Color::Hex(0xFF6B6B), Color::Hex(0xFFC94B), Color::Hex(0x5ED35A),
                                Color::Hex(0x4FB4FF), Color::Hex(0xB58CFF), Color::Hex(0xFF8FCB)};

// Radians clockwise from the top: k = 3 gives a quarter turn, pointing right.
float SegmentAngle(int k) { return k * 2 * kPi / WheelArt::kSegments; }
}  // namespace

Image WheelArt::Wheel(GlyphSource& glyphs) {
  Image img(kSize, kSize);
  Painter::FillSolid(img, Painter::Whole(img),
                     [](float x, float y) { return Shapes::Circle(x, y, kCentre, kCentre + 8, kRim); },
                     Color{0.05f, 0.02f, 0.15f, 0.35f}, 10);
  Rim(img);
  Segments(img);
  Labels(img, glyphs);
  Hub(img);
  return img;
}

void WheelArt::Rim(Image& img) {
  Painter::Fill(img, Painter::Whole(img),
                [](float x, float y) { return Shapes::Circle(x, y, kCentre, kCentre, kRim); },
                [](float, float y) {
                  return Color::Hex(0x7B4BE0).Lerp(Color::Hex(0x3E1F8C), y / WheelArt::kSize);
                });
  // Light bulbs around the rim, alternating bright and soft.
  for (int i = 0; i < 24; ++i) {
    // Bulbs stand 15 degrees apart, and the half step starts them at 7.5. That puts two over each
    // segment and none in line with a spoke, the spokes being at 15, 45 and so on.
    const float a = (i + 0.5f) * 2 * kPi / 24;
    const float bx = kCentre + 287 * std::sin(a), by = kCentre - 287 * std::cos(a);
    Painter::Glow(img, bx, by, 16, Color{1, 0.95f, 0.7f, 0.5f});
    // A small box around the bulb spares testing the whole canvas; it leaves room for the radius
    // of 7, a soft edge and the fraction cut off by int.
    Painter::FillSolid(img, {int(bx) - 10, int(by) - 10, int(bx) + 11, int(by) + 11},
                       [bx, by](float x, float y) { return Shapes::Circle(x, y, bx, by, 7); },
                       i % 2 ? Color::Hex(0xFFF6C8) : Color::Hex(0xFFD54A));
  }
}

void WheelArt::Segments(Image& img) {
  const float half = kPi / kSegments;
  for (int k = 0; k < kSegments; ++k) {
    const float mid = SegmentAngle(k);
    // Segments without a prize are grey whatever their turn in the colour list.
    const Color c = kPrizes[k] == 0 ? Color::Hex(0x6B7280) : kSegmentColors[k % 6];
    Painter::Fill(img, Painter::Whole(img),
                  [&](float x, float y) {
                    // `mid` grows to 330 degrees while Sector measures angles from -180 to 180;
                    // its wrapping brings the two together.
                    return Shapes::Sector(x, y, kCentre, kCentre, 0, kFace, mid - half, mid + half);
                  },
                  [&](float x, float y) {
                    // Lighter towards the rim: a gentle dome.
                    const float r = std::hypot(x - kCentre, y - kCentre) / kFace;
                    return c.Darker(0.12f).Lerp(c.Lighter(0.15f), r);
                  });
  }
  // White spokes between the segments.
  for (int k = 0; k < kSegments; ++k) {
    const float a = SegmentAngle(k) + half;
    // The unit vector along the spoke; `cy` is its vertical part, not a centre.
    const float sx = std::sin(a), cy = -std::cos(a);
    Painter::FillSolid(img, Painter::Whole(img), [&](float x, float y) {
      const float dx = x - kCentre, dy = y - kCentre;
      const float along = dx * sx + dy * cy;
      const float across = std::fabs(dx * cy - dy * sx);
      // `along` is the distance out along the spoke and `across` the distance to its side. The
      // spoke is 4 pixels wide, starts at the centre and stops at the face's edge. For a spoke
      // pointing right, a point 100 right and 1 down has along 100 and across 1, giving -1:
      // inside.
      return std::max(across - 2.0f, std::max(-along, along - kFace));
    }, Color{1, 1, 1, 0.9f});
  }
  // A square whose radius is half its side is a circle, so this draws a ring over the joint
  // between face and rim.
  Decor::Outline(img, {kCentre - kFace, kCentre - kFace, 2 * kFace, 2 * kFace, kFace}, 5,
                 Color::Hex(0xFFFFFF));
}

void WheelArt::Labels(Image& img, GlyphSource& glyphs) {
  for (int k = 0; k < kSegments; ++k) {
    const float a = SegmentAngle(k);
    auto at = [&](float radius) {
      return Point{kCentre + radius * std::sin(a), kCentre - radius * std::cos(a)};
    };
    if (kPrizes[k] == 0) {
      const Point p = at(190);
      Painter::DrawImage(img, glyphs.Emoji(0x1F622), p.x, p.y, 62, a);
      continue;
    }
    const Image label = glyphs.Label(std::to_string(kPrizes[k]), 56);
    const Point p = at(200);
    // The offset is in picture coordinates and does not turn with the label, so the shadows fall
    // the same way all round the wheel.
    Painter::DrawImage(img, label.Tinted({0.1f, 0.05f, 0.25f, 0.45f}), p.x + 2, p.y + 3,
                       label.Width() > 0 ? std::max(label.Width(), label.Height()) : 0.0f, a);
    Painter::DrawImage(img, label, p.x, p.y, std::max(label.Width(), label.Height()), a);
    // Nearer the centre than the number at 200, yet well clear of the hub's radius of 54.
    const Point q = at(128);
    Painter::DrawImage(img, UiArt::Coin(64), q.x, q.y, 44, a);
  }
}

void WheelArt::Hub(Image& img) {
  Decor::GlossyCircle(img, kCentre, kCentre, 54, Color::Hex(0xFFE45C), Color::Hex(0xD98200));
  Painter::Glow(img, kCentre - 14, kCentre - 18, 22, Color{1, 1, 1, 0.5f});
}

Image WheelArt::SegmentHighlight() {
  Image img(kSize, kSize);
  const float half = kPi / kSegments;
  Painter::Fill(img, Painter::Whole(img),
                [&](float x, float y) {
                  // Centred on angle 0, the top segment. The inner radius of 56 starts just
                  // outside the hub, so the hub stays unlit.
                  return Shapes::Sector(x, y, kCentre, kCentre, 56, kFace, -half, half);
                },
                [](float x, float y) {
                  const float r = std::hypot(x - kCentre, y - kCentre) / kFace;
                  // Opacity rises outwards, from about 0.32 beside the hub to 0.6 at the edge of
                  // the face.
                  return Color{1, 1, 0.85f, 0.25f + 0.35f * r};
                },
                2.0f);
  return img;
}

Image WheelArt::Pointer() {
  Image img(100, 130);
  const std::vector<Point> tip = {{20, 40}, {80, 40}, {50, 122}};
  auto body = [&](float dy) {
    return [&tip, dy](float x, float y) {
      // A round head and a slightly rounded triangle joined into one drop shape; its tip reaches
      // 122 + 4 = 126 of the 130 rows.
      return std::min(Shapes::Circle(x, y - dy, 50, 42, 32), Shapes::Polygon(x, y - dy, tip) - 4);
    };
  };
  Painter::FillSolid(img, Painter::Whole(img), body(4), Color{0.05f, 0.02f, 0.15f, 0.35f}, 4);
  Painter::FillSolid(img, Painter::Whole(img), body(0), Color::Hex(0xFFFFFF));
  Painter::Fill(img, Painter::Whole(img),
                [](float x, float y) {
                  // Static, so the points are built once rather than for every pixel.
                  static const std::vector<Point> inner = {{27, 44}, {73, 44}, {50, 112}};
                  return std::min(Shapes::Circle(x, y, 50, 42, 26), Shapes::Polygon(x, y, inner) - 2);
                },
                [](float, float y) { return Color::Hex(0xFF6B6B).Lerp(Color::Hex(0xD92E45), y / 130); });
  Painter::Glow(img, 42, 32, 14, Color{1, 1, 1, 0.55f});
  return img;
}
