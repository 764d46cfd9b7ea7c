// A label whose scale changes from frame to frame (a praise word shrinking in,
// with its shadow) is rasterised a few times on the way, not at every size it
// passes through, and once it holds still it looks exactly like a label that
// never moved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "FramePng.h"
#include "PraiseWord.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Text.h"

using namespace qe;

namespace {

struct Stage {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, 720, 1280};
  Node root{"Canvas"};
  Node* label = nullptr;

  Stage() {
    label = PraiseWord(root);
  }
  void Draw(float scale) {
    label->rect.scale = {scale, scale};
    renderer.Render(&root, Color::Hex(0x202040));
  }
  std::string Png(const std::string& name) { return FramePng(renderer, "text-scaling-" + name); }
};

}  // namespace

TEST(TextScaling, AShrinkingLabelIsRasterisedAFewTimesAndExactlyAtRest) {
  Stage moving;
  ASSERT_TRUE(moving.renderer.ok());
  moving.renderer.SetTextCacheBudget(size_t(1) << 30);  // keep every raster, to count them
  constexpr int kFrames = 40;
  for (int i = 0; i <= kFrames; ++i) moving.Draw(3.5f - 2.5f * float(i) / kFrames);
  // 40 sizes from 322 px down to 92 px: the first size, a raster per sqrt(2)
  // step on the way down (four), and not one per frame.
  EXPECT_LE(moving.renderer.memory().texts, 8);
  moving.Draw(1);
  moving.Draw(1);

  Stage still;
  still.Draw(1);
  still.Draw(1);
  EXPECT_EQ(moving.Png("moving"), still.Png("still"));
}
