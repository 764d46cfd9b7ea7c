// Pictures decoded ahead on a thread of their own (the first screen's, while
// the window is made): each is the picture a direct load gives, a picture not
// decoded yet is waited for, and a device that takes them draws the very frame
// one that decodes them itself draws.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageLibrary.h"
#include "PictureDecoder.h"
#include "SdlLibraries.h"
#include "SdlRenderDevice.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRenderer.h"

using namespace qe;

namespace {

const char* const kPictures[] = {"Art/Backgrounds/game0", "Art/Stages/stage0", "Art/UI/answer_slot_normal",
                                 "EmojisNew/1st_place_medal"};

std::vector<std::string> Files(const Resources& resources) {
  std::vector<std::string> files;
  for (const char* path : kPictures) files.push_back(resources.Find(path).value().string());
  return files;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  const size_t row = size_t(a->w) * a->format->BytesPerPixel;
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                    row) != 0)
      return false;
  return true;
}

// One 720 x 1280 frame of the pictures side by side, drawn by a software
// device that takes them from `ahead` when it is given.
std::vector<Uint8> Frame(const Resources& resources, PictureDecoder* ahead) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  Canvas canvas;
  Node root{"Canvas"};
  int i = 0;
  for (const char* path : kPictures) {
    Node* n = root.AddChild(path);
    n->rect.sizeDelta = {300, 300};
    n->rect.anchoredPosition = {float(-180 + 360 * (i % 2)), float(-300 + 300 * (i / 2))};
    n->AddComponent<Image>()->sprite = path;
    ++i;
  }
  std::vector<Uint8> pixels;
  {
    SdlRenderDevice device(renderer, resources, canvas);
    device.DecodedAhead(ahead);
    canvas.Fit(&root, 720, 1280);
    device.BeginFrame(Color::Hex(0x102030));
    UIRenderer::Draw(&root, device);
    SDL_RenderPresent(renderer);
    const Uint8* p = static_cast<const Uint8*>(target->pixels);
    pixels.assign(p, p + size_t(target->pitch) * target->h);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return pixels;
}

}  // namespace

TEST(PictureDecoder, HandsOverWhatADirectLoadGivesWaitingForOneNotDecodedYet) {
  Resources resources{Resources::DefaultRoot()};
  const std::vector<std::string> files = Files(resources);
  PictureDecoder decoder(files);
  // The last one first: most likely still being decoded, so Take waits for it.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    SCOPED_TRACE(*it);
    SDL_Surface* taken = decoder.Take(*it);
    SDL_Surface* direct = ImageLibrary::Get().Load(*it);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(SamePixels(taken, direct));
    SDL_FreeSurface(taken);
    SDL_FreeSurface(direct);
  }
  EXPECT_EQ(decoder.Take(files[0]), nullptr) << "taken already: the caller loads it itself";
  EXPECT_EQ(decoder.Take(files[0] + ".not-listed"), nullptr);
}

TEST(PictureDecoder, ADeviceTakingPicturesDecodedAheadDrawsTheSameFrame) {
  ASSERT_TRUE(EnsureSdlLibraries(false));
  Resources resources{Resources::DefaultRoot()};
  const std::vector<Uint8> plain = Frame(resources, nullptr);
  auto ahead = std::make_unique<PictureDecoder>(Files(resources));
  const std::vector<Uint8> decodedAhead = Frame(resources, ahead.get());
  ASSERT_EQ(plain.size(), decodedAhead.size());
  EXPECT_TRUE(plain == decodedAhead);
  // Every picture was taken from the decoder: none is left to hand over.
  for (const std::string& file : Files(resources)) EXPECT_EQ(ahead->Take(file), nullptr) << file;
}

TEST(PictureDecoder, StoppedBeforeItsEndFreesWhatWasNotTaken) {
  Resources resources{Resources::DefaultRoot()};
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i)
    for (const std::string& file : Files(resources)) many.push_back(file);
  PictureDecoder decoder(many);  // destroyed at once, most pictures never decoded
}
