// The play controller on the real game scene: a level of our own is started from
// the state controller and played by taps at the tiles' places on the canvas, by
// the hint and solve buttons' handlers, and by the pause handler.
#include "board_fixture.h"
#include "engine/Platform.h"
#include "engine/ui/Button.h"
#include "puzzle/Shake.h"
#include "services/AdManager.h"
#include "shell/HouseAdVideo.h"
#include "shell/PopupCoins.h"

namespace {

// ---- saved hints

TEST_F(Board, SavedHintsComeBackFromTheFirstHoldersStillHoldingTheirTiles) {
  // The pool follows the answer and then the options, B A B C D, so the two copies of B lie in
  // holders 0 and 2.
  WriteLevel(kLevel, {{{"B", "A", "B"}, {"C"}}}, {"D"});
  // The saved hints count only when this matches the index of the stage being played, which is 0
  // for the first stage.
  store_->SetInt("ansStage", 0);
  store_->SetString("ans0", "B");
  store_->SetInt("ansH0", 1);
  store_->SetString("ans2", "B");
  store_->SetInt("ansH2", 1);
  Play();
  EXPECT_EQ(Row(), (AnswerRules::Row{"B", "", "B", ""}));
  // Each saved hint must use up a copy of its own; if both took the first B, holder 2 would still
  // be full.
  EXPECT_EQ(InHolder(PoolIndex("B", 0)), nullptr);
  EXPECT_EQ(InHolder(PoolIndex("B", 1)), nullptr);
  for (int i : {0, 2}) {
    ItemEmoji* item = gm_->answerBlocks[i].item;
    EXPECT_TRUE(item->isHint);
    EXPECT_EQ(item->state, ItemState::Answer);
    EXPECT_EQ(item->answerId, i);
    EXPECT_EQ(item->node()->parent(), gm_->answerBlocks[i].blockTrans);
    EXPECT_FALSE(ColliderOn(item->node())) << "a hint tile is locked";
    EXPECT_FALSE(ColliderOn(gm_->answerBlocks[i].blockTrans));
  }
}

TEST_F(Board, RestoredHintsGreyTheirSlotAndHintsGivenInPlayTurnHalfTransparent) {
  struct Case {
    const char* name;
    bool saved;  // brought back from an earlier visit, or bought now
    qe::Color slot, tile;
  } cases[] = {{"restored", true, {0.5f, 0.5f, 0.5f, 1}, qe::Color::White()},
               {"given in play", false, qe::Color::White(), {1, 1, 1, 0.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework sets up only once per test, so each case rebuilds the fixture by hand.
    // SetUp wipes the folder and opens a new store, so the level file and the saved hints have to
    // be written after it.
    TearDown();
    SetUp();
    WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
    if (c.saved) {
      store_->SetInt("ansStage", 0);
      store_->SetString("ans0", "A");
      store_->SetInt("ansH0", 1);
    }
    Play();
    if (!c.saved) {
      gm_->OnUseHint1();
      Wait(0.7);
    }
    ASSERT_NE(SlotTile(0), nullptr);
    EXPECT_EQ(gm_->answerBlocks[0].blockTrans->GetComponent<qe::Image>()->color, c.slot);
    EXPECT_EQ(SlotTile(0)->GetComponent<qe::RawImage>()->color, c.tile);
  }
}

TEST_F(Board, OneSavedHintTakesTheFirstOfTwoCopies) {
  WriteLevel(kLevel, {{{"B", "B"}}}, {"D"});
  store_->SetInt("ansStage", 0);
  store_->SetString("ans0", "B");
  store_->SetInt("ansH0", 1);
  Play();
  EXPECT_EQ(Row(), (AnswerRules::Row{"B", ""}));
  // Restoring searches the pool from the front, while a hint given in play takes the later copy,
  // as a test further down shows.
  EXPECT_EQ(InHolder(PoolIndex("B", 0)), nullptr);
  ASSERT_NE(InHolder(PoolIndex("B", 1)), nullptr);
}

TEST_F(Board, SavedHintsOfAnotherStageStayOut) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"D"});
  store_->SetInt("ansStage", 3);
  store_->SetString("ans0", "A");
  store_->SetInt("ansH0", 1);
  Play();
  EXPECT_EQ(Row(), (AnswerRules::Row{"", ""}));
}

// ---- the answer check

