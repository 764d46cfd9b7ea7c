// Pictures are kept within a byte budget: going from screen to screen, those no
// longer drawn are freed (least recently drawn first) once the budget is full,
// and a freed picture is loaded again when a screen shows it, looking the same.
// What a frame draws is never freed under it, however much that is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "FramePng.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Image.h"

using namespace qe;

namespace {

constexpr size_t kBackground = 720 * 1280 * 4;  // one full-window picture

// Screens of a full-window background each (game0, game1, ...) with a stage
// picture on top; one screen shows at a time.
struct Screens {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, 720, 1280};
  Node root{"Canvas"};
  std::vector<Node*> screens;

  explicit Screens(int count) {
    for (int i = 0; i < count; ++i) {
      Node* screen = root.AddChild("screen" + std::to_string(i));
      screen->rect.sizeDelta = {720, 1280};
      screen->AddComponent<Image>()->sprite = "Art/Backgrounds/game" + std::to_string(i);
      Node* icon = screen->AddChild("icon");
      icon->rect.sizeDelta = {256, 256};
      icon->AddComponent<Image>()->sprite = "Art/Stages/stage" + std::to_string(i);
      screens.push_back(screen);
    }
  }
  void Show(const std::vector<int>& shown, int frames = 2) {
    for (size_t i = 0; i < screens.size(); ++i)
      screens[i]->SetActive(std::find(shown.begin(), shown.end(), int(i)) != shown.end());
    for (int f = 0; f < frames; ++f) renderer.Render(&root, Color::Hex(0x000000));
  }
  std::string Png() { return FramePng(renderer, "picture-budget"); }
};

}  // namespace

TEST(PictureBudget, ATourOfScreensStaysWithinItAndAScreenComesBackTheSame) {
  Screens s(6);
  ASSERT_TRUE(s.renderer.ok());
  s.renderer.SetPictureBudget(2 * kBackground + kBackground / 2);
  s.Show({0});
  const std::string first = s.Png();
  for (int i : {1, 2, 3, 4, 5}) {
    s.Show({i});
    EXPECT_LE(s.renderer.memory().pictureBytes, 2 * kBackground + kBackground / 2) << "screen " << i;
  }
  const int loads = s.renderer.memory().pictureLoads;
  EXPECT_EQ(loads, 12);  // each picture once so far
  s.Show({0});
  EXPECT_EQ(s.renderer.memory().pictureLoads, loads + 2);  // screen 0 was freed and came back
  EXPECT_EQ(s.Png(), first);
}

TEST(PictureBudget, WhatAFrameDrawsStaysEvenOverTheBudget) {
  Screens s(4);
  ASSERT_TRUE(s.renderer.ok());
  s.renderer.SetPictureBudget(kBackground);
  // Four screens drawn over each other need four times the budget, every frame.
  s.Show({0, 1, 2, 3}, 5);
  const RenderMemory m = s.renderer.memory();
  EXPECT_EQ(m.pictures, 8);
  EXPECT_EQ(m.pictureLoads, 8);  // none freed and loaded again from frame to frame
  EXPECT_GT(m.pictureBytes, 4 * kBackground);
  // Once only one shows, the others go down to the budget.
  s.Show({3});
  EXPECT_LE(s.renderer.memory().pictureBytes, kBackground + 256 * 256 * 4);
}
