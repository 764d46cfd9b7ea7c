// Rotated copies on the software renderer are drawn by TriangleRaster instead of
// SDL's triangle rasteriser; each pixel must come out exactly as SDL's would.
// The cases draw one quad both ways, at many angles, onto a backdrop of varied
// colour and alpha, and compare every bit of every pixel.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FramePng.h"
#include "TriangleRaster.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

using namespace qe;

namespace {

struct Owned {
  SDL_Surface* s;
  explicit Owned(SDL_Surface* surface) : s(surface) {}
  ~Owned() { SDL_FreeSurface(s); }
  Uint32& At(int x, int y) const { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x]; }
};

// A picture with clear, opaque and part-clear texels and every colour changing.
Owned Picture(Uint32 format, int w, int h) {
  Owned p{SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int band = (x / 9 + y / 7) % 4;
      const Uint8 a = band == 0 ? 0 : band == 1 ? 255 : Uint8((x * 7 + y * 3) % 256);
      p.At(x, y) = SDL_MapRGBA(p.s->format, Uint8(x * 5), Uint8(y * 3), Uint8(x * y), a);
    }
  return p;
}

void Backdrop(const Owned& s) {
  for (int y = 0; y < s.s->h; ++y)
    for (int x = 0; x < s.s->w; ++x)
      s.At(x, y) = SDL_MapRGBA(s.s->format, Uint8(x), Uint8(255 - y), Uint8(x ^ y), Uint8(x + 2 * y));
}

struct RasterCase {
  const char* what;
  Uint32 dst, src;
  SDL_BlendMode blend;
  SDL_Color color;
  Vec2 centre, half;  // half sizes; a negative x mirrors the quad
  Rect uv;
  SDL_Rect clip;
};

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr Rect kWhole{0, 0, 1, 1};
constexpr SDL_Rect kAll{0, 0, 1 << 16, 1 << 16};

// The quad's corners as the render device lays them out (two triangles).
std::vector<SDL_Vertex> Corners(const RasterCase& c, float degrees) {
  const float r = degrees * float(M_PI) / 180, cs = std::cos(r), sn = std::sin(r);
  const float local[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  const float uv[4][2] = {{c.uv.x, c.uv.y},
                          {c.uv.x + c.uv.w, c.uv.y},
                          {c.uv.x + c.uv.w, c.uv.y + c.uv.h},
                          {c.uv.x, c.uv.y + c.uv.h}};
  std::vector<SDL_Vertex> v(4);
  for (int i = 0; i < 4; ++i) {
    const float x = local[i][0] * c.half.x, y = local[i][1] * c.half.y;
    v[i].position = {c.centre.x + cs * x - sn * y, c.centre.y + sn * x + cs * y};
    v[i].color = c.color;
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  return v;
}

// Pixels (of 256 x 256) where the two drawings differ in any bit.
int Differences(const RasterCase& c, float degrees) {
  Owned viaSdl{SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, c.dst)};
  Owned ours{SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, c.dst)};
  Backdrop(viaSdl);
  Backdrop(ours);
  const Owned picture = Picture(c.src, 83, 61);
  const std::vector<SDL_Vertex> v = Corners(c, degrees);
  const int idx[6] = {0, 1, 2, 0, 2, 3};

  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(viaSdl.s);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, picture.s);
  SDL_SetTextureBlendMode(tex, c.blend);
  const bool clipped = c.clip.w != kAll.w;
  SDL_RenderSetClipRect(renderer, clipped ? &c.clip : nullptr);
  SDL_RenderGeometry(renderer, tex, v.data(), 4, idx, 6);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(renderer);

  const TriangleRaster::Source src{picture.s->pixels, picture.s->pitch, picture.s->w, picture.s->h,
                                   picture.s->format};
  EXPECT_TRUE(TriangleRaster::Draw(src, ours.s, c.clip, v.data(), idx, 6, c.blend)) << c.what;
  int differ = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) differ += viaSdl.At(x, y) != ours.At(x, y);
  return differ;
}

}  // namespace

