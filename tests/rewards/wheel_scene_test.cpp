// The wheel on the real game scene: opening by itself on a first launch, a free
// spin paying into the balance and the header, the last spin starting the wait,
// closing mid-spin, and where many seeded spins come to rest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/RigidBody2D.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "progress/LevelData.h"
#include "rewards/SpinTimer.h"
#include "rewards/Wheel.h"
#include "rewards/WheelRules.h"
#include "scene/GameScene.h"
#include "shell/Header.h"

// The tests build the whole game scene headlessly on a temporary settings store and a fixed clock,
// then press its buttons and read the result from the store, the globals and the nodes. A test
// first writes the settings it needs, then calls Launch, because the scene reads them while it
// starts. After that, frames run only when the test asks for them, so time and the wheel's motion
// advance in known steps.
class WheelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests that run at the same time out of each other's
    // settings.
    dir_ = std::filesystem::temp_directory_path() / ("quibbly-wheel-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot(qe::Resources::DefaultRoot());
    store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", "662380416000000000");  // the free gift is not due
  }
  void TearDown() override {
    // The clock function set by Launch reads through scene_, so it must be replaced before the
    // scene is destroyed.
    Global::now = [] { return std::chrono::system_clock::now(); };
    // The runner was built on references to the scene and the resources, so it goes first.
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    LevelData::SetResourceRoot({});
    std::filesystem::remove_all(dir_);
  }
  void Launch() {
    // The store has to be in place before BuildGameScene, and so does the clock, since the scene
    // decides from both whether spins are due.
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    scene_->clock().SetNow(qe::LocalDateTime{2024, 3, 1, 10, 0, 0});
    Global::now = [this] { return scene_->clock().Now(); };
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    runner_->Frames(2);
  }
  qe::Node* Find(const std::string& name) const { return scene_->Find(name, true); }
  bool Showing(const std::string& name) const { return Find(name) && Find(name)->activeInHierarchy(); }
  qe::Button* ButtonOf(const std::string& name) const { return Find(name)->GetComponent<qe::Button>(); }
  // Runs frames until the wheel is at rest; false when it never stops.
  bool SpinUntilRest() {
    for (int i = 0; i < 60 * 20; ++i) {
      runner_->Frames(1);
      // spinWheel is true while the wheel is at rest and free to spin. The check follows a frame,
      // so the spin must have begun before this is called, or it returns true at once.
      if (Wheel::instance->spinWheel) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order, so resources_, which TearDown does not reset, still
  // outlives the scene and the runner.
  std::filesystem::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
};

// With no spin settings stored, the launch grants two spins, saves a due moment and clears the
// fresh flag once the popup has opened.
TEST_F(WheelScene, FirstLaunchOpensTheWheelByItself) {
  Launch();
  runner_->Wait(0.5);
  EXPECT_TRUE(Showing("WheelPopup"));
  EXPECT_EQ(store_->GetInt("TotalSpinsLeft"), 2);
  EXPECT_TRUE(store_->HasKey("spinTime"));
  EXPECT_EQ(store_->GetString("freshlyActive"), "false");
  EXPECT_EQ(Find("spinText")->GetComponent<qe::Text>()->text, "SPIN x 2");
}

TEST_F(WheelScene, AFreshBatchNudgesTheMenuButtonToXTwenty) {
  Launch();  // a first launch: two spins, not yet pointed out
  qe::Node* button = Find("spinButton");
  float closest = 1e9f;
  for (int f = 0; f < 70; ++f) {
    // The nudge passes through its target, so the smallest distance over 70 frames is kept instead
    // of the position at the end.
    closest = std::min(closest, std::abs(button->rect.anchoredPosition.x - 20));
    runner_->Frames(1);
  }
  EXPECT_LT(closest, 1.f) << "the nudge goes to x = 20, wherever the button rests";
  EXPECT_EQ(store_->GetString("freshlyActive"), "false");
}

TEST_F(WheelScene, TheSpinButtonTakesItsLookAsItGoes) {
  store_->SetInt("TotalSpinsLeft", 1);
  Launch();
  SpinTimer* timer = Find("spinButton")->GetComponent<SpinTimer>();
  ASSERT_NE(timer, nullptr);
  qe::Image* look = timer->spinbutton->node()->GetComponent<qe::Image>();
  ASSERT_EQ(look->sprite, timer->available);
  store_->SetInt("TotalSpinsLeft", 0);  // spent elsewhere, the wait running
  // A moment six hours ahead keeps a new batch from being due, which would otherwise give spins
  // back and change the expected look.
  store_->SetString("spinTime", Global::EncodeMoment(Global::now() + std::chrono::hours(6)));
  // No frame runs between the change and this call, so the sprite can only have been updated by
  // the deactivation itself.
  timer->node()->SetActive(false);
  EXPECT_EQ(look->sprite, timer->notavailable);
}

TEST_F(WheelScene, OneSpinLeftDoesNotOpenByItself) {
  store_->SetInt("TotalSpinsLeft", 1);
  Launch();
  runner_->Wait(0.5);
  EXPECT_FALSE(Showing("WheelPopup"));
}

// The balance is paid as soon as the wheel rests, while the header's text is read only after a
// further 3.2 seconds, when its count has caught up.
TEST_F(WheelScene, FreeSpinPaysItsSegmentIntoBalanceAndHeader) {
  Launch();
  runner_->Wait(0.5);
  const int before = Global::coins;
  ButtonOf("spinbutton")->Click();
  EXPECT_EQ(store_->GetInt("TotalSpinsLeft"), 1);
  ASSERT_TRUE(SpinUntilRest());
  // Wheel::angle holds a segment number from 0 to 11, not degrees, which is why the rotation below
  // is compared with angle * 30.
  const WheelRules::Prize prize = WheelRules::PrizeOf(Wheel::instance->angle);
  EXPECT_EQ(Global::coins, before + prize.coins);
  EXPECT_EQ(Global::coinsEarned, prize.coins);
  EXPECT_FLOAT_EQ(Find("Wheel")->GetComponent<qe::RigidBody2D>()->rotation(), Wheel::instance->angle * 30.f);
  runner_->Wait(1 + 1.2 + 0.1 * 10);
  EXPECT_EQ(Header::instace->coinText->text, std::to_string(before + prize.coins));
  EXPECT_TRUE(ButtonOf("spinbutton")->interactable);  // one spin still left
}

TEST_F(WheelScene, LastSpinStartsTheWaitBeforeTheWheelMoves) {
  store_->SetInt("TotalSpinsLeft", 1);
  Launch();
  // The two names differ only in case: spinButton on the menu opens the popup, spinbutton inside
  // it spins the wheel. One spin left keeps the popup from opening by itself.
  ButtonOf("spinButton")->Click();  // the main menu's
  runner_->Frames(1);
  ASSERT_TRUE(Showing("WheelPopup"));
  ButtonOf("spinbutton")->Click();
  // These checks run before any frame, so the spin count and the due moment are already stored
  // when the wheel starts to turn, and quitting mid-spin cannot win the spin back.
  EXPECT_EQ(store_->GetInt("TotalSpinsLeft"), 0);
  Global::Moment due{};
  ASSERT_TRUE(Global::DecodeMoment(store_->GetString("spinTime"), due));
  EXPECT_LE(due - Global::now(), std::chrono::minutes(391));
  EXPECT_GT(due - Global::now(), std::chrono::minutes(390));
  EXPECT_EQ(ButtonOf("spinbutton")->node()->GetComponent<qe::Image>()->sprite, Wheel::instance->notavailable);
  EXPECT_FALSE(ButtonOf("spinbutton")->interactable);
  ASSERT_TRUE(SpinUntilRest());
  EXPECT_FALSE(ButtonOf("spinbutton")->interactable);
  // The wait is 391 minutes, or 6:31. A few seconds have gone by the time the wheel rests, and the
  // part minute is dropped, giving 6:30.
  EXPECT_EQ(Find("nextSpinText")->GetComponent<qe::Text>()->text, "Next Free Spin:\n 6:30");
}

TEST_F(WheelScene, ClosingMidSpinPaysNothingAndReopensAtRest) {
  Launch();
  runner_->Wait(0.5);
  const int before = Global::coins;
  ButtonOf("spinbutton")->Click();
  runner_->Wait(1);
  // The search starts at the popup so that it finds this popup's own closeButton.
  Find("WheelPopup")->Find("closeButton")->GetComponent<qe::Button>()->Click();
  runner_->Wait(8);
  EXPECT_EQ(Global::coins, before);
  ButtonOf("spinButton")->Click();
  runner_->Frames(1);
  EXPECT_TRUE(Wheel::instance->spinWheel);
  EXPECT_FLOAT_EQ(Find("Wheel")->GetComponent<qe::RigidBody2D>()->rotation(), 0);
  EXPECT_EQ(store_->GetInt("TotalSpinsLeft"), 1);  // the spent spin is not returned
}

// The fixed push and drag carry the wheel six segments on from where it
// started, so the rare starting segments 0, 2 and 5 are the ones that win 25,
// 30 and 50 coins; every segment is reached.
TEST_F(WheelScene, SeededSpinsRestOnEverySegment) {
  Launch();
  runner_->Wait(0.5);
  std::array<int, 12> rests{};
  int reached = 0;
  for (uint64_t seed = 1; seed <= 400 && reached < 12; ++seed) {
    // The probe gets the same seed as the shared generator, so its first draw predicts the start
    // the wheel will pick. This holds only while RotateWheel draws the starting segment before
    // using the shared generator for anything else.
    qe::Random::Shared().Seed(seed);
    qe::Random probe;
    probe.Seed(seed);
    const int start = WheelRules::DrawStartSegment(probe);
    // RotateWheel is called directly, so the loop can go on past the two spins of a first launch.
    Wheel::instance->RotateWheel();
    ASSERT_TRUE(SpinUntilRest()) << "seed " << seed;
    // Start 5 rests on 11, and start 10 wraps round to 4.
    EXPECT_EQ(Wheel::instance->angle, (start + 6) % 12) << "seed " << seed;
    if (rests[Wheel::instance->angle]++ == 0) ++reached;
  }
  for (int k = 0; k < 12; ++k) EXPECT_GT(rests[k], 0) << "segment " << k;
}
