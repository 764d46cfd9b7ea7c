/*
 * Checks the drawn art in two ways: the tables behind it are compared entry by entry, and rendered
 * pictures are judged by sampling pixels against tolerances, not by comparing them with stored
 * images. The table tests need no fonts. Those that draw or look up glyphs share one glyph source,
 * opened once before the first of them runs, and pass it to the renderers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ArtCatalogue.h"
#include "BackgroundArt.h"
#include "GlyphSource.h"
#include "StageIconArt.h"
#include "StageTheme.h"
#include "WheelArt.h"

namespace {

class ArtTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(glyphs_.Open(QUIBBLY_TEST_EMOJI_FONT, QUIBBLY_TEST_LABEL_FONT, error)) << error;
  }
  static GlyphSource glyphs_;
};
// A static member is only declared inside the class; this is the one object the fixture's tests
// share.
GlyphSource ArtTest::glyphs_;

TEST(ArtCatalogue, HasEveryPictureTheScreensLoadOnce) {
  std::set<std::string> paths;
  // insert reports false for a path already in the set, so a picture listed twice fails here under
  // its own name.
  for (const auto& item : ArtCatalogue::All()) EXPECT_TRUE(paths.insert(item.path).second) << item.path;
  for (int i = 0; i < 14; ++i) {
    EXPECT_TRUE(paths.count("Stages/stage" + std::to_string(i) + ".png")) << i;
    EXPECT_TRUE(paths.count("Backgrounds/game" + std::to_string(i) + ".jpg")) << i;
  }
  for (const char* p : {"Backgrounds/menu.jpg", "Backgrounds/stagemenu.jpg",
                        "Backgrounds/multiplayer.jpg", "Backgrounds/multiplayergame.jpg",
                        "UI/answer_row_normal.png", "UI/answer_row_fail.png",
                        "UI/answer_row_success.png", "UI/star_full.png", "UI/star_empty.png",
                        "UI/coin.png", "UI/wheel.png", "UI/wheel_pointer.png", "UI/lock.png"})
    EXPECT_TRUE(paths.count(p)) << p;
}

TEST(StageTheme, EveryStageHasItsTitleAndMotifs) {
  // The order matters: title i must belong to stage i, the same number the picture file names
  // carry.
  const char* titles[] = {"WARMING UP", "HOLLYWOOD MOVIES", "FOOD STUFF", "SPORTS",
                          "ENGLISH SONGS", "FRIENDSHIP", "FASHION", "NATURE", "LOVE",
                          "MYSTERY", "VACATION", "SPOOKY!", "HISTORY", "BRAIN TEASER"};
  ASSERT_EQ(StageTheme::Stages().size(), 14u);
  for (int i = 0; i < 14; ++i) {
    const auto& t = StageTheme::Stages()[i];
    EXPECT_EQ(t.title, titles[i]);
    EXPECT_GE(t.icon.size(), 1u);
    EXPECT_LE(t.icon.size(), 3u);
    EXPECT_FALSE(t.scatter.empty());
  }
}

TEST_F(ArtTest, EveryMotifHasAGlyphInTheEmojiFont) {
  for (const auto& t : StageTheme::Stages()) {
    for (auto cp : t.icon) EXPECT_FALSE(glyphs_.Emoji(cp).Empty()) << t.title << " " << std::hex << cp;
    for (auto cp : t.scatter) EXPECT_FALSE(glyphs_.Emoji(cp).Empty()) << t.title << " " << std::hex << cp;
  }
}

TEST_F(ArtTest, StagePictureIsARoundedTileWithTransparentCorners) {
  const Image img = StageIconArt::Render(StageTheme::Stages()[0], glyphs_, 256);
  ASSERT_EQ(img.Width(), 256);
  ASSERT_EQ(img.Height(), 256);
  EXPECT_LT(img.At(2, 2).a, 0.05f);
  EXPECT_LT(img.At(253, 2).a, 0.05f);
  EXPECT_GT(img.At(128, 128).a, 0.99f);
}

TEST_F(ArtTest, BackgroundIsOpaquePortraitWithFaintMotifs) {
  const auto& theme = StageTheme::Stages()[2];
  const Image img = BackgroundArt::Render(theme, glyphs_, 7);
  ASSERT_EQ(img.Width(), 720);
  ASSERT_EQ(img.Height(), 1280);
  // Every pixel opaque, and none far from the gradient's own colours: text stays readable.
  float worst = 0.0f;
  for (int y = 0; y < img.Height(); y += 3) {
    // The leftmost pixel stands for the background colour of its row. Colour may change freely
    // down the picture; only differences along a row count. Every third pixel is taken each way,
    // 240 x 427 samples.
    const Color& edge = img.At(0, y);
    for (int x = 0; x < img.Width(); x += 3) {
      const Color& c = img.At(x, y);
      ASSERT_GT(c.a, 0.999f);
      worst = std::max({worst, std::fabs(c.r - edge.r), std::fabs(c.g - edge.g), std::fabs(c.b - edge.b)});
    }
  }
  EXPECT_LT(worst, 0.45f);
}

TEST_F(ArtTest, WheelSegmentsRunClockwiseFromTheTop) {
  // The game reads a prize by turning the wheel anticlockwise: segment k must sit
  // k x 30 degrees clockwise from the top. The two empty segments (2 and 9) are grey.
  const Image wheel = WheelArt::Wheel(glyphs_);
  auto isGrey = [&](int k) {
    const float a = k * 3.14159265f / 6 + 0.12f;  // off the label, inside the segment
    const float r = 240.0f;
    // Angles run clockwise from the top, with y growing downwards. For k = 3 the angle is about
    // 1.69, which gives pixel (558, 348), just below the wheel's right-hand side.
    const Color& c = wheel.At(int(320 + r * std::sin(a)), int(320 - r * std::cos(a)));
    return std::fabs(c.r - c.g) < 0.08f && std::fabs(c.g - c.b) < 0.12f;
  };
  // Checked both ways: an empty segment must look grey and a paying one must not, so a wheel
  // turned by one segment or drawn the other way round fails.
  for (int k = 0; k < WheelArt::kSegments; ++k)
    EXPECT_EQ(isGrey(k), WheelArt::kPrizes[k] == 0) << "segment " << k;
}

}  // namespace
