#pragma once
// A fresh settings file and resource folder per test, and a way to start the
// store again as a new run of the game would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "progress/LevelData.h"

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("quibbly-progress-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "resources");
    LevelData::SetResourceRoot(dir_ / "resources");
    WriteResource("BotNames/BotNames.json", R"({"customBotName": ["Bot"]})");
    listener_ = qe::AddLogListener([this](qe::LogLevel, std::string_view line) { log_.emplace_back(line); });
    Global::ResetForTests();
  }

  void TearDown() override {
    Global::ResetForTests();
    store_.reset();
    qe::RemoveLogListener(listener_);
    LevelData::SetResourceRoot({});
    std::filesystem::remove_all(dir_);
  }

  // Opens the settings file (dropping what the last store did not commit) and
  // loads the progress store from it, as a new run of the game does.
  void Launch() {
    Global::ResetForTests();
    store_.reset();
    store_ = std::make_unique<qe::SettingsStore>(dir_ / qe::SettingsStore::kFileName);
    Global::SetStore(store_.get());
    BeforeLoad();
    Global::EnsureLoaded();
  }
  // Runs between opening the store and loading (set `now`, hooks).
  virtual void BeforeLoad() {}

  // Writes values straight into the settings file, as an earlier run left them.
  template <class Fn>
  void Stored(Fn fill) {
    Global::ResetForTests();
    store_.reset();
    qe::SettingsStore s(dir_ / qe::SettingsStore::kFileName);
    fill(s);
    s.Save();
  }

  void WriteResource(const std::string& relative, const std::string& text) {
    auto path = dir_ / "resources" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  bool Logged(const std::string& fragment) const {
    for (const auto& line : log_)
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }

  qe::SettingsStore& store() { return *store_; }

  std::filesystem::path dir_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::vector<std::string> log_;
  int listener_ = 0;
};