TEST_F(Board, AWrongFullRowShakesOncePerFilling) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C", "D"});
  Play();
  // A tapped tile goes to the first empty slot, so C lands in slot 0 and D in slot 1, which fills
  // the row and gets it judged.
  TapAndSettle(PoolTile("C"));
  TapAndSettle(PoolTile("D"));
  EXPECT_EQ(gm_->mWrongMove, 1);
  EXPECT_TRUE(gm_->answerShake->enabled());
  EXPECT_EQ(gm_->answerBg->sprite, gm_->answerFailSprite);

  // Replacing a tile keeps the row full: no second shake.
  qe::Input& in = qe::Input::Get();
  // A drag by hand: press on A, move over slot 0 and release there, with a frame after each step
  // so that play sees them one at a time.
  qe::Node* a = PoolTile("A");
  in.pointer = a->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  runner_->Frame();
  in.pointer = SlotTile(0)->CanvasRect().Center();
  runner_->Frame();
  in.pointerUp = true;
  in.pointerHeld = false;
  runner_->Frame();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "D"}));
  // A D is wrong as well, but the row did not have a gap since the last judgement, so the count
  // stays at one.
  EXPECT_EQ(gm_->mWrongMove, 1);

  // Emptying a slot and filling it again is a new filling.
  TapAndSettle(SlotTile(1));
  // The failure background lasts only while the row is full; a gap brings the normal one back and
  // arms the next judgement.
  EXPECT_EQ(gm_->answerBg->sprite, gm_->answerNormalSprite);
  TapAndSettle(PoolTile("C"));
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "C"}));
  EXPECT_EQ(gm_->mWrongMove, 2);
  EXPECT_FALSE(gm_->isGameOver);
}

// ---- hints and the solve

TEST_F(Board, HintsFillTheFirstSlotThatDoesNotFitWithWhatItsWordLacks) {
  WriteLevel(kLevel, {{{"A", "B"}, {"C"}}}, {"X", "Y"});
  Play();
  // The answer check on the empty row names slot 0 and A, and the hint puts that tile there for 10
  // coins. The next press finds slot 1 and B in the same way, so 100 coins become 90 and then 80.
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "", ""}));
  EXPECT_TRUE(gm_->answerBlocks[0].item->isHint);
  EXPECT_EQ(Global::coins, 90);
  EXPECT_EQ(store_->GetInt("Coins"), 90);
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B", ""}));
  EXPECT_EQ(Global::coins, 80);
  // A hint is saved under its slot number, the same keys that bring it back when the board is
  // built again.
  EXPECT_EQ(Stored("ans0"), "A");
  EXPECT_EQ(Stored("ans1"), "B");
}

TEST_F(Board, AHintSendsAWrongTileBackToThePool) {
  WriteLevel(kLevel, {{{"A", "B"}, {"C"}}}, {"X", "Y"});
  Play();
  TapAndSettle(PoolTile("X"));
  TapAndSettle(PoolTile("B"));
  ASSERT_EQ(Row(), (AnswerRules::Row{"X", "B", ""}));
  // X does not belong to the first word, so the check stops at slot 0 with A as the first
  // unmatched name. Only X is evicted; B already fits and keeps its slot.
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B", ""}));
  ASSERT_NE(InHolder(PoolIndex("X")), nullptr) << "X is back in its holder";
  // The state and the collider must both return to the pool settings, or the tile would lie in its
  // holder but could not be played again.
  EXPECT_EQ(InHolder(PoolIndex("X"))->state, ItemState::Option);
  EXPECT_TRUE(ColliderOn(InHolder(PoolIndex("X"))->node()));
}

TEST_F(Board, AHintTakesTheLaterOfTwoCopiesInPoolOrder) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"A", "C"});
  // The pool is A B A C. The hint takes the A in holder 2 and leaves the one in holder 0.
  Play();
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", ""}));
  EXPECT_NE(InHolder(PoolIndex("A", 0)), nullptr);
  EXPECT_EQ(InHolder(PoolIndex("A", 1)), nullptr);
}

TEST_F(Board, HintAndSolveAreIgnoredWhileATileFliesIntoTheLastSlot) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  TapAndSettle(PoolTile("A"));
  Tap(PoolTile("C"));  // on its way into the last slot, to be judged wrong
  // This flag is up while a tile flies to a slot. The row is not settled until the tile lands, so
  // a hint chosen now would be aimed at a row about to change.
  ASSERT_TRUE(gm_->isInsertAns);
  gm_->OnUseHint1();
  gm_->OnUseHintSolve();
  // 100 coins would pay for either button, so the untouched balance shows that the presses were
  // ignored and not refused for lack of money.
  EXPECT_EQ(Global::coins, 100);
  EXPECT_FALSE(gm_->hintSloveUsed);
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "C"}));
  // The tile that was in flight still lands, and its row is judged once as usual.
  EXPECT_EQ(gm_->mWrongMove, 1);
}

