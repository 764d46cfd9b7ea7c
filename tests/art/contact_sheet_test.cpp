// The level pictures of the contact-sheet tool: every accepted answer and the whole
// pool, drawn from the emoji font through the catalogue when a build has no pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "GlyphSource.h"
#include "SheetSources.h"

namespace fs = std::filesystem;

namespace {

class LevelSheet : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(glyphs_.Open(QUIBBLY_TEST_EMOJI_FONT, QUIBBLY_TEST_LABEL_FONT, error)) << error;
    dir_ = fs::temp_directory_path() / ("quibbly_sheet_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Emoji");
    fs::create_directories(dir_ / "Levels");
    // The catalogue as the build writes it: no EmojisNew/ pictures, so the font draws them.
    std::ofstream(dir_ / "Emoji" / "catalogue.json") << R"({
      "star": {"codepoints": ["2B50"], "chars": "⭐", "group": "", "subgroup": "", "readable": "star"},
      "glowing_star": {"codepoints": ["1F31F"], "chars": "🌟", "group": "", "subgroup": "", "readable": "glowing star"},
      "rocket": {"codepoints": ["1F680"], "chars": "🚀", "group": "", "subgroup": "", "readable": "rocket"}})";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteLevel(int n, const std::string& text) {
    std::ofstream(dir_ / "Levels" / ("Level" + std::to_string(n) + ".json")) << text;
  }

  GlyphSource glyphs_;
  fs::path dir_;
};

// Two answers, a pool of three tiles; the first answer's row and the pool's decoy.
constexpr const char* kStarLevel = R"({"question": "STAR", "options": ["glowing_star", "rocket"],
  "answer": [{"blocks": [{"emojis": [{"emojiName": "star"}], "emojisString": ""}]},
             {"blocks": [{"emojis": [{"emojiName": "glowing_star"}], "emojisString": ""}]}]})";

TEST_F(LevelSheet, ShowsEveryAnswerAndTheWholePool) {
  WriteLevel(7, kStarLevel);
  SheetSources sources(dir_, glyphs_);
  const auto found = sources.Levels({7});
  EXPECT_TRUE(found.notes.empty()) << found.notes[0];
  ASSERT_EQ(found.pictures.size(), 1u);
  EXPECT_EQ(found.pictures[0].label, "7: STAR");
  const Image& img = found.pictures[0].image;
  constexpr int step = SheetSources::kLevelTile + 4;
  // Two answer rows, a rule, two pool rows.
  EXPECT_EQ(img.Height(), 2 * step + 14 + 2 * step);
  const auto opaque = [&](int x0, int y0) {  // any drawn emoji pixel in a tile's box
    int n = 0;
    for (int y = y0 + 8; y < y0 + step - 8; ++y)
      for (int x = x0 + 8; x < x0 + step - 8; ++x) {
        const Color& c = img.At(x, y);
        if (c.r + c.g + c.b < 2.3f) ++n;
      }
    return n > 20;
  };
  EXPECT_TRUE(opaque(0, 0)) << "the first answer's star";
  EXPECT_TRUE(opaque(0, step)) << "the second answer's glowing star";
  const int pool = 2 * step + 14;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(opaque(i * step, pool)) << "pool tile " << i;
  EXPECT_FALSE(opaque(3 * step, pool)) << "the pool has three tiles";
  // Answer tiles sit on green, the decoy (rocket) on grey.
  const Color answer = img.At(2, pool + 2), decoy = img.At(2 * step + 2, pool + 2);
  EXPECT_GT(answer.g, answer.r);
  EXPECT_LT(decoy.r, decoy.b);
  EXPECT_LT(decoy.g, decoy.b);
}

TEST_F(LevelSheet, NamesWhatItCannotDraw) {
  WriteLevel(3, R"({"question": "X", "options": [], "answer": [{"blocks": [{"emojis": [{"emojiName": "comet"}], "emojisString": ""}]}]})");
  WriteLevel(4, "{ broken");
  SheetSources sources(dir_, glyphs_);
  const auto found = sources.Levels({3, 4, 5});
  ASSERT_EQ(found.notes.size(), 3u);
  EXPECT_EQ(found.notes[0], "Level3: 'comet' is not in the emoji catalogue");
  EXPECT_EQ(found.notes[1].rfind("Level4: ", 0), 0u);
  EXPECT_EQ(found.notes[2], "Level5: no such level file");
}

}  // namespace
