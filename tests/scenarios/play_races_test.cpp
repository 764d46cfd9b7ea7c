// Moves that overlap in time, on the real game scene with levels of our own: a
// drop on a slot whose tile is still flying in, a hint pressed mid-flight, a
// help that has nothing to act on, a credit landing under an open coin popup,
// the wheel and the level end killed right after they happen, and the retry
// video's fill going away between two refreshes of its button.
#include "../puzzle/board_fixture.h"
#include "engine/ui/Button.h"
#include "rewards/Wheel.h"
#include "rewards/WheelRules.h"
#include "screens/GameOver.h"
#include "services/AdManager.h"
#include "shell/PopupCoins.h"
#include "shell/PopupText.h"

namespace {

class Races : public Board {
 protected:
  // What a process killed now would find: the settings file as last committed.
  int DiskInt(const char* key, int def = -1) const {
    qe::SettingsStore disk(dir_ / "data" / qe::SettingsStore::kFileName);
    return disk.GetInt(key, def);
  }
  std::string DiskString(const char* key) const {
    qe::SettingsStore disk(dir_ / "data" / qe::SettingsStore::kFileName);
    return disk.GetString(key);
  }
  void Press(qe::Vec2 at) {
    qe::Input& in = qe::Input::Get();
    in.pointer = at;
    in.pointerDown = in.pointerHeld = true;
    runner_->Frame();
    in.pointerDown = false;
  }
  void MoveTo(qe::Vec2 at) {
    qe::Input::Get().pointer = at;
    runner_->Frame();
  }
  void Release() {
    qe::Input& in = qe::Input::Get();
    in.pointerHeld = false;
    in.pointerUp = true;
    runner_->Frame();
    in.pointerUp = false;
  }
  qe::Vec2 SlotCentre(int i) const { return gm_->answerBlocks[i].blockTrans->CanvasRect().Center(); }
};

TEST_F(Races, ADropOnASlotStillFillingSendsTheTileOnAndTheLevelStaysSolvable) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  Tap(PoolTile("A"));  // on its way into slot 0
  ASSERT_TRUE(gm_->isInsertAns);
  Press(PoolTile("B")->CanvasRect().Center());
  MoveTo(SlotCentre(0));
  Release();
  Wait(1);
  EXPECT_EQ(TilesUnder(gm_->answerBlocks[0].blockTrans), 1) << "two tiles under one slot";
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B"})) << "the drop acts as a tap: the next empty slot";
  EXPECT_TRUE(gm_->isGameOver);
}

TEST_F(Races, AHintMidFlightSendsTheFlyingTileBackAndLaterHelpsStillWork) {
  WriteLevel(kLevel, {{{"A", "B", "C"}}}, {"X"});
  store_->SetInt("Coins", 200);
  Play();
  Tap(PoolTile("X"));  // flying into slot 0, which the hint wants for A
  runner_->Frames(2);
  gm_->OnUseHint1();
  Wait(1);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "", ""}));
  EXPECT_EQ(TilesUnder(gm_->answerBlocks[0].blockTrans), 1);
  EXPECT_NE(InHolder(PoolIndex("X")), nullptr) << "the overtaken tile is back in its holder";
  EXPECT_EQ(Global::coins, 190);
  gm_->OnUseHint1();
  Wait(1);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B", ""}));
  EXPECT_EQ(Global::coins, 180);
  gm_->OnUseHintSolve();
  Wait(1.5);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B", "C"}));
  EXPECT_TRUE(gm_->isGameOver);
}

TEST_F(Races, HintAndSolveAreNotChargedWhenTheTileTheyNeedIsInTheHand) {
  WriteLevel(kLevel, {{{"A"}}}, {"X", "Y"});
  Play();
  Press(PoolTile("A")->CanvasRect().Center());  // held: neither in the pool nor in the row
  ASSERT_NE(gm_->beingDraged, nullptr);
  gm_->OnUseHint1();
  gm_->OnUseHintSolve();
  EXPECT_EQ(Global::coins, 100);
  EXPECT_EQ(DiskInt("Coins", 100), 100);
  EXPECT_FALSE(gm_->hintSloveUsed);
  EXPECT_FALSE(gm_->hint1Process) << "the next press is taken";
  Release();
  Wait(1);
  EXPECT_TRUE(gm_->isGameOver) << "the tile dropped on nothing took the empty slot";
}

