// The Halloween week offer: its window, when the stage list offers it, what
// taking it stores, and that it is never offered twice.
#include "menus_scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/FestivePopup.h"
#include "screens/StageItem.h"

namespace {

// The cases sit one second either side of both ends: 23:59:59 on 25 October is out and midnight on
// the 26th is in, 23:59:59 on 3 November is in and midnight on the 4th is out. The 28 October
// cases in 2016 and 2018 pin the year. The last two pin the month, because day 2 and day 28 would
// pass a test that looked at the day alone.
TEST(FestiveWindow, RunsFromOctober26ToNovember3In2017) {
  struct Case { qe::LocalDateTime at; bool in; };
  const Case cases[] = {
      {{2017, 10, 25, 23, 59, 59}, false}, {{2017, 10, 26, 0, 0, 0}, true},  {{2017, 10, 31, 12, 0, 0}, true},
      {{2017, 11, 3, 23, 59, 59}, true},   {{2017, 11, 4, 0, 0, 0}, false},  {{2016, 10, 28, 12, 0, 0}, false},
      {{2018, 10, 28, 12, 0, 0}, false},   {{2017, 12, 2, 12, 0, 0}, false}, {{2017, 9, 28, 12, 0, 0}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(FestivePopup::InWindow(c.at), c.in) << c.at.year << "-" << c.at.month << "-" << c.at.day;
}

class Festive : public MenusScene {
 protected:
  // A popup that has not been built counts as not offered, and so does one under a hidden parent.
  bool Offered() const { return FestivePopup::instance && FestivePopup::instance->popup->activeInHierarchy(); }
  void OpenStageList() {
    Find("playButton")->GetComponent<qe::Button>()->Click();
    runner_->Frame();
  }
};

TEST_F(Festive, OfferedOnlyInTheWindowWhileStage12IsLockedAndNotTaken) {
  struct Case { const char* what; qe::LocalDateTime at; bool unlocked, taken, offered; };
  const Case cases[] = {{"first day", {2017, 10, 26, 9, 0, 0}, false, false, true},
                        {"last day", {2017, 11, 3, 22, 0, 0}, false, false, true},
                        {"day after", {2017, 11, 4, 9, 0, 0}, false, false, false},
                        {"already unlocked", {2017, 10, 28, 9, 0, 0}, true, false, false},
                        {"already taken", {2017, 10, 28, 9, 0, 0}, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already run SetUp once, so each round takes that fixture down and
    // builds a new one. Every case then starts from an empty folder, and the last round is left
    // for the framework's own TearDown.
    TearDown();
    SetUp();
    // Unlock keys count stages from zero, so stage11 is the tile that reads Stage 12. Both keys
    // have to be in the store before Launch builds the scene on it.
    if (c.unlocked) store_->SetInt("stage11", 1);
    if (c.taken) store_->SetString("Halloween2017", "HappyHalloween2017");
    Launch(c.at);
    OpenStageList();
    EXPECT_EQ(Offered(), c.offered);
  }
}

TEST_F(Festive, TakingTheOfferUnlocksStage12ForGood) {
  Launch({2017, 10, 26, 9, 0, 0});
  OpenStageList();
  ASSERT_TRUE(Offered());
  FestivePopup* f = FestivePopup::instance;
  EXPECT_EQ(f->popupTitleText->text, "Happy Halloween!");
  EXPECT_EQ(f->popupText->text, " Celebrate Halloween week,\n with a free unlock of Stage 12! ");
  EXPECT_EQ(f->iconText->text, "Spooky!");
  EXPECT_EQ(f->yesText->text, "Free Unlock!");
  EXPECT_TRUE(f->closeButton->node()->activeSelf());

  f->yesButton->Click();
  EXPECT_FALSE(Offered());
  EXPECT_TRUE(Global::stageUnloacked[11]);
  EXPECT_EQ(store_->GetInt("stage11"), 1);
  EXPECT_EQ(store_->GetString("Halloween2017"), "HappyHalloween2017");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].title, "Congratulations!!");
  EXPECT_EQ(notices_[0].top, " Stage 12");
  EXPECT_EQ(notices_[0].caption, "SPOOKY!");
  EXPECT_EQ(notices_[0].bottom, "  is Unlocked!");
  StageItem* tile = Find("Stage1 (12)")->GetComponent<StageItem>();
  EXPECT_TRUE(tile->playButton->activeSelf());
  EXPECT_FALSE(tile->lockedButton->activeSelf());

  // The stored keys were committed at once: a new run that finds stage 12 locked
  // again (say its progress was restored) is still not offered it.
  store_->SetInt("stage11", 0);
  // The runner works on the scene, so it goes first. The store object is kept, which carries its
  // keys into the second Launch, while the reset drops the progress held in memory.
  runner_.reset();
  scene_.reset();
  Global::ResetForTests();
  Launch({2017, 10, 27, 9, 0, 0});
  OpenStageList();
  EXPECT_FALSE(Offered());
}

TEST_F(Festive, LockedButtonOffersOnlyOnTheFestivalStage) {
  Launch({2017, 10, 30, 9, 0, 0});
  OpenStageList();
  ASSERT_TRUE(Offered());
  FestivePopup::instance->closeButton->Click();
  ASSERT_FALSE(Offered());
  // A locked tile of another stage must not bring the offer up. Stage 12's own tile does so even
  // after the popup was closed, so closing it does not count as taking the offer.
  Find("Stage1 (5)")->GetComponent<StageItem>()->lockedButton->GetComponent<qe::Button>()->Click();
  EXPECT_FALSE(Offered());
  Find("Stage1 (12)")->GetComponent<StageItem>()->lockedButton->GetComponent<qe::Button>()->Click();
  EXPECT_TRUE(Offered());
}

}  // namespace
