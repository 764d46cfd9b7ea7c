// The coin award and coin reward popups: how many coins fly, how the header
// counts up, that the reward lands in the balance exactly once, and that the
// back stack is left as it was.
#include <string>
#include <vector>

#include "PopupScene.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "shell/GenaricPopup.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/PopupBigImage.h"
#include "shell/PopupCoins.h"
#include "shell/PopupWithImage.h"

namespace {

// Shows the coin popups, closes them by button or back key, and steps frames to see what reaches
// the balance and the header. The balance changes at once on a click while the header's text
// follows as coins land, so the tests check the two apart. WatchHeader steps the frames itself and
// so must run after the click that starts the flight. Tests that read the balance set it first.
class CoinPopups : public PopupScene {
 protected:
  std::string HeaderText() const { return Header::instace->coinText->text; }
  // Steps frames for `seconds`, writing down each new count the header shows.
  std::vector<int> WatchHeader(double seconds) {
    std::vector<int> shown;
    for (int f = 0; f < int(seconds * 60); ++f) {
      Frame();
      int now = std::stoi(HeaderText());
      // Equal neighbours are merged, so a list of 7 means six changes. Two coins landing in the
      // same frame would show as one step.
      if (shown.empty() || shown.back() != now) shown.push_back(now);
    }
    return shown;
  }
};

TEST_F(CoinPopups, AwardFliesCoinsByTheIncrementRule) {
  struct Case {
    int coins, coinNum;
    std::vector<int> counts;  // what the header shows, from the balance before the award
  };
  // 20 / 5 gives steps of 4 and five coins. 12 / 5 is cut to 2, so six coins fly, one more than
  // coinNum.
  for (const Case& c : {Case{20, 5, {100, 104, 108, 112, 116, 120}}, Case{12, 5, {100, 102, 104, 106, 108, 110, 112}}}) {
    SCOPED_TRACE(c.coins);
    Global::coins = 100;
    PopupBigImage* p = PopupBigImage::instance;
    p->setPopUpOk("Congratulations!", " You have won a special Gift! ", std::to_string(c.coins) + " Coins", c.coins,
                  c.coinNum, [&] { Global::coins += c.coins; }, 100, "Thanks");
    // The last case left the header at 120; without this the watched list would not start at 100.
    Header::instace->updateCoinText();
    Frame();
    if (c.coins == 20) Shot("bigimage_gift");
    p->yesButton->Click();
    // No frame has run since the click, so the action pays before the coins fly.
    EXPECT_EQ(Global::coins, 100 + c.coins);
    std::vector<int> shown = WatchHeader(4);
    EXPECT_EQ(shown, c.counts);
    EXPECT_FALSE(p->popup->activeSelf()) << "the popup hides when the coins have landed";
  }
}

TEST_F(CoinPopups, AwardPaysOnceWhenTheBackKeyFollowsTheButton) {
  PopupBigImage* p = PopupBigImage::instance;
  int paid = 0;
  // Taken before the popup shows, so its own entry is not counted.
  const int before = BackStack();
  p->setPopUpOk("Gift", "", "20 Coins", 20, 5, [&] { ++paid; }, 100, "Thanks");
  Frame();
  p->yesButton->Click();
  // The coins are still on their way here, so the popup gets a second request to close.
  BackKey();
  Wait(4);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(BackStack(), before);
}

TEST_F(CoinPopups, RewardIsCreditedOnceWhetherClosedEarlyOrAfterTheFlight) {
  for (double waitBeforeClose : {0.5, 4.0}) {
    SCOPED_TRACE(waitBeforeClose);
    Global::coins = 100;
    PopupCoins* p = PopupCoins::instance;
    // No action is passed, unlike in the award tests, so the popup itself must credit the 15.
    p->setPopUpOk("Free Coins", "You got free coins!", 15, 5, nullptr, 90, "Collect");
    Wait(waitBeforeClose);
    if (waitBeforeClose > 1) {
      EXPECT_EQ(Global::coins, 115) << "the flight credits the reward";
      Shot("coins_reward");
    }
    // With 0.5 s the close may have to pay what the flight has not; with 4 s it must add nothing
    // to the 115 already there.
    p->yesButton->Click();
    EXPECT_EQ(Global::coins, 115);
    Wait(4);
    EXPECT_EQ(Global::coins, 115) << "nothing more arrives after the close";
    EXPECT_EQ(HeaderText(), "115");
    // The saved count must agree with the one in memory.
    EXPECT_EQ(store_->GetInt("Coins"), 115);
  }
}

// Each popup is shown and closed three times: back key, its button, back key.
TEST_F(CoinPopups, PopupEscapeLeavesTheBackStackAsBefore) {
  struct Case {
    const char* name;
    std::function<void()> show;
    std::function<qe::Button*()> button;
    std::function<qe::Node*()> popup;
  };
  std::vector<Case> cases = {
      {"PopupWithImage",
       [] { PopupWithImage::instance->setPopUpOk("Yay!!!", "top", "Art/Stages/stage0", "", "", nullptr, 80, "Cool", false); },
       [] { return PopupWithImage::instance->yesButton; }, [] { return PopupWithImage::instance->popup; }},
      {"PopupCoins", [] { PopupCoins::instance->setPopUpOk("Coins", "", 10, 5, nullptr, 90, "Collect"); },
       [] { return PopupCoins::instance->yesButton; }, [] { return PopupCoins::instance->popup; }},
      {"GenaricPopup", [] { GenaricPopup::instance->setPopUp(GenaricPopup::kNetworkTitle, GenaricPopup::kNetworkMessage); },
       [] { return GenaricPopup::instance->popup->FindDeep("okButton")->GetComponent<qe::Button>(); },
       [] { return GenaricPopup::instance->popup; }},
  };
  // Something below the popups already on the stack, which must survive.
  int below = 0;
  MenuManager::instance->PushButton([&] { ++below; });
  const int before = BackStack();
  for (const Case& c : cases) {
    // A stack entry left behind in one round shows up as a wrong depth in the next.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      c.show();
      Frame();
      EXPECT_EQ(BackStack(), before + 1);
      if (round == 1) c.button()->Click();
      else BackKey();
      Frame();
      EXPECT_FALSE(c.popup()->activeSelf());
      EXPECT_EQ(BackStack(), before);
    }
  }
  Shot("after_escapes");
  // A back key that got past a popup would have run this handler.
  EXPECT_EQ(below, 0);
}

}  // namespace
