#pragma once
// The game scene with levels of our own: a test writes level files, starts play
// from the state controller and plays by taps at the tiles' places on the
// canvas and by the controllers' handlers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Image.h"
#include "progress/Global.h"
#include "progress/LevelData.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"

namespace fs = std::filesystem;

using Words = std::vector<std::vector<std::string>>;

// Level 4 of the first stage: no tutorial stops play there.
constexpr int kLevel = 4;
// The gift stays far in the future, so its popup never pauses play.
constexpr const char* kGiftNotDue = "662380416000000000";  // 2100-01-01

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("quibbly-board-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "levels" / "Levels");
    fs::create_directories(dir_ / "levels" / "BotNames");
    std::ofstream(dir_ / "levels" / "BotNames" / "BotNames.json") << R"({"customBotName": ["Bot"]})";
    LevelData::SetResourceRoot(dir_ / "levels");
    Global::ResetForTests();
    qe::Input::Get() = qe::Input{};
    store_ = std::make_unique<qe::SettingsStore>(dir_ / "data" / qe::SettingsStore::kFileName);
    store_->SetString("dateTime", kGiftNotDue);
    store_->SetInt("Coins", 100);
    store_->SetInt("Level", kLevel);
  }

  void TearDown() override {
    runner_.reset();
    scene_.reset();
    Global::ResetForTests();
    store_.reset();
    qe::Input::Get() = qe::Input{};
    LevelData::SetResourceRoot({});
    fs::remove_all(dir_);
  }

  // Level file `number`: each answer is a list of words, each word a list of names.
  void WriteLevel(int number, const std::vector<Words>& answers, const std::vector<std::string>& options) {
    nlohmann::json level = {{"question", "TEST" + std::to_string(number)}, {"options", options}};
    level["answer"] = nlohmann::json::array();
    for (const Words& words : answers) {
      nlohmann::json blocks = nlohmann::json::array();
      for (const auto& word : words) {
        nlohmann::json emojis = nlohmann::json::array();
        for (const auto& name : word) emojis.push_back({{"emojiName", name}});
        blocks.push_back({{"emojis", emojis}, {"emojisString", ""}});
      }
      level["answer"].push_back({{"blocks", blocks}});
    }
    std::ofstream(dir_ / "levels" / "Levels" / ("Level" + std::to_string(number) + ".json")) << level.dump();
  }

  // Builds the game scene on the stored settings and enters play; returns once
  // the board is built and the saved hints are back.
  void Play(uint64_t seed = 7) {
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    Global::now = [this] { return scene_->clock().Now(); };
    resources_ = std::make_unique<qe::Resources>(qe::Resources::DefaultRoot());
    BuildGameScene(*scene_, *resources_);
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, *resources_);
    runner_->Frames(2);
    qe::Random::Shared().Seed(seed);
    gm_ = scene_->Find("GamePanel", true)->GetComponent<GameMnager>();
    ASSERT_NE(gm_, nullptr);
    gm_->gameType = "Single";
    MenuManager::instance->ChangeState(GameState::Game);
    Wait(2.2);
    ASSERT_FALSE(gm_->answerBlocks.empty()) << "no board";
  }

  void Wait(double seconds) { runner_->Wait(seconds); }

  // A press and release on the node's place on the canvas, one frame each.
  void Tap(qe::Node* n) {
    ASSERT_NE(n, nullptr);
    qe::Input& in = qe::Input::Get();
    in.pointer = n->CanvasRect().Center();
    in.pointerDown = in.pointerHeld = true;
    runner_->Frame();
    in.pointerUp = true;
    in.pointerHeld = false;
    runner_->Frame();
  }
  // Taps and lets the tile land.
  void TapAndSettle(qe::Node* n) {
    Tap(n);
    Wait(0.7);
  }

  // Pool position of the nth tile of that name, in pool order.
  int PoolIndex(const std::string& name, int nth = 0) const {
    for (int p = 0; p < int(gm_->finishedListR.size()); ++p)
      if (gm_->finishedListR[p] == name && nth-- == 0) return p;
    ADD_FAILURE() << "no " << name << " in the pool";
    return -1;
  }
  // The tile resting in pool holder p, or none.
  ItemEmoji* InHolder(int p) const {
    qe::Node* holder = gm_->optionsContainer->child(p);
    return holder->childCount() ? holder->child(0)->GetComponent<ItemEmoji>() : nullptr;
  }
  qe::Node* PoolTile(const std::string& name, int nth = 0) const {
    ItemEmoji* item = InHolder(PoolIndex(name, nth));
    return item ? item->node() : nullptr;
  }
  qe::Node* SlotTile(int i) const {
    ItemEmoji* item = gm_->answerBlocks[i].item;
    return item ? item->node() : nullptr;
  }
  AnswerRules::Row Row() const { return gm_->CurrentRow(); }
  std::string Stored(const char* key) const { return store_->GetString(key); }
  static bool ColliderOn(qe::Node* n) { return n->GetComponent<qe::Collider2D>()->enabled(); }

  fs::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Resources> resources_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  GameMnager* gm_ = nullptr;
};

inline int TilesUnder(qe::Node* n) {
  int count = 0;
  for (auto& child : n->children()) {
    if (child->GetComponent<ItemEmoji>()) ++count;
    count += TilesUnder(child.get());
  }
  return count;
}

