// The level result screen on the real game scene: each test puts the outcome of
// a solved level into the progress store, as the level end leaves it, and lets
// the game-over state show the screen.
#include <gtest/gtest.h>

#include "../ads/analytics_log.h"
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/GameScene.h"
#include "screens/GameOver.h"
#include "services/LeaderboardManager.h"
#include "shell/MenuManager.h"
#include "shell/PopupHooks.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGiftNotDue = "662380416000000000";  // 2100-01-01

// What a solved level leaves for the result screen.
struct Outcome {
  // Counted from zero: stage 0 is the one the player sees as Stage 1.
  int stage = 0;
  int counter = 2;  // the stage's level counter, already past the solved level
  int stars = 3;
  int coins = 5;
  float time = 12;
};

// A popup's texts and buttons, for a scene that has no popup family yet.
template <class P>
P* AddPopup(qe::Node* canvas, const std::string& name) {
  // The host node stays active and only the panel under it is hidden, so the popup component is
  // live while nothing shows.
  qe::Node* host = canvas->AddChild(name);
  qe::Node* panel = host->AddChild("popup");
  panel->SetActive(false);
  auto* p = host->AddComponent<P>();
  p->popup = panel;
  auto text = [panel](const char* n) { return panel->AddChild(n)->AddComponent<qe::Text>(); };
  p->popupTitleText = text("popupTitleText");
  p->popupText = text("popupText");
  p->yesText = text("yesText");
  p->yesButton = panel->AddChild("yesButton")->AddComponent<qe::Button>();
  // The branch has to be settled at compile time, since it uses picture fields that are set up for
  // PopupWithImage only.
  if constexpr (std::is_same_v<P, PopupWithImage>) {
    p->iconText = text("iconText");
    p->bottomText = text("bottomText");
    p->icon = panel->AddChild("icon")->AddComponent<qe::Image>();
  }
  return p;
}

class ResultScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("quibbly-result-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    // These two are static and outlive a test. The rating prompt depends on the count, so a value
    // left by an earlier test would move the level at which it appears.
    GameOver::gameCompleteCount = 0;
    GameOver::ratePopup = false;
    store_ = std::make_unique<qe::SettingsStore>(dir_ / "data" / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", kGiftNotDue);
    store_->SetInt("Coins", 100);
    // The listener writes into this fixture's log_, so TearDown removes it before anything else is
    // taken down.
    logId_ = qe::AddLogListener([this](qe::LogLevel, std::string_view line) { log_.emplace_back(line); });
  }

  void TearDown() override {
    qe::RemoveLogListener(logId_);
    // The runner goes before the scene it steps, and Global lets go of the store before the store
    // is destroyed. The folder is deleted after that.
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    qe::Input::Get() = qe::Input{};
    fs::remove_all(dir_);
  }

  void Build() {
    // The store is handed over before the scene is built, so whatever a test has written to it by
    // now is what the build finds.
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    Global::now = [this] { return scene_->clock().Now(); };
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    qe::Node* canvas = scene_->root()->Find("Canvas");
    // Popups are added only where the built scene has none, so an existing one is not doubled.
    // This comes before the hooks are installed, so both instances are there by then.
    if (!PopupYesNo::instance) AddPopup<PopupYesNo>(canvas, "PopupYesNo");
    if (!PopupWithImage::instance) AddPopup<PopupWithImage>(canvas, "PopupWithImage");
    PopupHooks::Install();
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    runner_->Frames(2);
    mm_ = MenuManager::instance;
    ASSERT_NE(mm_, nullptr);
    // Records state changes from here on, so those made while the scene was built are not in the
    // list.
    mm_->onStateChanged.push_back([this](GameState s) { states_.push_back(s); });
  }

  // The level end's hand-over: the outcome in the store, then the game-over state.
  void Show(const Outcome& o) {
    // The outcome has to be in place before the state change, because that is what shows the
    // screen. Only memory is written here, so a test that finds the advanced counter in the store
    // knows that the screen saved it.
    Global::stageNumber = o.stage;
    Global::levelNumber[o.stage] = o.counter;
    Global::currentLevelStars = o.stars;
    Global::coinsEarned = o.coins;
    mm_->gamePanel->GetComponent<GameMnager>()->time = o.time;
    mm_->ChangeState(GameState::GameOver);
    runner_->Frame();
  }

  // Unlike Text, this search leaves out hidden nodes, which is why Click reports a null result as
  // "is not showing".
  qe::Node* Node(const char* name) const { return scene_->Find(name); }
  std::string Text(const char* name) const {
    qe::Node* n = scene_->Find(name, true);
    return n ? n->GetComponent<qe::Text>()->text : "<no " + std::string(name) + ">";
  }
  void Click(const char* name) {
    qe::Node* n = Node(name);
    ASSERT_NE(n, nullptr) << name << " is not showing";
    n->GetComponent<qe::Button>()->Click();
    runner_->Frame();
  }
  int LogLines(const std::string& part) const {
    int n = 0;
    // Adds one for each line that contains the text, however often it occurs there. The plus sign
    // in a search such as "+5 coins" keeps "+15 coins" from matching.
    for (const auto& l : log_) n += l.find(part) != std::string::npos;
    return n;
  }
  bool Visible(qe::Node* popup) const { return popup && popup->activeInHierarchy(); }
  std::vector<std::string> Queued() const { return LeaderboardManager::QueuedAchievements(); }
  bool Queued(const char* id) const {
    auto q = Queued();
    return std::find(q.begin(), q.end(), id) != q.end();
  }

  fs::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  MenuManager* mm_ = nullptr;
  std::vector<GameState> states_;
  std::vector<std::string> log_;
  int logId_ = 0;
};

