// A first launch played through the whole first stage, the way a player would:
// the gift, the stage list, the tutorial panel and both free boxes, a hundred
// levels solved by taps, the stage-complete and stage-unlocked celebrations,
// then a restart on the same data that keeps everything.
#include "session.h"

namespace {

using scenario::json;
using scenario::Session;
using scenario::TempDir;
namespace fs = std::filesystem;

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
    // A first launch offers the wheel by itself; the gift, due at once, waits
    // until the wheel has closed, so that one prompt shows at a time.
    ASSERT_TRUE(s.WaitFor([&] { return s.Visible("WheelPopup"); }, 1));
    s.Wait(3);
    EXPECT_TRUE(s.Popup("PopupBigImage").is_null()) << "the gift waits for the wheel";
    s.Do("click WheelPopup/closeButton");
    ASSERT_TRUE(s.WaitFor([&] { return !s.Popup("PopupBigImage").is_null(); }, 3));
    json gift = s.Popup("PopupBigImage");
    EXPECT_EQ(gift["title"], "Congratulations!");
    s.Press(gift, "yesButton");
    ASSERT_TRUE(s.WaitFor([&] { return s.Popup("PopupBigImage").is_null(); }, 5));
    int coins = s.State()["global"]["coins"];
    EXPECT_GE(coins, 30);
    EXPECT_LE(coins, 45);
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
