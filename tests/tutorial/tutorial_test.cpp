// The first stage's guided moments: which one a level opens with, the level-1
// demonstration panel and how it closes, and the free-help pointer box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_fixture.h"
#include "puzzle/Tutorial.h"
#include "puzzle/TutorialBox.h"
#include "puzzle/TutorialChecks.h"

namespace {

using Show = TutorialChecks::Show;

// ---- the choice

struct ChoiceCase {
  // The fields stand in the order in which Choose takes them, with the expected answer last, so a
  // row reads as a call and its result.
  int stage, level;
  const char* gameType;
  bool hintUsed, solveUsed;
  Show expected;
};

// Only stage 0 in a "Single" game gets a guided moment, and only on levels 1 to 3. Each box looks
// at its own help alone: a used hint removes the level 2 box but not the level 3 one, and a used
// solve does the reverse.
TEST(TutorialChoice, FollowsStageLevelAndTheHelpAlreadyUsed) {
  const ChoiceCase cases[] = {
      {0, 1, "Single", false, false, Show::Panel},
      {0, 1, "Single", true, true, Show::Panel},        // shown on every visit to level 1
      {0, 1, "Multi", false, false, Show::None},
      {0, 2, "Single", false, false, Show::HintBox},
      {0, 2, "Single", true, false, Show::None},        // the hint was pressed on level 1
      {0, 2, "Single", false, true, Show::HintBox},
      {0, 3, "Single", false, false, Show::SolveBox},   // level 2's check fails on the level
      {0, 3, "Single", false, true, Show::None},
      {0, 3, "Single", true, false, Show::SolveBox},
      {0, 4, "Single", false, false, Show::None},
      {1, 1, "Single", false, false, Show::None},
      {1, 2, "Single", false, false, Show::None},
      {5, 3, "Single", false, false, Show::None},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed inputs
  // tell which row it was.
  for (const auto& c : cases)
    EXPECT_EQ(TutorialChecks::Choose(c.stage, c.level, c.gameType, c.hintUsed, c.solveUsed), c.expected)
        << "stage " << c.stage << " level " << c.level << " " << c.gameType << " hint " << c.hintUsed
        << " solve " << c.solveUsed;
}

// ---- on the game scene

class TutorialScene : public GameFixture {
 protected:
  // The level goes into the store, and the tests do this before Play so that the scene starts on
  // it.
  void AtLevel(int level) { store_->SetInt("Level", level); }
  Tutorial* Panel() const { return gm_->tutorialObject->GetComponent<Tutorial>(); }
  bool BoxShown() const { return gm_->tutorialBox->activeInHierarchy(); }
  std::string BoxText() const { return gm_->tutorialBox->GetComponent<TutorialBox>()->messageText->text; }
};

// The scene counterpart of the table row for level 2 with the hint used: the flag reaches the
// choice through the store. With no box up, the buttons that a box would lock stay usable.
TEST_F(TutorialScene, Level2AfterTheHintWasUsedShowsNoBox) {
  AtLevel(2);
  store_->SetString("HintUsed", "Yes");
  Play();
  EXPECT_FALSE(BoxShown());
  EXPECT_FALSE(gm_->isTutorialON);
  EXPECT_TRUE(gm_->hintSolveButton->interactable);
  EXPECT_TRUE(gm_->askButton->interactable);
}

// No help has been used here, so this also shows that level 3 offers the solve without waiting for
// the hint.
TEST_F(TutorialScene, Level3WithoutHintUsedShowsTheSolveBox) {
  AtLevel(3);
  Play();
  ASSERT_TRUE(BoxShown());
  EXPECT_TRUE(gm_->isTutorialON);
  EXPECT_EQ(gm_->tutorialType, GameMnager::TutorialType::Solve);
  EXPECT_EQ(BoxText(), "Use Solve\nFree for First Time");
  // While the box is up, only the button it offers can be pressed; the other help buttons are
  // locked and the spin button is hidden.
  EXPECT_FALSE(gm_->hint1Button->interactable);
  EXPECT_TRUE(gm_->hintSolveButton->interactable);
  EXPECT_FALSE(gm_->askButton->interactable);
  EXPECT_FALSE(gm_->SpinButton->activeSelf());
  EXPECT_TRUE(Find("tutorialBg")->activeInHierarchy());
  // The box has to lie on the solve button itself; half a unit of tolerance absorbs float
  // rounding.
  qe::Vec2 box = gm_->tutorialBox->CanvasPosition(), solve = gm_->hintSolveButton->node()->CanvasPosition();
  EXPECT_NEAR(box.x, solve.x, 0.5f);
  EXPECT_NEAR(box.y, solve.y, 0.5f);
  // The header may be null, in which case there is nothing to check.
  if (MenuManager::instance->header) EXPECT_FALSE(MenuManager::instance->header->activeSelf());
}

// Runs the free hint from offer to finish, then presses again to show that the offer holds once.
// The coins read 100 after the free hint and 90 after the next, so a paid hint costs 10.
TEST_F(TutorialScene, TheFreeFirstHintCostsNothingAndClosesTheBox) {
  AtLevel(2);
  Play();
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(BoxText(), "Use Hint\nFree for First Time");
  EXPECT_FALSE(gm_->hintSolveButton->interactable);
  // Level 2's pool fills a third row, where the bubble's place above the hand
  // would lie: it stands beside the hand, clear of every tile.
  const qe::Rect bubble = Find("bubble")->CanvasRect();
  // Inactive holders are skipped because they show no tile the bubble could cover.
  for (const auto& holder : gm_->optionsContainer->children()) {
    if (!holder->activeInHierarchy()) continue;
    const qe::Rect h = holder->CanvasRect();
    // Two rectangles overlap only if their spans overlap on both axes. The strict comparisons let
    // edges touch: a bubble ending at x = 10 beside a tile starting at 10 passes.
    EXPECT_FALSE(bubble.x < h.x + h.w && h.x < bubble.x + bubble.w && bubble.y < h.y + h.h && h.y < bubble.y + bubble.h)
        << holder->name() << " under the bubble";
  }
  gm_->hint1Button->Click();
  Wait(1);
  EXPECT_EQ(Global::coins, 100);
  EXPECT_FALSE(BoxShown());
  EXPECT_FALSE(Find("tutorialBg")->activeInHierarchy());
  EXPECT_FALSE(gm_->isTutorialON);
  EXPECT_TRUE(gm_->hintSolveButton->interactable);
  EXPECT_TRUE(gm_->askButton->interactable);
  // This is the key that keeps the box away on later visits, as the test with a preset HintUsed
  // shows.
  EXPECT_TRUE(store_->HasKey("HintUsed"));
  int placed = 0;
  // A block without a tile has a null item, so the sum is the number of tiles the hint placed.
  for (const auto& b : gm_->answerBlocks) placed += b.item ? 1 : 0;
  EXPECT_EQ(placed, 1);
  // The next hint is paid for.
  gm_->hint1Button->Click();
  Wait(1);
  EXPECT_EQ(Global::coins, 90);
}

// The parameter is the level.
class InAMatch : public TutorialScene, public ::testing::WithParamInterface<int> {};

TEST_P(InAMatch, NoTutorialShows) {
  AtLevel(GetParam());
  Play("Multi");
  EXPECT_FALSE(gm_->tutorialObject->activeSelf());
  EXPECT_FALSE(BoxShown());
  EXPECT_FALSE(gm_->isTutorialON);
}

// Levels 1 to 3 are the ones that have a guided moment in a "Single" game, so these are the cases
// where the game type alone must suppress it.
INSTANTIATE_TEST_SUITE_P(Tutorial, InAMatch, ::testing::Values(1, 2, 3));

// The panel and the pointer box exclude each other, although both set isTutorialON.
TEST_F(TutorialScene, Level1ShowsThePanelAndBlocksTheBoard) {
  AtLevel(1);
  Play();
  ASSERT_TRUE(gm_->tutorialObject->activeInHierarchy());
  EXPECT_TRUE(gm_->isTutorialON);
  EXPECT_FALSE(BoxShown());
  EXPECT_FALSE(gm_->SpinButton->activeSelf());
}

// One cycle of the demonstration: both tiles reach their places and the row
// turns green, then everything is back at rest and it starts again.
TEST_F(TutorialScene, TheDemonstrationFillsTheRowAndStartsOver) {
  AtLevel(1);
  Play();
  Tutorial* t = Panel();
  // A tile counts as landed when it is less than one canvas unit from its target on both axes.
  auto atTarget = [t](int i) {
    qe::Vec2 a = t->answers[i]->CanvasPosition(), b = t->answerTargets[i]->CanvasPosition();
    return std::abs(a.x - b.x) < 1 && std::abs(a.y - b.y) < 1;
  };
  bool green = false, restedAfterGreen = false;
  // The limit of 300 frames makes a stuck demonstration fail at the flags below instead of looping
  // for ever.
  for (int frame = 0; frame < 5 * 60 && !restedAfterGreen; ++frame) {
    runner_->Frame();
    if (t->AnswerImage->sprite == t->GreenSprite) {
      green = true;
      EXPECT_TRUE(atTarget(0) && atTarget(1)) << "green before both tiles landed";
    } else if (green) {
      // This is the first frame that is no longer green. The sprite and both tiles must already be
      // reset in it, with no frame in between showing a half-reset row.
      restedAfterGreen = true;
      EXPECT_EQ(t->AnswerImage->sprite, t->NormalSprite);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(t->answers[i]->rect.anchoredPosition, t->postions[i]);
    }
  }
  EXPECT_TRUE(green);
  EXPECT_TRUE(restedAfterGreen);
  // One finished cycle must not end the tutorial; it runs on until the player closes it.
  EXPECT_TRUE(t->tutorialOn);
}

enum class CloseBy { BackKey, CloseButton };

class ClosingThePanel : public TutorialScene, public ::testing::WithParamInterface<CloseBy> {};

// Both ways of closing must leave the same state behind, so they share one body.
TEST_P(ClosingThePanel, EndsItAndStartsPlay) {
  AtLevel(1);
  Play();
  ASSERT_TRUE(gm_->tutorialObject->activeSelf());
  // Taken while the panel is open, so the check below proves that closing removes exactly one
  // entry from the stack.
  size_t depth = StackDepth();
  if (GetParam() == CloseBy::BackKey) BackKey();
  else gm_->tutorialObject->FindDeep("closeButton")->GetComponent<qe::Button>()->Click();
  runner_->Frame();
  EXPECT_FALSE(gm_->tutorialObject->activeSelf());
  // The component is still reachable through its object after that object has been deactivated.
  EXPECT_FALSE(Panel()->tutorialOn);
  EXPECT_FALSE(gm_->isTutorialON);
  EXPECT_EQ(StackDepth(), depth - 1);
  EXPECT_EQ(MenuManager::instance->gameState, GameState::Game);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, ClosingThePanel, ::testing::Values(CloseBy::BackKey, CloseBy::CloseButton));

}  // namespace