// ---- what the screen shows

TEST_F(ResultScreen, ThreeStarsShowBothUpperStarsFullAndAGrowingPraise) {
  Build();
  Show({.stars = 3, .coins = 5, .time = 75.4f});
  EXPECT_EQ(Text("timeTaken"), "Time Taken: 01:15");
  EXPECT_EQ(Text("coinsText"), "5");
  for (const char* star : {"star2", "star3"})
    EXPECT_EQ(Node(star)->GetComponent<qe::Image>()->sprite, "Art/UI/star_full") << star;
  std::string praise = Text("appreciateText");
  // The praise is one of four words and the test cannot know which, so any of them passes.
  EXPECT_TRUE(praise == "AWESOME" || praise == "WOW" || praise == "GREAT" || praise == "SUPERB") << praise;
  EXPECT_GT(Node("appreciateText")->rect.scale.x, 5) << "it starts large";
  runner_->Wait(1.2);
  EXPECT_FLOAT_EQ(Node("appreciateText")->rect.scale.x, 1);
  EXPECT_FLOAT_EQ(Node("star3")->rect.scale.x, 1) << "the stars have popped in";
}

TEST_F(ResultScreen, OneStarLeavesTheUpperStarsEmptyAndSaysOkWithoutAnimation) {
  Build();
  // Showing three stars first leaves the upper stars full. The second call then has to empty them
  // again, which a single call on a new scene would not prove.
  Show({.stars = 3});
  Show({.stars = 1, .coins = 1, .time = 59.9f});
  EXPECT_EQ(Text("timeTaken"), "Time Taken: 00:59");
  for (const char* star : {"star2", "star3"})
    EXPECT_EQ(Node(star)->GetComponent<qe::Image>()->sprite, "Art/UI/star_empty") << star;
  EXPECT_EQ(Text("appreciateText"), "OK...");
  EXPECT_FLOAT_EQ(Node("appreciateText")->rect.scale.x, 1);
}

// ---- banking

TEST_F(ResultScreen, TheCoinsAreCreditedOnceLocallyAndOnceToTheBackend) {
  Build();
  Show({.coins = 5});
  // The store began with 100 coins, so the total is already 105 while the coins are still flying.
  // The check after the wait shows that their landing adds nothing more, and that the backend line
  // is written once for all five.
  EXPECT_EQ(Global::coins, 105);
  EXPECT_EQ(store_->GetInt("Coins"), 105) << "saved with the progress";
  runner_->Wait(3);  // every coin has landed
  EXPECT_EQ(Global::coins, 105);
  EXPECT_EQ(LogLines("+5 coins"), 1);
  EXPECT_EQ(scene_->Find("flyingCoin", true), nullptr) << "landed coins are gone";
}

