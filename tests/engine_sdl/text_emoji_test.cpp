// Emoji inside a text draw from the game's own emoji pictures (no colour emoji
// font ships): a red heart in a label comes out red.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ImageLibrary.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Text.h"

using namespace qe;

// Renders one label on a black 720 by 1280 frame, saves it as a PNG, loads that back and counts
// red pixels around the middle. The text is white, so red can only come from the heart's picture.
TEST(TextEmoji, AnEmojiInALabelDrawsFromItsPicture) {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, 720, 1280};
  Node root{"Canvas"};
  Node* n = root.AddChild("label");
  n->rect.sizeDelta = {600, 120};
  auto* t = n->AddComponent<Text>();
  // The escapes are UTF-8 for U+2764 and the variation selector U+FE0F, so the heart is two code
  // points.
  t->text = "I \xE2\x9D\xA4\xEF\xB8\x8F it";  // I ❤️ it
  t->fontSize = 100;
  t->color = Color::White();
  renderer.Render(&root, Color::Hex(0x000000));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quibbly-emoji-text-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(renderer.SavePng(file));
  SDL_Surface* loaded = ImageLibrary::Get().Load(file.string());
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  // RGBA32 fixes the byte order, so p[0], p[1] and p[2] below are red, green and blue whatever
  // format was loaded.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(s, nullptr);
  int red = 0;
  for (int y = 560; y < 720; ++y)
    for (int x = 160; x < 560; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + 4 * x;
      red += p[0] > 180 && p[1] < 90 && p[2] < 110;
    }
  SDL_FreeSurface(s);
  std::filesystem::remove(file);
  EXPECT_GT(red, 400) << "the heart's red pixels";
}
