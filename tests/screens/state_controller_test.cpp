// The state controller on the real game scene: the exit question, the back
// stack's entries, a state entered twice, and saving when the app goes away.
#include "menus_scene.h"

#include "engine/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "puzzle/GameMnager.h"
#include "shell/LoadingScreen.h"
#include "shell/PopupYesNo.h"

namespace {

// Back and Press run one frame after the input, so a test can check the outcome right after the
// call. Stack and QuestionShowing only read state and advance nothing.
class StateController : public MenusScene {
 public:
  void Back() {
    qe::Input::Get().backKeyDown = true;
    runner_->Frame();
  }
  // "A/B": a button B somewhere under a node A.
  void Press(const std::string& path) {
    // "MainMenu/playButton" splits at index 8: MainMenu is looked up in the scene, then playButton
    // at any depth below it. The path needs a slash; without one, npos + 1 wraps to 0 and both
    // halves become the whole string.
    size_t slash = path.find('/');
    qe::Node* a = Find(path.substr(0, slash));
    qe::Node* n = a ? a->FindDeep(path.substr(slash + 1), false) : nullptr;
    ASSERT_NE(n, nullptr) << path;
    n->GetComponent<qe::Button>()->Click();
    runner_->Frame();
  }
  void Step() { runner_->Frame(); }
  qe::Node* Node(const std::string& name) const { return Find(name); }
  size_t Stack() const { return MenuManager::instance->stackbuttons.size(); }
  bool QuestionShowing() const { return PopupYesNo::instance && PopupYesNo::instance->popup->activeInHierarchy(); }
};

TEST_F(StateController, BackKeyOnTheMainMenuAsksBeforeQuitting) {
  Launch();
  int quits = 0;
  // The counter stands in for the platform's quit, so the test can tell Nope, which leaves it at
  // 0, from yes, which makes it 1.
  qe::Platform::Get().quit = [&quits] { ++quits; };
  ASSERT_EQ(Stack(), 0u) << "the main menu leaves nothing to close";
  Back();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].title, "Oh Boy!");
  EXPECT_EQ(questions_[0].message, "Do you intend to exit from the game?");
  EXPECT_TRUE(questions_[0].isquit);
  ASSERT_TRUE(QuestionShowing());
  EXPECT_EQ(PopupYesNo::instance->noButton->node()->GetComponentInChildren<qe::Text>()->text, "Nope");
  Press("PopupYesNo/noButton");
  EXPECT_FALSE(QuestionShowing());
  EXPECT_EQ(Stack(), 0u) << "Nope closes the question and leaves the stack empty";
  EXPECT_EQ(quits, 0);
  Back();
  Press("PopupYesNo/yesButton");
  EXPECT_EQ(quits, 1);
  qe::Platform::Get().quit = nullptr;
}

// Each panel the back key can close pushes one entry when shown and removes it
// when it closes, whichever way it closes.
TEST_F(StateController, PanelsPushOneEntryAndTheBackKeyClosesThem) {
  Launch();
  struct Case {
    const char* panel;
    std::function<void(StateController&)> open;
  };
  std::vector<Case> cases = {
      {"StageMenu", [](StateController& t) { t.Press("MainMenu/playButton"); }},
      {"SettingsPanel", [](StateController& t) { t.Node("SettingsPanel")->SetActive(true); t.Step(); }},
  };
  for (auto& c : cases) {
    // Measured for each case, so the check is about the one entry this panel adds and not about an
    // empty stack.
    size_t before = Stack();
    c.open(*this);
    ASSERT_TRUE(Showing(c.panel)) << c.panel;
    EXPECT_EQ(Stack(), before + 1) << c.panel;
    Back();
    EXPECT_FALSE(Showing(c.panel)) << c.panel;
    EXPECT_EQ(Stack(), before) << c.panel;
    // Puts the controller on the main menu before the next case opens its panel. The name is
    // wrapped in std::string because comparing two char pointers would compare addresses, not
    // text.
    if (std::string(c.panel) == "StageMenu") MenuManager::instance->ChangeState(GameState::MainMenu);
  }
}

TEST_F(StateController, EnteringPlayTwiceLoadsTwiceAndLeavesOneBoard) {
  Launch();
  int loads = 0;
  auto start = LoadingScreen::onStart;
  // The hook is static, so the previous one is kept, still called after counting, and put back at
  // the end. It is captured by value, as reading onStart inside the lambda would make it call
  // itself.
  LoadingScreen::onStart = [&loads, start] {
    ++loads;
    if (start) start();
  };
  Global::levelNumber[0] = 4;  // past the tutorial levels
  MenuManager::instance->ChangeState(GameState::Game);
  Wait(2.5);
  MenuManager::instance->ChangeState(GameState::Game);
  Wait(2.5);
  EXPECT_EQ(loads, 2);
  GameMnager* gm = GameMnager::instance;
  ASSERT_NE(gm, nullptr);
  // Blocks left over from the first entry would still be children of the container, making the
  // child count larger than the list the second load filled.
  EXPECT_EQ(int(gm->answerBlocks.size()), gm->answerContainer->childCount());
  EXPECT_EQ(int(gm->finishedListR.size()), gm->optionsContainer->childCount());
  EXPECT_EQ(Stack(), 1u) << "the game panel's pause entry, once";
  LoadingScreen::onStart = start;
}

TEST_F(StateController, ProgressIsSavedWhenTheAppGoesAway) {
  Launch();
  Global::coins = 77;
  Global::levelNumber[0] = 9;
  runner_.reset();
  scene_.reset();  // the app shutting down disables every controller
  // A second store on the same file sees only what reached the disk. The fallback of 0 differs
  // from 77 and 9, so a missing key cannot pass.
  qe::SettingsStore reopened(dir_ / qe::SettingsStore::kFileName);
  EXPECT_EQ(reopened.GetInt("Coins", 0), 77);
  EXPECT_EQ(reopened.GetInt("Level", 0), 9);
}

}  // namespace
