// A first launch played through the whole first stage, the way a player would:
// the gift, the stage list, the tutorial panel and both free boxes, a hundred
// levels solved by taps, the stage-complete and stage-unlocked celebrations,
// then a restart on the same data that keeps everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One run of the game on a data folder, driven like the script driver drives it.
class Session {
 public:
  explicit Session(const fs::path& dir) : store_(dir / "settings.db") {
    Global::ResetForTests();
    Global::SetStore(&store_);
    Global::now = [this] { return scene_.clock().Now(); };
    runner_ = std::make_unique<qe::HeadlessRunner>(scene_, resources_);
    BuildGameScene(scene_, resources_);
    qe::ScriptDriver::Hooks hooks;
    hooks.state = [this] { return GameStateReport(scene_); };
    hooks.target = GameTarget;
    hooks.quit = [this] { Global::SaveData(); store_.Save(); };
    driver_ = std::make_unique<qe::ScriptDriver>(*runner_, &store_, hooks, out_, err_);
  }
  ~Session() { Global::ResetForTests(); }

  void Do(const std::string& line) {
    std::string why;
    ASSERT_TRUE(driver_->Execute(line, why)) << line << ": " << why;
  }
  json State() { return GameStateReport(scene_); }
  void Wait(double s) { runner_->Wait(s); }

  // Steps frames until pred holds (at most `seconds` of game time).
  bool WaitFor(const std::function<bool()>& pred, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (pred()) return true;
      runner_->Frame();
    }
    return pred();
  }
  json Popup(const std::string& cls) {
    json st = State();
    for (auto& p : st["popups"])
      if (p["class"] == cls) return p;
    return nullptr;
  }
  // Presses the named (or first) button of a visible popup.
  void Press(const json& popup, const std::string& button = "") {
    for (auto& b : popup["buttons"])
      if (button.empty() || b["name"] == button) {
        Do("click " + popup["class"].get<std::string>() + "/" + b["name"].get<std::string>());
        return;
      }
    FAIL() << "no button " << button << " on " << popup;
  }
  // Taps the first answer's emojis from the pool in answer order.
  void SolveByTaps() {
    GameMnager* gm = GameMnager::instance;
    ASSERT_TRUE(gm);
    ASSERT_FALSE(gm->answer.empty());
    std::set<int> used;
    for (const auto& block : gm->answer[0].blocks)
      for (const auto& e : block.emojis)
        for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
          if (used.count(p) || gm->finishedListR[p] != e.emojiName) continue;
          used.insert(p);
          Do("click pool:" + std::to_string(p));
          Wait(0.6);
          break;
        }
  }
  bool Visible(const std::string& name) {
    qe::Node* n = scene_.Find(name, true);
    return n && n->activeInHierarchy();
  }
  bool BoardReady() {
    GameMnager* gm = GameMnager::instance;
    return gm && gm->node()->activeInHierarchy() && !gm->answerBlocks.empty() && !gm->isTutorialON &&
           gm->time > 1.2f;
  }
  qe::SettingsStore& store() { return store_; }

 private:
  qe::Resources resources_{qe::Resources::DefaultRoot()};
  qe::SettingsStore store_;
  qe::Scene scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::unique_ptr<qe::ScriptDriver> driver_;
  std::ostringstream out_, err_;
};

