// What the renderer leaves out: a quad that lies wholly outside the frame or a
// scroll view's clip, or that is fully transparent, or a hit area, issues no
// draw; what shows even by a pixel or at the faintest alpha still does. And the
// rendered-text cache keeps within its byte budget.
#include <gtest/gtest.h>

#include <string>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace qe;

namespace {

// A 720 x 1280 frame; positions are offsets of a 100 x 100 node from its centre.
struct Frame {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, 720, 1280};
  Node root{"Canvas"};

  Image* AddImage(Node* parent, Vec2 at, Color color) {
    Node* n = parent->AddChild("quad");
    n->rect.anchoredPosition = at;
    auto* img = n->AddComponent<Image>();
    img->color = color;
    return img;
  }
  Text* AddText(Vec2 at, const std::string& text) {
    Node* n = root.AddChild("label");
    n->rect.anchoredPosition = at;
    n->rect.sizeDelta = {600, 80};
    auto* t = n->AddComponent<Text>();
    t->text = text;
    return t;
  }
  int Draws() {
    renderer.Render(&root, Color::Hex(0x000000));
    return renderer.drawCalls();
  }
};

struct QuadCase {
  const char* what;
  Vec2 at;
  float alpha;
  int draws;
};

}  // namespace

TEST(RenderCulling, QuadsOutsideTheFrameOrFullyClearDrawNothing) {
  const QuadCase cases[] = {
      {"in the middle", {0, 0}, 1, 1},
      {"faintest visible alpha", {0, 0}, 1.f / 255, 1},
      {"alpha that rounds to zero", {0, 0}, 0.0015f, 0},
      {"fully clear", {0, 0}, 0, 0},
      {"left of the frame", {-420, 0}, 1, 0},
      {"right of the frame", {420, 0}, 1, 0},
      {"above the frame", {0, 700}, 1, 0},
      {"below the frame", {0, -700}, 1, 0},
      {"half over the left edge", {-360, 0}, 1, 1},
      {"just over the top edge", {0, 685}, 1, 1},
  };
  for (const auto& c : cases) {
    Frame f;
    ASSERT_TRUE(f.renderer.ok());
    f.AddImage(&f.root, c.at, {1, 1, 1, c.alpha});
    EXPECT_EQ(f.Draws(), c.draws) << c.what;
  }
}

TEST(RenderCulling, ASlicedPictureOffScreenDrawsNoneOfItsPieces) {
  Frame f;
  Image* img = f.AddImage(&f.root, {0, 900}, Color::White());
  img->sprite = "Art/UI/button_green";
  img->type = Image::Type::Sliced;
  img->border = 20;
  EXPECT_EQ(f.Draws(), 0);
  img->node()->rect.anchoredPosition = {0, 0};
  EXPECT_EQ(f.Draws(), 9);
}

TEST(RenderCulling, AScrollViewsClipCullsRowsOutsideIt) {
  Frame f;
  Node* view = f.root.AddChild("view");
  view->rect.sizeDelta = {400, 200};
  view->AddComponent<ScrollRect>();
  f.AddImage(view, {0, 0}, Color::White());     // inside the clip
  f.AddImage(view, {0, 300}, Color::White());   // on screen, above the clip
  f.AddImage(view, {0, -300}, Color::White());  // on screen, below the clip
  f.AddImage(&f.root, {0, 300}, Color::White());  // the same place outside the view
  EXPECT_EQ(f.Draws(), 2);
}

TEST(RenderCulling, HitAreasAreNeverDrawn) {
  Frame f;
  Image* area = f.AddImage(&f.root, {0, 0}, {1, 1, 1, 0.01f});
  EXPECT_EQ(f.Draws(), 1);
  area->hitTestOnly = true;
  EXPECT_EQ(f.Draws(), 0);
  EXPECT_TRUE(area->HitTest(area->node()->CanvasRect().Center()));
}

TEST(RenderCulling, TextOffScreenIsNotEvenRasterised) {
  Frame f;
  f.AddText({0, 900}, "Far above");
  EXPECT_EQ(f.Draws(), 0);
  EXPECT_EQ(f.renderer.textCacheBytes(), 0u);
  f.AddText({0, 0}, "In view");
  EXPECT_EQ(f.Draws(), 1);
  EXPECT_GT(f.renderer.textCacheBytes(), 0u);
}

TEST(TextCacheBudget, StaysWithinItsByteBudgetAsLabelsChange) {
  Frame f;
  constexpr size_t kBudget = 256 * 1024;
  f.renderer.SetTextCacheBudget(kBudget);
  Text* still = f.AddText({0, 200}, "COINS");
  Text* changing = f.AddText({0, 0}, "");
  size_t most = 0;
  for (int i = 0; i < 300; ++i) {
    changing->text = "Score " + std::to_string(i * 7919);
    ASSERT_EQ(f.Draws(), 2) << i;
    most = std::max(most, f.renderer.textCacheBytes());
  }
  EXPECT_LE(most, kBudget);
  EXPECT_GT(most, kBudget / 2);  // it does keep texts, up to the budget
  (void)still;
}

TEST(TextCacheBudget, OneFrameThatNeedsMoreKeepsItsTextsThenShrinksBack) {
  Frame f;
  constexpr size_t kBudget = 16 * 1024;
  f.renderer.SetTextCacheBudget(kBudget);
  for (int i = 0; i < 6; ++i) f.AddText({0, -500.f + 180 * i}, "Big label " + std::to_string(i));
  EXPECT_EQ(f.Draws(), 6);
  size_t crowded = f.renderer.textCacheBytes();
  EXPECT_GT(crowded, kBudget);  // all six stay while the frame draws them
  for (auto& child : f.root.children()) child->SetActive(false);
  Text* small = f.AddText({0, 0}, "x");
  small->fontSize = 12;
  EXPECT_EQ(f.Draws(), 1);
  EXPECT_LE(f.renderer.textCacheBytes(), kBudget);
}
