/*
 * Runs menu tests against a fully built game scene whose settings live in a temporary folder of
 * their own. SetUp clears the process-wide state and opens an empty store, the test writes its
 * stored progress there, and Launch then builds the scene on it and steps two frames. After that
 * the popup hooks are wrapped, so each later call is both noted in a list and passed on to the
 * real popup. Global keeps a pointer to the store and a clock function that reads the scene, so
 * TearDown has to clear it before the store goes.
 */
#pragma once
// The real game scene on a fresh settings store for the menu tests: stored
// progress goes in before the scene is built, the popup calls the menus make are
// recorded (and still shown), and the headless runner steps the frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "progress/Global.h"
#include "progress/LevelData.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"
#include "shell/Popups.h"

class MenusScene : public ::testing::Test {
 protected:
  struct Question {
    std::string title, message, yesLabel;
    int textHeight;
    bool isquit;
    // The action is kept so that a test can give the answer by calling it, without pressing the
    // popup's button.
    Popups::Action yes;
  };
  struct PictureNotice {
    std::string title, top, caption, bottom;
  };

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id, suite and test name together keep tests that run side by side out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("quibbly-menus-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot(qe::Resources::DefaultRoot());
    store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", "662380416000000000");  // the gift is not due (2100)
  }

  void TearDown() override {
    // Users go before what they use: the runner before its scene, and Global before the store it
    // points to. The folder is deleted last, once the store in it is closed.
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot({});
    std::filesystem::remove_all(dir_);
  }

  // Builds the game scene at local time `now` and runs its first frames.
  void Launch(const qe::LocalDateTime& now = {2024, 3, 1, 10, 0, 0}) {
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    // The clock is set before the scene is built, so anything that asks for the time during the
    // build already gets `now`.
    scene_->clock().SetNow(now);
    Global::now = [this] { return scene_->clock().Now(); };
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    runner_->Frames(2);
    // Popups raised while the scene is built or in its first two frames come before the recording
    // and are not in the lists.
    Record();
  }

  void Record() {
    // The wrapper calls this copy of the earlier function. Calling Popups::YesNo from inside it
    // would call the wrapper again without end.
    auto yesNo = Popups::YesNo;
    Popups::YesNo = [this, yesNo](const std::string& title, const std::string& message, Popups::Action yes,
                                  Popups::Action no, int height, const std::string& label, bool close, bool quit) {
      questions_.push_back({title, message, label, height, quit, yes});
      yesNo(title, message, yes, no, height, label, close, quit);
    };
    auto withImage = Popups::WithImage;
    Popups::WithImage = [this, withImage](const std::string& title, const std::string& top,
                                          const std::string& sprite, const std::string& caption,
                                          const std::string& bottom, Popups::Action yes, int height,
                                          const std::string& label, bool close) {
      notices_.push_back({title, top, caption, bottom});
      withImage(title, top, sprite, caption, bottom, yes, height, label, close);
    };
  }

  void Wait(double seconds) { runner_->Wait(seconds); }
  // The second argument lets the search return hidden nodes too, which is why Showing still has to
  // check activeInHierarchy.
  qe::Node* Find(const std::string& name) const { return scene_->Find(name, true); }
  bool Showing(const std::string& name) const {
    qe::Node* n = Find(name);
    return n && n->activeInHierarchy();
  }
  GameState State() const { return MenuManager::instance->gameState; }

  std::filesystem::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::vector<Question> questions_;
  std::vector<PictureNotice> notices_;
};
