/*
 * Runs the real game scene headlessly on a throwaway settings store, one per test. SetUp seeds the
 * store and hands it to Global before the scene is built, so the scene starts from the seeded
 * values. The input helpers set flags in the shared Input object and then run a frame that reads
 * them. TearDown drops the runner, then the scene, then the store, since each relies on the next.
 */
#include "PopupScene.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "progress/Global.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kGiftNotDue = "662380416000000000";  // 2100-01-01: no gift pops up by itself
}

void PopupScene::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The suite name is included because equally named tests of different suites can use this
  // fixture.
  dir_ = fs::temp_directory_path() /
         ("quibbly-popups-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  fs::remove_all(dir_);
  Global::ResetForTests();
  qe::Input::Get() = qe::Input{};
  store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
  store_->SetString("dateTime", kGiftNotDue);
  store_->SetInt("Coins", 100);
  store_->SetInt("TotalSpinsLeft", 1);  // the wheel stays closed at the menu
  Global::SetStore(store_.get());
  scene_ = std::make_unique<qe::Scene>();
  Global::now = [this] { return scene_->clock().Now(); };
  resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
  BuildGameScene(*scene_, *resources_);
  runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
  runner_->Frames(2);
}

void PopupScene::TearDown() {
  runner_.reset();
  scene_.reset();
  Global::ResetForTests();
  store_.reset();
  qe::Input::Get() = qe::Input{};
  fs::remove_all(dir_);
}

void PopupScene::Frame() { runner_->Frame(); }
void PopupScene::Wait(double seconds) { runner_->Wait(seconds); }

void PopupScene::BackKey() {
  qe::Input::Get().backKeyDown = true;
  runner_->Frame();
}

void PopupScene::TapRelease() {
  qe::Input& in = qe::Input::Get();
  in.pointer = {20, 20};
  in.pointerUp = true;
  in.pointerHeld = false;
  runner_->Frame();
}

int PopupScene::BackStack() const { return int(MenuManager::instance->stackbuttons.size()); }

void PopupScene::Shot(const std::string& name) {
  // With QUIBBLY_SHOTS set to /tmp/shots, Shot("gift") writes /tmp/shots/gift.png; when it is
  // unset, nothing happens.
  if (const char* d = std::getenv("QUIBBLY_SHOTS")) runner_->Screenshot(fs::path(d) / (name + ".png"));
}