TEST_F(Board, TheSolveCosts99Coins) {
  struct Case {
    int coins;
    bool bought;
    int left;
  } cases[] = {{99, true, 0}, {98, false, 98}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins");
    TearDown();
    SetUp();
    WriteLevel(kLevel, {{{"A", "B"}, {"C"}}}, {"X", "Y"});
    // SetUp stores 100 coins, so the balance of the case has to be written after it and before
    // Play loads the progress.
    store_->SetInt("Coins", c.coins);
    Play();
    TapAndSettle(PoolTile("X"));  // a wrong tile the solve has to evict
    gm_->OnUseHintSolve();
    // The price is taken at the press, before the tiles have moved; a refused solve leaves the
    // balance alone.
    EXPECT_EQ(Global::coins, c.left);
    EXPECT_EQ(store_->GetInt("Coins"), c.left);
    // This records the attempt, so it is set in both cases, also when 98 coins are too few.
    EXPECT_EQ(Stored("HintSolvedUsed"), "Yes");
    Wait(2);
    if (c.bought) {
      EXPECT_EQ(Row(), (AnswerRules::Row{"A", "B", "C"}));
      EXPECT_TRUE(gm_->isGameOver);
      EXPECT_FALSE(gm_->allButtonsintaractable);
    } else {
      EXPECT_EQ(Row(), (AnswerRules::Row{"X", "", ""}));
      // A refused solve must leave the flag down and the buttons usable, or play would stay
      // blocked with nothing under way.
      EXPECT_FALSE(gm_->hintSloveUsed);
      EXPECT_TRUE(gm_->allButtonsintaractable);
    }
  }
}

TEST_F(Board, AHintWithTooFewCoinsIsRefusedButRecordedAsTried) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  store_->SetInt("Coins", 9);
  Play();
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"", ""}));
  EXPECT_EQ(Global::coins, 9);
  EXPECT_EQ(Stored("HintUsed"), "Yes");
  EXPECT_FALSE(gm_->hint1Process) << "a refused hint does not block the next press";
  // Exactly the price of one hint: the press is accepted and leaves zero.
  Global::coins = 10;
  gm_->OnUseHint1();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", ""}));
  EXPECT_EQ(Global::coins, 0);
}

// ---- level end and pause

TEST_F(Board, ASolvedLevelIsRatedAndTheNextOneChosen) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  gm_->OnUseHint1();  // saved as a hint tile until the level is solved
  Wait(0.7);
  ASSERT_EQ(Stored("ans0"), "A");
  TapAndSettle(PoolTile("B"));
  EXPECT_TRUE(gm_->isGameOver);
  EXPECT_EQ(Global::levelNumber[0], kLevel + 1);
  // The saved hints are cleared both in the store and in memory; otherwise the next level of this
  // stage would start with the A of this one.
  EXPECT_EQ(Stored("ans0"), "");
  EXPECT_EQ(Global::answerStrings[0], "");
  // The hint does not lower the rating: no wrong row and well under 30 s give 3 stars and 5 coins.
  EXPECT_EQ(Global::currentLevelStars, 3);
  EXPECT_EQ(Global::coinsEarned, 5);
  // One full row was judged. The tile placed by the hint does not count as a move of its own.
  EXPECT_EQ(gm_->moves, 1);
  // The result is computed as soon as the row is solved, but the change to the game over state
  // comes later.
  Wait(1.6);
  EXPECT_EQ(MenuManager::instance->gameState, GameState::GameOver);
}

TEST_F(Board, ARetryKeepsTheStarsOfTheEarlierAttempt) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  Global::retryLevel = true;
  // Stands for the result of the earlier attempt; the end of the level moves it to prevLevelStars
  // before writing the new rating.
  Global::currentLevelStars = 3;
  TapAndSettle(PoolTile("C"));
  TapAndSettle(PoolTile("A"));  // one wrong row
  TapAndSettle(SlotTile(0));
  TapAndSettle(PoolTile("B"));
  ASSERT_TRUE(gm_->isGameOver);
  EXPECT_EQ(Global::prevLevelStars, 3);
  EXPECT_EQ(Global::currentLevelStars, 2);
  EXPECT_EQ(Global::coinsEarned, 3);
  // Moves count judged rows, not tiles: three tiles were placed, but the row was full only twice,
  // as C A and then as B A, which is right because order inside a word is free.
  EXPECT_EQ(gm_->moves, 2);
}