TEST_F(ResultScreen, LeavingBeforeTheCoinsLandStillTellsTheBackendOnce) {
  Build();
  Show({.counter = 5, .coins = 3});
  // Half a second is too short for the coins to land. Leaving has to send the backend line itself,
  // and the later wait shows that coins still in flight do not send it again.
  runner_->Wait(0.5);
  Click("nextButton");
  EXPECT_EQ(mm_->gameState, GameState::Game);
  EXPECT_EQ(LogLines("+3 coins"), 1);
  runner_->Wait(3);
  EXPECT_EQ(LogLines("+3 coins"), 1);
  EXPECT_EQ(Global::coins, 103);
}

TEST_F(ResultScreen, StarsAndProgressAreSaved) {
  struct Case { int prev; int stars; bool retry; int added; };
  const Case cases[] = {{1, 3, false, 3}, {1, 3, true, 2}, {3, 2, true, 0}, {2, 2, true, 0}};
  Build();
  for (const Case& c : cases) {
    // The total goes back to 10 for every case, so each sum stands alone. With 1 star before and 3
    // now, a retry gives 12 and a first play gives 13.
    Global::stageStars[2] = 10;
    Global::prevLevelStars = c.prev;
    Global::retryLevel = c.retry;
    Show({.stage = 2, .counter = 8, .stars = c.stars});
    EXPECT_EQ(Global::stageStars[2], 10 + c.added) << c.stars << " after " << c.prev << (c.retry ? " (retry)" : "");
    EXPECT_EQ(store_->GetInt("StageStar2"), 10 + c.added);
  }
  // The counter key is one-based, so stage index 2 is stored as LevelS3, while StageStar2 and
  // stageNumber keep the zero-based index.
  EXPECT_EQ(store_->GetInt("LevelS3"), 8) << "the advanced counter is stored";
  EXPECT_EQ(store_->GetInt("stageNumber"), 2);
}

// ---- reports

TEST_F(ResultScreen, ASolvedLevelCountsOnceTowardTheSoloLeaderboard) {
  Build();
  // A counter of 16 means that level 15 was just solved. With 100 levels in the stage before it,
  // its overall number is 115.
  Show({.stage = 1, .counter = 16});
  EXPECT_EQ(store_->GetInt("Stage:1+Level15"), 1);
  EXPECT_EQ(store_->GetInt("SoloGamePlay_Level_Completed"), 1);
  Show({.stage = 1, .counter = 17});
  EXPECT_EQ(store_->GetInt("SoloGamePlay_Level_Completed"), 2);
  // The key for level 15 is already stored, so the leaderboard count stays at 2. The level_up
  // event has no such guard and is written again, which makes two lines for level 115.
  Show({.stage = 1, .counter = 16});  // the same level again, after a stage replay
  EXPECT_EQ(store_->GetInt("SoloGamePlay_Level_Completed"), 2);
  EXPECT_EQ(LogLines("analytics: level_up level=115"), 2);
  EXPECT_EQ(LogLines("analytics: level_up level=116"), 1);
}

TEST_F(ResultScreen, TheCompletedLevelEventGoesToThePlatformAnalyticsAlone) {
  // Set up before the scene is built, so that events sent from the first frame on are caught.
  AnalyticsLog log("completed");
  Build();
  Show({.stage = 1, .counter = 16});
  // Keeps only the records of this one event, because the same level end may send others to the
  // same destination.
  auto named = [&](char destination) {
    std::vector<nlohmann::json> out;
    for (auto& r : log.Read(destination))
      if (r["event"] == "Completed Level 115") out.push_back(r);
    return out;
  };
  auto b = named('B');
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FALSE(b[0].contains("param")) << "no parameters: " << b[0];
  EXPECT_TRUE(named('A').empty());
  EXPECT_TRUE(named('C').empty());
}

TEST_F(ResultScreen, AchievementsEarnedOfflineWaitInTheQueueOnce) {
  Build();
  // A counter of 10 means nine levels solved, one short of the achievement, and 11 reaches it. The
  // third call still meets the condition, so a list of exactly one entry shows that it is not
  // queued twice.
  Show({.stage = 0, .counter = 10});
  EXPECT_TRUE(Queued().empty()) << "nine levels of the first stage";
  Show({.stage = 0, .counter = 11});
  Show({.stage = 0, .counter = 12});
  EXPECT_EQ(Queued(), std::vector<std::string>{LeaderboardManager::AchievementStage1Level10});
}

