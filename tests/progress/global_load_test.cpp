// Loading the progress store: first-launch values, the stored keys and their
// readings, the launch count, the bot names.
#include "progress_fixture.h"

namespace {

using namespace std::chrono_literals;

using GlobalLoadTest = ProgressTest;

// Checks what a load puts into the Global fields, from an empty store, a filled one, damaged
// values or no store at all. Stored prepares the settings on disk, Launch starts a run that reads
// them, and the fields are then compared. Values set only in memory are lost at the next Launch
// unless a save has committed them. The later tests cover the order of loading, setting a store
// and saving.
TEST_F(GlobalLoadTest, FirstLaunchValues) {
  // This test leaves the real clock in place, so the due moment can only be bracketed between two
  // readings taken before and after the load.
  auto before = std::chrono::system_clock::now();
  Launch();
  EXPECT_TRUE(Global::initialized);
  EXPECT_EQ(Global::coins, 20);
  EXPECT_EQ(Global::stageNumber, 0);
  EXPECT_TRUE(Global::sounds);
  EXPECT_EQ(Global::gameLaunchCount, 1);
  EXPECT_EQ(Global::AnsStage, 0);
  for (int i = 0; i < Global::MAX_STAGES; ++i) {
    EXPECT_EQ(Global::levelNumber[i], 1) << i;
    EXPECT_EQ(Global::stageStars[i], 0) << i;
    EXPECT_EQ(Global::stageCompleteCount[i], 0) << i;
    // The first stage alone starts unlocked.
    EXPECT_EQ(Global::stageUnloacked[i], i == 0) << i;
  }
  for (int k = 0; k < Global::ANSWER_SLOTS; ++k) {
    EXPECT_EQ(Global::answerStrings[k], "") << k;
    EXPECT_EQ(Global::answerHints[k], 0) << k;
  }
  // The gift is due at the moment of loading.
  EXPECT_GE(Global::lastDate, before);
  EXPECT_LE(Global::lastDate, std::chrono::system_clock::now());
  EXPECT_EQ(Global::currentLevelStars, 1);
  EXPECT_EQ(Global::prevLevelStars, 1);
  EXPECT_EQ(Global::coinsEarned, 0);
  EXPECT_FALSE(Global::retryLevel);
}

TEST_F(GlobalLoadTest, ReadsEveryStoredKey) {
  Stored([](qe::SettingsStore& s) {
    s.SetInt("Coins", 345);
    s.SetInt("Level", 17);
    s.SetInt("LevelS1", 99);  // no stage reads this key
    s.SetInt("LevelS2", 5);
    s.SetInt("LevelS14", 101);
    s.SetInt("stageNumber", 13);
    s.SetInt("StageStar0", 40);
    s.SetInt("StageStar13", 7);
    s.SetInt("StageCount2", 3);
    s.SetInt("stage0", 0);  // stage 0 is unlocked whatever is stored
    s.SetInt("stage1", 1);
    s.SetInt("stage2", 2);  // only exactly 1 unlocks
    s.SetInt("sounds", 0);
    s.SetInt("ansStage", 4);
    s.SetString("ans2", "ship");
    s.SetInt("ansH2", 1);
  });
  Launch();
  EXPECT_EQ(Global::coins, 345);
  EXPECT_EQ(Global::levelNumber[0], 17);
  // Level keys count from one while the array counts from zero: index 0 reads "Level", index 1
  // reads "LevelS2" and index 13 reads "LevelS14". Stars, counts and unlock flags use the array
  // index itself in their keys.
  EXPECT_EQ(Global::levelNumber[1], 5);
  EXPECT_EQ(Global::levelNumber[2], 1);
  EXPECT_EQ(Global::levelNumber[13], 101);
  EXPECT_EQ(Global::stageNumber, 13);
  EXPECT_EQ(Global::stageStars[0], 40);
  EXPECT_EQ(Global::stageStars[13], 7);
  EXPECT_EQ(Global::stageCompleteCount[2], 3);
  EXPECT_TRUE(Global::stageUnloacked[0]);
  EXPECT_TRUE(Global::stageUnloacked[1]);
  EXPECT_FALSE(Global::stageUnloacked[2]);
  EXPECT_FALSE(Global::sounds);
  EXPECT_EQ(Global::AnsStage, 4);
  EXPECT_EQ(Global::answerStrings[2], "ship");
  EXPECT_EQ(Global::answerHints[2], 1);
  EXPECT_EQ(Global::answerStrings[1], "");
}

TEST_F(GlobalLoadTest, SoundIsOnOnlyForAStoredOne) {
  // Values such as 2 and -1 also read as off, so sound is not a plain test for non-zero.
  for (int stored : {1, 0, 2, -1}) {
    Stored([&](qe::SettingsStore& s) { s.SetInt("sounds", stored); });
    Launch();
    EXPECT_EQ(Global::sounds, stored == 1) << stored;
  }
}

// The launch write is committed by the next save, like every other change.
TEST_F(GlobalLoadTest, LaunchCountGrowsAcrossRunsThatCommit) {
  Launch();
  EXPECT_EQ(Global::gameLaunchCount, 1);
  // Commits the count of 1, so the next launch reads 1 and arrives at 2; SaveData then does the
  // same for 2.
  Global::SaveSettings();
  Launch();
  EXPECT_EQ(Global::gameLaunchCount, 2);
  Global::SaveData();
  Launch();
  EXPECT_EQ(Global::gameLaunchCount, 3);
  Launch();  // the previous run committed nothing
  // The run before reached 3 without saving, so the store still holds 2 and this launch counts to
  // 3 again.
  EXPECT_EQ(Global::gameLaunchCount, 3);
}

TEST_F(GlobalLoadTest, LoadsOncePerRun) {
  Launch();
  // Changed in memory only. A second load would put 20 back and raise the launch count to 2.
  Global::coins = 77;
  Global::LoadData();
  Global::EnsureLoaded();
  EXPECT_EQ(Global::coins, 77);
  EXPECT_EQ(Global::gameLaunchCount, 1);
}

TEST_F(GlobalLoadTest, StoredGiftMoment) {
  const auto due = std::chrono::sys_days(std::chrono::year{2031} / 3 / 9) + 15h;
  Stored([&](qe::SettingsStore& s) { s.SetString("dateTime", Global::EncodeMoment(due)); });
  Launch();
  EXPECT_EQ(Global::lastDate, due);
}

TEST_F(GlobalLoadTest, UnreadableGiftMomentIsDueNow) {
  Stored([](qe::SettingsStore& s) { s.SetString("dateTime", "tomorrow"); });
  auto before = std::chrono::system_clock::now();
  Launch();
  EXPECT_GE(Global::lastDate, before);
  EXPECT_LE(Global::lastDate, std::chrono::system_clock::now());
  // The log must quote the rejected text, so that the bad value can be found.
  EXPECT_TRUE(Logged("\"tomorrow\""));
}

TEST_F(GlobalLoadTest, BotNamesFromTheResourceRoot) {
  WriteResource("BotNames/BotNames.json", R"({"customBotName": ["Ada", "Bo", "Cy"]})");
  Launch();
  EXPECT_EQ(Global::mBotNameArray.customBotName, (std::vector<std::string>{"Ada", "Bo", "Cy"}));
}

TEST_F(GlobalLoadTest, MissingBotNamesLeaveTheListEmpty) {
  // Removing a path that does not exist is no error here, so the test holds whether or not the
  // file was there.
  std::filesystem::remove(dir_ / "resources/BotNames/BotNames.json");
  Launch();
  EXPECT_TRUE(Global::mBotNameArray.customBotName.empty());
  EXPECT_TRUE(Logged("BotNames/BotNames"));
  EXPECT_EQ(Global::coins, 20);  // the rest still loads
}

TEST_F(GlobalLoadTest, WithoutAStoreEverythingStaysInMemory) {
  // No Launch comes first, so Global has no store and falls back to the first-launch values.
  Global::EnsureLoaded();
  EXPECT_EQ(Global::coins, 20);
  Global::coins = 50;
  Global::SaveData();
  Global::SaveSettings();
  EXPECT_EQ(Global::coins, 50);
  int warnings = 0;
  for (const auto& line : log_)
    if (line.find("no settings store") != std::string::npos) ++warnings;
  // One load and two saves all meet the missing store, but the warning is given once, not once per
  // call.
  EXPECT_EQ(warnings, 1);
}

// A store that arrives after a load without one must not have first-launch values
// saved over the player's progress.
TEST_F(GlobalLoadTest, StoreSetAfterAStorelessLoadIsReadBeforeAnySave) {
  Stored([](qe::SettingsStore& s) { s.SetInt("Coins", 500); });
  Global::EnsureLoaded();
  // The 500 on disk is not visible yet, as no store has been set.
  EXPECT_EQ(Global::coins, 20);
  store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
  Global::SetStore(store_.get());
  // Setting the store must make this save load again first. Writing the 20 held in memory would
  // destroy the stored 500.
  Global::SaveData();
  EXPECT_EQ(Global::coins, 500);
  EXPECT_EQ(store().GetInt("Coins"), 500);
}

}  // namespace