TEST_F(Board, PauseStopsPlayAndIsRefusedOnceTheRowIsJudged) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  gm_->OnPause();
  EXPECT_TRUE(gm_->isPaused);
  EXPECT_TRUE(gm_->pausePanel->activeSelf());
  float before = gm_->time;
  // Pressing and sliding over a tile picks nothing up while paused.
  qe::Input& in = qe::Input::Get();
  in.pointer = PoolTile("A")->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  runner_->Frames(5);
  EXPECT_EQ(gm_->beingDraged, nullptr);
  in.pointerHeld = false;
  in.pointerUp = true;
  in.pointer = {5, 1275};  // off every button
  runner_->Frame();
  Wait(0.5);
  EXPECT_TRUE(gm_->isPaused);
  EXPECT_EQ(Row(), (AnswerRules::Row{"", ""}));
  EXPECT_EQ(gm_->time, before) << "the level timer stands still";
  gm_->OnResume();
  EXPECT_FALSE(gm_->isPaused);
  EXPECT_FALSE(gm_->pausePanel->activeSelf());

  TapAndSettle(PoolTile("A"));
  TapAndSettle(PoolTile("B"));
  ASSERT_TRUE(gm_->isGameOver);
  // The row is already judged and the change to game over is pending, so the pause must do
  // nothing, neither set the flag nor open the panel.
  gm_->OnPause();
  EXPECT_FALSE(gm_->isPaused);
  EXPECT_FALSE(gm_->pausePanel->activeSelf());
}

TEST_F(Board, ADragCutShortByAPauseEndsWhereThePointerWasLifted) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  qe::Input& in = qe::Input::Get();
  in.pointer = PoolTile("A")->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  runner_->Frames(3);
  ASSERT_NE(gm_->beingDraged, nullptr);
  gm_->PauseGame();  // a popup opens over play mid-drag
  in.pointer = gm_->answerBlocks[1].blockTrans->CanvasRect().Center();
  runner_->Frame();
  in.pointerHeld = false;
  in.pointerUp = true;
  runner_->Frame();
  // Both the move to slot 1 and the release fall inside the pause, so play resumes with the
  // pointer already up and has to finish the drag without seeing it let go.
  Wait(0.3);
  gm_->ResumeGame();
  Wait(0.7);
  EXPECT_EQ(gm_->beingDraged, nullptr) << "no tile is left hanging on the canvas";
  // A is in slot 1, where the pointer was lifted; a tap would have sent it to slot 0, the first
  // empty one.
  EXPECT_EQ(Row(), (AnswerRules::Row{"", "A"}));
  EXPECT_EQ(TilesUnder(gm_->canvasTrans), 0);
}

// ---- the board

TEST_F(Board, TwoStartsInARowLeaveOneBoard) {
  WriteLevel(kLevel, {{{"A", "B"}, {"C"}}}, {"X"});
  Play();
  // Play has already built one board. Two more starts without a frame between them must replace it
  // and each other; boards that piled up would show more than 3 slots and 4 holders.
  gm_->StartGame();
  gm_->StartGame();
  Wait(2.2);
  EXPECT_EQ(gm_->answerContainer->childCount(), 3);
  EXPECT_EQ(gm_->optionsContainer->childCount(), 4);
  EXPECT_EQ(int(gm_->answerBlocks.size()), 3);
  EXPECT_EQ(TilesUnder(gm_->answerContainer), 0);
  EXPECT_EQ(TilesUnder(gm_->optionsContainer), 4);
}

TEST_F(Board, LeavingWhileATileFliesLeavesNoStrayTileOnTheNextBoard) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  Tap(PoolTile("A"));  // flying into slot 0
  ASSERT_TRUE(gm_->isInsertAns);
  MenuManager::instance->ChangeState(GameState::MainMenu);
  // Far less than the time a tile needs to land, so the board is left and entered again with the
  // flight unfinished.
  runner_->Frames(2);
  MenuManager::instance->ChangeState(GameState::Game);
  Wait(2.2);
  EXPECT_EQ(Row(), (AnswerRules::Row{"", ""}));
  EXPECT_EQ(TilesUnder(gm_->canvasTrans), 0);
  // A, B and C are each back once, so the interrupted tile was neither lost nor doubled.
  EXPECT_EQ(TilesUnder(gm_->optionsContainer), 3);
  // A flag left up from the old board would make the new one ignore the hint and solve buttons.
  EXPECT_FALSE(gm_->isInsertAns);
}

}  // namespace

