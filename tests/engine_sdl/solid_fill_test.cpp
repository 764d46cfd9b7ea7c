// A blended solid rectangle on the software renderer is drawn by SolidFill
// instead of SDL; each pixel must come out exactly as SDL's would, on the
// layouts of a window's surface (XRGB) and the offscreen frame (ABGR).
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstring>
#include <random>

#include "SolidFill.h"

using namespace qe;

namespace {

struct FillCase {
  const char* what;
  SDL_Rect rect;
  SDL_Rect clip;  // w 0: none
};

// Pixels (of 200 x 150) where SolidFill and SDL_RenderGeometry of the same
// quad differ in any bit, over a backdrop of random bytes.
int Differences(Uint32 format, const FillCase& c, SDL_Color colour) {
  SDL_Surface* viaSdl = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, format);
  SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, format);
  std::mt19937 bytes(7);
  for (int i = 0; i < 200 * 150; ++i) static_cast<Uint32*>(viaSdl->pixels)[i] = Uint32(bytes());
  std::memcpy(ours->pixels, viaSdl->pixels, size_t(viaSdl->pitch) * 150);

  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(viaSdl);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  if (c.clip.w) SDL_RenderSetClipRect(renderer, &c.clip);
  const float x0 = float(c.rect.x), y0 = float(c.rect.y), x1 = x0 + float(c.rect.w), y1 = y0 + float(c.rect.h);
  // The render device's corner order (SDL takes another order's quad as two triangles).
  const SDL_Vertex v[4] = {{{x0, y0}, colour, {0, 0}}, {{x1, y0}, colour, {0, 0}}, {{x1, y1}, colour, {0, 0}},
                           {{x0, y1}, colour, {0, 0}}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6);
  SDL_RenderFlush(renderer);
  SDL_DestroyRenderer(renderer);

  const SDL_Rect all{0, 0, 200, 150};
  EXPECT_TRUE(SolidFill::Blend(ours, c.rect, c.clip.w ? c.clip : all, colour));
  int differ = 0;
  for (int i = 0; i < 200 * 150; ++i)
    differ += static_cast<Uint32*>(viaSdl->pixels)[i] != static_cast<Uint32*>(ours->pixels)[i];
  SDL_FreeSurface(viaSdl);
  SDL_FreeSurface(ours);
  return differ;
}

}  // namespace

TEST(SolidFill, BlendsEveryPixelAsSdlDoes) {
  const FillCase cases[] = {
      {"the whole frame", {0, 0, 200, 150}, {}},
      {"a panel inside it", {13, 21, 97, 60}, {}},
      {"reaching past every edge", {-30, -12, 260, 190}, {}},
      {"within a clip", {0, 0, 200, 150}, {40, 30, 51, 77}},
  };
  const SDL_Color colours[] = {{8, 5, 26, 158}, {255, 224, 102, 1}, {30, 200, 90, 254}, {10, 20, 30, 255},
                               {255, 255, 255, 128}};
  const struct {
    Uint32 format;
    const char* name;
  } layouts[] = {{SDL_PIXELFORMAT_RGB888, "XRGB"}, {SDL_PIXELFORMAT_ABGR8888, "ABGR"}, {SDL_PIXELFORMAT_ARGB8888, "ARGB"}};
  for (const auto& layout : layouts)
    for (const FillCase& c : cases)
      for (SDL_Color colour : colours)
        EXPECT_EQ(Differences(layout.format, c, colour), 0) << layout.name << ", " << c.what << ", alpha " << int(colour.a);
}

// The device fills through SolidFill only after this check: it holds for the
// layouts of a window's surface and the offscreen frame with this SDL.
TEST(SolidFill, ChecksItselfAgainstSdlPerLayout) {
  EXPECT_TRUE(SolidFill::MatchesSdl(SDL_PIXELFORMAT_RGB888));
  EXPECT_TRUE(SolidFill::MatchesSdl(SDL_PIXELFORMAT_ABGR8888));
}