// ---- the rating prompt

TEST_F(ResultScreen, TheFifteenthLevelOfARunAsksForARatingAndNoOtherDoes) {
  Build();
  qe::Node* popup = PopupYesNo::instance->popup;
  // Each call to Show counts as one completed level of the run, starting from the zero set in
  // SetUp. The prompt is closed after level 15, or it would still be visible when level 16 is
  // checked.
  for (int level = 1; level <= 16; ++level) {
    Show({.counter = level + 1});
    EXPECT_EQ(Visible(popup), level == 15) << "level " << level;
    if (level == 15) {
      EXPECT_EQ(PopupYesNo::instance->popupTitleText->text, "Rate us");
      EXPECT_EQ(PopupYesNo::instance->yesText->text, "Rate");
      PopupYesNo::instance->ClosePanel();
    }
  }
}

TEST_F(ResultScreen, TheGiftCheckRunsAfterTheCoinsUnlessTheRatingPromptIsOpen) {
  for (bool prompt : {false, true}) {
    SCOPED_TRACE(prompt ? "rating prompt" : "no prompt");
    // SetUp has already run once for this test, so each round replaces the fixture to get an empty
    // store and a count of zero.
    TearDown();
    SetUp();
    // SetUp stored a moment far in the future. Without the key the gift is due, and since the
    // check writes a new moment, finding the key again later is the sign that the check ran.
    store_->DeleteKey("dateTime");  // the gift is due at once
    Build();
    // With 14 levels already counted, the next Show is the fifteenth and opens the prompt.
    GameOver::gameCompleteCount = prompt ? 14 : 0;
    Show({});
    runner_->Wait(2.5);  // every coin launched
    EXPECT_EQ(Visible(PopupYesNo::instance->popup), prompt);
    EXPECT_EQ(store_->HasKey("dateTime"), !prompt) << "the gift check moves the next gift on";
  }
}

// ---- moving on

TEST_F(ResultScreen, NextWithinAStageStartsTheNextLevelOnce) {
  Build();
  Global::retryLevel = true;
  Show({.counter = 5});
  // Show has just recorded the change to GameOver. Clearing it leaves only what the two taps
  // cause.
  states_.clear();
  // The button is clicked directly because the Click helper steps a frame after each press, which
  // would let the screen go before the second tap.
  auto* next = Node("nextButton")->GetComponent<qe::Button>();
  next->Click();
  next->Click();  // a second tap before the screen is gone
  runner_->Frame();
  EXPECT_EQ(states_, std::vector<GameState>{GameState::Game});
  EXPECT_FALSE(Global::retryLevel);
}

TEST_F(ResultScreen, TheLastLevelOfAStageCongratulatesAndUnlocksTheNext) {
  Build();
  // A counter of 101 means that level 100, the last of the stage, was just solved.
  Show({.stage = 0, .counter = 101});
  EXPECT_TRUE(Queued(LeaderboardManager::AchievementStage1Complete));
  Click("nextButton");
  PopupWithImage* p = PopupWithImage::instance;
  ASSERT_TRUE(Visible(p->popup));
  EXPECT_EQ(p->popupTitleText->text, "Congratulations!!");
  EXPECT_EQ(p->popupText->text, " Stage 1");
  EXPECT_EQ(p->icon->sprite, "Art/Stages/stage0");
  EXPECT_EQ(p->iconText->text, "WARMING UP");
  EXPECT_EQ(p->bottomText->text, "  is Completed!");
  EXPECT_EQ(p->yesText->text, "Cool");
  // The selection has already moved on to index 1 although the popup still names Stage 1, the
  // stage just finished.
  EXPECT_EQ(Global::stageNumber, 1);
  EXPECT_TRUE(Global::stageUnloacked[1]);
  EXPECT_EQ(store_->GetInt("stage1"), 1);
  EXPECT_EQ(store_->GetInt("stageNumber"), 1);
  EXPECT_EQ(mm_->gameState, GameState::MainMenu);
  EXPECT_EQ(LogLines("analytics: Stage_unlocked stage=1"), 1);

  // The unlock notice waits until the first popup is answered and then a little longer. Both use
  // the same popup object, so `p` stays valid and only its texts change.
  p->yesButton->Click();
  runner_->Wait(0.6);
  ASSERT_TRUE(Visible(p->popup));
  EXPECT_EQ(p->popupTitleText->text, "Yay!!!");
  EXPECT_EQ(p->popupText->text, " Stage 2");
  EXPECT_EQ(p->bottomText->text, "  is unlocked!");
}