namespace {

TEST_F(Board, HintButtonsTakeTheirDisabledColourWhenTheRowSlidesAway) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  // Reads the colour the image really carries, not the state of the button, because that is what
  // the player sees.
  auto colour = [](qe::Button* b) { return b->node()->GetComponent<qe::Image>()->color; };
  EXPECT_EQ(colour(gm_->hint1Button), qe::Color::White());
  gm_->DisableButtons();
  const qe::Color disabled{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
  EXPECT_EQ(colour(gm_->hint1Button), disabled);
  EXPECT_EQ(colour(gm_->hintSolveButton), disabled);
  gm_->EnableButtons();
  EXPECT_EQ(colour(gm_->hintSolveButton), qe::Color::White());
}

TEST_F(Board, ResetSendsThePlayersTilesBackAndKeepsHintTilesLocked) {
  WriteLevel(kLevel, {{{"A", "B", "C"}}}, {"X"});
  Play();
  gm_->OnUseHint1();  // A, locked in slot 0
  Wait(0.7);
  TapAndSettle(PoolTile("C"));
  TapAndSettle(SlotTile(1));  // tapped back: the size a tile has in the pool
  // Measured on a tile that has itself been in a slot and come back, so X and B are held to the
  // size an ordinary return leaves.
  const qe::Vec2 poolSize = PoolTile("C")->rect.sizeDelta;
  TapAndSettle(PoolTile("X"));
  Tap(PoolTile("B"));  // still on its way into slot 2
  qe::Node* reset = scene_->Find("resetButton", true);
  ASSERT_NE(reset, nullptr) << "a reset button on the game panel";
  // At this moment A is locked in slot 0, X rests in slot 1 and B is in the air, so the reset has
  // to deal with a resting, a flying and a locked tile at once.
  reset->GetComponent<qe::Button>()->Click();
  Wait(0.7);
  EXPECT_EQ(Row(), (AnswerRules::Row{"A", "", ""}));
  for (const char* name : {"X", "B"}) {
    SCOPED_TRACE(name);
    ItemEmoji* back = InHolder(PoolIndex(name));
    ASSERT_NE(back, nullptr) << "back in its holder";
    // B was caught in mid-flight, so its size has to be restored too and not left at some value on
    // the way to the slot.
    EXPECT_EQ(back->node()->rect.sizeDelta, poolSize);
    EXPECT_TRUE(ColliderOn(back->node()));
  }
  EXPECT_FALSE(ColliderOn(SlotTile(0))) << "the hint tile stays locked";
  EXPECT_FALSE(ColliderOn(gm_->answerBlocks[0].blockTrans));
  TapAndSettle(PoolTile("B"));
  TapAndSettle(PoolTile("C"));
  EXPECT_TRUE(gm_->isGameOver) << "the level is still solvable";
}

TEST_F(Board, TheLevelTimerStandsStillUnderAVideoAndAModalPopup) {
  WriteLevel(kLevel, {{{"A", "B"}}}, {"C"});
  Play();
  // The reward video is made available by hand, with a forced network and a video ready, so the
  // test does not depend on the machine it runs on.
  qe::Platform::Get().ForceNetwork(true);
  AdManager::Get().SetVideoAvailable(true);
  const float before = gm_->time;
  AdManager::Get().ShowReward("Coins");
  ASSERT_TRUE(AdManager::Get().IsVideoShowing());
  Wait(HouseAdVideo::kDuration + 0.5);  // the video, then "Coins Reward"
  ASSERT_TRUE(PopupCoins::instance->popup->activeInHierarchy());
  Tap(PoolTile("A"));  // the board under the popup takes no presses
  Wait(10);
  PopupCoins::instance->yesButton->Click();
  runner_->Frame();
  // The small tolerance leaves room for the few frames in which play runs around the video and the
  // popup.
  EXPECT_NEAR(gm_->time, before, 0.05f) << "15 s under the video and the popup";
  // The tap on A was made while the popup covered the board, so no tile may have reached a slot.
  EXPECT_EQ(Row(), (AnswerRules::Row{"", ""}));
  Wait(1);
  EXPECT_NEAR(gm_->time, before + 1, 0.05f) << "the timer runs again";
  // The ad manager and the platform are shared objects that outlive the fixture, so both settings
  // are put back for the tests that follow.
  AdManager::Get().SetVideoAvailable(false);
  qe::Platform::Get().ForceNetwork(std::nullopt);
}

}  // namespace