TEST(TriangleRaster, DrawsEveryPixelAsSdlsRasteriserDoes) {
  const Uint32 xrgb = SDL_PIXELFORMAT_RGB888, abgr = SDL_PIXELFORMAT_ABGR8888, argb = SDL_PIXELFORMAT_ARGB8888;
  const Uint32 bgra = SDL_PIXELFORMAT_BGRA8888;
  const SDL_BlendMode blend = SDL_BLENDMODE_BLEND, none = SDL_BLENDMODE_NONE;
  const RasterCase cases[] = {
      {"a picture blended onto a window's surface", xrgb, abgr, blend, kWhite, {128.3f, 127.6f}, {70, 52}, kWhole, kAll},
      {"onto a frame with alpha", abgr, abgr, blend, kWhite, {128.3f, 127.6f}, {70, 52}, kWhole, kAll},
      {"a text run's layout onto another", argb, argb, blend, kWhite, {120, 131}, {90, 40}, kWhole, kAll},
      {"layouts read at run time", bgra, argb, blend, kWhite, {120, 131}, {90, 40}, kWhole, kAll},
      {"faded", xrgb, abgr, blend, {255, 255, 255, 90}, {128, 128}, {60, 60}, kWhole, kAll},
      {"tinted", xrgb, argb, blend, {200, 120, 40, 255}, {128, 128}, {60, 60}, kWhole, kAll},
      {"tinted and faded onto alpha", abgr, abgr, blend, {30, 220, 140, 170}, {128, 128}, {60, 60}, kWhole, kAll},
      {"copied without blending", xrgb, abgr, none, kWhite, {128, 128}, {60, 60}, kWhole, kAll},
      {"copied between surfaces of one layout", argb, argb, none, kWhite, {128, 128}, {60, 60}, kWhole, kAll},
      {"copied faded", abgr, argb, none, {255, 255, 255, 100}, {128, 128}, {60, 60}, kWhole, kAll},
      {"within a clip", xrgb, abgr, blend, kWhite, {128, 128}, {100, 80}, kWhole, {40, 70, 101, 93}},
      {"a part of the picture", xrgb, abgr, blend, kWhite, {128, 128}, {80, 80}, {0.2f, 0.35f, 0.5f, 0.4f}, kAll},
      {"mirrored", xrgb, abgr, blend, kWhite, {128, 128}, {-70, 50}, kWhole, kAll},
      {"reaching past the edges", xrgb, abgr, blend, kWhite, {20, 240}, {120, 90}, kWhole, kAll},
      {"magnified", abgr, abgr, blend, kWhite, {128, 128}, {150, 150}, kWhole, kAll},
      {"a few pixels", xrgb, abgr, blend, kWhite, {100.5f, 90.25f}, {2.2f, 1.4f}, kWhole, kAll},
  };
  for (const RasterCase& c : cases)
    for (float degrees = 0.7f; degrees < 360; degrees += 23.3f)
      EXPECT_EQ(Differences(c, degrees), 0) << c.what << " at " << degrees << " degrees";
}

// SDL keeps a texel position times the triangle's area in an int, which
// overflows for a large triangle of a large picture (and then it reads outside
// the picture); TriangleRaster works in 64 bits and shows the picture.
TEST(TriangleRaster, ATriangleTooLargeForSdlsIntegersStillShowsThePicture) {
  Owned picture{SDL_CreateRGBSurfaceWithFormat(0, 640, 640, 32, SDL_PIXELFORMAT_ABGR8888)};
  SDL_FillRect(picture.s, nullptr, SDL_MapRGBA(picture.s->format, 10, 200, 90, 255));
  Owned out{SDL_CreateRGBSurfaceWithFormat(0, 900, 900, 32, SDL_PIXELFORMAT_RGB888)};
  SDL_FillRect(out.s, nullptr, 0);
  const RasterCase big{"", SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ABGR8888, SDL_BLENDMODE_BLEND, kWhite,
                       {450, 450}, {700, 700}, kWhole, kAll};
  const std::vector<SDL_Vertex> v = Corners(big, 30);
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  const TriangleRaster::Source src{picture.s->pixels, picture.s->pitch, 640, 640, picture.s->format};
  ASSERT_TRUE(TriangleRaster::Draw(src, out.s, kAll, v.data(), idx, 6, SDL_BLENDMODE_BLEND));
  const Uint32 green = SDL_MapRGBA(out.s->format, 10, 200, 90, 255);
  int wrong = 0;
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 900; ++x) wrong += out.At(x, y) != green;
  EXPECT_EQ(wrong, 0);
}

// Through the render device: rotated pictures (the wheel, a faded one inside a
// scroll view's clip, one off the frame's edge) and a dim over the window give
// the same frame with the device's own rasterisers as with SDL drawing them,
// and those did draw them.
TEST(TriangleRaster, TheSoftwareRendererDrawsRotatedPicturesAndDimsWithIt) {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, 720, 1280};
  Node root{"Canvas"};
  auto picture = [](Node* parent, const char* sprite, Vec2 at, Vec2 size, float degrees, Color color) {
    Node* n = parent->AddChild(sprite);
    n->rect.anchoredPosition = at;
    n->rect.sizeDelta = size;
    n->rect.rotation = degrees;
    auto* img = n->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
  };
  picture(&root, "Art/UI/coin", {0, 0}, {720, 1280}, 0, {1, 1, 1, 1});  // a varied backdrop for the dim
  Node* dim = root.AddChild("dim");
  dim->rect.sizeDelta = {720, 1280};
  dim->AddComponent<Image>()->color = {0.03f, 0.02f, 0.1f, 0.62f};
  picture(&root, "Art/UI/wheel", {0, 50}, {560, 560}, 33.3f, {1, 1, 1, 1});
  picture(&root, "Art/UI/wheel_segment", {0, 50}, {560, 560}, -45, {1, 1, 0.8f, 0.55f});
  picture(&root, "Art/UI/wheel_pointer", {350, -600}, {200, 260}, 14, {1, 1, 1, 1});
  Node* view = root.AddChild("view");
  view->rect.sizeDelta = {300, 200};
  view->rect.anchoredPosition = {-150, 420};
  view->AddComponent<ScrollRect>();
  picture(view, "Art/UI/coin", {40, 10}, {260, 260}, 21, {1, 0.9f, 0.7f, 0.8f});

  std::string frames[2];
  for (int raster = 0; raster < 2; ++raster) {
    renderer.EnableOwnRaster(raster == 1);
    renderer.Render(&root, Color::Hex(0x203050));
    frames[raster] = FramePng(renderer, "triangle-raster-" + std::to_string(raster));
  }
  EXPECT_GE(renderer.ownRasterDraws(), 5);
  EXPECT_TRUE(frames[0] == frames[1]) << "the frames differ";
}