fs::path TempDir() {
  fs::path d = fs::temp_directory_path() / ("quibbly-scenario-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Dismisses the popups that come up between levels: the share-for-coins offer
// (declined) and the rating question.
// Returns whether the share offer was among them.
bool DismissQuestions(Session& s) {
  bool offered = false;
  if (json offer = s.Popup("ShareAndGetCoinsPopup"); !offer.is_null()) {
    s.Press(offer, "laterButton");
    s.Wait(0.3);
    offered = true;
  }
  if (json q = s.Popup("PopupYesNo"); !q.is_null()) {
    bool hasNo = false;
    for (auto& b : q["buttons"]) hasNo |= b["name"] == "noButton";
    s.Press(q, hasNo ? "noButton" : "yesButton");
    s.Wait(0.3);
  }
  return offered;
}

TEST(FirstStage, FirstLaunchThroughTheWholeFirstStageAndARestart) {
  fs::path dir = TempDir();
  std::set<std::string> titles;
  {
    Session s(dir);
    // The gift is due at once on a first launch.
    ASSERT_TRUE(s.WaitFor([&] { return !s.Popup("PopupBigImage").is_null(); }, 3));
    json gift = s.Popup("PopupBigImage");
    EXPECT_EQ(gift["title"], "Congratulations!");
    s.Press(gift, "yesButton");
    ASSERT_TRUE(s.WaitFor([&] { return s.Popup("PopupBigImage").is_null(); }, 5));
    int coins = s.State()["global"]["coins"];
    EXPECT_GE(coins, 30);
    EXPECT_LE(coins, 45);

    // A first launch also offers the wheel by itself: close it.
    ASSERT_TRUE(s.WaitFor([&] { return s.Visible("WheelPopup"); }, 1));
    s.Do("click WheelPopup/closeButton");
    s.Wait(0.5);
    s.Do("click playButton");
    s.Wait(0.6);
    s.Do("click stage:0");
    int shareOffers = 0;
    for (int level = 1; level <= 100; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      GameMnager* gm = nullptr;
      ASSERT_TRUE(s.WaitFor([&] {
        gm = GameMnager::instance;
        return gm && gm->node()->activeInHierarchy() && !gm->answerBlocks.empty();
      }, 8));
      s.Wait(1.2);  // the tutorial checks run a second after the board is built
      if (level == 1) {
        ASSERT_TRUE(gm->isTutorialON) << "the tutorial panel shows on level 1";
        s.Do("click tutorialObject/closeButton");
      }
      if (level == 2 || level == 3) {
        ASSERT_TRUE(gm->isTutorialON) << "a free box shows on level " << level;
        int before = s.State()["global"]["coins"];
        s.Do(level == 2 ? "click hint1Button" : "click hintSolveButton");
        s.Wait(0.8);
        EXPECT_EQ(s.State()["global"]["coins"], before) << "the first help is free";
      }
      if (level != 3) s.SolveByTaps();
      ASSERT_TRUE(s.WaitFor([&] { return s.State()["gameState"] == 2; }, 6)) << s.State()["game"];
      s.Wait(4);  // stars, coins and praise
      shareOffers += DismissQuestions(s);
      s.Do("click nextButton");
      s.Wait(0.5);
    }
    // The hundredth level: the stage is complete and the next one unlocked.
    ASSERT_TRUE(s.WaitFor([&] {
      json st = s.State();
      for (auto& p : st["popups"]) titles.insert(p["title"].get<std::string>());
      return titles.count("Congratulations!!") > 0;
    }, 5));
    json done = s.Popup("PopupWithImage");
    if (done.is_null()) done = s.Popup("PopupYesNo");
    ASSERT_FALSE(done.is_null());
    s.Press(done);
    ASSERT_TRUE(s.WaitFor([&] {
      json st = s.State();
      for (auto& p : st["popups"]) titles.insert(p["title"].get<std::string>());
      return titles.count("Yay!!!") > 0;
    }, 3));
    EXPECT_GE(shareOffers, 1) << "the share-for-coins offer came up along the way";
    json g = s.State()["global"];
    EXPECT_EQ(g["levelNumber"][0], 101);
    EXPECT_EQ(g["stageUnloacked"][1], true);
    EXPECT_GE(g["stageStars"][0].get<int>(), 100);
    s.Do("quit");
  }
  Session again(dir);
  json g = again.State()["global"];
  EXPECT_EQ(g["levelNumber"][0], 101);
  EXPECT_EQ(g["stageUnloacked"][1], true);
  EXPECT_GE(g["stageStars"][0].get<int>(), 100);
  EXPECT_EQ(g["gameLaunchCount"], 2);
  fs::remove_all(dir);
}

}  // namespace
