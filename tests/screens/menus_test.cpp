// The main menu, the stage list and the festive offer on the real game scene:
// tile states, choosing and replaying a stage, the play button's catch-up
// unlocks, the all-stages panel, the free-coin check and the row fitting.
#include "menus_scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "puzzle/GameMnager.h"
#include "screens/CreditPanel.h"
#include "screens/FestivePopup.h"
#include "screens/MainMenu.h"
#include "screens/StageItem.h"

namespace {

using namespace std::chrono_literals;

void Click(qe::Node* n) {
  // A failed assertion here returns from this helper only, and the calling test goes on. The
  // visibility check matters because Click is called on the button directly, not through a tap on
  // the screen.
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(n->activeInHierarchy()) << n->name();
  n->GetComponent<qe::Button>()->Click();
}

class Menus : public MenusScene {
 protected:
  // Takes the zero-based stage id, so Tile(1) is the tile that reads "Stage 2".
  StageItem* Tile(int stageId) const { return Find(StageItem::TileName(stageId))->GetComponent<StageItem>(); }
  void OpenStageList() {
    Click(Find("playButton"));
    // The click asks for the list, and a frame is stepped before the test looks for it.
    runner_->Frame();
    ASSERT_TRUE(Showing("StageMenu"));
  }
  // The one tile button that shows: "play", "replay" or "locked".
  static std::string ShownButton(const StageItem* t) {
    // The names are joined, so a tile that wrongly shows two buttons gives "playreplay" and
    // matches no expected value.
    std::string shown;
    if (t->playButton->activeSelf()) shown += "play";
    if (t->replayButton->activeSelf()) shown += "replay";
    if (t->lockedButton->activeSelf()) shown += "locked";
    return shown;
  }
};

TEST_F(Menus, TilesShowLockedCurrentAndCompleteStages) {
  // Level counters and unlock flags are numbered differently. The first stage's counter is "Level"
  // and later ones are "LevelS" with a one-based number, while the flags and stageNumber count
  // from zero. So stage1, LevelS2 and stageNumber 1 below all concern Stage 2. A stage has 100
  // levels and its counter names the next one to play, so 101 means finished.
  store_->SetInt("Level", 101);  // stage 1 finished
  store_->SetInt("stage1", 1);
  store_->SetInt("LevelS2", 37);
  store_->SetInt("stageNumber", 1);
  Launch();
  OpenStageList();
  struct Case { int stage; const char* button; const char* level; bool selected; };
  const Case cases[] = {{0, "replay", "Stage Complete!", false},
                        {1, "play", "Level: 37/100", true},
                        {2, "locked", "Level: 1/100", false}};
  // An unselected tile keeps the colours of a selected one and differs only in alpha: 200 of 255
  // for the two texts and 155 of 255 for the icon background.
  const qe::Color dimName{1, 1, 1, 200 / 255.f}, dimLevel{0, 0, 0, 200 / 255.f}, dimBack{1, 1, 1, 155 / 255.f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    StageItem* t = Tile(c.stage);
    EXPECT_EQ(ShownButton(t), c.button);
    EXPECT_EQ(t->levelText->text, c.level);
    EXPECT_EQ(t->bg->activeSelf(), c.selected);
    EXPECT_EQ(t->nameText->color, c.selected ? qe::Color::White() : dimName);
    EXPECT_EQ(t->levelText->color, c.selected ? qe::Color::Black() : dimLevel);
    EXPECT_EQ(t->iConBg->color, c.selected ? qe::Color::White() : dimBack);
  }
  EXPECT_EQ(Tile(1)->nameText->text, "Stage 2\nHOLLYWOOD MOVIES");
}

TEST_F(Menus, ChoosingAnotherStageHighlightsItThenPlaysIt) {
  store_->SetInt("stage2", 1);
  store_->SetInt("stage4", 1);
  store_->SetInt("LevelS5", 12);
  store_->SetInt("stageNumber", 2);
  Launch();
  OpenStageList();
  // The first click moves the highlight at once but leaves the state at MainMenu. The game starts
  // after a short delay, which the 0.6 second wait below covers, and it must start with stage 4,
  // the first choice.
  Click(Tile(4)->playButton);
  EXPECT_TRUE(Tile(4)->bg->activeSelf());
  EXPECT_FALSE(Tile(2)->bg->activeSelf());
  EXPECT_EQ(State(), GameState::MainMenu);
  Click(Tile(2)->playButton);  // a second choice during the highlight is ignored
  Wait(0.6);
  EXPECT_EQ(State(), GameState::Game);
  EXPECT_EQ(Global::stageNumber, 4);
  EXPECT_FALSE(Showing("StageMenu"));
  EXPECT_EQ(MenuManager::instance->gamePanel->GetComponent<GameMnager>()->gameType, "Single");
}

TEST_F(Menus, ReplayAsksThenRestartsTheStageFromLevelOne) {
  store_->SetInt("Level", 101);
  store_->SetInt("StageStar0", 250);
  store_->SetInt("stage1", 1);
  store_->SetInt("LevelS2", 40);
  Launch();
  OpenStageList();
  Click(Tile(0)->replayButton);
  ASSERT_EQ(questions_.size(), 1u);
  const Question& q = questions_[0];
  EXPECT_EQ(q.title, "Alert");
  EXPECT_EQ(q.message,
            " Please confirm if you would like to re-play Stage 1 from the beginning? Previous progress in this "
            "stage will be erased, however your coins and other stage progress wont be affected. ");
  EXPECT_EQ(q.textHeight, 300);
  EXPECT_EQ(q.yesLabel, "Yes");
  EXPECT_FALSE(q.isquit);
  EXPECT_EQ(Global::levelNumber[0], 101) << "nothing changes before the answer";

  // Runs the recorded action in place of a press on Yes. The counter drops from 101 to 1, the
  // completion count rises from 0 to 1 and the stars fall from 250 to 0, both in memory and in the
  // store. The count is what still shows later that the stage was once finished.
  q.yes();
  EXPECT_EQ(Global::levelNumber[0], 1);
  EXPECT_EQ(Global::stageCompleteCount[0], 1);
  EXPECT_EQ(Global::stageStars[0], 0);
  EXPECT_EQ(store_->GetInt("Level"), 1);
  EXPECT_EQ(store_->GetInt("StageCount0"), 1);
  EXPECT_EQ(store_->GetInt("StageStar0"), 0) << "the zeroed star total is stored, so a restart keeps it";
  EXPECT_EQ(Global::levelNumber[1], 40) << "other stages keep their progress";
  EXPECT_EQ(State(), GameState::Game) << "the selected stage starts at once";
}

TEST_F(Menus, PlayUnlocksStagesWhoseStageBeforeWasFinished) {
  store_->SetInt("stage1", 1);
  store_->SetInt("stage2", 1);
  store_->SetInt("LevelS3", 101);    // stage 3 finished, stage 4 locked
  store_->SetInt("StageCount4", 1);  // stage 5 finished before and replayed, stage 6 locked
  Launch();
  OpenStageList();
  // Opening the list unlocks a stage when the one before it has a counter of 101 or a completion
  // count above zero. LevelS3 at 101 opens index 3, and StageCount4 at 1 opens index 5. Index 4
  // stays locked because the stage before it is not finished. The selection ends on the highest
  // stage unlocked, index 5.
  EXPECT_TRUE(Global::stageUnloacked[3]);
  EXPECT_TRUE(Global::stageUnloacked[5]);
  EXPECT_FALSE(Global::stageUnloacked[4]);
  EXPECT_EQ(store_->GetInt("stage3"), 1);
  EXPECT_EQ(store_->GetInt("stage5"), 1);
  EXPECT_EQ(Global::stageNumber, 5);
  // The unlocks are stored at once, but their notices appear only after a delay, so the list is
  // empty here and holds two entries after the wait.
  EXPECT_TRUE(notices_.empty());
  Wait(0.6);
  ASSERT_EQ(notices_.size(), 2u);
  for (const PictureNotice& n : notices_) {
    EXPECT_EQ(n.title, "Yay!!!");
    EXPECT_EQ(n.top, " Stage 6") << "both describe the stage current when they show";
  }
}

TEST_F(Menus, NothingToCatchUpLeavesStagesAndSelectionAlone) {
  store_->SetInt("stage1", 1);
  store_->SetInt("LevelS2", 100);  // one level short of finished
  store_->SetInt("stageNumber", 1);
  Launch();
  OpenStageList();
  EXPECT_FALSE(Global::stageUnloacked[2]);
  EXPECT_EQ(Global::stageNumber, 1);
  Wait(0.6);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(Menus, GiftIsCheckedOnlyWhileTheStageListIsHidden) {
  // Replaces the far-future moment from SetUp with one ten years back, so the gift is due and only
  // the open stage list can hold it back.
  store_->SetString("dateTime", Global::EncodeMoment(std::chrono::system_clock::now() - 24h * 365 * 10));
  Launch();
  int offers = 0;
  Global::hooks.showBigImagePopup = [&offers](auto&&...) {
    ++offers;
    return std::function<void()>([] {});
  };
  OpenStageList();
  // Three seconds is longer than the 2.1 seconds that are enough on the main menu below, so a
  // count of zero shows that the check was held back and not merely late.
  Wait(3);
  EXPECT_EQ(offers, 0);
  Click(Find("StageMenu")->FindDeep("closeButton"));
  EXPECT_TRUE(Showing("MainMenu"));
  Wait(2.1);
  EXPECT_EQ(offers, 1);
}

TEST_F(Menus, AllStagesPanelStandsOverTheListOnce) {
  Launch();
  auto* gm = MenuManager::instance->gamePanel->GetComponent<GameMnager>();
  // Sets by hand the flag that finishing the last stage leaves. Entering the main menu turns it
  // into the panel and clears it, so the second visit below shows the plain menu.
  gm->mAllLevelCompletedPopup = true;
  MenuManager::instance->ChangeState(GameState::MainMenu);
  runner_->Frame();
  auto* menu = Find("MainMenu")->GetComponent<MainMenu>();
  EXPECT_TRUE(Showing("allLevelCompletedPanel"));
  EXPECT_TRUE(Showing("StageMenu"));
  EXPECT_FALSE(Showing("MainMenu"));
  EXPECT_EQ(menu->allLevelText1->text, "You have successfully completed \nStage 14");
  // A reverse search limited to position 0 gives 0 only when the text starts with this string, so
  // whatever follows it is left open.
  EXPECT_EQ(menu->allLevelText2->text.rfind("BRAIN TEASER\nStay tuned.. more stages coming soon!", 0), 0u);
  EXPECT_FALSE(gm->mAllLevelCompletedPopup);

  Click(Find("allLevelCompletedPanel")->FindDeep("closeButton"));
  Click(Find("StageMenu")->FindDeep("closeButton"));
  MenuManager::instance->ChangeState(GameState::MainMenu);
  runner_->Frame();
  EXPECT_TRUE(Showing("MainMenu"));
  EXPECT_FALSE(Showing("allLevelCompletedPanel"));
  EXPECT_FALSE(Showing("StageMenu"));
}

TEST_F(Menus, ButtonRowSquaresItsButtonsOnlyWhenTheyOverflow) {
  Launch();
  auto* menu = Find("MainMenu")->GetComponent<MainMenu>();
  const qe::Vec2 before = menu->settingsBtn->rect.sizeDelta;
  menu->FitButtonRow();
  EXPECT_EQ(menu->settingsBtn->rect.sizeDelta, before) << "the row fits at the reference width";

  // Three buttons of 190 with three gaps of 20 need 630, more than the 500 given here. The gaps
  // take 60 and the remaining 440 is shared by three, so each button becomes a square of about
  // 146.7.
  menu->buttonBaseRect->rect.sizeDelta.x = 500;  // narrower than 3 x 190 + 3 x 20
  menu->FitButtonRow();
  const float side = (500 - 3 * 20) / 3.f;
  for (qe::Node* b : {menu->SocialLoginObject, menu->shareObject, menu->settingsBtn})
    EXPECT_EQ(b->rect.sizeDelta, (qe::Vec2{side, side})) << b->name();
}

TEST_F(Menus, BackKeyOnTheStageListReturnsToTheMainMenu) {
  Launch();
  OpenStageList();
  // Opening the list puts one entry on the back stack. OnBack has to use it up as well as close
  // the list, or a later back press would act on a screen that is gone.
  EXPECT_EQ(MenuManager::instance->stackbuttons.size(), 1u);
  MenuManager::instance->OnBack();
  runner_->Frame();
  EXPECT_TRUE(Showing("MainMenu"));
  EXPECT_FALSE(Showing("StageMenu"));
  EXPECT_TRUE(MenuManager::instance->stackbuttons.empty());
}

TEST(CreditsText, HasTheHeadingVersionLineAndContact) {
  const std::string text = CreditPanel::CreditsText("2.4.1", "help@example.test");
  EXPECT_EQ(text.rfind("<size=45>Pebblebright Games</size>\n\n<size=32>Founder & CEO</size>\n", 0), 0u);
  EXPECT_NE(text.find("\n\nVersion 2.4.1\n\nWe hope you are having fun playing Quibbly.\n"), std::string::npos);
  const std::string end = "write to us: help@example.test";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // Every font and the emoji art that ships names its licence, before the rights line.
  const size_t notice = text.find("Third-Party Material");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LT(notice, text.find("All rights reserved"));
  // Each search starts at the notice heading, so a name that appears only earlier in the credits
  // does not count.
  for (const char* part : {"Noto Color Emoji", "Quicksand", "Lato", "Unicode License", "Apache License 2.0", "THIRD-PARTY.md"})
    EXPECT_NE(text.find(part, notice), std::string::npos) << part;
}

}  // namespace
