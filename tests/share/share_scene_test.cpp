// The share panel and the share-for-coins offer on the real game scene: the
// buttons that carry the share actions, what the panel shows and does, and the
// offer paying its coins once.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/Image.h"
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "progress/LevelData.h"
#include "puzzle/GameMnager.h"
#include "rewards/NativeSharePanel.h"
#include "rewards/ShareAndGetCoinsPopup.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"

namespace fs = std::filesystem;

namespace {

// Spelled out here and not taken from the code under test, so a changed link in the share texts
// makes these tests fail.
const std::string kStoreWebPage = "https://play.google.com/store/apps/details?id=com.quibbly.game";

// Set-up comes in two steps. SetUp only prepares an empty store and the platform; the scene is
// built by Launch. A test writes its starting values to store_ between the two, so they are in
// place when the scene is built.
class ShareScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests running at the same time out of each other's
    // folders. Removing the folder first clears what an earlier run with the same id may have
    // left.
    dir_ = fs::temp_directory_path() / ("quibbly-share-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot(qe::Resources::DefaultRoot());
    store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", "662380416000000000");  // the gift is not due (2100)
    qe::Platform& p = qe::Platform::Get();
    oldDataDir_ = p.dataDir;
    p.dataDir = dir_;
  }

  void TearDown() override {
    // The order matters: the runner was built on the scene, so it goes first, and the scene goes
    // while the clock function and the store can still be used. The store goes after both because
    // Global was given a plain pointer to it.
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    qe::Platform& p = qe::Platform::Get();
    p.dataDir = oldDataDir_;
    // Both hooks capture this fixture, so they must not outlive it.
    p.setClipboard = nullptr;
    p.openUrl = nullptr;
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot({});
    fs::remove_all(dir_);
  }

  void Launch() {
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    // A fixed start time makes everything that depends on the date repeatable, and keeps it well
    // before the gift's moment in 2100.
    scene_->clock().SetNow(qe::LocalDateTime{2024, 3, 1, 10, 0, 0});
    // The plain pointer is captured because unique_ptr::reset clears its own pointer before it
    // deletes the scene. Going through scene_ during teardown would dereference null.
    Global::now = [s = scene_.get()] { return s->clock().Now(); };  // also while the scene is torn down
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    qe::Platform& p = qe::Platform::Get();  // after the runner, which installs its own
    // Both hooks record their argument and report success, so the tests can compare the exact text
    // and no real clipboard or browser is involved.
    p.setClipboard = [this](const std::string& t) { clipboard_ = t; return true; };
    p.openUrl = [this](const std::string& u) { opened_ = u; return true; };
    runner_->Frames(2);
  }

  // Stage index 3 ("SPORTS") at level 37, on the board.
  void PlayStage3Level37() {
    // The keys count differently: the level key is one-based, so stage index 3 is LevelS4, while
    // stage3 and stageNumber use the index itself.
    store_->SetInt("LevelS4", 37);
    store_->SetInt("stage3", 1);
    store_->SetInt("stageNumber", 3);
    Launch();
    MenuManager::instance->ChangeState(GameState::Game);
    runner_->Wait(1);
  }

  void Click(const std::string& name) {
    qe::Node* n = scene_->Find(name);
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_NE(n, nullptr) << name << " is not showing";
    n->GetComponent<qe::Button>()->Click();
    runner_->Frames(3);
  }
  bool Showing(const std::string& name) const {
    qe::Node* n = scene_->Find(name);
    return n && n->activeInHierarchy();
  }
  NativeSharePanel* Panel() const { return NativeSharePanel::instance; }
  bool PanelShowing() const { return Panel() && Panel()->popup->activeInHierarchy(); }

  fs::path dir_, oldDataDir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::string clipboard_, opened_;
};

TEST_F(ShareScene, MenuShareRecommendsTheGameWithoutPicture) {
  Launch();
  Click("shareButton");
  ASSERT_TRUE(PanelShowing());
  EXPECT_EQ(Panel()->popupTitleText->text, "Quibbly");
  EXPECT_EQ(Panel()->shareText->text, "This game is absolutely addictive, join me " + kStoreWebPage);
  // With no picture in the request there is nothing to frame or save, so both nodes stay hidden.
  // The ask-for-help test checks the opposite case.
  EXPECT_FALSE(Showing("pictureFrame"));
  EXPECT_FALSE(Showing("saveButton"));

  Click("copyButton");
  EXPECT_EQ(clipboard_, Panel()->shareText->text);
  Click("emailButton");
  // This only checks that the button opens the link made from the title and text shown; the
  // encoding itself is pinned down in the share text tests.
  EXPECT_EQ(opened_, NativeSharePanel::MailtoLink("Quibbly", Panel()->shareText->text));
  // Searched for below this panel's popup, so a closeButton belonging to another popup cannot be
  // pressed by mistake.
  Panel()->popup->FindDeep("closeButton")->GetComponent<qe::Button>()->Click();
  EXPECT_FALSE(PanelShowing());
}

