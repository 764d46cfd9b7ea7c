#include "TriangleRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qe {

namespace {

// Vertices are on a grid of half pixels (one bit of fraction), pixel centres
// at the odd points, as in SDL's triangle rasteriser.
constexpr int kFraction = 1;
constexpr float kFar = 1 << 20;

struct Point {
  int x, y;
};

int Cross(Point a, Point b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

// The top-left fill rule: a pixel on an edge belongs to the triangle only on
// its top or left edges, so two triangles sharing an edge draw it once.
bool TopLeft(Point a, Point b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// A pixel layout of 8-bit channels, read from the format at run time.
struct AnyLayout {
  uint32_t rmask, gmask, bmask, amask;
  int rs, gs, bs, as;
  explicit AnyLayout(const SDL_PixelFormat* f)
      : rmask(f->Rmask), gmask(f->Gmask), bmask(f->Bmask), amask(f->Amask),
        rs(f->Rshift), gs(f->Gshift), bs(f->Bshift), as(f->Ashift) {}
  bool alpha() const { return amask != 0; }
  uint32_t R(uint32_t p) const { return (p & rmask) >> rs; }
  uint32_t G(uint32_t p) const { return (p & gmask) >> gs; }
  uint32_t B(uint32_t p) const { return (p & bmask) >> bs; }
  uint32_t A(uint32_t p) const { return (p & amask) >> as; }
  uint32_t Rgb() const { return rmask | gmask | bmask; }
  // Without an alpha channel the spare bits are left clear, as SDL leaves them.
  uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const {
    const uint32_t rgb = (r << rs) | (g << gs) | (b << bs);
    return amask ? rgb | (a << as) : rgb;
  }
};

// The common layouts, fixed at compile time (kA < 0: no alpha channel).
template <int kR, int kG, int kB, int kA>
struct Layout {
  explicit Layout(const SDL_PixelFormat*) {}
  static constexpr bool alpha() { return kA >= 0; }
  static uint32_t R(uint32_t p) { return (p >> kR) & 0xFF; }
  static uint32_t G(uint32_t p) { return (p >> kG) & 0xFF; }
  static uint32_t B(uint32_t p) { return (p >> kB) & 0xFF; }
  static uint32_t A(uint32_t p) { return kA >= 0 ? (p >> (kA & 31)) & 0xFF : 255; }
  static constexpr uint32_t Rgb() { return (0xFFu << kR) | (0xFFu << kG) | (0xFFu << kB); }
  static uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t rgb = (r << kR) | (g << kG) | (b << kB);
    return kA >= 0 ? rgb | (a << (kA & 31)) : rgb;
  }
};
using Abgr = Layout<0, 8, 16, 24>;
using Argb = Layout<16, 8, 0, 24>;
using Xrgb = Layout<16, 8, 0, -1>;

// The texel a pixel shows, stepped along a row: value = q + r / area.
struct Stepper {
  int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
  void Start(int64_t numerator, int64_t step, int64_t a) {
    area = a;
    q = numerator / a;  // numerator >= 0 inside the triangle
    r = numerator - q * a;
    dq = FloorDiv(step, a);
    dr = step - dq * a;
  }
  // Without a branch: whether the remainder carries is as good as random.
  void Next() {
    r += dr;
    const int64_t carry = r >= area;
    r -= carry * area;
    q += dq + carry;
  }
};

struct Triangle {
  Point s[3], d[3];
};

struct Setup {
  SDL_Rect rect;  // the pixels to visit
  int64_t area;
  int wRow[3], wStep[3], wRowStep[3], bias[3];
  int64_t sxArea, syArea;  // the last vertex's texel times the area
  int sx20, sx21, sy20, sy21;
};

// SDL's set-up of a triangle; false when it covers no pixel of bounds. (SDL
// keeps the last vertex's texel times the area in an int, which overflows for
// a triangle of about 800 000 pixels of a 640-texel picture, and then reads
// texels outside the picture; here it is kept in 64 bits.)
bool Prepare(Triangle t, const SDL_Rect& bounds, Setup& out) {
  Point* d = t.d;
  Point* s = t.s;
  int area = Cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return false;
  int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  SDL_Rect box{minX >> kFraction, minY >> kFraction, (maxX - minX) >> kFraction, (maxY - minY) >> kFraction};
  // The texels are interpolated up to the largest one included, so that one is
  // taken one in, as SDL does.
  int sMaxX = std::max({s[0].x, s[1].x, s[2].x}), sMinX = std::min({s[0].x, s[1].x, s[2].x});
  int sMaxY = std::max({s[0].y, s[1].y, s[2].y}), sMinY = std::min({s[0].y, s[1].y, s[2].y});
  for (int i = 0; i < 3; ++i) {
    if (sMaxX > sMinX && s[i].x == sMaxX) --s[i].x;
    if (sMaxY > sMinY && s[i].y == sMaxY) --s[i].y;
  }
  if (box.w <= 0 || box.h <= 0 || !SDL_IntersectRect(&box, &bounds, &out.rect)) return false;
  const bool clockwise = area > 0;
  const int sign = clockwise ? 1 : -1;
  out.area = std::abs(area);
  const int cx = (out.rect.x << kFraction) + 1, cy = (out.rect.y << kFraction) + 1;
  const int e[3][2] = {{1, 2}, {2, 0}, {0, 1}};  // w0: edge d1-d2, w1: d2-d0, w2: d0-d1
  for (int k = 0; k < 3; ++k) {
    const Point a = d[e[k][0]], b = d[e[k][1]];
    out.wRow[k] = sign * Cross(a, b, cx, cy);
    out.wStep[k] = sign * ((a.y - b.y) << kFraction);
    out.wRowStep[k] = sign * ((b.x - a.x) << kFraction);
    out.bias[k] = TopLeft(a, b, clockwise) ? 0 : -1;
  }
  out.sxArea = int64_t(s[2].x) * out.area;
  out.syArea = int64_t(s[2].y) * out.area;
  out.sx20 = s[0].x - s[2].x;
  out.sx21 = s[1].x - s[2].x;
  out.sy20 = s[0].y - s[2].y;
  out.sy21 = s[1].y - s[2].y;
  return true;
}

// The pixels [x0, x1] of a row (from the rect's left) where all three edge
// functions, with their fill-rule bias, are at least 0.
bool Span(const int w[3], const int step[3], const int bias[3], int width, int& x0, int& x1) {
  int64_t lo = 0, hi = width - 1;
  for (int k = 0; k < 3; ++k) {
    const int64_t c = int64_t(w[k]) + bias[k], b = step[k];
    if (b > 0) lo = std::max(lo, -FloorDiv(c, b));  // c + x b >= 0  <=>  x >= ceil(-c / b)
    else if (b < 0) hi = std::min(hi, FloorDiv(c, -b));
    else if (c < 0) return false;
  }
  x0 = int(lo);
  x1 = int(hi);
  return lo <= hi;
}

struct RowArgs {
  const uint8_t* texels;
  int pitch;
  const SDL_PixelFormat* srcFormat;
  const SDL_PixelFormat* dstFormat;
  SDL_Color mod;
};

// The per-pixel arithmetic of SDL's generic triangle blender, for 8-bit channels.
template <bool kBlend, bool kModColor, bool kModAlpha, class Src, class Dst>
void Row(const RowArgs& args, uint32_t* dst, int count, Stepper sx, Stepper sy) {
  const Src sc(args.srcFormat);
  const Dst dc(args.dstFormat);
  const uint8_t* texels = args.texels;
  const int64_t pitch = args.pitch;
  const SDL_Color mod = args.mod;
  for (int i = 0; i < count; ++i, sx.Next(), sy.Next()) {
    const uint32_t p = reinterpret_cast<const uint32_t*>(texels + sy.q * pitch)[sx.q];
    uint32_t a = sc.A(p);
    if (kModAlpha) a = a * mod.a / 255;
    if (kBlend && a == 0) {
      // Blending a clear texel leaves the colour (and any alpha) as it is;
      // SDL writes a destination without alpha back with its spare bits clear.
      if (!dc.alpha()) dst[i] &= dc.Rgb();
      continue;
    }
    uint32_t r = sc.R(p), g = sc.G(p), b = sc.B(p);
    if (kModColor) {
      r = r * mod.r / 255;
      g = g * mod.g / 255;
      b = b * mod.b / 255;
    }
    uint32_t outA = a;
    if (kBlend && a < 255) {
      const uint32_t q = dst[i];
      const uint32_t da = dc.alpha() ? dc.A(q) : 255;
      r = r * a / 255 + (255 - a) * dc.R(q) / 255;
      g = g * a / 255 + (255 - a) * dc.G(q) / 255;
      b = b * a / 255 + (255 - a) * dc.B(q) / 255;
      outA = a + (255 - a) * da / 255;
    }
    dst[i] = dc.Pack(r, g, b, outA);
  }
}

using RowFn = void (*)(const RowArgs&, uint32_t*, int, Stepper, Stepper);

template <class Src, class Dst>
RowFn PickFor(bool blend, bool color, bool alpha) {
  const int which = (blend ? 4 : 0) | (color ? 2 : 0) | (alpha ? 1 : 0);
  static const RowFn rows[8] = {
      Row<false, false, false, Src, Dst>, Row<false, false, true, Src, Dst>, Row<false, true, false, Src, Dst>,
      Row<false, true, true, Src, Dst>,   Row<true, false, false, Src, Dst>, Row<true, false, true, Src, Dst>,
      Row<true, true, false, Src, Dst>,   Row<true, true, true, Src, Dst>};
  return rows[which];
}

// Pictures and text come as ABGR or ARGB; a window's surface is XRGB, the
// offscreen frame ABGR.
RowFn Pick(Uint32 src, Uint32 dst, bool blend, bool color, bool alpha) {
  if (src == SDL_PIXELFORMAT_ABGR8888 && dst == SDL_PIXELFORMAT_RGB888) return PickFor<Abgr, Xrgb>(blend, color, alpha);
  if (src == SDL_PIXELFORMAT_ARGB8888 && dst == SDL_PIXELFORMAT_RGB888) return PickFor<Argb, Xrgb>(blend, color, alpha);
  if (src == SDL_PIXELFORMAT_ABGR8888 && dst == SDL_PIXELFORMAT_ABGR8888) return PickFor<Abgr, Abgr>(blend, color, alpha);
  if (src == SDL_PIXELFORMAT_ARGB8888 && dst == SDL_PIXELFORMAT_ABGR8888) return PickFor<Argb, Abgr>(blend, color, alpha);
  return PickFor<AnyLayout, AnyLayout>(blend, color, alpha);
}

// SDL copies texels unchanged when nothing blends or modulates and both
// surfaces share a format.
void CopyRow(const RowArgs& args, uint32_t* dst, int count, Stepper sx, Stepper sy) {
  for (int i = 0; i < count; ++i, sx.Next(), sy.Next())
    dst[i] = reinterpret_cast<const uint32_t*>(args.texels + sy.q * args.pitch)[sx.q];
}

// The rect is walked in strips of kStrip columns, each top to bottom: a
// rotated picture's texels along one row lie on as many cache lines as the row
// has pixels, and a strip's rows keep coming back to the same few.
constexpr int kStrip = 64;

void Fill(const RowArgs& args, SDL_Surface* dst, const Setup& st, RowFn row) {
  const int64_t stepX = int64_t(st.wStep[0]) * st.sx20 + int64_t(st.wStep[1]) * st.sx21;
  const int64_t stepY = int64_t(st.wStep[0]) * st.sy20 + int64_t(st.wStep[1]) * st.sy21;
  auto* origin = static_cast<uint8_t*>(dst->pixels) + st.rect.y * dst->pitch + st.rect.x * 4;
  for (int left = 0; left < st.rect.w; left += kStrip) {
    const int right = std::min(st.rect.w, left + kStrip) - 1;
    for (int y = 0; y < st.rect.h; ++y) {
      int w[3];
      for (int k = 0; k < 3; ++k) w[k] = st.wRow[k] + y * st.wRowStep[k];
      int x0, x1;
      if (!Span(w, st.wStep, st.bias, st.rect.w, x0, x1)) continue;
      x0 = std::max(x0, left);
      x1 = std::min(x1, right);
      if (x0 > x1) continue;
      const int64_t w0 = w[0] + int64_t(x0) * st.wStep[0], w1 = w[1] + int64_t(x0) * st.wStep[1];
      Stepper sx, sy;
      sx.Start(w0 * st.sx20 + w1 * st.sx21 + st.sxArea, stepX, st.area);
      sy.Start(w0 * st.sy20 + w1 * st.sy21 + st.syArea, stepY, st.area);
      auto* line = reinterpret_cast<uint32_t*>(origin + y * dst->pitch);
      row(args, line + x0, x1 - x0 + 1, sx, sy);
    }
  }
}

}  // namespace

bool TriangleRaster::Covers(const SDL_PixelFormat* f, bool needAlpha) {
  if (!f || f->BytesPerPixel != 4 || f->format == SDL_PIXELFORMAT_ARGB2101010) return false;
  if (f->Rloss || f->Gloss || f->Bloss || (f->Amask && f->Aloss)) return false;
  return !needAlpha || f->Amask != 0;
}

bool TriangleRaster::Draw(const Source& src, SDL_Surface* dst, const SDL_Rect& clip, const SDL_Vertex* v,
                          const int* indices, int count, SDL_BlendMode blend) {
  if (!src.pixels || !dst || !dst->pixels || count % 3 != 0) return false;
  if (!Covers(src.format, true) || !Covers(dst->format, false)) return false;
  if (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE) return false;
  if (SDL_MUSTLOCK(dst)) return false;
  const SDL_Color c = v[indices[0]].color;
  for (int i = 0; i < count; ++i) {
    const SDL_Vertex& o = v[indices[i]];
    if (o.color.r != c.r || o.color.g != c.g || o.color.b != c.b || o.color.a != c.a) return false;
    // SDL refuses texels outside the picture; far-off vertices stay in int range.
    if (!(o.tex_coord.x >= 0 && o.tex_coord.x <= 1 && o.tex_coord.y >= 0 && o.tex_coord.y <= 1)) return false;
    if (!(std::fabs(o.position.x) < kFar && std::fabs(o.position.y) < kFar)) return false;
  }
  SDL_Rect bounds{0, 0, dst->w, dst->h};
  if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;
  const bool modColor = c.r != 255 || c.g != 255 || c.b != 255, modAlpha = c.a != 255;
  RowFn row = Pick(src.format->format, dst->format->format, blend == SDL_BLENDMODE_BLEND, modColor, modAlpha);
  if (blend == SDL_BLENDMODE_NONE && !modColor && !modAlpha && src.format->format == dst->format->format)
    row = CopyRow;
  const RowArgs args{static_cast<const uint8_t*>(src.pixels), src.pitch, src.format, dst->format, c};
  for (int t = 0; t < count / 3; ++t) {
    Triangle tri;
    for (int i = 0; i < 3; ++i) {
      const SDL_Vertex& p = v[indices[t * 3 + i]];
      // SDL's conversion: texels and pixels truncated towards zero.
      tri.s[i] = {int(p.tex_coord.x * float(src.w)), int(p.tex_coord.y * float(src.h))};
      tri.d[i] = {int(p.position.x) * (1 << kFraction), int(p.position.y) * (1 << kFraction)};
    }
    Setup setup;
    if (Prepare(tri, bounds, setup)) Fill(args, dst, setup, row);
  }
  return true;
}

}  // namespace qe
