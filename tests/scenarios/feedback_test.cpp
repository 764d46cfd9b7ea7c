// Every press gets an answer, and the answers a player sees: a help without the
// coins for it, a locked stage, the coin video with none ready, the banner's
// offers, the wheel's prize callout, and the wrong row's shake.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/Shake.h"
#include "rewards/Wheel.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"
#include "services/AdManager.h"
#include "shell/HouseAd.h"
#include "shell/HouseAdBanner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// No gift due, one free spin left (the wheel stays shut), and `more` fields.
std::string Prefs(const std::string& more = "") {
  // Callers pass bare fields without braces. The comma goes in only when there are some, so the
  // JSON stays valid: Prefs(R"("Coins": 3)") ends in "TotalSpinsLeft": 1, "Coins": 3}.
  return std::string(R"({"dateTime": "662380416000000000", "TotalSpinsLeft": 1)") + (more.empty() ? "" : ", ") +
         more + "}";
}

// Has no SetUp: each test calls Start with its own prefs, and may call it again for a second game
// once TearDown has run.
class Game : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's files. Tests
  // within one process share the path, so Start empties it first.
  fs::path dir = fs::temp_directory_path() / ("quibbly-feedback-" + std::to_string(::getpid()));
  std::unique_ptr<qe::SettingsStore> store;
  std::unique_ptr<qe::Resources> resources;
  std::unique_ptr<qe::Scene> scene;
  std::unique_ptr<qe::HeadlessRunner> runner;
  std::unique_ptr<qe::ScriptDriver> driver;
  std::ostringstream out, err;

  void Start(const std::string& prefs) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    store = std::make_unique<qe::SettingsStore>(dir / "settings.db");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // LoadJsonFile reads it.
    std::ofstream(dir / "prefs.json") << prefs;
    std::string why;
    ASSERT_TRUE(store->LoadJsonFile(dir / "prefs.json", &why)) << why;
    resources = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    scene = std::make_unique<qe::Scene>();
    // A fixed seed makes draws from the shared generator repeat from run to run.
    qe::Random::Shared().Seed(7);
    // Global outlives a test, so old values are dropped before the new store is attached. The
    // store, clock and video state are all in place before the scene is built.
    Global::ResetForTests();
    Global::SetStore(store.get());
    // Captures the fixture rather than the scene, so game time follows whichever scene the latest
    // Start made. It must not be called while scene is null.
    Global::now = [this] { return scene->clock().Now(); };
    AdManager::Get().SetVideoAvailable(false);
    BuildGameScene(*scene, *resources);
    runner = std::make_unique<qe::HeadlessRunner>(*scene, *resources);
    qe::ScriptDriver::Hooks hooks;
    hooks.state = [this] { return GameStateReport(*scene); };
    hooks.target = GameTarget;
    driver = std::make_unique<qe::ScriptDriver>(*runner, store.get(), hooks, out, err);
  }
  void TearDown() override {
    // Goes from user to used: driver, runner, scene. Tests also call this by hand between games,
    // and the second run by gtest then finds null pointers and no folder, which reset and
    // remove_all accept.
    driver.reset();
    runner.reset();
    scene.reset();
    Global::ResetForTests();
    AdManager::Get().SetVideoAvailable(false);
    fs::remove_all(dir);
  }
  // Runs one driver command per line, in order. A failing command ends this function and fails the
  // test, but the test body itself carries on.
  void Do(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string l; std::getline(in, l);) {
      std::string why;
      ASSERT_TRUE(driver->Execute(l, why)) << l << ": " << why;
    }
  }
  // Returns a copy of the first popup of that class, or JSON null if there is none. The copy
  // doesn't follow the game, so ask again after each press.
  json Popup(const std::string& cls) {
    const json state = GameStateReport(*scene);
    for (const auto& p : state["popups"])
      if (p["class"] == cls) return p;
    return nullptr;
  }
  void IntoLevel5() { Do("wait 0.5\nclick playButton\nwait 0.5\nclick stage:0\nwait 3.5"); }
};

