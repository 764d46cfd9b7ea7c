// The result screen's rules on their own: the time text, the stars a level adds,
// the solo-levels key and when a stage counts as finished for its achievement.
#include <gtest/gtest.h>

#include "screens/GameOverRules.h"

namespace {

using GameOverRules::Counters;

Counters AllAt(int counter) {
  Counters c;
  c.fill(counter);
  return c;
}

TEST(GameOverRules, TimeTextHasTwoDigitMinutesAndWholeSeconds) {
  struct Case { float seconds; const char* text; };
  const Case cases[] = {{0, "00:00"},     {59.9f, "00:59"},   {60, "01:00"},    {75.4f, "01:15"},
                        {600, "10:00"},   {3599.99f, "59:59"}, {6000, "100:00"}};
  for (const Case& c : cases) EXPECT_EQ(GameOverRules::FormatTime(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(GameOverRules::TimeTakenText(75.4f), "Time Taken: 01:15");
}

TEST(GameOverRules, ARetryAddsOnlyWhatItImproved) {
  struct Case { int current, prev; bool retry; int added; };
  const Case cases[] = {
      {3, 1, false, 3},  // not a retry: every star counts, whatever came before
      {2, 3, false, 2},
      {3, 1, true, 2},   // better than the earlier attempt: the difference
      {2, 1, true, 1},
      {2, 2, true, 0},   // no better: the level already counts with those stars
      {2, 3, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameOverRules::StarsToAdd(c.current, c.prev, c.retry), c.added)
        << c.current << " after " << c.prev << (c.retry ? " (retry)" : "");
}

TEST(GameOverRules, LevelKeyAndOverallNumber) {
  EXPECT_EQ(GameOverRules::LevelKey(0, 1), "Stage:0+Level1");
  EXPECT_EQ(GameOverRules::LevelKey(13, 100), "Stage:13+Level100");
  EXPECT_EQ(GameOverRules::OverallLevel(0, 2), 1);      // level 1 of the first stage solved
  EXPECT_EQ(GameOverRules::OverallLevel(2, 16), 215);
  EXPECT_EQ(GameOverRules::OverallLevel(13, 101), 1400);
}

TEST(GameOverRules, TheCurrentStageIsFinishedOnlyAtTheMomentItsLastLevelIsSolved) {
  Counters c = AllAt(1);
  c[0] = 101;
  EXPECT_TRUE(GameOverRules::CheckAvailableforAchivement(c, 0, 0));
  c[0] = 100;
  EXPECT_FALSE(GameOverRules::CheckAvailableforAchivement(c, 0, 0));
  c[0] = 102;  // past it: already reported when it was solved
  EXPECT_FALSE(GameOverRules::CheckAvailableforAchivement(c, 0, 0));
}

TEST(GameOverRules, AnotherStageCountsFromOneHundredWithEveryStageBeforeIt) {
  Counters c = AllAt(101);
  c[5] = 7;  // playing stage 5
  EXPECT_TRUE(GameOverRules::CheckAvailableforAchivement(c, 5, 1));
  c[1] = 100;
  EXPECT_TRUE(GameOverRules::CheckAvailableforAchivement(c, 5, 1));
  c[1] = 99;
  EXPECT_FALSE(GameOverRules::CheckAvailableforAchivement(c, 5, 1));
  c[1] = 101;
  c[0] = 99;  // stage 1 finished but the first stage not
  EXPECT_FALSE(GameOverRules::CheckAvailableforAchivement(c, 5, 1));
  EXPECT_FALSE(GameOverRules::CheckAvailableforAchivement(c, 5, 9));
}

TEST(GameOverRules, PreviousStagesFinished) {
  Counters c = AllAt(1);
  EXPECT_TRUE(GameOverRules::CheckPreviousUnlocked(c, 0));
  EXPECT_FALSE(GameOverRules::CheckPreviousUnlocked(c, 1));
  c[0] = 100;
  EXPECT_TRUE(GameOverRules::CheckPreviousUnlocked(c, 1));
  EXPECT_FALSE(GameOverRules::CheckPreviousUnlocked(c, 2));
}

}  // namespace
