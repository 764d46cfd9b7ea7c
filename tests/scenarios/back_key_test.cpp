// The back key on the real game scene: it always acts on what is drawn on top,
// the back stack stays balanced however often a panel opens and closes, and
// back on the stage list returns to the main menu however the list was reached.
#include "session.h"
#include "services/AdManager.h"

namespace {

using scenario::json;
using scenario::Session;
using scenario::TempDir;

// The gift far away and one spin left: neither the gift nor the wheel opens by itself.
json Prefs(json extra = json::object()) {
  json p = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"Level", 4}, {"HintUsed", "Yes"},
            {"HintSolvedUsed", "Yes"}};
  p.update(extra);
  return p;
}

std::set<std::string> Titles(Session& s) {
  std::set<std::string> out;
  json st = s.State();
  for (auto& p : st["popups"]) out.insert(p["title"].get<std::string>());
  return out;
}

// Level 4 of the first stage, with its board ready to play.
void IntoPlay(Session& s) {
  s.Do("wait 0.5");
  s.Do("click playButton");
  s.Do("wait 0.6");
  s.Do("click stage:0");
  ASSERT_TRUE(s.WaitFor([&] { return s.BoardReady(); }, 6)) << s.State().dump();
}

// Solves the level on the board and goes on from its result screen.
void SolveAndNext(Session& s) {
  s.SolveByTaps();
  ASSERT_TRUE(s.WaitFor([&] { return s.State()["gameState"] == 2; }, 6));
  s.Wait(4);
  if (json offer = s.Popup("ShareAndGetCoinsPopup"); !offer.is_null()) s.Press(offer, "laterButton");
  s.Do("click nextButton");
  s.Wait(0.6);
}

struct Case {
  const char* name;
  json prefs;
  const char* now;
  std::function<void(Session&)> before;  // up to the moment the back key goes down
  std::function<void(Session&)> after;   // what must show once it has
};

const Case kCases[] = {
    {"the festive offer over the stage list closes first", Prefs(), "2017-10-26T10:00:00",
     [](Session& s) {
       s.Do("wait 0.5");
       s.Do("click playButton");
       s.Do("wait 1");
       ASSERT_EQ(Titles(s).count("Happy Halloween!"), 1u);
     },
     [](Session& s) {
       EXPECT_TRUE(Titles(s).empty());
       EXPECT_TRUE(s.Visible("StageMenu"));
       s.Do("key back");
       s.Wait(0.3);
       EXPECT_TRUE(s.Visible("MainMenu"));
     }},
    {"the stage-complete popup over the stage list closes first", Prefs({{"Level", 100}}), "",
     [](Session& s) {
       IntoPlay(s);
       SolveAndNext(s);
       ASSERT_EQ(Titles(s).count("Congratulations!!"), 1u);
     },
     [](Session& s) {
       EXPECT_EQ(Titles(s).count("Congratulations!!"), 0u);
       EXPECT_TRUE(s.Visible("StageMenu"));
     }},
    {"after both stage celebrations the stage list goes back to the main menu", Prefs({{"Level", 100}}), "",
     [](Session& s) {
       IntoPlay(s);
       SolveAndNext(s);
       s.Press(s.Popup("PopupWithImage"));  // "Cool"
       ASSERT_TRUE(s.WaitFor([&] { return Titles(s).count("Yay!!!") > 0; }, 2));
       s.Press(s.Popup("PopupWithImage"));
       s.Wait(0.5);
       ASSERT_TRUE(s.Visible("StageMenu"));
     },
     [](Session& s) {
       EXPECT_EQ(Titles(s).count("Oh Boy!"), 0u) << "no exit question over the stage list";
       EXPECT_TRUE(s.Visible("MainMenu"));
       EXPECT_FALSE(s.Visible("StageMenu"));
     }},
    {"the coin popup drawn over the gift popup closes first", Prefs({{"forceNetwork", 1}}), "",
     [](Session& s) {
       s.Do("wait 0.5");
       AdManager::Get().SetVideoAvailable(true);
       AdManager::Get().ShowReward("Coins");
       ASSERT_TRUE(s.WaitFor([&] { return !s.Popup("PopupCoins").is_null(); }, 8));
       Global::lastDate = Global::now();  // the gift falls due under it
       ASSERT_TRUE(s.WaitFor([&] { return !s.Popup("PopupBigImage").is_null(); }, 3));
       AdManager::Get().SetVideoAvailable(false);
     },
     [](Session& s) {
       EXPECT_TRUE(s.Popup("PopupCoins").is_null());
       EXPECT_FALSE(s.Popup("PopupBigImage").is_null()) << "the gift waits for its own press";
     }},
    {"back from how to play returns to the pause menu", Prefs(), "",
     [](Session& s) {
       IntoPlay(s);
       s.Do("key back");  // pause
       s.Wait(0.2);
       s.Do("click howToPlayButton");
       ASSERT_TRUE(s.Visible("howtoplay"));
     },
     [](Session& s) {
       EXPECT_FALSE(s.Visible("howtoplay"));
       EXPECT_TRUE(s.Visible("pausePanel"));
       EXPECT_EQ(s.State()["backStack"], 2);
       s.Do("key back");  // resume
       s.Wait(0.2);
       EXPECT_FALSE(s.Visible("pausePanel"));
       EXPECT_EQ(s.State()["backStack"], 1);
     }},
    {"pausing and resuming keeps the back stack balanced", Prefs(), "",
     [](Session& s) {
       IntoPlay(s);
       for (int i = 0; i < 3; ++i) {
         s.Do("key back");
         s.Wait(0.2);
         EXPECT_EQ(s.State()["backStack"], 2) << "paused, round " << i;
         s.Do("click resumeButton");
         s.Wait(0.2);
         EXPECT_EQ(s.State()["backStack"], 1) << "resumed, round " << i;
       }
     },
     [](Session& s) {
       EXPECT_TRUE(s.Visible("pausePanel"));
       EXPECT_EQ(s.State()["backStack"], 2);
     }},
    {"menu in the pause menu leads to the stage list, and back from there home", Prefs(), "",
     [](Session& s) {
       IntoPlay(s);
       s.Do("key back");
       s.Wait(0.2);
       s.Do("click menuButton");
       s.Wait(0.3);
       ASSERT_TRUE(s.Visible("StageMenu"));
       ASSERT_FALSE(s.Visible("MainMenu"));
     },
     [](Session& s) {
       EXPECT_TRUE(s.Visible("MainMenu"));
       EXPECT_FALSE(s.Visible("StageMenu"));
       EXPECT_TRUE(Titles(s).empty());
     }},
};

TEST(BackKey, ActsOnWhatIsDrawnOnTop) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    scenario::fs::path dir = TempDir("-back");
    {
      Session s(dir, c.prefs, c.now);
      c.before(s);
      if (::testing::Test::HasFatalFailure()) return;
      s.Do("key back");
      s.Wait(0.5);
      c.after(s);
    }
    scenario::fs::remove_all(dir);
  }
}

}  // namespace
