#pragma once
#include <array>

#include "GlyphSource.h"
#include "Image.h"

// The prize wheel. Segment k is centred k x 30 degrees clockwise from the top at zero
// rotation, so turning the wheel anticlockwise by k x 30 degrees brings segment k under
// a pointer at the top.
class WheelArt {
 public:
  static constexpr int kSize = 640;
  static constexpr int kSegments = 12;
  static constexpr std::array<int, kSegments> kPrizes = {20, 10, 0, 2, 15, 5, 25, 8, 30, 0, 3, 50};

  static Image Wheel(GlyphSource& glyphs);
  // The highlight of one segment: a light wedge over the top segment of a picture as big
  // as the wheel; turn it like the wheel to light another segment.
  static Image SegmentHighlight();
  // The pointer that sits above the wheel, its tip pointing down.
  static Image Pointer();

 private:
  static void Segments(Image& img);
  static void Labels(Image& img, GlyphSource& glyphs);
  static void Rim(Image& img);
  static void Hub(Image& img);
};
