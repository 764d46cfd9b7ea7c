#pragma once
// The real game scene on a fresh settings file, the packed levels and sounds,
// and the headless runner; settings are stored before the scene is built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"

class GameFixture : public ::testing::Test {
 protected:
  // The gift stays far in the future, so its popup never gets in the way.
  static constexpr const char* kGiftNotDue = "662380416000000000";  // 2100-01-01

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("quibbly-tutorial-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", kGiftNotDue);
    store_->SetInt("Coins", 100);
  }

  void TearDown() override {
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    qe::Input::Get() = qe::Input{};
    std::filesystem::remove_all(dir_);
  }

  void Build() {
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    Global::now = [this] { return scene_->clock().Now(); };
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    runner_->Frames(2);
    gm_ = scene_->Find("GamePanel", true)->GetComponent<GameMnager>();
    ASSERT_NE(gm_, nullptr);
  }

  // Plays the stored next level of stage 0 (or a match) until the board's
  // one-second checks have run.
  void Play(const std::string& gameType = "Single") {
    Build();
    gm_->gameType = gameType;
    if (gameType == "Multi") {
      gm_->isMultiplayer = true;
      gm_->multiplayerLevels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    MenuManager::instance->ChangeState(GameState::Game);
    Wait(3);
    ASSERT_FALSE(gm_->answerBlocks.empty()) << "no board";
  }

  void Wait(double seconds) { runner_->Wait(seconds); }
  void BackKey() {
    qe::Input::Get().backKeyDown = true;
    runner_->Frame();
  }
  qe::Node* Find(const char* name) const { return scene_->Find(name, true); }
  size_t StackDepth() const { return MenuManager::instance->stackbuttons.size(); }

  std::filesystem::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  GameMnager* gm_ = nullptr;
};