TEST_F(Game, AHelpWithoutTheCoinsSaysSoAndOffersTheVideoWhenOneIsReady) {
  struct Case {
    const char* press;
    int price;
    bool video;
    const char* yesLabel;
  };
  // Three coins fall short of both prices, 10 and 99. The last case differs from the first only in
  // the video being ready.
  for (const Case& c : {Case{"hint1Button", 10, false, "OK"}, Case{"hintSolveButton", 99, false, "OK"},
                        Case{"hint1Button", 10, true, "Watch"}}) {
    SCOPED_TRACE(std::string(c.press) + (c.video ? " with a video" : ""));
    Start(Prefs(R"("Level": 5, "Coins": 3)"));
    IntoLevel5();
    // Set after Start, which switches the video off.
    AdManager::Get().SetVideoAvailable(c.video);
    Do(std::string("click ") + c.press + "\nwait 0.3");
    json p = Popup("PopupYesNo");
    ASSERT_FALSE(p.is_null()) << "a refused help answers with a popup";
    EXPECT_EQ(p["title"], "Not enough coins");
    EXPECT_NE(p.dump().find("You need " + std::to_string(c.price) + " coins"), std::string::npos) << p;
    EXPECT_NE(p.dump().find(c.yesLabel), std::string::npos) << p;
    EXPECT_EQ(Global::coins, 3) << "nothing charged";
    if (c.video) {
      Do("click PopupYesNo/yesButton\nwait 0.5");
      qe::Node* video = scene->root()->FindDeep("HouseAdVideo");
      ASSERT_TRUE(video);
      EXPECT_TRUE(video->activeInHierarchy()) << "Watch plays the coin video";
    }
    TearDown();
  }
}

TEST_F(Game, ALockedStageAndTheCoinBadgeWithNoVideoAnswerWithAToast) {
  Start(Prefs());
  // Stage targets count from 0, so stage:3 is the fourth stage and its message names Stage 3.
  Do("wait 0.5\nclick playButton\nwait 1\nclick stage:3\nwait 0.2");
  json toast = Popup("PopupText");
  ASSERT_FALSE(toast.is_null());
  EXPECT_NE(toast.dump().find("Finish Stage 3 to unlock"), std::string::npos) << toast;
  TearDown();

  Start(Prefs(R"("Level": 5)"));
  IntoLevel5();
  Do("click coinVideoButton\nwait 0.2");
  toast = Popup("PopupText");
  ASSERT_FALSE(toast.is_null()) << "the plus badge with no video ready still answers";
  EXPECT_NE(toast.dump().find("No video"), std::string::npos) << toast;
}

TEST_F(Game, TheBannerOffersOnlyWhatCanBeOpenedAndOpensIt) {
  // Opens stage 13, which is why its offer belongs in the expected set below.
  Start(Prefs(R"("stage13": 1)"));
  Do("wait 0.5");
  // Over a full round the banner shows no challenge and no locked stage.
  auto* banner = scene->root()->FindDeep("HouseAdBanner")->GetComponent<HouseAdBanner>();
  std::set<std::string> shown;
  // One look before the first wait and one after each rotation, with one turn to spare over the
  // full list. Repeats vanish in the set.
  for (int i = 0; i < int(HouseAd::All().size()) + 1; ++i) {
    shown.insert(HouseAd::All()[banner->current()].target);
    Do("wait " + std::to_string(HouseAdBanner::kRotateSeconds));
  }
  EXPECT_EQ(shown, (std::set<std::string>{"stage:13", "wheel", "gift"}));

  // Its press opens the wheel it advertises, or the stage list at its stage.
  while (HouseAd::All()[banner->current()].target != "wheel") Do("wait 8");
  Do("click HouseAdBanner\nwait 0.3");
  EXPECT_TRUE(scene->root()->FindDeep("WheelPopup")->activeInHierarchy());
  Do("click WheelPopup/closeButton\nwait 0.3");
  while (HouseAd::All()[banner->current()].target != "stage:13") Do("wait 8");
  Do("click HouseAdBanner\nwait 0.3");
  EXPECT_TRUE(scene->root()->FindDeep("StageMenu")->activeInHierarchy());
  Do("node stage:13");  // shown, not only present
  std::string why;
  ASSERT_TRUE(driver->Execute("click stage:13", why)) << why;
}

