// The free-coins gift: when it is due, what the popup shows, what the press pays,
// and that the next gift moves 12 hours ahead before the player answers.
#include <set>

#include "engine/Random.h"
#include "progress_fixture.h"

namespace {

using namespace std::chrono_literals;

// Plays the free-coins gift through with a clock the tests move by hand and with hooks that record
// instead of showing or sending anything. A due check rolls an amount, moves lastDate ahead and
// hands the popup a press callback; coins are paid when that callback runs. PopupCall keeps the
// callback, so a test can press once, twice or not at all. Launching again reads back what was
// really stored.
struct PopupCall {
  std::string title, upper, lower, label;
  int coinAmount = 0, coinPictures = 0, textHeight = 0;
  std::function<void()> onPress;
};

class GlobalGiftTest : public ProgressTest {
 protected:
  void BeforeLoad() override {
    Global::now = [this] { return clock_; };
    Global::hooks.showBigImagePopup = [this](const std::string& title, const std::string& upper,
                                             const std::string& lower, int coinAmount, int coinPictures,
                                             int textHeight, const std::string& label, std::function<void()> onPress) {
      popups_.push_back({title, upper, lower, label, coinAmount, coinPictures, textHeight, std::move(onPress)});
      // The popup hook returns the function that disables its button; counting its calls shows how
      // often a press took effect.
      return std::function<void()>([this] { ++disabled_; });
    };
    Global::hooks.backendAddCoins = [this](int amount, CoinReason reason) {
      EXPECT_EQ(reason, CoinReason::Gift);
      backend_.push_back(amount);
    };
  }

  // Starts at 09:00 on 1 June 2030, so the first gift moves lastDate to 21:00 that day.
  Global::Moment clock_ = std::chrono::sys_days(std::chrono::year{2030} / 6 / 1) + 9h;
  std::vector<PopupCall> popups_;
  std::vector<int> backend_;
  int disabled_ = 0;
};

TEST_F(GlobalGiftTest, FirstLaunchOffersAGiftAtOnce) {
  qe::Random::Shared().Seed(7);
  Launch();
  Global::CheckFreeCoins();
  ASSERT_EQ(popups_.size(), 1u);
  const PopupCall& p = popups_[0];
  EXPECT_EQ(p.title, "Congratulations!");
  EXPECT_EQ(p.upper, " You have won a special Gift! ");
  EXPECT_EQ(p.lower, std::to_string(p.coinAmount) + " Coins");
  EXPECT_EQ(p.coinPictures, 5);
  EXPECT_EQ(p.textHeight, 100);
  EXPECT_EQ(p.label, "Thanks");
  EXPECT_EQ(Global::lastDate, clock_ + 12h);
}

TEST_F(GlobalGiftTest, PressPaysOnceAndDisablesTheButton) {
  Launch();
  Global::CheckFreeCoins();
  ASSERT_EQ(popups_.size(), 1u);
  int gift = popups_[0].coinAmount;
  popups_[0].onPress();
  // The second press must find the gift already paid: the balance stays at 20 + gift, with one
  // backend call and one disabling.
  popups_[0].onPress();
  EXPECT_EQ(Global::coins, 20 + gift);
  EXPECT_EQ(backend_, std::vector<int>{gift});
  EXPECT_EQ(disabled_, 1);
  Launch();
  EXPECT_EQ(Global::coins, 20 + gift);
}

TEST_F(GlobalGiftTest, ClosingWithoutPressingForfeitsTheGift) {
  Launch();
  Global::CheckFreeCoins();
  ASSERT_EQ(popups_.size(), 1u);
  Launch();  // the game ends before "Thanks"
  EXPECT_EQ(Global::coins, 20);
  // The new due moment survives a run in which nothing was pressed, so the check itself must
  // commit it, not the payment.
  EXPECT_EQ(Global::lastDate, clock_ + 12h);
  Global::CheckFreeCoins();
  EXPECT_EQ(popups_.size(), 1u);
}

TEST_F(GlobalGiftTest, NextGiftIsDueTwelveHoursLater) {
  Launch();
  Global::CheckFreeCoins();
  // One second short of the due moment gives nothing; the next step lands exactly on it and does,
  // so the limit is inclusive.
  clock_ += 12h - 1s;
  Global::CheckFreeCoins();
  EXPECT_EQ(popups_.size(), 1u);
  clock_ += 1s;
  Global::CheckFreeCoins();
  EXPECT_EQ(popups_.size(), 2u);
  EXPECT_EQ(Global::lastDate, clock_ + 12h);
}

TEST_F(GlobalGiftTest, GiftIsTenToTwentyFiveInStepsOfFive) {
  qe::Random::Shared().Seed(1);
  Launch();
  std::set<int> gifts;
  for (int i = 0; i < 200; ++i) {
    Global::CheckFreeCoins();
    // Moves exactly to the next due moment, so each of the 200 rounds opens a popup and adds one
    // amount to the set.
    clock_ += 12h;
  }
  for (const PopupCall& p : popups_) gifts.insert(p.coinAmount);
  EXPECT_EQ(gifts, (std::set<int>{10, 15, 20, 25}));
}

TEST_F(GlobalGiftTest, UnreadableStoredMomentMeansDueNow) {
  Stored([](qe::SettingsStore& s) { s.SetString("dateTime", "not-a-date"); });
  Launch();
  Global::CheckFreeCoins();
  EXPECT_EQ(popups_.size(), 1u);
  EXPECT_TRUE(Logged("not-a-date"));
}

TEST_F(GlobalGiftTest, WithoutAPopupTheGiftIsForfeited) {
  Launch();
  // With no popup there is no callback to press, yet the moment must still move ahead and be
  // stored.
  Global::hooks.showBigImagePopup = nullptr;
  Global::CheckFreeCoins();
  EXPECT_EQ(Global::coins, 20);
  EXPECT_EQ(Global::lastDate, clock_ + 12h);
  Launch();
  EXPECT_EQ(Global::lastDate, clock_ + 12h);
}

TEST_F(GlobalGiftTest, CoinsOfferedElsewhereGoThroughTheSamePayment) {
  Launch();
  Global::AdCoinsOnyesAction(30);
  EXPECT_EQ(Global::coins, 50);
  EXPECT_EQ(backend_, std::vector<int>{30});
  Launch();
  EXPECT_EQ(Global::coins, 50);
}

}  // namespace
