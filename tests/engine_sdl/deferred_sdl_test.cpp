// SDL and SDL_ttf (and the libraries they bring) are opened when something is
// measured or drawn, not when the headless backend starts: a scripted run that
// only steps frames never loads them, and one that then measures or takes a
// screenshot gets the same results as ever.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"

using namespace qe;

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(DeferredSdl, HeadlessFramesOpenNoSdlUntilATextIsMeasuredOrAFrameDrawn) {
  if (Mapped("libSDL2-2.0.so") || Mapped("libSDL2_ttf"))
    GTEST_SKIP() << "an earlier test in this process opened SDL";
  Resources resources{Resources::DefaultRoot()};
  Scene scene;
  Node* label = scene.root()->AddChild("label");
  label->rect.sizeDelta = {600, 100};
  auto* text = label->AddComponent<Text>();
  text->text = "Hello";
  text->fontSize = 60;
  text->color = Color::White();
  scene.root()->AddChild("picture")->AddComponent<Image>()->sprite = "EmojisNew/dog";
  HeadlessRunner runner(scene, resources);
  UIRenderer::Prefetch(scene.root());  // what a menu asks for the screen after it
  runner.Frames(30);
  EXPECT_FALSE(Mapped("libSDL2-2.0.so"));
  EXPECT_FALSE(Mapped("libSDL2_ttf"));

  ASSERT_NE(UIRenderer::Device(), nullptr);
  const Vec2 size = UIRenderer::Device()->MeasureText({text->font, 60}, "Hello");
  EXPECT_GT(size.x, 60) << "a measured word, not an estimate";
  EXPECT_TRUE(Mapped("libSDL2_ttf"));

  const auto file = std::filesystem::temp_directory_path() /
                    ("quibbly-deferred-sdl-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(runner.Screenshot(file));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  std::filesystem::remove(file);
}
