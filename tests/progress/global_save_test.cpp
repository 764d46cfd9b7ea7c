// The save operations: which keys each writes, that each commits (or not), and
// what a later run reads back.
#include "progress_fixture.h"

namespace {

using GlobalSaveTest = ProgressTest;

// Checks each save operation twice: by the keys it leaves in the store, and by what the next
// Launch reads into the Global fields. Each operation writes its own group of keys, so a change in
// another group stays in memory and is lost with the run. Several operations take the stage from
// Global::stageNumber, which the tests therefore set first. The last tests cover saving before any
// load and turning stage and level into a file number.
TEST_F(GlobalSaveTest, SaveDataWritesCoinsLevelsAndStageOnly) {
  Launch();
  Global::coins = 123;
  for (int i = 0; i < Global::MAX_STAGES; ++i) Global::levelNumber[i] = 10 + i;
  Global::stageNumber = 6;
  Global::stageStars[0] = 9;         // belongs to SaveStars
  Global::stageUnloacked[5] = true;  // belongs to SaveStage
  Global::SaveData();
  EXPECT_EQ(store().GetInt("Level", -1), 10);
  EXPECT_FALSE(store().HasKey("LevelS1"));
  // The array index is one below the number in the key, so index 13 with value 23 goes to
  // "LevelS14". The first stage has the bare key "Level", and "LevelS1" is never written.
  for (int i = 1; i < Global::MAX_STAGES; ++i)
    EXPECT_EQ(store().GetInt("LevelS" + std::to_string(i + 1), -1), 10 + i) << i;
  EXPECT_FALSE(store().HasKey("StageStar0"));
  EXPECT_FALSE(store().HasKey("stage5"));

  Launch();
  EXPECT_EQ(Global::coins, 123);
  EXPECT_EQ(Global::levelNumber[0], 10);
  EXPECT_EQ(Global::levelNumber[13], 23);
  EXPECT_EQ(Global::stageNumber, 6);
  EXPECT_EQ(Global::stageStars[0], 0);
  EXPECT_FALSE(Global::stageUnloacked[5]);
}

TEST_F(GlobalSaveTest, SaveStarsAddsToTheCurrentStage) {
  Launch();
  Global::stageNumber = 3;
  Global::SaveStars(42, 2);
  Global::SaveStars(43, 2);
  // The two calls add up, 2 + 2 = 4, rather than the later one replacing the earlier. The
  // neighbouring index stays at 0, which shows that stageNumber is used as it is, without an
  // offset.
  EXPECT_EQ(Global::stageStars[3], 4);
  EXPECT_EQ(Global::stageStars[2], 0);
  Launch();
  EXPECT_EQ(Global::stageStars[3], 4);
  EXPECT_EQ(store().GetInt("StageStar3", -1), 4);
}

TEST_F(GlobalSaveTest, SaveStageWritesEveryFlag) {
  Launch();
  Global::stageUnloacked[1] = true;
  Global::stageUnloacked[13] = true;
  Global::SaveStage();
  // The default of -1 makes a missing key fail, so locked stages must be written as 0 and not left
  // out.
  for (int i = 0; i < Global::MAX_STAGES; ++i)
    EXPECT_EQ(store().GetInt("stage" + std::to_string(i), -1), (i == 0 || i == 1 || i == 13) ? 1 : 0) << i;
  Launch();
  EXPECT_TRUE(Global::stageUnloacked[13]);
  EXPECT_FALSE(Global::stageUnloacked[12]);
}

TEST_F(GlobalSaveTest, StageCountIsKeptOnlyWhenSomethingCommitsLater) {
  Launch();
  Global::IncreaseStageCount(2);
  Global::IncreaseStageCount(2);
  EXPECT_EQ(Global::stageCompleteCount[2], 2);
  Launch();
  // Both increments were made without a commit, so the new run starts from 0 again.
  EXPECT_EQ(Global::stageCompleteCount[2], 0);

  Global::IncreaseStageCount(2);
  // Saving the coins and levels also commits the pending count: 0 + 1 = 1 is found after the
  // launch.
  Global::SaveData();
  Launch();
  EXPECT_EQ(Global::stageCompleteCount[2], 1);
}

TEST_F(GlobalSaveTest, OutOfRangeStagesAreRefused) {
  Launch();
  // Valid indexes run from 0 to 13, so 14 and -1 lie just outside either end. SaveStars takes no
  // stage argument, hence the bad stageNumber set before it.
  Global::IncreaseStageCount(14);
  Global::IncreaseStageCount(-1);
  Global::stageNumber = 14;
  Global::SaveStars(1, 3);
  EXPECT_TRUE(Logged("no stage 14"));
  EXPECT_TRUE(Logged("no stage -1"));
}

TEST_F(GlobalSaveTest, SaveSettingsStoresSound) {
  Launch();
  Global::sounds = false;
  Global::SaveSettings();
  EXPECT_EQ(store().GetInt("sounds", -1), 0);
  Launch();
  EXPECT_FALSE(Global::sounds);
  Global::sounds = true;
  Global::SaveSettings();
  Launch();
  EXPECT_TRUE(Global::sounds);
}

TEST_F(GlobalSaveTest, SaveAnswerKeepsOnlyHintPlacedEmojis) {
  Launch();
  Global::stageNumber = 5;
  Global::SaveAnswer({
      {"ship", true},    // hint: kept
      {"anchor", false}, // by hand: not kept
      {"", false},       // empty
      {"", true},        // no emoji, whatever the flag
      {"wave", true},
  });
  const std::string names[] = {"ship", "", "", "", "wave"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Global::answerStrings[k], names[k]) << k;
    // The hint flag follows the kept name: a slot stored empty gets 0, even the fourth one, which
    // came in with its flag set.
    EXPECT_EQ(Global::answerHints[k], names[k].empty() ? 0 : 1) << k;
  }
  EXPECT_EQ(Global::AnsStage, 5);