TEST_F(Game, TheWheelAnnouncesItsPrizeAndClearsTheLastHighlight) {
  Start(R"({"dateTime": "662380416000000000"})");  // a first launch's full batch: the wheel opens itself
  Do("wait 1");
  Wheel* wheel = Wheel::instance;
  ASSERT_TRUE(wheel && wheel->node()->activeInHierarchy());
  EXPECT_FALSE(wheel->resultCallout->activeSelf()) << "no callout before a spin";
  Do("click spinbutton\nwait 1");
  EXPECT_FALSE(wheel->resultCallout->activeSelf()) << "no callout while it turns";
  Do("wait 11");
  // spinWheel is true at rest and false while the wheel turns.
  ASSERT_TRUE(wheel->spinWheel) << "the wheel has stopped";
  ASSERT_TRUE(wheel->resultCallout->activeSelf());
  // A prize of 20 reads "+20!", and a spin that wins nothing reads "So close!".
  const std::string expected = Global::coinsEarned > 0 ? "+" + std::to_string(Global::coinsEarned) + "!" : "So close!";
  EXPECT_EQ(wheel->resultText->text, expected);
  int lit = 0;
  // Relies on the first twelve children of the wheel's node being the segment highlights. A trace
  // of alpha up to 0.01 counts as dark.
  for (int k = 0; k < 12; ++k)
    lit += wheel->node()->child(k)->GetComponent<qe::Image>()->color.a > 0.01f ? 1 : 0;
  EXPECT_EQ(lit, 1) << "only the won segment is highlighted";

  // Two frames are enough only if the clearing happens as the spin starts, not when it ends.
  Do("click spinbutton\nframes 2");
  EXPECT_FALSE(wheel->resultCallout->activeSelf()) << "a new spin clears the callout";
  lit = 0;
  for (int k = 0; k < 12; ++k)
    lit += wheel->node()->child(k)->GetComponent<qe::Image>()->color.a > 0.01f ? 1 : 0;
  EXPECT_EQ(lit, 0) << "and the last prize's highlight";
}

TEST(Shake, AWobbleSwingsBothWaysVisiblyFadesAndComesBack) {
  qe::Scene scene;
  qe::Node* n = scene.root()->AddChild("row");
  // A rest position away from zero shows that the shake moves around it and returns to it, not to
  // the origin.
  n->rect.anchoredPosition = {5, 7};
  auto* shake = n->AddComponent<Shake>();
  shake->shakeAmount = 16;
  shake->wobble = true;
  shake->shakeDuration = 2;
  float earlyMax = 0, earlyMin = 0, lateMax = 0;
  // 150 frames of 1/60 s make 2.5 s, half a second beyond the shake's two.
  for (int f = 0; f < 150; ++f) {
    scene.Step(1.0 / 60);
    const float dx = n->rect.anchoredPosition.x - 5;
    EXPECT_FLOAT_EQ(n->rect.anchoredPosition.y, 7);
    // The first half second, with each side tracked separately to prove the swing goes both ways.
    if (f < 30) earlyMax = std::max(earlyMax, dx), earlyMin = std::min(earlyMin, dx);
    // Roughly 1.7 s to 2 s, the tail of the shake. Here the larger swing counts, whichever side it
    // is on.
    if (f >= 100 && f < 120) lateMax = std::max(lateMax, std::fabs(dx));
  }
  EXPECT_GE(earlyMax, 12) << "visible at 720 wide";
  EXPECT_LE(earlyMin, -12) << "both ways";
  // The swing stays within shakeAmount, with 0.01 allowed for float rounding.
  EXPECT_LE(earlyMax, 16.01f);
  EXPECT_LT(lateMax, earlyMax / 2) << "fades as the shake runs down";
  EXPECT_FLOAT_EQ(n->rect.anchoredPosition.x, 5) << "back in place after two seconds";
}

}  // namespace
