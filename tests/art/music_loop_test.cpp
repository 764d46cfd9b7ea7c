// Every music track must loop without a seam: the looped buffer must sound exactly like
// the middle of the same music played twice in a row, tails and echoes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "ClipCatalogue.h"
#include "Composer.h"
#include "Loudness.h"
#include "MusicRenderer.h"
#include "SongBook.h"

// Test names and messages show a track by its name.
void PrintTo(const SongStyle& style, std::ostream* os) { *os << style.name; }

namespace {

constexpr int kRate = 44100;

class MusicTrack : public testing::TestWithParam<SongStyle> {};

TEST_P(MusicTrack, LoopsSeamlesslyAndLastsLongEnough) {
  const SongStyle& style = GetParam();
  const Score score = Composer::Compose(style);
  const AudioBuffer loop = MusicRenderer::Render(style, score, kRate);
  const AudioBuffer twice = MusicRenderer::RenderRepeated(style, score, kRate, 2);

  EXPECT_GE(loop.Seconds(), 20.0);
  EXPECT_LE(loop.Seconds(), 45.0);

  // The second pass of the repeated render is what a listener hears after the first
  // loop: the wrapped loop must match it sample for sample, at the seam above all.
  const std::size_t n = loop.Frames();
  double worst = 0.0, worstAtSeam = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = std::max(std::fabs(loop.Left(i) - twice.Left(n + i)),
                              std::fabs(loop.Right(i) - twice.Right(n + i)));
    worst = std::max(worst, d);
    if (i < kRate / 10 || i > n - kRate / 10) worstAtSeam = std::max(worstAtSeam, d);
  }
  const double peak = loop.Peak();
  ASSERT_GT(peak, 0.0);
  EXPECT_LT(worstAtSeam / peak, 1e-3) << style.name;
  EXPECT_LT(worst / peak, 1e-3) << style.name;
}

TEST_P(MusicTrack, NormalisesToTheMusicLevelWithoutClipping) {
  const SongStyle& style = GetParam();
  AudioBuffer loop = MusicRenderer::Render(style, Composer::Compose(style), kRate);
  Loudness::Normalise(loop, ClipCatalogue::kMusicRms, ClipCatalogue::kMusicWindow,
                      ClipCatalogue::kCeiling);
  EXPECT_LE(loop.Peak(), ClipCatalogue::kCeiling + 1e-6);
  // Peaky mixes may end up a little under the target, never far under it.
  EXPECT_GT(loop.LoudestRms(ClipCatalogue::kMusicWindow), ClipCatalogue::kMusicRms * 0.7);
}

INSTANTIATE_TEST_SUITE_P(SongBook, MusicTrack, testing::ValuesIn(SongBook::All()),
                         [](const testing::TestParamInfo<SongStyle>& info) { return info.param.name; });

TEST(SongBook, TracksDifferInKeyOrTempo) {
  const auto songs = SongBook::All();
  for (std::size_t i = 0; i < songs.size(); ++i)
    for (std::size_t j = i + 1; j < songs.size(); ++j)
      EXPECT_FALSE(songs[i].tonic == songs[j].tonic && songs[i].bpm == songs[j].bpm &&
                   songs[i].minor == songs[j].minor)
          << songs[i].name << " and " << songs[j].name;
}

TEST(SongBook, SpookyTracksAreInMinorKeys) {
  for (const auto& s : SongBook::All())
    if (s.name.rfind("halloweenMusic", 0) == 0) {
      EXPECT_TRUE(s.minor) << s.name;
    }
}

}  // namespace