TEST_F(ShareScene, AskingForHelpSharesTheBoardWithLevelAndStage) {
  PlayStage3Level37();
  ASSERT_TRUE(Showing("askButton"));
  Click("askButton");
  ASSERT_TRUE(PanelShowing());
  EXPECT_EQ(Panel()->popupTitleText->text, "Can you help in Quibbly");
  EXPECT_EQ(Panel()->shareText->text, "Help me solve Level 37 in Stage SPORTS, " + kStoreWebPage);
  EXPECT_TRUE(Showing("pictureFrame"));
  fs::path shot = dir_ / "cache" / "shared img.png";
  ASSERT_TRUE(fs::exists(shot));
  {
    // The PNG header's colour type: 2 is 8-bit RGB, 6 would carry alpha.
    std::ifstream png(shot, std::ios::binary);
    // The signature takes 8 bytes, the chunk length and type 4 each, and width and height 4 each,
    // which puts the bit depth at offset 24 and the colour type at 25. The buffer starts as zeros,
    // so a file that is too short fails both checks.
    char header[26] = {};
    png.read(header, sizeof header);
    EXPECT_EQ(int(header[24]), 8) << "bits per channel";
    EXPECT_EQ(int(header[25]), 2) << "RGB without alpha";
  }
  EXPECT_EQ(Panel()->request().picture, shot);
  EXPECT_EQ(Panel()->shareImage->texture, "file:" + fs::absolute(shot).string()) << "the panel shows the picture";
  EXPECT_FALSE(Showing("placeholder"));
  // The board waits while the panel is up.
  EXPECT_TRUE(GameMnager::instance->isPaused);

  Click("saveButton");
  // This has to be an ASSERT, because is_empty throws when the folder does not exist.
  ASSERT_TRUE(fs::is_directory(dir_ / "pictures"));
  EXPECT_FALSE(fs::is_empty(dir_ / "pictures"));
}

TEST_F(ShareScene, BackKeyClosesThePanelAndResumesPlay) {
  PlayStage3Level37();
  Click("askButton");
  ASSERT_TRUE(PanelShowing());
  // Runs the newest back stack entry directly instead of going through the key. The panel opened
  // last, so its entry lies above the one the game panel pushed.
  MenuManager::instance->stackbuttons.back()();
  runner_->Frames(2);
  EXPECT_FALSE(PanelShowing());
  EXPECT_FALSE(GameMnager::instance->isPaused);
  EXPECT_EQ(GameMnager::instance->node()->activeInHierarchy(), true);
}

TEST_F(ShareScene, ScreenshotThatCannotBeWrittenOpensNoPanel) {
  PlayStage3Level37();
  auto capture = qe::Platform::Get().captureScreen;
  // Replaced only after the launch, since creating the runner installs platform hooks of its own.
  // Returning false plays a failed write, after which the board must not be left paused behind a
  // panel that never opened.
  qe::Platform::Get().captureScreen = [](const fs::path&) { return false; };
  Click("askButton");
  runner_->Frames(2);
  qe::Platform::Get().captureScreen = capture;
  EXPECT_FALSE(PanelShowing());
  EXPECT_FALSE(GameMnager::instance->isPaused);
}

TEST_F(ShareScene, TenthResultScreenOffersCoinsForAShareOnce) {
  // Starting from 8, the two updates below count to 9 and 10, one on each side of the threshold
  // for the first offer.
  store_->SetInt(ShareAndGetCoinsPopup::kCountKey, 8);
  Launch();
  ShareAndGetCoinsPopup::instance->TimerUpdate();  // the ninth
  EXPECT_FALSE(Showing("Canvas/ShareAndGetCoinsPopup/popup"));
  ShareAndGetCoinsPopup::instance->TimerUpdate();  // the tenth
  ASSERT_TRUE(Showing("Canvas/ShareAndGetCoinsPopup/popup"));
  EXPECT_EQ(store_->GetInt(ShareAndGetCoinsPopup::kCountKey), 10);
  Global::Moment reference;
  ASSERT_TRUE(Global::DecodeMoment(store_->GetString(ShareAndGetCoinsPopup::kReferenceKey), reference));
  // The first showing stores a reference two days ahead: with the clock at about 10:00 on 1 March
  // 2024, that is about 10:00 on 3 March. Rounding to ticks loses less than 100 ns, well inside
  // the 1 microsecond allowed.
  auto off = reference - (scene_->clock().Now() + std::chrono::hours(48));  // stored in 100 ns ticks
  EXPECT_LT(std::chrono::abs(off), std::chrono::microseconds(1));

  int coins = Global::coins;
  // Kept in a variable so the second press reaches the same button after its popup has been
  // hidden.
  qe::Button* share = ShareAndGetCoinsPopup::instance->shareButton;
  share->Click();
  runner_->Frames(2);
  EXPECT_EQ(Global::coins, coins + ShareAndGetCoinsPopup::kShareReward);
  // The reward must be in the store as well as in memory by now, without waiting for the scene to
  // shut down.
  EXPECT_EQ(store_->GetInt("Coins"), coins + ShareAndGetCoinsPopup::kShareReward);
  EXPECT_FALSE(Showing("Canvas/ShareAndGetCoinsPopup/popup"));
  ASSERT_TRUE(PanelShowing());
  EXPECT_EQ(Panel()->shareText->text, "This game is absolutely addictive, join me " + kStoreWebPage);
  share->Click();  // a second press of the same offer pays nothing
  EXPECT_EQ(Global::coins, coins + ShareAndGetCoinsPopup::kShareReward);
}

TEST_F(ShareScene, UnreadableReferenceCountsAsNone) {
  // The count is already at the threshold, so the reference alone decides. A readable one less
  // than two days away would hold the offer back.
  store_->SetInt(ShareAndGetCoinsPopup::kCountKey, 10);
  store_->SetString(ShareAndGetCoinsPopup::kReferenceKey, "not a moment");
  Launch();
  ShareAndGetCoinsPopup::instance->TimerUpdate();
  EXPECT_TRUE(Showing("Canvas/ShareAndGetCoinsPopup/popup"));
  Global::Moment reference;
  // Decoding now succeeds, which shows that the showing replaced the broken text with a proper
  // moment.
  EXPECT_TRUE(Global::DecodeMoment(store_->GetString(ShareAndGetCoinsPopup::kReferenceKey), reference));
}

}  // namespace