TEST_F(Races, ACreditUnderTheVideoCoinPopupIsKeptWhenThePopupCloses) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  struct Case {
    const char* name;
    double waitBeforeClose;  // early close, or after the flight has ended
  } cases[] = {{"closed early", 0.5}, {"closed after the flight", 3}};
  int expected = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(AdManager::Get().onCoinReward);
    AdManager::Get().onCoinReward();  // "Coins Reward": ten coins
    Wait(0.2);
    Global::AdCoinsOnyesAction(20);  // the gift, taken while the coin popup is up
    Wait(c.waitBeforeClose);
    PopupCoins::instance->yesButton->Click();
    Wait(0.5);
    expected += 30;
    EXPECT_EQ(Global::coins, expected);
    EXPECT_EQ(DiskInt("Coins"), expected);
  }
}

TEST_F(Races, TheWheelPrizeIsOnDiskTheMomentTheWheelStops) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  store_->SetInt("TotalSpinsLeft", 2);
  Play();
  qe::Node* popup = scene_->Find("WheelPopup", true);
  ASSERT_NE(popup, nullptr);
  popup->SetActive(true);
  runner_->Frame();
  Wheel* wheel = Wheel::instance;
  ASSERT_NE(wheel, nullptr);
  for (int spin = 0; spin < 2; ++spin) {
    SCOPED_TRACE("spin " + std::to_string(spin));
    const int before = Global::coins;
    wheel->StartSpin();
    ASSERT_FALSE(wheel->spinWheel);
    for (int f = 0; f < 60 * 30 && !wheel->spinWheel; ++f) runner_->Frame();
    ASSERT_TRUE(wheel->spinWheel) << "the wheel came to rest";
    const int prize = WheelRules::PrizeOf(wheel->angle).coins;
    EXPECT_EQ(Global::coins, before + prize);
    EXPECT_EQ(DiskInt("Coins"), before + prize) << "a kill now keeps the prize";
    Wait(4);
  }
}

TEST_F(Races, TheLevelAdvanceAndTheDroppedHintTilesReachTheDiskTogetherAtOnce) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  gm_->OnUseHint1();  // a paid hint tile, saved until the level is solved
  Wait(0.7);
  ASSERT_EQ(DiskString("ans0"), "A");
  TapAndSettle(PoolTile("B"));
  ASSERT_TRUE(gm_->isGameOver);
  ASSERT_NE(MenuManager::instance->gameState, GameState::GameOver) << "still in the pause before the result";
  EXPECT_EQ(DiskInt("Level"), kLevel + 1);
  EXPECT_EQ(DiskString("ans0"), "");
}

TEST_F(Races, ARetryPressAfterTheFillWentAwayLeavesNextWorking) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  WriteLevel(kLevel + 1, {{{"A", "B"}}}, {"C"});
  Play();
  AdManager::Get().SetVideoAvailable(true);
  TapAndSettle(PoolTile("A"));
  TapAndSettle(PoolTile("B"));
  Wait(2);
  ASSERT_EQ(MenuManager::instance->gameState, GameState::GameOver);
  GameOver* screen = MenuManager::instance->gameOver->GetComponent<GameOver>();
  ASSERT_TRUE(screen->videoAdRetry->activeInHierarchy());
  AdManager::Get().SetVideoAvailable(false);  // gone before the 2 s refresh
  screen->OnRetryVideo();
  EXPECT_FALSE(AdManager::Get().mVideoBtnClicked);
  EXPECT_TRUE(PopupText::instance->popup->activeInHierarchy()) << "the player is told there is no video";
  screen->OnNext();
  Wait(2.5);
  EXPECT_EQ(MenuManager::instance->gameState, GameState::Game);
  EXPECT_EQ(gm_->levelFileNumber, kLevel + 1);
  AdManager::Get().SetVideoAvailable(false);
}

}  // namespace
