/*
 * Measures how far one point lies from a shape's edge, and builds star outlines that Polygon can
 * measure. The functions keep no state, so callers can combine results: min joins two shapes, and
 * subtracting a constant grows one and rounds its corners. Y grows downwards.
 */
#include "ArtMath.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>

float Shapes::Circle(float x, float y, float cx, float cy, float radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

float Shapes::RoundedRect(float x, float y, float left, float top, float width, float height,
                          float radius) {
  const float hx = width * 0.5f, hy = height * 0.5f;
  // Distance past the rectangle shrunk by the radius: with width 100 and radius 20, a point 50
  // from the centre gives 50 - 30 = 20, and taking off the radius leaves 0, the edge.
  const float px = std::fabs(x - (left + hx)) - (hx - radius);
  const float py = std::fabs(y - (top + hy)) - (hy - radius);
  const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f));
  return outside + std::min(std::max(px, py), 0.0f) - radius;
}

float Shapes::Polygon(float x, float y, const std::vector<Point>& v) {
  float d = 1e9f;
  bool inside = false;
  // j trails i and starts at the last vertex, which closes the outline. An empty list skips the
  // loop and returns 1e9, far outside.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    const float wx = x - v[i].x, wy = y - v[i].y;
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
    // Each edge crossed to the right of the point flips `inside`. A horizontal edge fails the
    // first test, so ey is never 0 in the division.
    if (((v[i].y > y) != (v[j].y > y)) && (x < ex * (y - v[i].y) / ey + v[i].x)) inside = !inside;
  }
  return inside ? -d : d;
}

float Shapes::Sector(float x, float y, float cx, float cy, float r0, float r1, float a0,
                     float a1) {
  const float dx = x - cx, dy = y - cy;
  const float r = std::hypot(dx, dy);
  float a = std::atan2(dx, -dy);  // clockwise from up
  const float mid = 0.5f * (a0 + a1), half = 0.5f * (a1 - a0);
  // Wrapped to -pi..pi so that a sector lying across the cut of atan2 stays whole.
  float rel = a - mid;
  while (rel > kPi) rel -= 2 * kPi;
  while (rel < -kPi) rel += 2 * kPi;
  const float angular = (std::fabs(rel) - half) * std::max(r, 1.0f);
  const float radial = std::max(r - r1, r0 - r);
  return std::max(angular, radial);
}

std::vector<Point> Shapes::Star(float cx, float cy, float outer, float inner, int points) {
  std::vector<Point> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = kPi * i / points;
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return v;
}
