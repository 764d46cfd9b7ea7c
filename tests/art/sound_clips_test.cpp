// The clips the game loads by name, and their levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "ClipCatalogue.h"

namespace {

// Gives nullptr for a name the catalogue lacks, so callers check the result before using it.
const ClipCatalogue::Clip* Find(const std::string& name) {
  for (const auto& c : ClipCatalogue::All())
    if (c.name == name) return &c;
  return nullptr;
}

TEST(ClipCatalogue, HasEveryClipTheGameLoadsOnce) {
  const char* expected[] = {
      "button", "popup", "coinReward", "stageUnlocked", "transactionFail", "emojiPick",
      "emojiUnpick", "hint1", "hintSolve", "wrongAnswer", "rightAnswer", "questionAppear",
      "result1", "result2", "result3", "result4", "wheelTick", "matchStart",
      "networkInterrupt", "resultScreen", "countdown", "menuMusic1", "menuMusic2",
      "gameMusic1", "gameMusic2", "stage2Music1", "stage2Music2", "stage3Music1",
      "stage3Music2", "halloweenMusic1", "halloweenMusic2", "multiplayerMusic"};
  for (const char* name : expected) EXPECT_NE(Find(name), nullptr) << name;
  // The list above proves presence alone; here insert() reports false for a name already in the
  // set, so a clip entered twice fails. A clip missing from the expected list passes both loops.
  std::set<std::string> names;
  for (const auto& c : ClipCatalogue::All()) EXPECT_TRUE(names.insert(c.name).second) << c.name;
}

TEST(ClipCatalogue, EffectsShareOneLoudnessAndNeverClip) {
  for (const auto& clip : ClipCatalogue::All()) {
    if (clip.kind != ClipCatalogue::Kind::Effect) continue;
    SCOPED_TRACE(clip.name);
    const AudioBuffer b = ClipCatalogue::Render(clip);
    // Stops here on an empty buffer, because Frames() - 1 below is unsigned and would wrap to a
    // huge index.
    ASSERT_GT(b.Frames(), 0u);
    EXPECT_LE(b.Peak(), ClipCatalogue::kCeiling + 1e-6);
    const double rms = b.LoudestRms(ClipCatalogue::kEffectWindow);
    EXPECT_LE(rms, ClipCatalogue::kEffectRms * 1.01);
    // A quarter of the target is about 12 dB below it.
    EXPECT_GE(rms, ClipCatalogue::kEffectRms / 4.0);  // no clip lost under the others
    // Starts and ends at rest: no click when the clip starts or stops.
    EXPECT_LT(std::fabs(b.Left(0)), 0.05);
    EXPECT_LT(std::fabs(b.Left(b.Frames() - 1)), 0.02);
  }
}

TEST(ClipCatalogue, CountdownCoversTheLastTenSecondsOfAMatch) {
  const auto* clip = Find("countdown");
  ASSERT_NE(clip, nullptr);
  // Measures what make() returns, without going through Render(): 9.95 to 10.05 seconds pass.
  EXPECT_NEAR(clip->make().Seconds(), 10.0, 0.05);
}

TEST(ClipCatalogue, RenderingIsDeterministic) {
  const auto* clip = Find("hintSolve");
  ASSERT_NE(clip, nullptr);
  const AudioBuffer a = ClipCatalogue::Render(*clip), b = ClipCatalogue::Render(*clip);
  ASSERT_EQ(a.Frames(), b.Frames());
  // Samples are compared exactly, with no tolerance, and the first difference ends the test. The
  // equal frame counts checked before keep b.Left(i) in range.
  for (std::size_t i = 0; i < a.Frames(); ++i) ASSERT_EQ(a.Left(i), b.Left(i)) << i;
}

}  // namespace