TEST_F(ResultScreen, AStageAlreadyUnlockedIsOnlyCongratulated) {
  Build();
  // With the next stage open beforehand there is nothing to unlock, so neither the event nor the
  // second popup may follow.
  Global::stageUnloacked[3] = true;
  Show({.stage = 2, .counter = 101});
  Click("nextButton");
  PopupWithImage* p = PopupWithImage::instance;
  EXPECT_EQ(p->popupText->text, " Stage 3");
  EXPECT_EQ(p->iconText->text, "FOOD STUFF");
  EXPECT_EQ(LogLines("Stage_unlocked"), 0);
  p->yesButton->Click();
  // This is the same wait that brings up the unlock notice in the test before, so a hidden popup
  // here means that none was coming.
  runner_->Wait(0.6);
  EXPECT_FALSE(Visible(p->popup)) << "no unlock celebration";
}

TEST_F(ResultScreen, TheLastLevelOfTheLastStageGoesToTheAllLevelsPanel) {
  Build();
  // Every stage has to be finished, because a stage's achievement also depends on the stages
  // before it. The screen checks more than the stage just played, so the one for stage 10 is
  // queued as well.
  Global::levelNumber.fill(101);
  for (bool& s : Global::stageUnloacked) s = true;
  Show({.stage = 13, .counter = 101});
  EXPECT_TRUE(Queued(LeaderboardManager::AchievementStage14Complete));
  EXPECT_TRUE(Queued(LeaderboardManager::AchievementStage10Complete));
  Click("nextButton");
  EXPECT_EQ(mm_->gameState, GameState::MainMenu);
  // The main menu takes the flag and shows its all-levels panel; a stand-in menu leaves it set.
  if (qe::Node* text = scene_->Find("allLevelText1"))
    EXPECT_NE(text->GetComponent<qe::Text>()->text.find("Stage 14"), std::string::npos);
  else
    EXPECT_TRUE(mm_->gamePanel->GetComponent<GameMnager>()->mAllLevelCompletedPopup);
  // Index 13 is the last stage, so the selection stays where it is.
  EXPECT_EQ(Global::stageNumber, 13);
  EXPECT_EQ(LogLines("analytics: AllLevelsCompleted coins="), 1);
  EXPECT_FALSE(Visible(PopupWithImage::instance->popup)) << "no stage to congratulate";
}

TEST_F(ResultScreen, TheBackKeyGoesHomeAndTakesItsEntryOffTheStack) {
  Build();
  Show({});
  ASSERT_EQ(mm_->stackbuttons.size(), 1u);
  // Sets the key in the shared input state, and the next frame acts on it as a real press. The
  // entry that the result screen put on the stack has to be gone afterwards.
  qe::Input::Get().backKeyDown = true;
  runner_->Frame();
  EXPECT_EQ(mm_->gameState, GameState::MainMenu);
  EXPECT_TRUE(mm_->stackbuttons.empty());
  EXPECT_TRUE(mm_->mainMenu->activeSelf());
  EXPECT_FALSE(mm_->header && mm_->header->activeSelf());
  EXPECT_FALSE(mm_->gameOver->activeSelf());
}

TEST_F(ResultScreen, TheStageListButtonShowsTheStageList) {
  Build();
  Show({});
  Click("stageListButton");
  EXPECT_EQ(mm_->gameState, GameState::MainMenu);
  // Choosing the list still leads to the MainMenu state, so the state alone cannot tell the two
  // screens apart. Where the scene has a stage menu, the active panel decides.
  if (mm_->stageMenu) {
    EXPECT_TRUE(mm_->stageMenu->activeSelf());
    EXPECT_FALSE(mm_->mainMenu->activeSelf());
  }
}

}  // namespace