  Launch();
  EXPECT_EQ(Global::AnsStage, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Global::answerStrings[k], names[k]) << k;
    EXPECT_EQ(Global::answerHints[k], names[k].empty() ? 0 : 1) << k;
    // The default "?" tells a key stored as empty text from a key that is missing.
    EXPECT_EQ(store().GetString("ans" + std::to_string(k), "?"), names[k]) << k;
  }
}

TEST_F(GlobalSaveTest, SaveAnswerIgnoresSlotsPastEight) {
  Launch();
  // Ten slots, two more than are stored: indexes 0 to 7 are written, 8 and 9 are dropped.
  std::vector<SavedSlot> row(10, SavedSlot{"dog", true});
  Global::SaveAnswer(row);
  EXPECT_EQ(store().GetString("ans7"), "dog");
  EXPECT_FALSE(store().HasKey("ans8"));
  EXPECT_FALSE(store().HasKey("ansH8"));
}

TEST_F(GlobalSaveTest, ResetAnswerClearsSlotsButKeepsTheStage) {
  Launch();
  Global::stageNumber = 7;
  Global::SaveAnswer(std::vector<SavedSlot>(8, SavedSlot{"cat", true}));
  // A different current stage makes the next check meaningful: if the reset stored the current
  // stage, ansStage would become 2 instead of staying 7.
  Global::stageNumber = 2;
  Global::ResetAnswer();
  Launch();
  EXPECT_EQ(Global::AnsStage, 7);
  EXPECT_EQ(store().GetInt("ansStage", -1), 7);
  for (int k = 0; k < Global::ANSWER_SLOTS; ++k) {
    EXPECT_EQ(Global::answerStrings[k], "") << k;
    EXPECT_EQ(Global::answerHints[k], 0) << k;
    // The keys remain, holding empty text and 0, so a reset overwrites the slots rather than
    // deleting them.
    EXPECT_TRUE(store().HasKey("ans" + std::to_string(k))) << k;
    EXPECT_EQ(store().GetInt("ansH" + std::to_string(k), -1), 0) << k;
  }
}

// A save before anything loaded must load first, or it would write first-launch
// values over the stored progress.
TEST_F(GlobalSaveTest, SavingFirstLoadsFirst) {
  Stored([](qe::SettingsStore& s) {
    s.SetInt("Coins", 900);
    s.SetInt("Level", 40);
  });
  store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
  // The store is set by hand instead of through Launch, so SaveData is the first call that needs
  // the values.
  Global::SetStore(store_.get());
  Global::SaveData();
  EXPECT_EQ(store().GetInt("Coins"), 900);
  EXPECT_EQ(store().GetInt("Level"), 40);
}

TEST(GlobalStageStart, FileNumbersOfTheNextLevel) {
  struct Case {
    int stage, next;
    const char* path;
  } cases[] = {{0, 1, "Levels/Level1"}, {1, 1, "Levels/Level101"}, {13, 100, "Levels/Level1400"}, {4, 37, "Levels/Level437"}};
  // Global's state is static and this test has no fixture, so it resets before and after itself to
  // keep other tests independent.
  Global::ResetForTests();
  for (const Case& c : cases) {
    Global::EnsureLoaded();
    Global::stageNumber = c.stage;
    Global::levelNumber[c.stage] = c.next;
    // Each stage spans 100 files: stage 4 starts at 400, and 400 + 37 gives Level437. Stage 13
    // with level 100 gives 1300 + 100 = 1400.
    EXPECT_EQ(LevelData::Path(Global::getStageStartNumber() + Global::levelNumber[Global::stageNumber]), c.path);
  }
  Global::ResetForTests();
}

}  // namespace
