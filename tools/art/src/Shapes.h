#pragma once
#include <vector>

// Signed distance functions: negative inside, positive outside, in pixels. Painter
// turns them into anti-aliased fills and soft shadows.
struct Point {
  float x, y;
};

class Shapes {
 public:
  static float Circle(float x, float y, float cx, float cy, float radius);
  static float RoundedRect(float x, float y, float left, float top, float width, float height,
                           float radius);
  // Any simple polygon (vertices in order).
  static float Polygon(float x, float y, const std::vector<Point>& points);
  // A ring sector between radii r0 < r1 and angles a0 < a1 (radians, clockwise from up).
  static float Sector(float x, float y, float cx, float cy, float r0, float r1, float a0,
                      float a1);
  // The vertices of a star with `points` tips, pointing up.
  static std::vector<Point> Star(float cx, float cy, float outer, float inner, int points);
};
